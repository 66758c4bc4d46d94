/*
 * Reads a contract's clauses into ContractClause values and writes them back, guarding each stored
 * clause with its row version when the book keeps one. Reading records the version and the texts
 * it saw. Writing compares each clause against those, so a list must come from ReadContractClauses
 * for the check to apply. After each save the recorded version and texts move on, so a second call
 * with unchanged texts writes nothing.
 */
#include "pactoria/core/ContractClauses.h"

#include "pactoria/core/ClauseStatements.h"

#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/Tdm.h"
#include "core/values/TextLimit.h"

using namespace Qt::Literals::StringLiterals;

QList<ContractClause> ReadContractClauses(Query *query, const QString &contractCode)
{
    Tdm::RunSql(query, ClauseStatements::Clauses(contractCode), 1);
    // A book opened without its upgrade has no versions to check.
    const bool versioned = query->fieldIndex(RowVersion::Field) >= 0;
    QList<ContractClause> clauses;
    for (query->First(); !query->Eof(); query->Next()) {
        QVariant version;
        if (versioned) {
            const QVariant stored = query->value(RowVersion::Field);
            // A null stored version counts as 0, so the check on save compares against 0 rather
            // than being skipped.
            version = stored.isNull() ? 0LL : stored.toLongLong();
        }
        const QString name = query->text(u"条款名称"_s);
        const QString content = query->text(u"条款内容"_s);
        // Name and content are passed twice: once as the editable texts and once as the texts
        // read.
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
            query->setSql(ClauseStatements::InsertClause(cut(c.number), cut(c.name), cut(c.content)));
            query->ExecSql();
            continue;
        }
        const qlonglong id = c.id.toLongLong();
        // Without a version the clause is written on every call, whether or not it changed.
        if (c.version.isNull()) {
            query->setSql(ClauseStatements::UpdateClause(cut(c.name), cut(c.content), id));
            query->ExecSql();
            continue;
        }
        if (c.name == c.readName && c.content == c.readContent)
            continue;
        WriteTransaction transaction(query->connection());
        RowVersion::CheckRowVersion(query->connection(), u"Contract_role"_s, u"IncID"_s, id, c.version,
                                    RowVersion::Guarding::Save);
        // The book advances the clause's version with the update.
        query->setSql(ClauseStatements::UpdateClause(cut(c.name), cut(c.content), id));
        query->ExecSql();
        transaction.commit();
        // The version and the read texts change only after the commit. A clause that throws keeps
        // its old version and texts, and is written again on the next call.
        c.version = c.version.toLongLong() + 1;
        c.readName = c.name;
        c.readContent = c.content;
    }
}
