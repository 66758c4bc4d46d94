/*
 * Builds the SQL for income and expense items and their frequencies. This covers the item list and
 * single rows from either the table or the view, the due list's items under a group filter,
 * frequency lookups, the frequency picker's search and order, and the item search conditions.
 */
#include "core/statements/ItemStatements.h"

#include "core/due/FilterText.h"

using namespace Qt::Literals::StringLiterals;

ListSource ItemStatements::ItemList()
{
    return {u"xt_vd_Payment"_s, u"xt_td_Payment"_s, u"IncID"_s, false, ItemListOrder()};
}

SqlClause ItemStatements::BlankItem()
{
    return {u"select * from xt_td_payment where 1=2 "_s, {}};
}

SqlClause ItemStatements::Item(const QString &key)
{
    return {u"select * from xt_td_payment where IncID=?"_s, {IntegerKey(key)}};
}

SqlClause ItemStatements::ItemInView(const QString &key)
{
    // This reads the view, not the table, so the row carries the list's columns.
    return {u"select * from xt_vd_payment where IncID=?"_s, {IntegerKey(key)}};
}

SqlClause ItemStatements::ItemExists(qint64 incId)
{
    return {u"select 1 from xt_td_Payment where IncID = ?"_s, {incId}};
}

SqlClause ItemStatements::DueItems(const SqlClause &groupFilter)
{
    // The group filter's text and values follow the 1=1 condition.
    return SqlClause{u"select * from xt_Td_payment where 1=1 "_s, {}} + groupFilter;
}

SqlClause ItemStatements::Frequencies()
{
    return {u"select * from xt_tc_Due"_s, {}};
}

SqlClause ItemStatements::Frequency(const QString &frequencyId)
{
    return {u"select *   from xt_tc_due where FrequencyID=?"_s, {frequencyId}};
}

SqlClause ItemStatements::FrequencyRule(const QString &frequencyId)
{
    return {u"select DaysType, LoopTime from xt_tc_Due where FrequencyID=?"_s, {frequencyId}};
}

SqlClause ItemStatements::FrequencyLoopTime(const QString &frequencyId)
{
    return {u"select LoopTime from xt_tc_Due where FrequencyID=?"_s, {frequencyId}};
}

SqlClause ItemStatements::FrequencySearch(const QString &text)
{
    return LikeClause(u" and DueName like "_s, u" and DueName ILIKE "_s, text);
}

SqlClause ItemStatements::FrequencyOrder(const QString &searchText)
{
    SqlClause order{u" order by "_s, {}};
    // For example, with the search "Week", a name equal to it ranks 0, a name starting with it
    // ranks 1 and any other name ranks 2. Both values are escaped by LikeEscaped, and the second
    // also gets a trailing %.
    if (!searchText.isEmpty())
        order += {u"case when DueName like "_s + LikeMark() + u" then 0 when DueName like "_s + LikeMark()
                      + u" then 1 else 2 end, "_s,
                  {LikeEscaped(searchText), LikeEscaped(searchText) + u'%'},
                  u"case when DueName ILIKE "_s + ServerLikeMark() + u" then 0 when DueName ILIKE "_s + ServerLikeMark()
                      + u" then 1 else 2 end, "_s};
    // Offset is a reserved word of PostgreSQL: the column is written quoted.
    order += {u"case when LoopTime = '1' then 1 else 0 end, "
              u"case DaysType when 'W' then [Offset] * 7 when 'M' then [Offset] * 31 else [Offset] end, FrequencyID"_s,
              {}};
    return order;
}

SqlClause ItemStatements::ItemQueryWhereText(const QString &description, int typeIndex, int frequencyIndex,
                                             const QString &frequencyText)
{
    SqlClause where;
    if (!description.isEmpty())
        where += LikeClause(u" and Description like "_s, u" and Description ILIKE "_s, description);
    // Entries 0 and -1 add no condition on the type.
    if (typeIndex == 1)
        where += {u" and Type =?"_s, {u"1"_s}};
    else if (typeIndex == 2)
        where += {u" and Type =?"_s, {u"0"_s}};
    // A typed text (-1) filters just as a chosen entry does, and only "All" (0) adds nothing.
    if (frequencyIndex != 0)
        where += {u" and FrequencyID=?"_s, {FrequencyIdOfEntry(frequencyText)}};
    return where;
}

SqlClause ItemStatements::ItemListOrder()
{
    return {u" order by IncID"_s, {}};
}
