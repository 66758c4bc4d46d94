#pragma once

#include "core/data/SqlText.h"

#include "core/due/DueRules.h"

#include <QHash>
#include <QList>
#include <QString>

class Connection;

// What the due list reads from a book and the starting balance it keeps there.

// The book's starting balance from its settings (xt_tc_Setting); not set when
// either value is missing or unreadable.
StartingBalance ReadStartingBalance(Connection *adc);
// Stores it, or removes it when it is not set, as one unit. With read (what
// the caller showed), throws RowConflict and stores nothing when the book no
// longer holds that.
void WriteStartingBalance(Connection *adc, const StartingBalance &value, const StartingBalance *read = nullptr);

// The payment items of a book and the frequency rule of every FrequencyID they name.
struct DueBookItems
{
    QList<PaymentItem> items;
    QHash<QString, FrequencyRule> rules;

    // The item's rule; null when the book has none for it.
    const FrequencyRule *ruleOf(const PaymentItem &item) const;
};

// Reads the items that groupFilter (empty or " and GroupID in (?,…)") keeps,
// in the order of their numbers, and their rules. A failing statement throws DbError.
DueBookItems ReadDueItems(Connection *adc, const SqlClause &groupFilter = {});
