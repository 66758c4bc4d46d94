#pragma once

#include "core/base/TellmontExport.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The program's statements are written as SQLite reads them. A server book
// reads them through here: the same statement as PostgreSQL takes it.
namespace SqlDialect {

// The statement for PostgreSQL: [name], "name" and `name` become the name as
// PostgreSQL folds an unquoted one (ASCII lowercase), quoted only when it is
// not a plain identifier or a reserved word; a column named Offset is quoted;
// like matches without regard to case (ILIKE); ifnull and instr become
// coalesce and strpos; in CREATE and ALTER statements the column types
// (CURRENCY -> numeric(19,4), TEXT -> varchar, REAL -> double precision,
// DATETIME -> timestamp) and auto-numbered keys (INTEGER PRIMARY KEY
// AUTOINCREMENT -> identity). Text in string literals and comments is never touched.
TELLMONT_EXPORT QString ToPostgres(const QString &sql);

// The statement with its ? marks numbered $1, $2, … as PostgreSQL's own
// parameters are written; marks inside literals, quoted names and comments stay.
TELLMONT_EXPORT QString NumberMarks(const QString &sql);

// A table or column name as PostgreSQL's catalogue keeps it for the program's
// statements (ASCII lowercase), and the same quoted where a statement needs it.
TELLMONT_EXPORT QString ServerName(const QString &name);
TELLMONT_EXPORT QString QuotedServerName(const QString &name);

// How the program spells the columns of a book's layout, by relation (table
// or view, ASCII lower case) and column (lower case): PostgreSQL gives every
// name it folded in lower case, the program's windows and settings know the
// names as the layout writes them (a view's as its aliases say).
using Spellings = QHash<QString, QHash<QString, QString>>;
TELLMONT_EXPORT Spellings LayoutSpellings(const QStringList &layoutStatements);
// The names of a statement's result columns as SQLite would give them, by
// the lower-case name: an alias the statement writes, else the column of the
// relation it reads from, else of any relation of the layout.
TELLMONT_EXPORT QHash<QString, QString> ResultSpellings(const QString &sql, const Spellings &layout);

// The statements of a script (a layout file), split at the semicolons that
// end them, without comments; empty ones left out.
TELLMONT_EXPORT QStringList SplitStatements(const QString &script);

} // namespace SqlDialect
