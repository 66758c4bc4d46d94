/*
 * Each function builds its own Connection from the address and password for one job. The jobs are:
 * telling a password refusal, making or opening a book, copying an open book into a new server
 * book, and the daily backup. For the backup, AutoBackup::RunWith gets a callback that writes the
 * book into each file it asks for.
 */
#include "core/accounts/ServerBooks.h"

#include "core/accounts/BookPassword.h"

#include "core/accounts/AccountRegistry.h"
#include "core/base/ProgramDir.h"
#include "core/data/AutoBackup.h"

#include "core/data/BookCopy.h"
#include "core/data/BookOpening.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/ServerBook.h"

using namespace Qt::Literals::StringLiterals;

bool ServerAsksForPassword(const DbError &error)
{
    // No password at all, or one the server did not take: told by libpq's
    // state and the SQLSTATE, in any language.
    return error.failure() == DbFailure::PasswordNeeded || error.failure() == DbFailure::Authentication;
}

void PrepareServerBook(const ServerBookAddress &address, const QString &password, bool create)
{
    Connection connection;
    connection.setConnectionString(ServerConnectionString(address));
    connection.setPassword(password);
    if (create) {
        ServerBook::Create(&connection);
        return;
    }
    // Opening is the check. Whatever it refuses reaches the caller as the DbError it throws.
    OpenAcquiredBook(&connection, BookAccess());
}

void CopyToServerBook(Connection *source, const ServerBookAddress &address, const QString &password,
                      const QString &bookPasswordHash, const std::function<bool(qint64, qint64)> &progress)
{
    Connection target;
    target.setConnectionString(ServerConnectionString(address));
    target.setPassword(password);
    // Created before the try: when Create itself throws, nothing this function made exists, so
    // only failures after it drop the schema.
    ServerBook::Create(&target);
    try {
        BookCopy::Copy(source, &target, progress);
        if (!bookPasswordHash.isEmpty())
            WriteBookPassword(&target, bookPasswordHash);
    } catch (...) {
        // The schema is dropped for an exception of any type, and throw; then passes the same
        // exception on to the caller.
        ServerBook::Drop(&target);
        throw;
    }
}

bool BackUpServerBookOfToday(Connection *book, const QString &name, const QDate &today, QString *errorText,
                             const std::function<bool(qint64, qint64)> &progress)
{
    // book, progress and the rest are captured by reference. For each part path RunWith hands in,
    // CopyBookToFile writes the rows, and its reason goes back through reason.
    return AutoBackup::RunWith(
        name, ProgramDir() + u"backup"_s, today,
        [&](const QString &part, QString *reason) { return CopyBookToFile(book, part, reason, progress); },
        errorText);
}
