#pragma once

#include "core/due/DueSchedule.h"

// The household of the chart tests: a salary, the rent, weekly groceries from
// 5 February and a refund in March; a starting balance of 500 on 1 February
// gives March an opening balance of 340.
namespace household {

inline const FrequencyRule Once{0, QString(), QStringLiteral("1")};
inline const FrequencyRule Weekly{1, QStringLiteral("W"), QStringLiteral("0")};

inline PaymentItem Item(qint64 id, const QString &amount, const QString &type, QDate begin, const FrequencyRule *rule)
{
    PaymentItem p;
    p.IncID = id;
    p.Description = QStringLiteral("Item %1").arg(id);
    p.Amount = Money::fromString(amount);
    p.Type = type;
    p.DateBegin = begin;
    p.DateEnd = begin;
    p.HasEnd = QStringLiteral("0");
    p.FrequencyID = rule == &Weekly ? QStringLiteral("05") : QStringLiteral("01");
    return p;
}

inline QList<PaymentItem> Items()
{
    return {Item(1, QStringLiteral("1000"), QStringLiteral("1"), QDate(2030, 3, 1), &Once),  // salary
            Item(2, QStringLiteral("300"), QStringLiteral("0"), QDate(2030, 3, 5), &Once),   // rent
            Item(3, QStringLiteral("40"), QStringLiteral("0"), QDate(2030, 2, 5), &Weekly),  // groceries
            Item(4, QStringLiteral("50"), QStringLiteral("1"), QDate(2030, 3, 12), &Once)};  // refund
}

inline StartingBalance Start()
{
    return StartingBalance{true, Money::fromString(QStringLiteral("500")), QDate(2030, 2, 1)};
}

inline const FrequencyRule *RuleOf(const PaymentItem &p)
{
    return p.FrequencyID == QStringLiteral("05") ? &Weekly : &Once;
}

} // namespace household
