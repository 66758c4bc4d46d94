#include "core/base/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

bool fail(QString *errorText, const QString &fileName, const QString &reason)
{
    if (errorText)
        *errorText = SafeFile::WriteErrorText(fileName, reason);
    return false;
}

// QSaveFile::commit syncs too but ignores the result; a file system that only
// finds out at this point that it is full must not pass for written.
bool syncToDisk(QFileDevice &file, QString *reason)
{
    if (!file.flush()) {
        *reason = file.errorString();
        return false;
    }
    const int fd = file.handle();
    if (fd < 0)
        return true;
#ifdef Q_OS_WIN
    const int rc = _commit(fd);
#else
    const int rc = ::fsync(fd);
#endif
    if (rc == 0 || errno == EINVAL) // EINVAL: a file that cannot be synced, nothing to lose
        return true;
    *reason = qt_error_string(errno);
    return false;
}

QString reasonOf(const QFileDevice &file)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : u"the data could not be written"_s;
}

} // namespace

QString SafeFile::WriteErrorText(const QString &fileName, const QString &reason)
{
    return u"Cannot write the file %1: %2"_s.arg(QDir::toNativeSeparators(fileName), reason);
}

bool SafeFile::Write(const QString &fileName, const QByteArray &data, QString *errorText)
{
    return Write(fileName, [&data](QIODevice &out) { return out.write(data) == data.size(); }, errorText);
}

bool SafeFile::Write(const QString &fileName, const Producer &producer, QString *errorText)
{
    QSaveFile file(fileName);
    // Writing in place would destroy the old file on the first failed write.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(errorText, fileName, file.errorString());
    QString reason;
    if (!producer(file) || file.error() != QFileDevice::NoError)
        reason = reasonOf(file);
    else
        syncToDisk(file, &reason);
    if (!reason.isEmpty()) {
        file.cancelWriting();
        return fail(errorText, fileName, reason);
    }
    if (!file.commit())
        return fail(errorText, fileName, file.errorString());
    if (errorText)
        errorText->clear();
    return true;
}

bool SafeFile::Copy(const QString &source, const QString &target, QString *errorText)
{
    const QFileInfo to(target);
    if (to.exists() || to.isSymLink())
        return fail(errorText, target, u"the file already exists"_s);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(errorText, target, u"cannot read %1: %2"_s.arg(QDir::toNativeSeparators(source), in.errorString()));
    QTemporaryFile out(to.absolutePath() + u'/' + to.fileName() + u".XXXXXX"_s);
    out.setAutoRemove(true); // whatever happens below, no half copy is left behind
    if (!out.open())
        return fail(errorText, target, out.errorString());
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return fail(errorText, target,
                        u"cannot read %1: %2"_s.arg(QDir::toNativeSeparators(source), in.errorString()));
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n)
            return fail(errorText, target, reasonOf(out));
    }
    QString reason;
    if (!syncToDisk(out, &reason))
        return fail(errorText, target, reason);
    out.setPermissions(in.permissions());
    // QFile::rename never replaces an existing file, so a target that appeared
    // meanwhile stays as it is.
    if (!out.rename(target))
        return fail(errorText, target, out.errorString());
    out.setAutoRemove(false);
    if (errorText)
        errorText->clear();
    return true;
}

bool SafeFile::Replace(const QString &fileName, const QString &finishedFile, QString *errorText)
{
    QString reason;
    QFile file(finishedFile);
    if (file.open(QIODevice::ReadWrite))
        syncToDisk(file, &reason);
    else
        reason = file.errorString();
    file.close();
    const QFileInfo target(fileName);
    if (reason.isEmpty() && target.exists())
        QFile::setPermissions(finishedFile, target.permissions());
    if (reason.isEmpty()) {
        // Unlike QFile::rename this replaces an existing file, atomically where
        // the system can (rename(2); MoveFileEx on Windows).
        std::error_code error;
        std::filesystem::rename(QFileInfo(finishedFile).filesystemAbsoluteFilePath(),
                                target.filesystemAbsoluteFilePath(), error);
        if (error)
            reason = qt_error_string(error.value());
    }
    if (!reason.isEmpty()) {
        QFile::remove(finishedFile);
        return fail(errorText, fileName, reason);
    }
    if (errorText)
        errorText->clear();
    return true;
}
