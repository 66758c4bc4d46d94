#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"

#include <QString>
#include <QVariant>

#include <functional>

// Where a list window's rows come from: the view it shows, the table a
// delete goes to, its key (text, or a number), its order, and the check that
// a row is still in use. Each area's statements describe its lists; the list
// windows build nothing but take their statements from here.
struct ListSource
{
    QString view;
    QString table;
    QString keyField;
    bool keyIsText = false;
    SqlClause order;
    // A row while the row of the key is still in use; unset: no check.
    std::function<SqlClause(const QVariant &key)> inUse;

    // The key as it is bound: the text, or a number (NULL when it is none).
    TELLMONT_EXPORT QVariant key(const QString &text) const;
};

// The statements of the list windows, which are described by data: the
// names of their view, table and key come from the program's descriptions,
// never from what a user typed; keys and search texts are bound.
namespace ListStatements {

// Every row of the view that the filter lets through, in the order given:
// "select * from <view> where 1=1 " + filter + order. Without an order a book
// file gives the rows in the order they were stored, which editing does not
// change; a server moves an edited row to the end, so its text orders by the
// view's key (keyField) when one is given.
TELLMONT_EXPORT SqlClause Rows(const QString &view, const SqlClause &filter = {}, const SqlClause &order = {},
                               const QString &keyField = QString());
// The view's columns without rows: "select * from <view> where 1=2 ".
TELLMONT_EXPORT SqlClause Shape(const QString &view);
// Deletes the row of the key: "delete from <table> where 1=1  and <key>=?".
TELLMONT_EXPORT SqlClause DeleteRow(const QString &table, const QString &keyField, const QVariant &key);
// The row of the key in a table: "select * from <table> where <key>=?".
TELLMONT_EXPORT SqlClause Row(const QString &table, const QString &keyField, const QVariant &key);

// The highest code of a column, as "mid": "select max(<field>) as mid from
// <table> where 1=1 " + extraCondition.
TELLMONT_EXPORT SqlClause MaximumCode(const QString &table, const QString &field, const SqlClause &extraCondition);
// A row when the code is taken.
TELLMONT_EXPORT SqlClause CodeTaken(const QString &table, const QString &field, const QString &code);

} // namespace ListStatements
