#include "pactoria/core/ContractClauses.h"

#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "core/values/TextLimit.h"

using namespace Qt::Literals::StringLiterals;

QList<ContractClause> ReadContractClauses(Query *query, const QString &contractCode)
{
    Tdm::RunSql(query, u"select * from Contract_role where 合同编码="_s + contractCode + u" order by 合同序号"_s, 1);
    QList<ContractClause> clauses;
    for (query->First(); !query->Eof(); query->Next())
        clauses.append({query->text(u"IncID"_s), query->text(u"条款序号"_s), query->text(u"条款名称"_s),
                        query->text(u"条款内容"_s)});
    return clauses;
}

void WriteContractClauses(Query *query, const QList<ContractClause> &clauses)
{
    const auto cut = [](const QString &text) { return LeftCharacters(text, FreeTextLength); };
    for (const ContractClause &c : clauses) {
        query->Close();
        if (!c.id.isEmpty()) {
            query->setSql(u"update Contract_role set 条款名称=?,条款内容=? where IncID=?"_s);
            query->ExecSql({cut(c.name), cut(c.content), c.id.toLongLong()});
        } else {
            query->setSql(u"insert into Contract_role(条款序号,条款名称,条款内容) Values (?,?,?)"_s);
            query->ExecSql({cut(c.number), cut(c.name), cut(c.content)});
        }
    }
}
