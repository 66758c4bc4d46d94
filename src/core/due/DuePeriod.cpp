/*
 * Does calendar arithmetic on a running month index. MonthIndex maps a date to year * 12 + month -
 * 1, MonthDate maps an index and a day back to a date clamped to that month's length, and
 * AddMonths combines the two. ShiftPeriodDates, SpanPeriod and ShiftSpanPeriod build the due
 * list's periods on AddMonths, keeping a whole month whole and a quarter or year aligned to the
 * calendar.
 */
#include "core/due/DuePeriod.h"

#include <algorithm>
#include <limits>

qint64 FloorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    // C++ division truncates towards zero, which is one too high when a remainder exists and the
    // signs differ: -1 / 12 truncates to 0, floored to -1.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

namespace {

int daysInMonth(qint64 year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && QDate::isLeapYear(int(year)))
        return 29;
    return days[month - 1];
}

} // namespace

QDate MonthDate(qint64 monthIndex, int day)
{
    // Flooring keeps negative indexes right: index -1 gives year -1 and month -1 - (-12) + 1 = 12.
    const qint64 year = FloorDiv(monthIndex, 12);
    // A year beyond int cannot become a QDate, so the invalid date reports out of range.
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return {};
    const int month = int(monthIndex - year * 12) + 1;
    // Day 31 in a 30-day month or February clamps to that month's last day.
    return QDate(int(year), month, std::min(day, daysInMonth(year, month)));
}

qint64 MonthIndex(QDate date)
{
    return qint64(date.year()) * 12 + (date.month() - 1);
}

QDate AddMonths(QDate date, int n)
{
    if (!date.isValid())
        return {};
    return MonthDate(MonthIndex(date) + n, date.day());
}

std::pair<QDate, QDate> ShiftPeriodDates(QDate begin, QDate end, int n)
{
    // A period from the first to the last day of one month; moving each end alone would turn 1–30
    // April into 1–30 May, so the target month is rebuilt whole.
    const bool wholeMonth = begin.isValid() && end.isValid() && begin.day() == 1
        && end.year() == begin.year() && end.month() == begin.month() && end.day() == begin.daysInMonth();
    if (wholeMonth) {
        const QDate first = AddMonths(begin, n);
        if (first.isValid())
            return {first, QDate(first.year(), first.month(), first.daysInMonth())};
    }
    // Any other period, or a whole month whose moved begin is invalid, shifts both ends by
    // AddMonths.
    return {AddMonths(begin, n), AddMonths(end, n)};
}

std::pair<QDate, QDate> SpanPeriod(PeriodSpan span, QDate date)
{
    if (!date.isValid())
        return {};
    switch (span) {
    case PeriodSpan::Month: {
        const QDate first(date.year(), date.month(), 1);
        return {first, QDate(date.year(), date.month(), first.daysInMonth())};
    }
    case PeriodSpan::Quarter: {
        // (month - 1) / 3 * 3 + 1 gives the quarter's first month: August gives 7 / 3 * 3 + 1 = 7,
        // July.
        const QDate first(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
        return {first, AddMonths(first, 3).addDays(-1)};
    }
    case PeriodSpan::Year:
        return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)};
    case PeriodSpan::TwelveMonths:
        // From 15 March, twelve months on is 15 March next year, and one day back makes 14 March
        // the last day.
        return {date, AddMonths(date, 12).addDays(-1)};
    }
    return {};
}

std::pair<QDate, QDate> ShiftSpanPeriod(PeriodSpan span, QDate begin, QDate end, int n)
{
    if (span == PeriodSpan::Month)
        return ShiftPeriodDates(begin, end, n);
    const QDate moved = AddMonths(begin, n);
    // An invalid moved begin skips the span snapping, so the caller receives the invalid begin
    // rather than a default pair.
    if (!moved.isValid())
        return {moved, AddMonths(end, n)};
    return SpanPeriod(span, moved);
}

