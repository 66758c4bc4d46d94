#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"

#include <QDate>
#include <QVariantList>

// The statements of what happened to single occurrences (xt_td_Occurrence).
// Dates are bound as ISO text, as both engines store and compare them.
namespace OccurrenceStatements {

// Every stored state; with its row version from layout 3 on.
TELLMONT_EXPORT SqlClause All(bool versioned);
// Stores a state: values IncID, DueDate, State, ActualDate, ActualAmount,
// Note and, when versioned, RowVersion.
TELLMONT_EXPORT SqlClause Insert(const QVariantList &values, bool versioned);
TELLMONT_EXPORT SqlClause Version(qint64 incId, QDate dueDate);
TELLMONT_EXPORT SqlClause Delete(qint64 incId, QDate dueDate);
TELLMONT_EXPORT SqlClause CountOfItem(qint64 incId);
TELLMONT_EXPORT SqlClause DeleteAllOfItem(qint64 incId);

} // namespace OccurrenceStatements
