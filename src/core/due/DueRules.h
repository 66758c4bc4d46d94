#pragma once

#include "core/due/DuePeriod.h"
#include "core/due/MonthDayRule.h"
#include "core/due/OccurrenceState.h"
#include "core/values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The rules of the due list: which dates an item falls due on within a
// period, and the rows and sums they give. Nothing here reads the book.

// The fields of one xt_td_Payment row that the due expansion uses.
struct PaymentItem
{
    qint64 IncID = 0;
    QString Description;
    Money Amount;
    // False when the book's Amount is missing or not a number Money holds.
    bool AmountRead = true;
    QString Type; // "1" income, "0" expense
    QDate DateBegin;
    QDate DateEnd;
    QString HasEnd; // "1" ends on DateEnd, "0" open-ended
    QString FrequencyID;
    // The day in the month and the weekend shift of a monthly item; the
    // defaults keep the day of DateBegin.
    MonthDayRule DayRule;
    WeekendShift ShiftRule = WeekendShift::None;

    bool HasDayRules() const { return DayRule.kind != MonthDayRule::Kind::StartDay || ShiftRule != WeekendShift::None; }
};

// Offset, DaysType and LoopTime of one xt_tc_Due row.
struct FrequencyRule
{
    int Offset = 0;
    QString DaysType; // "W" weeks, "M" months
    QString LoopTime; // "1" once
};

// One computed row of the due list.
struct DueRow
{
    QDate Date;
    QString Description;
    Money Charge;
    Money Payment;
    Money Balance;
    // Kept as its value; the text is made only where the key is shown.
    QUuid PK;
    QString Status;
    QString PaymentIncID;
    // The scheduled date the row stands for (its state's key); Date differs
    // from it for a paid or changed occurrence.
    QDate DueDate;
    // The recorded state of the occurrence, if any.
    std::optional<OccurrenceState::Kind> State;

    // Whether the row counts in the sums: a skipped occurrence does not.
    bool Counts() const { return State != OccurrenceState::Skipped; }
    // The key as the list shows it: braced, upper case, 38 characters.
    QString PKText() const;
};
Q_DECLARE_TYPEINFO(DueRow, Q_RELOCATABLE_TYPE);

// A new random (version 4) GUID.
QUuid NewGuid();
// A GUID in registry form: braced, upper case, 38 characters.
QString GuidText(const QUuid &guid);

// What every row of one item shares: description (cut to 200 characters),
// Charge and Payment split from Amount by Type, Status "count" and the IncID text.
DueRow DueRowTemplate(const PaymentItem &item);

// Whether the item's amount can be expanded: read, not negative and an amount
// in the range the book stores exactly (Money::isAmount).
bool AmountUsable(const PaymentItem &item);

// How many rows ExpandItem would give, found without expanding them.
qint64 DueOccurrenceCount(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd);

// Appends the item's rows for the period [periodBegin, periodEnd]. rule is null
// when the item's frequency row is missing, which yields no rows; so does a
// repeating rule with an Offset below 1 or a DaysType other than "W" and "M",
// and an item whose amount is not AmountUsable.
void ExpandItem(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd,
                QList<DueRow> &rows);
// Occurrences every offset weeks from dateBegin, from the first on or after
// periodBegin up to effectiveEnd.
void ExpandWeekly(const DueRow &tmpl, QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd,
                  QList<DueRow> &rows);
// Occurrence k falls on AddMonths(dateBegin, k * offset), so every occurrence
// keeps the day of dateBegin where the month has it.
void ExpandMonthly(const DueRow &tmpl, QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd,
                   QList<DueRow> &rows);
// Appends one row dated date with the template's values, a new PK and Balance 0.
void AppendDueRow(QList<DueRow> &rows, QDate date, const DueRow &tmpl);

// The balance the book is known to have on a date (the bank balance on
// 1 December, say); the due list carries it forward to the start of a period.
struct StartingBalance
{
    bool isSet = false;
    Money amount;
    QDate date;

    // Whether a period beginning then carries it (it begins on or after the date).
    bool AppliesTo(QDate periodBegin) const;
};

// The balance at the start of a period: the starting amount plus the income
// and minus the expense of every occurrence from the starting date to the day
// before periodBegin, by the rules of the due list (an item whose amount is
// not usable counts nothing). Zero without a starting balance or for a period
// that begins before its date. Sums beyond the range of Money throw DbError.
// Recorded occurrence states count as the due list counts them: a skipped one
// nowhere, a paid or changed one on its actual date with its actual amount.
Money OpeningBalanceOf(const StartingBalance &start, const QList<PaymentItem> &items,
                       const std::function<const FrequencyRule *(const PaymentItem &)> &ruleOf, QDate periodBegin,
                       const OccurrenceStates *states = nullptr);

// Whether the item falls due on the date by its rules as they are now.
bool IsScheduledOn(const PaymentItem &item, const FrequencyRule *rule, QDate date);

// Throws the DbError of a due list sum beyond the range of Money.
[[noreturn]] void ThrowDueSumOutOfRange();

// Which rule applies to an item within a period, and where its dates stop.
struct DueSpan
{
    enum Kind { None, Once, Weekly, Monthly } kind = None;
    QDate effectiveEnd;
};
DueSpan ItemDueSpan(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd);

// The first occurrence on or after periodBegin of a rule every step days from
// dateBegin, as a Julian day.
qint64 FirstWeeklyDay(QDate dateBegin, qint64 step, QDate periodBegin);
// The step k of the first monthly occurrence (on MonthDate(MonthIndex(dateBegin)
// + k * offset, its day)) on or after periodBegin; false when that leaves the calendar.
bool FirstMonthlyStep(QDate dateBegin, int offset, QDate periodBegin, qint64 *k);

// The dates of the rules in order, each given to sink; ExpandItem and the due
// list share them.
template <typename Sink>
void ForEachWeeklyDate(QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd, Sink &&sink)
{
    if (offset < 1 || !dateBegin.isValid() || !periodBegin.isValid() || !effectiveEnd.isValid())
        return;
    const qint64 step = qint64(offset) * 7;
    const qint64 end = effectiveEnd.toJulianDay();
    for (qint64 day = FirstWeeklyDay(dateBegin, step, periodBegin); day <= end; day += step)
        sink(QDate::fromJulianDay(day));
}

template <typename Sink>
void ForEachMonthlyDate(QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd, Sink &&sink)
{
    if (offset < 1 || !dateBegin.isValid() || !periodBegin.isValid() || !effectiveEnd.isValid())
        return;
    qint64 k = 0;
    if (!FirstMonthlyStep(dateBegin, offset, periodBegin, &k))
        return;
    const qint64 first = MonthIndex(dateBegin);
    const int day = dateBegin.day();
    for (;; ++k) {
        const QDate date = MonthDate(first + k * offset, day);
        if (!date.isValid() || date > effectiveEnd)
            break;
        sink(date);
    }
}

// The months are those of ForEachMonthlyDate; the day within each comes from
// the item's day rule, then its weekend shift. A date that the shift moves out
// of [DateBegin, effectiveEnd] or before periodBegin is left out, one moved into
// the period from a neighbouring month is taken.
template <typename Sink>
void ForEachRuledMonthlyDate(const PaymentItem &item, int offset, QDate periodBegin, QDate effectiveEnd, Sink &&sink)
{
    const QDate dateBegin = item.DateBegin;
    if (offset < 1 || !dateBegin.isValid() || !periodBegin.isValid() || !effectiveEnd.isValid())
        return;
    qint64 k = 0;
    // A step early: a shift can bring the next month's first days back into the period.
    if (!FirstMonthlyStep(dateBegin, offset, periodBegin.addDays(-3), &k))
        return;
    k = std::max<qint64>(0, k - 1);
    const qint64 first = MonthIndex(dateBegin);
    const QDate from = std::max(periodBegin, dateBegin);
    const QDate stop = effectiveEnd.addDays(3);
    for (;; ++k) {
        const QDate month = MonthDate(first + k * offset, 1);
        if (!month.isValid() || month > stop)
            break;
        const QDate date = ApplyWeekendShift(item.DayRule.dayIn(month.year(), month.month(), dateBegin.day()),
                                             item.ShiftRule);
        if (date.isValid() && date >= from && date <= effectiveEnd)
            sink(date);
    }
}

template <typename Sink>
void ForEachDueDate(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd,
                    Sink &&sink)
{
    const DueSpan span = ItemDueSpan(item, rule, periodBegin, periodEnd);
    switch (span.kind) {
    case DueSpan::None:
        return;
    case DueSpan::Once:
        sink(item.DateBegin);
        return;
    case DueSpan::Weekly:
        ForEachWeeklyDate(item.DateBegin, rule->Offset, periodBegin, span.effectiveEnd, sink);
        return;
    case DueSpan::Monthly:
        if (item.HasDayRules())
            ForEachRuledMonthlyDate(item, rule->Offset, periodBegin, span.effectiveEnd, sink);
        else
            ForEachMonthlyDate(item.DateBegin, rule->Offset, periodBegin, span.effectiveEnd, sink);
        return;
    }
}
