#include "core/due/DueSchedule.h"

#include "core/statements/GroupStatements.h"

#include "core/data/DbError.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QString amountProblem(const PaymentItem &item)
{
    return u"The amount of the item %1 \"%2\" is missing, negative or not a number below "
           u"100,000,000,000,000 with at most 15 digits; the item is left out of the due list."_s
        .arg(QString::number(item.IncID), item.Description);
}

struct Occurrence
{
    qint64 day; // Julian day
    qsizetype item;
    // Index into the list's recorded occurrences; -1 for a plain scheduled one.
    qsizetype state = -1;
};

QString unmatchedStatesNote(const PaymentItem &item, int count)
{
    return u"%1 recorded occurrence(s) of the item %2 \"%3\" no longer fall on its schedule; they are kept "
           u"but not applied."_s.arg(QString::number(count), QString::number(item.IncID), item.Description);
}

// The row of one occurrence from its item's template and, when it has one, its state.
void setEffective(DueRow &row, const PaymentItem &item, const EffectiveOccurrence &e)
{
    row.DueDate = e.DueDate;
    row.State = e.State;
    if (!e.State)
        return;
    if (*e.State != OccurrenceState::Skipped) {
        if (item.Type == u"1")
            row.Charge = e.Amount;
        else if (item.Type == u"0")
            row.Payment = e.Amount;
    }
    row.Status = OccurrenceState::StatusText(*e.State);
}

// Stable by day: occurrences of one day keep the order they were found in.
void sortByDay(std::vector<Occurrence> &occurrences)
{
    const size_t n = occurrences.size();
    if (n < 2)
        return;
    qint64 low = occurrences.front().day;
    qint64 high = low;
    bool sorted = true;
    for (size_t i = 1; i < n; ++i) {
        const qint64 day = occurrences[i].day;
        sorted = sorted && day >= occurrences[i - 1].day;
        low = std::min(low, day);
        high = std::max(high, day);
    }
    if (sorted)
        return;
    const quint64 span = quint64(high - low) + 1;
    if (span > 4 * n + 4096) {
        std::stable_sort(occurrences.begin(), occurrences.end(),
                         [](const Occurrence &a, const Occurrence &b) { return a.day < b.day; });
        return;
    }
    // Counting sort: linear for periods of days to decades.
    std::vector<size_t> start(span + 1, 0);
    for (const Occurrence &o : occurrences)
        ++start[size_t(o.day - low) + 1];
    for (size_t d = 1; d < start.size(); ++d)
        start[d] += start[d - 1];
    std::vector<Occurrence> byDay(n);
    for (const Occurrence &o : occurrences)
        byDay[start[size_t(o.day - low)]++] = o;
    occurrences.swap(byDay);
}

} // namespace

namespace {

constexpr qint64 ProductRowLimit = 2'000'000;
qint64 rowLimit = ProductRowLimit;

} // namespace

qint64 DueList::RowLimit()
{
    return rowLimit;
}

namespace {

// The running balance over rows in date order. A starting balance dated inside
// the period replaces the balance on its date: what ran before it from zero is
// not known money, and so the list ends where the next period opens.
class RunningBalance
{
public:
    RunningBalance(Money opening, const StartingBalance *inside)
        : m_balance(opening), m_inside(inside)
    {
    }
    void add(QDate date, const DueRow &row)
    {
        if (m_inside && date >= m_inside->date) {
            m_balance = m_inside->amount;
            m_inside = nullptr;
        }
        // A skipped occurrence keeps the balance of the row before.
        if (row.Counts()
            && (!Money::addChecked(m_balance, row.Charge, &m_balance)
                || !Money::subtractChecked(m_balance, row.Payment, &m_balance)))
            ThrowDueSumOutOfRange();
    }
    Money value() const { return m_balance; }
    // The balance after the last row: the starting balance when no row reached its date.
    Money end() const { return m_inside ? m_inside->amount : m_balance; }

private:
    Money m_balance;
    const StartingBalance *m_inside;
};

} // namespace

bool DueList::StartsInside() const
{
    return Start.isSet && Start.date.isValid() && PeriodBegin.isValid() && PeriodEnd.isValid()
        && PeriodBegin < Start.date && Start.date <= PeriodEnd;
}

QString DueList::StartingBalanceLabel(const QLocale &locale) const
{
    return u"Starting balance on "_s + locale.toString(Start.date, QLocale::ShortFormat);
}

DueList::OpeningLine DueList::OpeningLineOf(const QLocale &locale) const
{
    if (StartsInside())
        return {true, StartingBalanceLabel(locale), Start.amount};
    return {HasOpeningBalance(), OpeningBalanceLabel(), m_openingBalance};
}

QString DueList::StartingBalanceNote(const QLocale &locale) const
{
    if (!StartsInside())
        return QString();
    return u"The rows before %1 run from zero; on that day the running balance starts again from the starting "
           u"balance."_s.arg(locale.toString(Start.date, QLocale::ShortFormat));
}

void DueList::SetRowLimit(qint64 limit)
{
    rowLimit = limit;
}

void DueList::Build(const QList<PaymentItem> &items,
                    const std::function<const FrequencyRule *(const PaymentItem &)> &ruleOf)
{
    // Counted first: a period of a century of weekly items would take minutes
    // and gigabytes before anything could be shown. No rule comes round more
    // often than weekly (a monthly one at least 28 days apart), so a period
    // whose weekly bound fits needs no count.
    const qint64 days = PeriodBegin.isValid() && PeriodEnd.isValid() ? PeriodBegin.daysTo(PeriodEnd) + 1 : 0;
    qint64 bound = 0;
    const bool boundFits = !__builtin_mul_overflow(qint64(items.size()), std::max<qint64>(days, 0) / 7 + 1, &bound)
        && bound <= rowLimit;
    qint64 rowCount = 0;
    if (!boundFits)
        for (const PaymentItem &item : items)
            rowCount += DueOccurrenceCount(item, ruleOf(item), PeriodBegin, PeriodEnd);
    if (rowCount > rowLimit) {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        throw DbError(u"The period gives %1 rows, more than the due list can show (at most %2 rows); "
                      u"choose a shorter period or fewer groups."_s.arg(english.toString(rowCount),
                                                                        english.toString(rowLimit)));
    }

    // Dates first, rows after: sorting small records and writing the rows once
    // in date order costs far less than moving full rows around.
    std::vector<Occurrence> occurrences;
    std::vector<EffectiveOccurrence> recorded;
    QStringList problems;
    QStringList stateNotes;
    QSet<qint64> reported = m_reported;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PaymentItem &item = items.at(i);
        if (!AmountUsable(item)) {
            if (!reported.contains(item.IncID)) {
                reported.insert(item.IncID);
                problems << amountProblem(item);
            }
            continue;
        }
        const FrequencyRule *rule = ruleOf(item);
        const QList<OccurrenceState> &states = States.ofItem(item.IncID);
        if (states.isEmpty()) {
            ForEachDueDate(item, rule, PeriodBegin, PeriodEnd,
                           [&](QDate date) { occurrences.push_back({date.toJulianDay(), i}); });
            continue;
        }
        QList<QDate> scheduled;
        ForEachDueDate(item, rule, PeriodBegin, PeriodEnd, [&](QDate date) { scheduled << date; });
        int unmatched = 0;
        const QList<EffectiveOccurrence> effective = EffectiveOccurrences(
            scheduled, states, [&](QDate d) { return IsScheduledOn(item, rule, d); }, item.Amount, PeriodBegin,
            PeriodEnd, &unmatched);
        for (const EffectiveOccurrence &e : effective) {
            if (!e.State) {
                occurrences.push_back({e.Date.toJulianDay(), i});
                continue;
            }
            occurrences.push_back({e.Date.toJulianDay(), i, qsizetype(recorded.size())});
            recorded.push_back(e);
        }
        if (unmatched > 0)
            stateNotes << unmatchedStatesNote(item, unmatched);
    }
    sortByDay(occurrences);

    std::vector<DueRow> templates(size_t(items.size()));
    std::vector<bool> haveTemplate(size_t(items.size()), false);
    for (const Occurrence &o : occurrences) {
        const size_t i = size_t(o.item);
        if (!haveTemplate[i]) {
            templates[i] = DueRowTemplate(items.at(o.item));
            haveTemplate[i] = true;
        }
    }
    auto rowOf = [&](const Occurrence &o) {
        DueRow row = templates[size_t(o.item)];
        const QDate date = QDate::fromJulianDay(o.day);
        setEffective(row, items.at(o.item),
                     o.state < 0 ? EffectiveOccurrence{date, date, {}, std::nullopt, true} : recorded[size_t(o.state)]);
        return row;
    };
    // The sums are checked before the old rows go, so a list that cannot be
    // summed leaves the previous one in place.
    const Money opening = OpeningBalanceOf(Start, items, ruleOf, PeriodBegin, &States);
    Money income;
    Money expense;
    RunningBalance balance(opening, StartsInside() ? &Start : nullptr);
    for (const Occurrence &o : occurrences) {
        const DueRow t = o.state < 0 ? templates[size_t(o.item)] : rowOf(o);
        balance.add(QDate::fromJulianDay(o.day), t);
        if (t.Counts()
            && (!Money::addChecked(income, t.Charge, &income) || !Money::addChecked(expense, t.Payment, &expense)))
            ThrowDueSumOutOfRange();
    }

    // The old rows go first so that two long lists never coexist.
    m_openingBalance = opening;
    m_rows = QList<DueRow>();
    m_rows.reserve(qsizetype(occurrences.size()));
    for (const Occurrence &o : occurrences) {
        const QDate date = QDate::fromJulianDay(o.day);
        AppendDueRow(m_rows, date, o.state < 0 ? templates[size_t(o.item)] : rowOf(o));
    }
    ComputeRunningBalance();
    ComputeTotals();
    m_problems = problems;
    m_stateNotes = stateNotes;
    m_reported = reported;
    m_failure.clear();
}

void DueList::Discard(const QString &reason)
{
    m_rows = QList<DueRow>();
    m_income = Money();
    m_expense = Money();
    m_endingBalance = Money();
    m_openingBalance = Money();
    m_problems.clear();
    m_stateNotes.clear();
    m_failure = reason;
}

void DueList::ComputeRunningBalance()
{
    RunningBalance balance(m_openingBalance, StartsInside() ? &Start : nullptr);
    for (DueRow &row : m_rows) {
        balance.add(row.Date, row);
        row.Balance = balance.value();
    }
}

void DueList::ComputeTotals()
{
    Money income;
    Money expense;
    Money ending;
    for (const DueRow &row : std::as_const(m_rows))
        if (row.Counts()
            && (!Money::addChecked(income, row.Charge, &income) || !Money::addChecked(expense, row.Payment, &expense)))
            ThrowDueSumOutOfRange();
    if (StartsInside()) {
        RunningBalance balance(m_openingBalance, &Start);
        for (const DueRow &row : std::as_const(m_rows))
            balance.add(row.Date, row);
        ending = balance.end();
    } else if (!Money::subtractChecked(income, expense, &ending)
               || !Money::addChecked(m_openingBalance, ending, &ending)) {
        ThrowDueSumOutOfRange();
    }
    m_income = income;
    m_expense = expense;
    m_endingBalance = ending;
}

void DueList::ToggleIgnore(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    DueRow &r = m_rows[row];
    // A skipped occurrence counts nowhere already; Ignore is for the others.
    if (!r.Counts())
        return;
    const bool wasCounted = r.Status != u"Ignore";
    const QString status = wasCounted ? u"Ignore"_s : r.State ? OccurrenceState::StatusText(*r.State) : u"count"_s;
    // Before a starting balance inside the period a row does not reach the end.
    if (StartsInside() && r.Date < Start.date) {
        r.Status = status;
        return;
    }
    Money d;
    Money ending;
    if (!Money::subtractChecked(r.Charge, r.Payment, &d)
        || !(wasCounted ? Money::subtractChecked(m_endingBalance, d, &ending)
                        : Money::addChecked(m_endingBalance, d, &ending)))
        ThrowDueSumOutOfRange();
    r.Status = status;
    m_endingBalance = ending;
}

QString DueList::OpeningBalanceLabel() const
{
    return GroupFilter.isEmpty() ? u"Opening balance"_s : u"Opening balance of the shown groups"_s;
}

QStringList DueList::HeadingLines(const QString &book, const QLocale &locale) const
{
    return {
        u"Book: "_s + book,
        u"Period: "_s + locale.toString(PeriodBegin, QLocale::ShortFormat) + u" to "_s
            + locale.toString(PeriodEnd, QLocale::ShortFormat),
        u"Groups: "_s + GroupWords(),
    };
}

void DueList::SetGroups(const QString &ids, const QString &names)
{
    GroupIds = ids;
    GroupFilter = GroupStatements::GroupFilter(ids);
    GroupNames = ids.isEmpty() ? QString() : names;
}

QString DueList::GroupWords() const
{
    return GroupFilter.isEmpty() ? u"all"_s : GroupNames;
}
