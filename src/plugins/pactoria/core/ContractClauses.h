#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Query;

// The standard clauses of a contract, kept in the book (Contract_role).
struct ContractClause
{
    QString id; // IncID; empty for a clause not yet stored
    QString number;
    QString name;
    QString content;
    // The row version read (layout 4); null in a book without one: saved unchecked.
    QVariant version;
    // The texts as read: a clause still holding them is not written back, so
    // that nobody's newer text is overwritten with an old one nobody changed.
    QString readName;
    QString readContent;
};

// The clauses of a contract in their order; throws DbError.
QList<ContractClause> ReadContractClauses(Query *query, const QString &contractCode);
// Stores each clause, updating the stored ones and adding the new ones. The
// texts are bound, not spliced, and cut to the field's length. A stored clause
// with a version is saved only when its texts differ from those read, only over
// that version, in a transaction of its own, and its version moves on. A failing clause throws DbError (RowConflict when
// someone else changed or deleted it meanwhile); the clauses stored before it
// stay stored, with their new versions in the list, the ones after it are left.
void WriteContractClauses(Query *query, QList<ContractClause> &clauses);
