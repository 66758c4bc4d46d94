#pragma once

#include <QList>
#include <QString>

class Query;

// The standard clauses of a contract, kept in the book (Contract_role).
struct ContractClause
{
    QString id; // IncID; empty for a clause not yet stored
    QString number;
    QString name;
    QString content;
};

// The clauses of a contract in their order; throws DbError.
QList<ContractClause> ReadContractClauses(Query *query, const QString &contractCode);
// Stores each clause, updating the stored ones and adding the new ones. The
// texts are bound, not spliced, and cut to the field's length. A failing
// clause throws DbError; the clauses stored before it stay stored.
void WriteContractClauses(Query *query, const QList<ContractClause> &clauses);
