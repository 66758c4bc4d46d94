/*
 * Builds the SQL for the groups of items, along with the due list's filter on chosen group
 * numbers. GroupList passes InUse as its check, which finds any item row that still names the
 * group.
 */
#include "core/statements/GroupStatements.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

ListSource GroupStatements::GroupList()
{
    // InUse is handed over as a function, so the list can run it for the group being deleted.
    return {u"xt_tc_group"_s, u"xt_tc_group"_s, u"groupID"_s, false, {}, &GroupStatements::InUse};
}

SqlClause GroupStatements::BlankGroup()
{
    return {u"select * from xt_tc_group where 1=2 "_s, {}};
}

SqlClause GroupStatements::Group(const QString &key)
{
    return {u"select * from xt_tc_group where groupID=?"_s, {IntegerKey(key)}};
}

SqlClause GroupStatements::GroupNames()
{
    // The condition 1=1 lets further conditions be appended with " and ...".
    return {u"select GroupID,GroupName from xt_tc_Group where 1=1 "_s, {}};
}

SqlClause GroupStatements::InUse(const QVariant &groupId)
{
    return {u"select 1 from xt_td_Payment where groupid=?"_s, {groupId}};
}

SqlClause GroupStatements::GroupSearch(const QString &text)
{
    return LikeClause(u" and GroupName like "_s, u" and GroupName ILIKE "_s, text);
}

QList<SearchField> GroupStatements::GroupSearchFields()
{
    return {{u"Group Name:"_s, u"edtGroupName"_s, u" and groupName like "_s, u" and groupName ILIKE "_s}};
}

SqlClause GroupStatements::GroupQueryWhereText(const QString &groupName)
{
    return SearchWhereText(GroupSearchFields(), {groupName});
}

SqlClause GroupStatements::GroupFilter(const QString &ids)
{
    SqlClause filter;
    if (ids.isEmpty())
        return filter;
    QStringList marks;
    // For example, "3, x,,5" skips the empty part, trims the rest and binds 3 and 5 as integers
    // and "x" as text, giving " and GroupID in (?,?,?)".
    for (const QString &id : ids.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong n = id.trimmed().toLongLong(&ok);
        marks << u"?"_s;
        filter.values << (ok ? QVariant(n) : QVariant(id.trimmed()));
    }
    filter.text = u" and GroupID in ("_s + marks.join(u',') + u')';
    return filter;
}
