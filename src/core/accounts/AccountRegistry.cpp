/*
 * Manages the registry of books, the xt_tc_Account table, together with the book files in the db
 * folder beside the program. Statement builders give the SQL text with its bound values.
 * RegisteredBooks reads every row and turns it into a connection string, either for a server place
 * or for a file found in the db folder. The file helpers copy from the Blank.tqx template and
 * refuse to replace any existing file. Validators check new book names and server places,
 * returning their problem in words or an empty string when there is none.
 */
#include "core/accounts/AccountRegistry.h"

#include "core/accounts/RegistrySchema.h"
#include "core/data/BookCopy.h"
#include "core/data/BookSchema.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"

#include "core/base/SafeFile.h"
#include "core/data/BookLock.h"

#include <QDateTime>
#include <QLocale>

#include "core/base/ProgramDir.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/SqlText.h"
#include "core/data/Tdm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QString ListAccountsSql()
{
    return u"select * from xt_tc_Account"_s;
}

// The four values are bound in the order of the ? marks.
SqlClause InsertAccountSql(const QString &name, const QString &createDate, const QString &lastName,
                           const QString &password)
{
    return {u"insert into xt_tc_Account(AccountName ,CreateDate,lastName,pwd) values (?,?,?,?)"_s,
            {name, createDate, lastName, password}};
}

SqlClause DeleteAccountSql(const QString &accountId)
{
    return {u"delete from xt_tc_Account where AccountID=?"_s, {KeyParameter(accountId)}};
}

SqlClause UpdatePasswordSql(const QString &password, const QString &accountId)
{
    return {u"update xt_tc_Account set pwd=? where AccountID=?"_s, {password, KeyParameter(accountId)}};
}

QString NewEntryDate()
{
    // The format follows the system locale, so the stored text can differ between computers.
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

QString ServerPlaceProblem(const ServerBookAddress &place)
{
    // The checks run in a fixed order (host, port, then each name), and only the first problem is
    // reported.
    if (place.host.trimmed().isEmpty())
        return u"Give the server's host name (or the folder of its socket)."_s;
    if (place.port < 1 || place.port > 65535)
        return u"The port must be a number from 1 to 65535."_s;
    // Database, user and schema are checked in that order. Length is counted in UTF-8 bytes, so a
    // name of 22 three-byte characters (66 bytes) fails even though it has only 22 characters.
    const std::pair<const QString *, QString> names[] = {
        {&place.database, u"database"_s}, {&place.user, u"user"_s}, {&place.schema, u"book's schema"_s}};
    for (const auto &[value, what] : names) {
        if (value->trimmed().isEmpty())
            return u"Give the %1 name."_s.arg(what);
        // PostgreSQL cuts longer names short, so two books could meet in one schema.
        if (value->toUtf8().size() > 63)
            return u"The %1 name is longer than PostgreSQL allows (63 bytes)."_s.arg(what);
    }
    return QString();
}

SqlClause InsertServerAccountSql(const QString &name, const QString &createDate, const ServerBookAddress &place,
                                 const QString &password)
{
    // The eight values fill the eight ? marks. Kind is fixed to 'S' and lastName to an empty
    // string.
    return {u"insert into xt_tc_Account(AccountName ,CreateDate,lastName,pwd,Kind,Host,Port,DatabaseName,UserName,"
            "SchemaName) values (?,?,'',?,'S',?,?,?,?,?)"_s,
            {name, createDate, password, place.host, place.port, place.database, place.user, place.schema}};
}

std::optional<ServerBookAddress> ServerPlaceOf(const Query &row)
{
    // A registry without a Kind column, or a row whose Kind is anything but "S", is taken as a
    // book file.
    if (row.fieldIndex(u"Kind"_s) < 0 || row.text(u"Kind"_s) != u"S")
        return std::nullopt;
    return ServerBookAddress{row.text(u"Host"_s), row.value(u"Port"_s).toInt(), row.text(u"DatabaseName"_s),
                           row.text(u"UserName"_s), row.text(u"SchemaName"_s)};
}

// Only a DbError is caught. The books read before it are still returned, and error is written only
// when a failure occurs.
QList<RegisteredBook> RegisteredBooks(QString *error)
{
    QList<RegisteredBook> books;
    try {
        Connection registry;
        OpenRegistry(&registry);
        Query rows(&registry);
        rows.setSql(ListAccountsSql());
        rows.Open();
        for (int r = 0; r < rows.RecordCount(); ++r) {
            rows.setRow(r);
            const QString name = rows.text(u"AccountName"_s);
            // A server book's password comes from ~/.pgpass or PGPASSWORD, as for psql.
            if (const std::optional<ServerBookAddress> place = ServerPlaceOf(rows)) {
                // A server book has an empty path, and its connection string is built from the
                // server place.
                books << RegisteredBook{name, QString(), rows.text(u"PWD"_s), ServerConnectionString(*place)};
                continue;
            }
            // A file book's file name is AccountName followed by the LastName column, looked up
            // regardless of letter case.
            const QString path = FindDbFile(name + rows.text(u"LastName"_s));
            books << RegisteredBook{name, path, rows.text(u"PWD"_s), ConnectionStringForPath(path)};
        }
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
    }
    return books;
}

QString BookSuffix()
{
    return u".tqx"_s;
}

QString DbFolder()
{
    return ProgramDir() + u"db/"_s;
}

QString FindDbFile(const QString &fileName)
{
    const QString folder = DbFolder();
    // The exact spelling is tried first, so the folder is listed only when that fails.
    if (QFileInfo::exists(folder + fileName))
        return folder + fileName;
    // Hidden and system entries are listed as well. The first case-insensitive match in listing
    // order wins.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + entry;
    // When nothing matches, the exact spelling is returned so the caller can create the file under
    // it.
    return folder + fileName;
}

void OpenRegistry(Connection *connection)
{
    // Closing first lets this be called on a connection that is already open on another database.
    connection->Close();
    connection->setConnectionString(RegistryConnectionString());
    connection->Open();
    // If the upgrade fails, the connection is closed before the exception is rethrown, so the
    // caller is not left holding an open registry with an older layout.
    try {
        RegistrySchema::Upgrade(connection);
    } catch (...) {
        connection->Close();
        throw;
    }
}

bool IsAccountNameChar(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII counts: a letter such as "é" or a hyphen is rejected.
    return u == u' ' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Characters that are not allowed are dropped, not replaced: "a-b" becomes "ab".
QString FilterAccountName(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (IsAccountNameChar(c))
            kept += c;
    return kept;
}

bool IsValidAccountName(const QString &name)
{
    // A name is valid when it is non-empty and filtering removes nothing from it.
    return !name.isEmpty() && FilterAccountName(name) == name;
}

// Checks run in order: empty, characters, length, then duplicates. Since a valid name is pure
// ASCII, the 50 counted by size() are characters.
QString NewBookNameProblem(Connection *registry, const QString &name)
{
    if (name.isEmpty())
        return u"please Enter name!"_s;
    if (!IsValidAccountName(name))
        return u"The name \"%1\" cannot be used: a book's name holds only letters A to Z, digits, blanks and "
               "underscores."_s.arg(name);
    if (name.size() > 50)
        return u"The name \"%1\" is longer than the 50 characters a book's name may have."_s.arg(name);
    Query rows(registry);
    rows.setSql(ListAccountsSql());
    rows.Open();
    // The match ignores case, so "shop" clashes with a listed "SHOP". Locate leaves the row on the
    // match, so the message quotes the registry's own spelling.
    if (rows.Locate(u"AccountName"_s, name, Qt::CaseInsensitive))
        return u"A book named \"%1\" is in the list already. Choose another name."_s.arg(rows.text(u"AccountName"_s));
    return QString();
}

bool CopyBookFile(const QString &source, const QString &target, QString *reason)
{
    // reason is written only on failure and only when the pointer is given; every failure returns
    // false.
    auto fail = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    const QFileInfo from(source);
    if (!from.isFile())
        return fail(u"the file \"%1\" does not exist"_s.arg(QDir::toNativeSeparators(source)));
    const QFileInfo to(target);
    // isSymLink is checked as well because exists() is false for a link whose target is missing,
    // and such a link must not be replaced either.
    if (to.exists() || to.isSymLink())
        return fail(u"a file named \"%1\" already exists"_s.arg(to.fileName()));
    const QFileInfo folder(to.absolutePath());
    if (!folder.isDir())
        return fail(u"the folder \"%1\" does not exist"_s.arg(QDir::toNativeSeparators(folder.filePath())));
    if (!folder.isWritable())
        return fail(u"the folder \"%1\" is not writable"_s.arg(QDir::toNativeSeparators(folder.filePath())));
    // The copy is complete and synced before it takes the target's name, and an
    // existing file is never replaced.
    return SafeFile::Copy(source, target, reason);
}

bool CopyBookToFile(Connection *source, const QString &target, QString *reason,
                    const std::function<bool(qint64, qint64)> &progress)
{
    const QFileInfo to(target);
    if (to.exists() || to.isSymLink()) {
        if (reason)
            *reason = u"a file named \"%1\" already exists"_s.arg(to.fileName());
        return false;
    }
    // Made beside the target under a name of its own, so a half-made book
    // never carries the target's name.
    const QString making = to.absolutePath() + u"/."_s + to.fileName() + u".making"_s;
    // A leftover from an earlier attempt is removed, because CopyBookFile refuses a target that
    // exists.
    QFile::remove(making);
    if (!CopyBookFile(FindDbFile(u"Blank.tqx"_s), making, reason))
        return false;
    // A DbError from opening, upgrading or copying removes the partial file and returns its text
    // as the reason.
    try {
        Connection book;
        book.setConnectionString(ConnectionStringForPath(making));
        book.Open();
        // The blank book of an older program is brought up to the layout first.
        BookSchema::Upgrade(&book, false);
        BookCopy::Copy(source, &book, progress);
        book.Close();
    } catch (const DbError &e) {
        QFile::remove(making);
        if (reason)
            *reason = e.text();
        return false;
    }
    // rename never replaces a file that appeared meanwhile.
    if (!QFile::rename(making, target)) {
        // The finished copy is removed when it cannot take the target's name, so no stray file
        // stays behind.
        QFile::remove(making);
        if (reason)
            *reason = u"a file named \"%1\" already exists"_s.arg(to.fileName());
        return false;
    }
    return true;
}

// Order: check the name, report NameUsed if the file is already there in any case, then copy the
// blank book. If the copy fails but a file of that name now exists, the name is reported as used
// rather than as a failure.
BookFileResult CreateBookFile(const QString &name, QString *message)
{
    const QString fileName = name + BookSuffix();
    // The message names the file, the folder and the reason; it is built only when message is
    // given.
    auto fail = [&](const QString &reason) {
        if (message)
            *message = u"The account file \"%1\" could not be created in the folder \"%2\":\r\r%3"_s
                           .arg(fileName, QDir::toNativeSeparators(DbFolder()), reason);
        return BookFileResult::Failed;
    };
    if (!IsValidAccountName(name))
        return fail(u"the name may hold only letters, digits, blanks and underscores"_s);
    const QString target = FindDbFile(fileName);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return BookFileResult::NameUsed;
    QString reason;
    if (!CopyBookFile(FindDbFile(u"Blank.tqx"_s), target, &reason)) {
        if (QFileInfo::exists(FindDbFile(fileName)))
            return BookFileResult::NameUsed;
        return fail(reason);
    }
    return BookFileResult::Done;
}

bool BookFileInUse(const QString &path)
{
    // Without an open connection no file counts as in use.
    if (!dm || !dm->adc || !dm->adc->Connected())
        return false;
    // Both paths are compared in canonical form, so links and different spellings of one file
    // match. A missing file gives an empty canonical path, which the isEmpty test keeps from
    // matching.
    const QString open = QFileInfo(dm->adc->databasePath()).canonicalFilePath();
    return !open.isEmpty() && open == QFileInfo(path).canonicalFilePath();
}

BookFileResult DeleteBookFile(const QString &name, QString *message)
{
    const QString fileName = name + BookSuffix();
    // The registry file and the blank template are refused as InUse in any letter case, so they
    // are never removed here.
    if (fileName.compare(u"Account.tqx"_s, Qt::CaseInsensitive) == 0
        || fileName.compare(u"Blank.tqx"_s, Qt::CaseInsensitive) == 0)
        return BookFileResult::InUse;
    const QString path = FindDbFile(fileName);
    // Something that exists under the name but is not a regular file, such as a folder, counts as
    // InUse. Nothing there at all gives Missing.
    if (!QFileInfo(path).isFile())
        return QFileInfo::exists(path) ? BookFileResult::InUse : BookFileResult::Missing;
    // Windows refuses to delete an open file; keep that rule everywhere.
    if (BookFileInUse(path))
        return BookFileResult::InUse;
    // Nor is a book deleted under another program that has it open.
    QString holder;
    // holder receives a description of the other holder, which goes into the message.
    if (BookLock::HeldByOther(path, &holder)) {
        if (message)
            *message = u"The account book \"%1\" is open in another Tellmont on %2; it cannot be deleted now."_s
                           .arg(name, holder);
        return BookFileResult::Failed;
    }
    QFile file(path);
    // QFile's errorString gives the operating system's reason for the failed removal.
    if (!file.remove()) {
        if (message)
            *message = u"The account file \"%1\" could not be deleted:\r\r%2"_s
                           .arg(QDir::toNativeSeparators(path), file.errorString());
        return BookFileResult::Failed;
    }
    return BookFileResult::Done;
}
