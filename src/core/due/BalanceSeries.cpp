#include "core/due/BalanceSeries.h"

using namespace Qt::Literals::StringLiterals;

QList<BalancePoint> BalancePoints(const DueSnapshot &due)
{
    QList<BalancePoint> points;
    // Amounts are never negative and the list's totals are range-checked, so
    // no sum of a date's rows can overflow.
    for (const DueRow &row : due.rows) {
        // A skipped occurrence counts nowhere and is left out of the chart.
        if (!row.Counts())
            continue;
        if (points.isEmpty() || points.constLast().date != row.Date)
            points.append(BalancePoint{row.Date, {}, {}, {}, {}, {}});
        BalancePoint &point = points.last();
        point.balance = row.Balance;
        if (row.Status != u"Ignore") {
            point.income += row.Charge;
            point.expense += row.Payment;
        } else {
            point.ignoredIncome += row.Charge;
            point.ignoredExpense += row.Payment;
        }
    }
    return points;
}

BalancePoint OpeningBalancePoint(const DueSnapshot &due)
{
    return BalancePoint{due.from, due.opening, {}, {}, {}, {}};
}
