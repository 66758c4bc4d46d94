#include "pactoria/core/ContractClauses.h"

#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/Tdm.h"
#include "core/values/TextLimit.h"

using namespace Qt::Literals::StringLiterals;

QList<ContractClause> ReadContractClauses(Query *query, const QString &contractCode)
{
    Tdm::RunSql(query, u"select * from Contract_role where 合同编码=? order by 合同序号"_s, 1, {KeyParameter(contractCode)});
    // A book opened without its upgrade has no versions to check.
    const bool versioned = query->fieldIndex(RowVersion::Field) >= 0;
    QList<ContractClause> clauses;
    for (query->First(); !query->Eof(); query->Next()) {
        QVariant version;
        if (versioned) {
            const QVariant stored = query->value(RowVersion::Field);
            version = stored.isNull() ? 0LL : stored.toLongLong();
        }
        const QString name = query->text(u"条款名称"_s);
        const QString content = query->text(u"条款内容"_s);
        clauses.append({query->text(u"IncID"_s), query->text(u"条款序号"_s), name, content, version, name, content});
    }
    return clauses;
}

void WriteContractClauses(Query *query, QList<ContractClause> &clauses)
{
    const auto cut = [](const QString &text) { return LeftCharacters(text, FreeTextLength); };
    for (ContractClause &c : clauses) {
        query->Close();
        if (c.id.isEmpty()) {
            query->setSql(u"insert into Contract_role(条款序号,条款名称,条款内容) Values (?,?,?)"_s);
            query->ExecSql({cut(c.number), cut(c.name), cut(c.content)});
            continue;
        }
        const qlonglong id = c.id.toLongLong();
        if (c.version.isNull()) {
            query->setSql(u"update Contract_role set 条款名称=?,条款内容=? where IncID=?"_s);
            query->ExecSql({cut(c.name), cut(c.content), id});
            continue;
        }
        if (c.name == c.readName && c.content == c.readContent)
            continue;
        WriteTransaction transaction(query->connection());
        RowVersion::CheckRowVersion(query->connection(), u"Contract_role"_s, u"IncID"_s, id, c.version,
                                    RowVersion::Guarding::Save);
        // The book advances the clause's version with the update.
        query->setSql(u"update Contract_role set 条款名称=?,条款内容=? where IncID=?"_s);
        query->ExecSql({cut(c.name), cut(c.content), id});
        transaction.commit();
        c.version = c.version.toLongLong() + 1;
        c.readName = c.name;
        c.readContent = c.content;
    }
}
