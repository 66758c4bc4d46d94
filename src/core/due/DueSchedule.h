#pragma once

#include "core/values/Money.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QLocale>
#include <QString>
#include <QUuid>
#include <QStringList>

#include <functional>
#include <utility>

class Connection;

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

    // The key as the list shows it: braced, upper case, 38 characters.
    QString PKText() const;
};
Q_DECLARE_TYPEINFO(DueRow, Q_RELOCATABLE_TYPE);

// The date n months on, its day clamped to the length of the target month
// (31 January + 1 = 28 or 29 February). Invalid when out of range.
QDate AddMonths(QDate date, int n);

// The period moved by n months: a whole calendar month gives the whole target
// month, any other period moves both ends by AddMonths.
std::pair<QDate, QDate> ShiftPeriodDates(QDate begin, QDate end, int n);

// The span the period buttons of the due list move by.
enum class PeriodSpan { Month, Quarter, Year, TwelveMonths };

// The period of the span that holds date: its calendar month, quarter or
// year; for TwelveMonths the twelve months from date on.
std::pair<QDate, QDate> SpanPeriod(PeriodSpan span, QDate date);
// The period moved by n months for the span: a month span moves as
// ShiftPeriodDates does; the calendar spans give the span that holds the moved
// begin; twelve months keep their length from the moved begin.
std::pair<QDate, QDate> ShiftSpanPeriod(PeriodSpan span, QDate begin, QDate end, int n);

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

// The book's starting balance from its settings (xt_tc_Setting); not set when
// either value is missing or unreadable.
StartingBalance ReadStartingBalance(Connection *adc);
// Stores it, or removes it when it is not set, as one unit.
void WriteStartingBalance(Connection *adc, const StartingBalance &value);

// The balance at the start of a period: the starting amount plus the income
// and minus the expense of every occurrence from the starting date to the day
// before periodBegin, by the rules of the due list (an item whose amount is
// not usable counts nothing). Zero without a starting balance or for a period
// that begins before its date. Sums beyond the range of Money throw DbError.
Money OpeningBalanceOf(const StartingBalance &start, const QList<PaymentItem> &items,
                       const std::function<const FrequencyRule *(const PaymentItem &)> &ruleOf, QDate periodBegin);

// The due list of a period: rows in date order with a running balance and totals.
// Ignore marks live only until the next rebuild. Sums that would leave the range
// of Money throw DbError instead of wrapping.
class DueList
{
public:
    QDate PeriodBegin;
    QDate PeriodEnd;
    // Empty or " and GroupID in (...)", appended to the item statement.
    QString GroupFilter;
    // The names of the groups GroupFilter keeps, as the group picker gave them.
    QString GroupNames;
    // The ids of those groups, comma-separated; empty for every group.
    QString GroupIds;
    // Keeps the items of the groups with these ids (comma-separated, as the
    // group picker gives them; empty: every group). Every output filters so.
    void SetGroups(const QString &ids, const QString &names);
    // Read from the book by each refresh; the running balance starts from
    // the opening balance it gives.
    StartingBalance Start;

    // Reads the items (with GroupFilter) and their frequencies and rebuilds the
    // list. A failing statement throws DbError and leaves the list as it was.
    void RefreshDueList(Connection *adc);
    // Rebuilds the list from items already read; ruleOf gives an item's
    // frequency or null when it has none. An item whose amount is not usable
    // yields no rows and is named in Problems() the first time it is met.
    // Sums beyond the range of Money throw DbError and leave the list as it was;
    // so does a period that would give more rows than RowLimit(), found before
    // any row is made.
    void Build(const QList<PaymentItem> &items,
               const std::function<const FrequencyRule *(const PaymentItem &)> &ruleOf);
    void ComputeRunningBalance();

    // The most rows a due list may have: 2,000,000 unless a test lowers it.
    static qint64 RowLimit();
    static void SetRowLimit(qint64 limit);
    void ComputeTotals();
    // Flips the row between "count" and "Ignore" and moves EndingBalance only.
    void ToggleIgnore(int row);

    // The calendar month of today, then a refresh.
    void SetThisMonth(Connection *adc, QDate today);
    void SetThisMonth(Connection *adc);
    // Moves the period by n months, then refreshes. A whole calendar month
    // stays a whole month; any other period moves both ends by AddMonths.
    void ShiftPeriod(int n, Connection *adc);

    const QList<DueRow> &rows() const { return m_rows; }
    int RecordCount() const { return int(m_rows.size()); }
    Money Income() const { return m_income; }
    Money Expense() const { return m_expense; }
    Money EndingBalance() const { return m_endingBalance; }
    Money OpeningBalance() const { return m_openingBalance; }
    // Whether the period carries a starting balance forward (it begins on or
    // after the starting date); without one every figure starts from zero.
    bool HasOpeningBalance() const { return Start.AppliesTo(PeriodBegin); }
    // The name of the opening balance wherever it is shown: under a group
    // filter it covers only the shown groups' items.
    QString OpeningBalanceLabel() const;
    // What every output of the list says above it: the book, the period (dates
    // in the locale's short format) and the group filter, one line each.
    QStringList HeadingLines(const QString &book, const QLocale &locale = QLocale()) const;
    // The group filter in words: "all", or the names of the groups kept.
    QString GroupWords() const;
    // One line for each item left out for its amount by the last computation
    // and not named by an earlier one.
    const QStringList &Problems() const { return m_problems; }
    // Why the last computation failed; empty after one that succeeded.
    const QString &Failure() const { return m_failure; }
    // Empties the list after a failed computation, so no earlier rows pass for
    // the period's; the reason stays in Failure() until the next success.
    void Discard(const QString &reason);

private:
    QList<DueRow> m_rows;
    Money m_income;
    Money m_expense;
    Money m_endingBalance;
    Money m_openingBalance;
    QStringList m_problems;
    QSet<qint64> m_reported;
    QString m_failure;
};
