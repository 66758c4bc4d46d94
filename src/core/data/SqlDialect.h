#pragma once

#include "core/base/TellmontExport.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The program's statements are written for both engines in the statement
// layer, the server's text beside the file's where they differ. What is left
// for a server's connection is the spelling of names.
namespace SqlDialect {

// The statement with its quoted names ([name], "name", `name`) as PostgreSQL
// keeps the program's names (ASCII lowercase), quoted only when they are not
// a plain identifier or are a reserved word. Nothing else is changed: words,
// literals and comments stay as written.
TELLMONT_EXPORT QString QuoteNames(const QString &sql);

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
