#pragma once

#include "core/base/TellmontExport.h"

#include <QString>
#include <QStringList>

#include "core/data/SqlDialect.h"

class Connection;

// A book on a PostgreSQL server: one schema of a database, several books to a
// database. It is made as a file book is: the first layout (data/Blank.sql)
// with its rows, in the server's text (data/BlankServer.sql), then
// BookSchema's upgrade steps.
namespace ServerBook {

// The statements of the first layout, as the program writes them (SQLite).
TELLMONT_EXPORT QStringList FirstLayoutStatements();
// The same statements as a server runs them (data/BlankServer.sql).
TELLMONT_EXPORT QStringList FirstServerLayoutStatements();
// How the program spells the columns of the current layout (the first layout
// and every upgrade step), for the names of the server's results.
TELLMONT_EXPORT const SqlDialect::Spellings &LayoutSpellings();

// Makes the book the connection's server connection string names, in a new
// schema, and leaves the connection open on it at BookSchema::CurrentVersion.
// Throws DbError when the schema exists already (it is left as it was) or a
// statement fails (nothing of the book is left behind).
TELLMONT_EXPORT void Create(Connection *connection);

// Drops the schema of the book the connection is open on, with everything in
// it, and closes the connection; for a book that was made and is not wanted
// (a copy that failed). Errors are ignored: there is nothing more to undo.
TELLMONT_EXPORT void Drop(Connection *connection);

} // namespace ServerBook
