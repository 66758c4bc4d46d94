#pragma once

#include "core/data/Query.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class QSqlDatabase;

// Writing one row of a query back to its table, by the table's key. The
// database is a file book's (QSQLITE) or a server book's (QPSQL).

// The table after "from" in the statement, brackets removed; empty when it names none.
QString TableOfStatement(const QString &sql);
// The table's primary key column; throws DbError when it has none.
QString PrimaryKeyOf(const QSqlDatabase &db, const QString &table);
// Inserts the changed values as a new row and gives the key the database
// numbered it with (a server book gives the value of key, RETURNING it).
// Throws DbError with the driver's text.
QVariant InsertRow(const QSqlDatabase &db, const QString &table, const QList<Field> &fields,
                   const QVector<QVariant> &values, const QVector<bool> &changed, const QString &key = QString());
// Stores the changed values but the key's in the row whose key is keyValue
// (as the query holds it). Throws DbError with the driver's text, or when
// another program has deleted the row. In a table with row versions the row
// must still have the version read (values' RowVersion) and gets the next
// one, which is returned (null: no version, or nothing to store); otherwise
// RowConflict says whether the row was changed or deleted meanwhile.
QVariant UpdateRow(const QSqlDatabase &db, const QString &table, const QString &key, int keyColumn,
               const QVariant &keyValue, const QList<Field> &fields, const QVector<QVariant> &values,
               const QVector<bool> &changed);
