#pragma once

#include "core/data/Query.h"

#include <QList>
#include <QString>
#include <QVariant>

class Connection;
class QSqlError;

// What a statement gave: its fields, then its rows as one list of cells, row
// after row, fields.size() to a row.
struct QueryRows
{
    QList<Field> fields;
    QList<QVariant> cells;
    int rows = 0;
};

// Reads every row of the statement through the book's SQLite handle, each
// value in its field's type (StoredValue::fromSqlite). A statement SQLite does
// not prepare, an empty one and several at once go to the driver only for its
// error text. Throws DbError.
// The values, when given, are bound to its ? marks in order.
QueryRows ReadQueryRows(Connection *connection, const SqlClause &statement);
inline QueryRows ReadQueryRows(Connection *connection, const QString &sql, const QVariantList &values = {})
{
    return ReadQueryRows(connection, SqlClause{sql, values});
}

// The driver's text of an error, as DbError carries it.
QString DriverErrorText(const QSqlError &error);
