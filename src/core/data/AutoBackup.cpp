/*
 * Makes at most one dated copy of a book per day in a backup folder, then prunes older dated
 * copies. Run copies through SQLite's online backup API, while RunWith accepts any copy maker.
 * RunWith has the copy written into a ".part" file and renames it only once it is complete, so a
 * half-made copy never carries the dated name. Pruning reads the dates from the file names and
 * keeps today's copy plus those of the Kept - 1 latest earlier days. The session's outcome lives
 * in two file-level strings: RunForOpenedBook and SetLastFailure set them, and LastFailure and
 * LastNotice read them.
 */
#include "core/data/AutoBackup.h"

#include "core/base/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString g_lastFailure;
QString g_lastNotice;

QString sqliteError(sqlite3 *db, int rc)
{
    // The connection's message is used when there is a handle; otherwise the generic text for the
    // result code.
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Copies the database page by page into target (which must not exist yet).
bool onlineBackup(const QString &source, const QString &target, QString *error)
{
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    // The source is opened read-only, so the backup cannot change the book.
    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) {
            // When backup_init fails, its error is read from the destination handle.
            rc = sqlite3_errcode(to);
        } else {
            // Another program writing the book meanwhile makes the step restart; a busy book is retried.
            do {
                // A page count of -1 asks for every remaining page in one step; the loop repeats
                // after OK, BUSY or LOCKED and stops on DONE or any other error.
                rc = sqlite3_backup_step(backup, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(50);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            // finish is always called to release the backup; its code replaces DONE, so a failure
            // at the end still counts, while an earlier error code is kept.
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finished;
        }
    }
    if (rc != SQLITE_OK && error)
        *error = sqliteError(to ? to : from, rc);
    // Both handles are closed even after a failed open; sqlite3_close does nothing with a null
    // pointer.
    sqlite3_close(to);
    sqlite3_close(from);
    return rc == SQLITE_OK;
}

} // namespace

QString AutoBackup::CopyName(const QString &bookFile, const QDate &day)
{
    // completeBaseName drops only the last suffix, so "rent.book" gives "rent-" followed by the
    // eight date digits and ".tqx".
    return QFileInfo(bookFile).completeBaseName() + u'-' + day.toString(u"yyyyMMdd"_s) + u".tqx"_s;
}

bool AutoBackup::Run(const QString &bookFile, const QString &folder, const QDate &today, QString *errorText,
                     QString *notice)
{
    return RunWith(
        bookFile, folder, today,
        [&bookFile](const QString &part, QString *reason) { return onlineBackup(bookFile, part, reason); }, errorText,
        notice);
}

bool AutoBackup::RunWith(const QString &bookFile, const QString &folder, const QDate &today, const CopyMaker &make,
                         QString *errorText, QString *notice)
{
    if (notice)
        notice->clear();
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    const QDir dir(folder);
    if (!dir.exists())
        return fail(u"The backup folder %1 does not exist."_s.arg(QDir::toNativeSeparators(folder)));
    const QString target = dir.filePath(CopyName(bookFile, today));
    // An existing copy for today is kept as it is, so a second run on the same day only prunes.
    if (!QFile::exists(target)) {
        const QString part = target + u".part"_s;
        // Any leftover ".part" from an interrupted run is removed before writing.
        QFile::remove(part);
        QString reason;
        if (!make(part, &reason)) {
            QFile::remove(part);
            return fail(u"Cannot write the backup %1: %2"_s.arg(QDir::toNativeSeparators(target), reason));
        }
        if (!QFile::rename(part, target)) {
            QFile::remove(part);
            return fail(u"Cannot write the backup %1: it could not be renamed."_s.arg(QDir::toNativeSeparators(target)));
        }
    }
    // Today's copy always stays; of the others the latest days their names say,
    // up to today, stay. A copy dated after today (made while the clock was
    // wrong) is left alone and never counted against the genuine ones.
    const QString base = QFileInfo(bookFile).completeBaseName();
    // The pattern is matched against the name after the base, so it anchors at the dash; the
    // glob's eight "?" also match non-digits, which the pattern rejects, and impossible dates give
    // an invalid QDate and are skipped.
    static const QRegularExpression datedName(u"^-(\\d{8})\\.tqx$"_s, QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<QDate, QString>> earlier;
    QStringList later;
    const QFileInfoList candidates = dir.entryInfoList({base + u"-????????.tqx"_s}, QDir::Files);
    for (const QFileInfo &copy : candidates) {
        const QRegularExpressionMatch m = datedName.match(copy.fileName().mid(base.size()));
        const QDate day = m.hasMatch() ? QDate::fromString(m.captured(1), u"yyyyMMdd"_s) : QDate();
        if (!day.isValid() || day == today)
            continue;
        if (day > today)
            later << copy.fileName();
        else
            earlier.append({day, copy.absoluteFilePath()});
    }
    // The list is sorted newest first, so the ones removed below are the oldest.
    std::sort(earlier.begin(), earlier.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // With Kept = 10, indices 0 to 8 stay: nine earlier days plus today's copy make ten files.
    for (qsizetype i = Kept - 1; i < earlier.size(); ++i)
        QFile::remove(earlier.at(i).second);
    if (notice) {
        // The names share one base, so sorting them puts the earliest future date first.
        later.sort();
        *notice = later.isEmpty() ? QString()
                                  : u"%1 automatic copies of the book are dated after today (the first: %2); they "
                                    u"were left alone."_s.arg(later.size())
                                        .arg(later.first());
    }
    return true;
}

void AutoBackup::RunForOpenedBook(const QString &bookFile)
{
    QString error;
    // On success the failure text is cleared; the notice is overwritten through its pointer on
    // every run.
    g_lastFailure = Run(bookFile, ProgramDir() + u"backup"_s, QDate::currentDate(), &error, &g_lastNotice)
                        ? QString()
                        : error;
}

QString AutoBackup::LastNotice()
{
    return g_lastNotice;
}

QString AutoBackup::LastFailure()
{
    return g_lastFailure;
}

void AutoBackup::SetLastFailure(const QString &failure)
{
    // The notice is cleared too, so one left from an earlier run is not shown beside this outcome.
    g_lastFailure = failure;
    g_lastNotice.clear();
}
