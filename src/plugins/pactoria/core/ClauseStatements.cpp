/*
 * Builds the clause statements as SQL text with positional ? placeholders and the values bound to
 * them, so no text is spliced into the SQL. Catalogue gives each statement under a name, filled
 * with sample values.
 */
#include "pactoria/core/ClauseStatements.h"

using namespace Qt::Literals::StringLiterals;

SqlClause ClauseStatements::Clauses(const QString &contractCode)
{
    // The contract code is bound through IntegerKey, and the rows come back ordered by 合同序号.
    return {u"select * from Contract_role where 合同编码=? order by 合同序号"_s, {IntegerKey(contractCode)}};
}

SqlClause ClauseStatements::InsertClause(const QString &number, const QString &name, const QString &content)
{
    return {u"insert into Contract_role(条款序号,条款名称,条款内容) Values (?,?,?)"_s, {number, name, content}};
}

SqlClause ClauseStatements::UpdateClause(const QString &name, const QString &content, qlonglong incId)
{
    return {u"update Contract_role set 条款名称=?,条款内容=? where IncID=?"_s, {name, content, incId}};
}

QList<std::pair<QString, SqlClause>> ClauseStatements::Catalogue()
{
    return {{u"clauses"_s, Clauses(u"1"_s)},
            {u"insert clause"_s, InsertClause(u"9"_s, u"名称"_s, u"内容"_s)},
            {u"update clause"_s, UpdateClause(u"名称"_s, u"内容"_s, 1)}};
}
