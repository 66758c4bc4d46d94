/*
 * Builds the SQL and bound values that read, delete and insert the name/value rows of
 * xt_tc_Setting, one name or a pair at a time.
 */
#include "core/statements/SettingStatements.h"

using namespace Qt::Literals::StringLiterals;

SqlClause SettingStatements::ReadTwo(const QString &first, const QString &second)
{
    // Name is selected as well, so the rows of the two names can be told apart; a name given twice
    // matches only its own rows.
    return {u"select Name, Value from xt_tc_Setting where Name in (?,?)"_s, {first, second}};
}

SqlClause SettingStatements::DeleteTwo(const QString &first, const QString &second)
{
    return {u"delete from xt_tc_Setting where Name in (?,?)"_s, {first, second}};
}

SqlClause SettingStatements::Read(const QString &name)
{
    return {u"select Value from xt_tc_Setting where Name=?"_s, {name}};
}

SqlClause SettingStatements::Delete(const QString &name)
{
    return {u"delete from xt_tc_Setting where Name=?"_s, {name}};
}

SqlClause SettingStatements::Insert(const QString &name, const QVariant &value)
{
    return {u"insert into xt_tc_Setting (Name, Value) values (?,?)"_s, {name, value}};
}
