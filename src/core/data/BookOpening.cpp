/*
 * Decides how a book file may be used and then opens it. AcquireBook either shares a lock this
 * process already holds for the file or takes a new one. When a live program holds the lock, it
 * asks the registered prompt; when no lock can be made or the file cannot be written, it falls
 * back to read-only. OpenAcquiredBook opens the connection with that access, checks for the book's
 * tables and upgrades the layout. OpenBook chains both steps and passes any notice to the
 * registered sink. The prompt, the sink and the table of held locks are process-wide.
 */
#include "core/data/BookOpening.h"

#include "core/data/BookLock.h"
#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both stay null until their setters are called; a null prompt cancels the opening of a locked
// book, and a null sink sends notices to qWarning.
LockedBookPrompt g_lockedPrompt = nullptr;
BookNoticeSink g_noticeSink = nullptr;

// The locks this process holds, by book file.
QHash<QString, std::weak_ptr<BookLock>> &heldLocks()
{
    // The table holds only weak pointers, so it never keeps a lock alive. Once the last BookAccess
    // sharing a lock is gone, lock() on its entry yields null and the next AcquireBook takes a
    // fresh lock; insert then overwrites the expired entry.
    static QHash<QString, std::weak_ptr<BookLock>> locks;
    return locks;
}

// An empty file is a valid empty database to SQLite; without the tables of a
// book every window would fail later with "no such table".
void requireBookTables(Connection *connection)
{
    // The names are compared in lower case, because the server query lowercases them and a file's
    // table names may differ in case.
    static const QStringList tables = {u"xt_td_Payment"_s, u"xt_tc_Group"_s, u"xt_tc_Due"_s};
    Query present(connection);
    present.setSql(connection->engine() == Connection::Engine::Server
                       ? u"select lower(table_name) from information_schema.tables "
                         "where table_schema = current_schema() and table_type = 'BASE TABLE'"_s
                       : u"select lower(name) from sqlite_master where type='table'"_s);
    present.Open();
    QStringList names;
    // Every row of the listing is collected before the three required names are looked up.
    for (int r = 0; r < present.RecordCount(); ++r)
        names << present.value(r, 0).toString();
    for (const QString &table : tables)
        if (!names.contains(table.toLower()))
            throw DbError(u"The file is not an account book: the table "_s + table + u" is missing."_s);
}

} // namespace

void SetLockedBookPrompt(LockedBookPrompt prompt)
{
    g_lockedPrompt = prompt;
}

void SetBookNoticeSink(BookNoticeSink sink)
{
    g_noticeSink = sink;
}

BookAccess AcquireBook(const QString &bookFile)
{
    BookAccess access;
    const QFileInfo info(bookFile);
    if (!info.isFile())
        return access;
    // The canonical path is the key, so two spellings of one file (relative, through a link) share
    // one lock; isFile above guarantees the path is not empty.
    const QString key = info.canonicalFilePath();
    const QString bookName = info.completeBaseName();
    // A lock this process already holds is shared rather than taken a second time.
    access.lock = heldLocks().value(key).lock();
    if (!access.lock) {
        auto lock = std::make_shared<BookLock>(bookFile);
        if (lock->tryLock()) {
            heldLocks().insert(key, lock);
            access.lock = std::move(lock);
        } else if (lock->heldByOther()) {
            // The user is asked only when a live program is named as the holder; the holder text
            // goes to the prompt as it is.
            const LockedBookAnswer answer =
                g_lockedPrompt ? g_lockedPrompt(bookName, lock->holder()) : LockedBookAnswer::Cancel;
            // Any answer but ReadOnly cancels, with no lock and no notice, since the user chose.
            if (answer != LockedBookAnswer::ReadOnly) {
                access.cancelled = true;
                return access;
            }
            // Read-only beside another program keeps no lock, and its refusal is the standard
            // text.
            access.readOnly = true;
            access.refusal = Connection::ReadOnlyText();
            return access;
        } else {
            // Without a lock a second program could open the book for writing too.
            access.readOnly = true;
            access.refusal = u"The account book is open read-only, because its lock file could not be made. "
                             "Nothing was saved."_s;
            access.notice = u"The account book \"%1\" is opened read-only: its lock file %2 could not be made (%3). "
                            "Without it another program could change the book at the same time, so nothing can be "
                            "saved until the book is opened again with its lock."_s
                                .arg(bookName, QDir::toNativeSeparators(BookLock::LockFileName(bookFile)),
                                     lock->failureReason());
            return access;
        }
    }
    // This also applies to a book whose lock was just taken: since the table holds only a weak
    // pointer, dropping this share frees the lock again.
    if (!info.isWritable()) {
        access.lock.reset();
        access.readOnly = true;
        access.refusal = u"The account book is open read-only, because its file cannot be written. Nothing was saved."_s;
        access.notice = u"The account book \"%1\" is opened read-only: the file %2 cannot be written. "
                        "You can look at everything but save nothing."_s
                            .arg(bookName, QDir::toNativeSeparators(bookFile));
    }
    return access;
}

void OpenAcquiredBook(Connection *connection, const BookAccess &access)
{
    // The connection is closed first, because Open returns at once on an open connection and the
    // read-only mode is applied only as it opens.
    connection->Close();
    connection->setReadOnly(access.readOnly, access.refusal);
    connection->Open();
    // Only DbError is caught; the connection is closed before the error is rethrown, and the
    // access with its lock stays with the caller.
    try {
        requireBookTables(connection);
        BookSchema::Upgrade(connection);
    } catch (const DbError &) {
        connection->Close();
        throw;
    }
}

BookAccess OpenBook(Connection *connection)
{
    // A server book has no file to lock: the server keeps its users apart.
    BookAccess access = connection->engine() == Connection::Engine::Server ? BookAccess()
                                                                            : AcquireBook(connection->databasePath());
    // A cancelled access has no notice, and nothing is opened.
    if (access.cancelled)
        return access;
    OpenAcquiredBook(connection, access);
    // The notice comes only after a successful open; when opening throws, the read-only reason is
    // never shown.
    ShowBookNotice(access);
    return access;
}

void ShowBookNotice(const BookAccess &access)
{
    if (access.notice.isEmpty())
        return;
    // noquote keeps qWarning from wrapping the text in quotes.
    if (g_noticeSink)
        g_noticeSink(access.notice);
    else
        qWarning().noquote() << access.notice;
}
