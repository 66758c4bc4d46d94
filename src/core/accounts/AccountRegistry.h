#pragma once

#include "core/data/SqlText.h"

#include "core/data/ConnectionString.h"

#include <QString>

#include <functional>
#include <optional>

class Connection;
class Query;

// Statements on the registry table xt_tc_Account.
QString ListAccountsSql();
SqlClause InsertAccountSql(const QString &name, const QString &createDate, const QString &lastName,
                         const QString &password);
SqlClause DeleteAccountSql(const QString &accountId);
SqlClause UpdatePasswordSql(const QString &password, const QString &accountId);

// The creation date a new entry of the list gets: now, as the system writes a short date and time.
QString NewEntryDate();

// What is wrong with a place, in words; empty when it can be used.
QString ServerPlaceProblem(const ServerBookAddress &place);
// Registers a server book (Kind 'S').
SqlClause InsertServerAccountSql(const QString &name, const QString &createDate, const ServerBookAddress &place,
                               const QString &password);
// The place of the registry row the statement of ListAccountsSql gave; not
// set for a book file.
std::optional<ServerBookAddress> ServerPlaceOf(const Query &registryRow);

// A book of the registry as a program opens it.
struct RegisteredBook
{
    QString name;
    QString path;     // the book file; empty for a server book
    QString password; // the stored hash; empty: none
    QString connectionString;
};
// Every book of the registry; error says why when it cannot be read.
QList<RegisteredBook> RegisteredBooks(QString *error);

// The suffix of every book file the program creates.
QString BookSuffix();
// The db folder beside the program, with a trailing '/'.
QString DbFolder();
// The path of a file in the db folder as it is spelled on disk: an entry whose
// name differs only in letter case is the same file, as on Windows. The exact
// spelling when there is none.
QString FindDbFile(const QString &fileName);

// Closes the connection and opens it on the registry, bringing an older
// registry up to date; throws DbError.
void OpenRegistry(Connection *connection);

// Names of new books hold blanks, digits, letters A to Z and a to z and underscores.
bool IsAccountNameChar(QChar c);
QString FilterAccountName(const QString &text);
bool IsValidAccountName(const QString &name);
// What keeps a new book (a server book, a copy) from the name, in words:
// none, a character a book's name may not hold, more than the registry's 50,
// or a name the registry lists in any letter case. Empty when it can be used.
QString NewBookNameProblem(Connection *registry, const QString &name);

enum class BookFileResult { Done, NameUsed, Missing, InUse, Failed };

// Copies the blank book to db/<name>.tqx. A name whose file exists in any letter
// case gives NameUsed and nothing is copied; an existing file is never overwritten.
// Failed comes with a message naming the file, the folder and the reason.
BookFileResult CreateBookFile(const QString &name, QString *message = nullptr);
// Removes db/<name>.tqx. The file the session holds open, the registry and the
// template are InUse and stay; no such file gives Missing.
BookFileResult DeleteBookFile(const QString &name, QString *message = nullptr);
// True when the session has this file open.
bool BookFileInUse(const QString &path);

// Copies a file and never overwrites: the copy is written under a temporary name
// in the target folder and renamed. On failure gives the reason and leaves no file.
bool CopyBookFile(const QString &source, const QString &target, QString *reason);
// Writes the rows of the open book (a file or a server book) into a new book
// file at target, made from the blank book and checked as BookCopy checks
// (progress as it takes it). Never overwrites; the file takes its name only
// when it is complete. On failure or cancel gives the reason and leaves no file.
bool CopyBookToFile(Connection *source, const QString &target, QString *reason,
                    const std::function<bool(qint64, qint64)> &progress = {});
