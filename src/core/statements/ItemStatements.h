#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"
#include "core/statements/ListStatements.h"

#include <QString>

// The statements of income and expense items and of their frequencies.
namespace ItemStatements {

// The item table's columns without rows, for a new item.
// The item list, by number.
TELLMONT_EXPORT ListSource ItemList();
TELLMONT_EXPORT SqlClause BlankItem();
// One item by its number; the same in the list's view.
TELLMONT_EXPORT SqlClause Item(const QString &key);
TELLMONT_EXPORT SqlClause ItemInView(const QString &key);
// Whether an item is there: one row (1) when it is.
TELLMONT_EXPORT SqlClause ItemExists(qint64 incId);
// The items of the due list that the group filter (" and GroupID in (?,?)")
// lets through.
TELLMONT_EXPORT SqlClause DueItems(const SqlClause &groupFilter);

// Every frequency; one by its id; its kind of days and whether it falls due once.
TELLMONT_EXPORT SqlClause Frequencies();
TELLMONT_EXPORT SqlClause Frequency(const QString &frequencyId);
TELLMONT_EXPORT SqlClause FrequencyRule(const QString &frequencyId);
TELLMONT_EXPORT SqlClause FrequencyLoopTime(const QString &frequencyId);
// The frequency picker's search: names that hold the text.
TELLMONT_EXPORT SqlClause FrequencySearch(const QString &text);
// The frequency picker's order: by step, once last; with a search text the
// name typed in full first and the names that begin with it next.
TELLMONT_EXPORT SqlClause FrequencyOrder(const QString &searchText);

// The item search: typeIndex is the type list's entry (0 "All", 1 "Income",
// 2 "Expense", -1 none); frequencyIndex is the chosen entry of the frequency
// list (0 "All", -1 when the text was typed) and frequencyText what it shows.
TELLMONT_EXPORT SqlClause ItemQueryWhereText(const QString &description, int typeIndex, int frequencyIndex,
                                             const QString &frequencyText);
// The item list's order: by number.
TELLMONT_EXPORT SqlClause ItemListOrder();

} // namespace ItemStatements
