#pragma once

#include "core/data/DbError.h"

#include <QString>
#include <QVariantList>

#include <memory>

struct pg_conn;
struct pg_result;

// One statement on a server book's connection, through libpq itself: its
// values travel apart from its text (PQexecParams), so no value is ever read
// as SQL whatever the server's settings, and one text is one statement.
namespace ServerStatement {

struct ResultDeleter
{
    void operator()(pg_result *result) const;
};
using Result = std::unique_ptr<pg_result, ResultDeleter>;

// The statement with its ? marks (outside literals, quoted names and
// comments) numbered $1, $2, … as PostgreSQL reads them.
QString NumberedParameters(const QString &sql);
// A value as the text libpq sends for it; null for a null value. Money as its
// exact decimal text, a date as yyyy-MM-dd, a truth as t or f.
QByteArray ParameterText(const QVariant &value, bool *isNull);

// Runs text (PostgreSQL's, with ? marks) with the values bound in order.
// Throws DbError carrying the server's message, its SQLSTATE and the kind of
// failure; a connection that broke on the way is ConnectionLost.
Result Run(pg_conn *connection, const QString &text, const QVariantList &values);

// Runs text once for each list of values, prepared once on the server.
void RunMany(pg_conn *connection, const QString &text, const QList<QVariantList> &rows);

// The kind of failure an SQLSTATE names.
DbFailure FailureOfSqlState(const QString &sqlState);
// The SQLSTATE in a text libpq wrote in its verbose form ("FATAL:  28P01: …"); empty when none.
QString SqlStateOfVerboseText(const QString &text);

} // namespace ServerStatement
