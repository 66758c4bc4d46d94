/*
 * Builds the generic SQL that the lists share: rows of a view under a filter and order, an empty
 * result that carries a view's columns, one row or a delete by key, the largest code in a table
 * and a check for a taken code. Table and field names are written into the text, and keys and
 * codes are bound.
 */
#include "core/statements/ListStatements.h"

using namespace Qt::Literals::StringLiterals;

QVariant ListSource::key(const QString &text) const
{
    // Text keys are bound unchanged; the others go through IntegerKey.
    return keyIsText ? QVariant(text) : IntegerKey(text);
}

SqlClause ListStatements::Rows(const QString &view, const SqlClause &filter, const SqlClause &order,
                               const QString &keyField)
{
    SqlClause rows = SqlClause{u"select * from "_s + view + u" where 1=1 "_s, {}} + filter + order;
    // Without an order, only the server text gets the key order, and the other text stays
    // unordered.
    if (order.isEmpty() && !keyField.isEmpty())
        rows.server = rows.serverText() + u" order by "_s + keyField;
    return rows;
}

SqlClause ListStatements::Shape(const QString &view)
{
    return {u"select * from "_s + view + u" where 1=2 "_s, {}};
}

SqlClause ListStatements::DeleteRow(const QString &table, const QString &keyField, const QVariant &key)
{
    return {u"delete from "_s + table + u" where 1=1 "_s + u" and "_s + keyField + u"=?"_s, {key}};
}

SqlClause ListStatements::Row(const QString &table, const QString &keyField, const QVariant &key)
{
    return {u"select * from "_s + table + u" where "_s + keyField + u"=?"_s, {key}};
}

SqlClause ListStatements::MaximumCode(const QString &table, const QString &field, const SqlClause &extraCondition)
{
    // The result column is named mid, and extraCondition follows the 1=1 condition.
    return SqlClause{u"select max("_s + field + u") as mid from "_s + table + u" where 1=1 "_s, {}} + extraCondition;
}

SqlClause ListStatements::CodeTaken(const QString &table, const QString &field, const QString &code)
{
    // A row comes back only when the code is already used.
    return {u"select 1 from "_s + table + u" where "_s + field + u" = ?"_s, {code}};
}
