#pragma once

#include "core/data/SqlText.h"

#include <QList>
#include <QString>

// The statements of the contract window: its clauses (Contract_role) and the
// customer and supplier it names.
namespace ClauseStatements {

// The clauses of a contract, in their order.
SqlClause Clauses(const QString &contractCode);
SqlClause InsertClause(const QString &number, const QString &name, const QString &content);
SqlClause UpdateClause(const QString &name, const QString &content, qlonglong incId);

// Every statement above with values of a sample clause (contract 1, clause
// number 1), for the test that runs every statement on both engines.
QList<std::pair<QString, SqlClause>> Catalogue();

} // namespace ClauseStatements
