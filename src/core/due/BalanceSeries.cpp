#include "core/due/BalanceSeries.h"

#include <algorithm>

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
        if (row.State == OccurrenceState::Paid)
            ++point.paid;
        if (row.Status != u"Ignore") {
            point.income += row.Charge;
            point.expense += row.Payment;
        } else {
            point.ignoredIncome += row.Charge;
            point.ignoredExpense += row.Payment;
        }
    }
    if (due.startsInside) {
        const auto at = std::lower_bound(points.begin(), points.end(), due.startingDate,
                                         [](const BalancePoint &p, QDate d) { return p.date < d; });
        if (at != points.end() && at->date == due.startingDate)
            at->starting = true;
        else
            points.insert(at, BalancePoint{due.startingDate, due.starting, {}, {}, {}, {}, 0, true});
    }
    return points;
}

BalancePoint OpeningBalancePoint(const DueSnapshot &due)
{
    return BalancePoint{due.from, due.opening, {}, {}, {}, {}};
}
