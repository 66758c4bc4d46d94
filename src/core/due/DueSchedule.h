#pragma once

#include "core/data/SqlText.h"

#include "core/due/DueBook.h"
#include "core/due/DuePeriod.h"
#include "core/due/DueRules.h"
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

// The due list of a period: rows in date order with a running balance and totals.
// Ignore marks live only until the next rebuild. Sums that would leave the range
// of Money throw DbError instead of wrapping.
class DueList
{
public:
    QDate PeriodBegin;
    QDate PeriodEnd;
    // Empty or " and GroupID in (?,…)" with the ids bound, appended to the item statement.
    SqlClause GroupFilter;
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
    // What happened to single occurrences, read from the book by each refresh.
    OccurrenceStates States;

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
    // Whether the starting balance is dated after the period's first day and
    // within it: the rows before it run from zero, and on its date the running
    // balance starts again from it, so the list ends where the next period opens.
    bool StartsInside() const;
    // "Starting balance on <date>", as the totals and outputs name it then.
    QString StartingBalanceLabel(const QLocale &locale = QLocale()) const;
    // The figure shown before the totals: the opening balance, or the
    // starting balance when it lies inside the period; not shown without either.
    struct OpeningLine
    {
        bool shown = false;
        QString label;
        Money amount;
    };
    OpeningLine OpeningLineOf(const QLocale &locale = QLocale()) const;
    // What a starting balance inside the period does, in words; empty otherwise.
    QString StartingBalanceNote(const QLocale &locale = QLocale()) const;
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
    // One line for each item with recorded skipped or changed occurrences that
    // no longer fall on its schedule (the item was edited since); they are kept
    // but not applied.
    const QStringList &StateNotes() const { return m_stateNotes; }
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
    QStringList m_stateNotes;
    QSet<qint64> m_reported;
    QString m_failure;
};
