#pragma once

#include "core/data/ConnectionString.h"

#include <QDate>
#include <QString>

#include <functional>

class Connection;
class DbError;

// Books on a PostgreSQL server as the registry and the session take them.

// Whether the server's refusal is about the password (none given, or wrong),
// so that asking for it again can help.
bool ServerAsksForPassword(const DbError &error);

// Makes a new book at the address (create), or opens the one there as the
// program opens a book (refusing what is not a book or of a newer layout,
// upgrading an older one). The password is used for this once. Throws DbError
// with the reason; a book that could not be made is not left half-made.
void PrepareServerBook(const ServerBookAddress &address, const QString &password, bool create);

// A new server book at the address, with the open book's rows copied into
// it and checked, in one transaction; progress as BookCopy takes it. A book
// password (its hash; empty: none) goes into the copy's settings, so every
// computer asks for it. On any failure or a cancel the new schema is
// dropped again. Throws DbError.
void CopyToServerBook(Connection *source, const ServerBookAddress &address, const QString &password,
                      const QString &bookPasswordHash, const std::function<bool(qint64, qint64)> &progress = {});

// The day's automatic copy of an open server book: a book file made from its
// rows in ProgramDir()/backup, named after the book's name in the list, the
// older copies kept as a file book's are. False with the reason when it
// failed or was cancelled (progress gave false).
bool BackUpServerBookOfToday(Connection *book, const QString &name, const QDate &today, QString *errorText,
                             const std::function<bool(qint64, qint64)> &progress = {});
