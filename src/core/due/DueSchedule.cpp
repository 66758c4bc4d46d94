#include "core/due/DueSchedule.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/SqlText.h"
#include "core/values/TextLimit.h"

#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype DescriptionLength = 200;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int daysInMonth(qint64 year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && QDate::isLeapYear(int(year)))
        return 29;
    return days[month - 1];
}

// The day-th of the month with the running index year * 12 + (month - 1),
// clamped to the month's length.
QDate monthDate(qint64 monthIndex, int day)
{
    const qint64 year = floorDiv(monthIndex, 12);
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return {};
    const int month = int(monthIndex - year * 12) + 1;
    return QDate(int(year), month, std::min(day, daysInMonth(year, month)));
}

qint64 monthIndex(QDate date)
{
    return qint64(date.year()) * 12 + (date.month() - 1);
}

// QUuid::createUuid() draws on the system generator, which here costs about
// 1 µs per GUID (the CPU's random instruction) and dominates a long list.
// Keys only need to be unique, so version-4 GUIDs are filled in batches from
// the securely seeded global generator instead.
class GuidSource
{
public:
    QUuid next()
    {
        if (m_used == Batch) {
            QRandomGenerator::global()->fillRange(m_words, Batch * 4);
            m_used = 0;
        }
        QUuid u;
        static_assert(sizeof(QUuid) == 16);
        std::memcpy(static_cast<void *>(&u), m_words + m_used * 4, 16);
        ++m_used;
        // Version 4 (random) and the RFC 4122 variant, as createUuid sets them.
        u.data4[0] = (u.data4[0] & 0x3F) | 0x80;
        u.data3 = (u.data3 & 0x0FFF) | 0x4000;
        return u;
    }

private:
    static constexpr int Batch = 1024;
    quint32 m_words[Batch * 4];
    int m_used = Batch;
};

// False for a missing amount and for one Money cannot hold.
bool moneyOf(const QVariant &v, Money *m)
{
    bool ok = false;
    if (v.isNull())
        return false;
    if (v.metaType() == QMetaType::fromType<Money>()) {
        *m = v.value<Money>();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        *m = Money::fromString(v.toString(), &ok);
        return ok;
    }
    const double d = v.toDouble(&ok);
    if (ok)
        *m = Money::fromReal(d, &ok);
    return ok;
}

[[noreturn]] void sumOutOfRange()
{
    throw DbError(u"The amounts of the due list add up to more than 922,337,203,685,477.5807, the most "
                  u"this program can hold; choose a shorter period or fewer groups."_s);
}

QString amountProblem(const PaymentItem &item)
{
    return u"The amount of the item %1 \"%2\" is missing, negative or not a number below "
           u"100,000,000,000,000 with at most 15 digits; the item is left out of the due list."_s
        .arg(QString::number(item.IncID), item.Description);
}

QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

FrequencyRule ruleOfRow(const Query &q, int row, int offset, int daysType, int loopTime)
{
    FrequencyRule r;
    const QVariant o = q.value(row, offset);
    // An Offset beyond int counts as broken like one below 1.
    const qint64 steps = o.toLongLong();
    r.Offset = (steps >= 1 && steps <= std::numeric_limits<int>::max()) ? int(steps) : 0;
    r.DaysType = q.value(row, daysType).toString();
    r.LoopTime = q.value(row, loopTime).toString();
    return r;
}

// The occurrence dates of the rules; ExpandItem and DueList::Build share them.
template <typename Sink>
void weeklyDates(QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd, Sink &&sink)
{
    if (offset < 1 || !dateBegin.isValid() || !periodBegin.isValid() || !effectiveEnd.isValid())
        return;
    const qint64 step = qint64(offset) * 7;
    const qint64 periodStart = periodBegin.toJulianDay();
    const qint64 end = effectiveEnd.toJulianDay();
    qint64 start = dateBegin.toJulianDay();
    if (start < periodStart) {
        const qint64 days = periodStart - start;
        start += (days / step + (days % step > 0 ? 1 : 0)) * step;
    }
    for (qint64 day = start; day <= end; day += step)
        sink(QDate::fromJulianDay(day));
}

template <typename Sink>
void monthlyDates(QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd, Sink &&sink)
{
    if (offset < 1 || !dateBegin.isValid() || !periodBegin.isValid() || !effectiveEnd.isValid())
        return;
    const qint64 first = monthIndex(dateBegin);
    const int day = dateBegin.day();
    qint64 k = 0;
    if (dateBegin < periodBegin) {
        // Jump to the last occurrence in or before the period's first month;
        // at most one more step reaches the period.
        k = (monthIndex(periodBegin) - first) / offset;
        const QDate date = monthDate(first + k * offset, day);
        if (!date.isValid())
            return;
        if (date < periodBegin)
            ++k;
    }
    for (;; ++k) {
        const QDate date = monthDate(first + k * offset, day);
        if (!date.isValid() || date > effectiveEnd)
            break;
        sink(date);
    }
}

// Which rule applies to the item within the period, and where its dates stop.
struct ItemSpan
{
    enum Kind { None, Once, Weekly, Monthly } kind = None;
    QDate effectiveEnd;
};

ItemSpan itemSpan(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd)
{
    if (!rule || !AmountUsable(item) || !item.DateBegin.isValid() || !periodBegin.isValid()
        || !periodEnd.isValid())
        return {};
    if (rule->LoopTime == u"1") {
        if (periodBegin <= item.DateBegin && item.DateBegin <= periodEnd)
            return {ItemSpan::Once, item.DateBegin};
        return {};
    }
    if (item.DateBegin > periodEnd || rule->Offset < 1)
        return {};
    QDate effectiveEnd = periodEnd;
    if (item.HasEnd != u"0") {
        // A missing end date counts as long past, so the item yields nothing.
        if (!item.DateEnd.isValid() || item.DateEnd < periodBegin)
            return {};
        effectiveEnd = std::min(item.DateEnd, periodEnd);
    }
    if (rule->DaysType == u"W")
        return {ItemSpan::Weekly, effectiveEnd};
    if (rule->DaysType == u"M")
        return {ItemSpan::Monthly, effectiveEnd};
    return {};
}

template <typename Sink>
void itemDates(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd, Sink &&sink)
{
    const ItemSpan span = itemSpan(item, rule, periodBegin, periodEnd);
    switch (span.kind) {
    case ItemSpan::None:
        return;
    case ItemSpan::Once:
        sink(item.DateBegin);
        return;
    case ItemSpan::Weekly:
        weeklyDates(item.DateBegin, rule->Offset, periodBegin, span.effectiveEnd, sink);
        return;
    case ItemSpan::Monthly:
        monthlyDates(item.DateBegin, rule->Offset, periodBegin, span.effectiveEnd, sink);
        return;
    }
}

struct Occurrence
{
    qint64 day; // Julian day
    qsizetype item;
};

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

QDate AddMonths(QDate date, int n)
{
    if (!date.isValid())
        return {};
    return monthDate(monthIndex(date) + n, date.day());
}

std::pair<QDate, QDate> ShiftPeriodDates(QDate begin, QDate end, int n)
{
    const bool wholeMonth = begin.isValid() && end.isValid() && begin.day() == 1
        && end.year() == begin.year() && end.month() == begin.month() && end.day() == begin.daysInMonth();
    if (wholeMonth) {
        const QDate first = AddMonths(begin, n);
        if (first.isValid())
            return {first, QDate(first.year(), first.month(), first.daysInMonth())};
    }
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
        const QDate first(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
        return {first, AddMonths(first, 3).addDays(-1)};
    }
    case PeriodSpan::Year:
        return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)};
    case PeriodSpan::TwelveMonths:
        return {date, AddMonths(date, 12).addDays(-1)};
    }
    return {};
}

std::pair<QDate, QDate> ShiftSpanPeriod(PeriodSpan span, QDate begin, QDate end, int n)
{
    if (span == PeriodSpan::Month)
        return ShiftPeriodDates(begin, end, n);
    const QDate moved = AddMonths(begin, n);
    if (!moved.isValid())
        return {moved, AddMonths(end, n)};
    return SpanPeriod(span, moved);
}

QUuid NewGuid()
{
    thread_local GuidSource source;
    return source.next();
}

QString GuidText(const QUuid &u)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QString s(38, Qt::Uninitialized);
    QChar *p = s.data();
    auto hex = [&p](quint64 v, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            p[i] = QLatin1Char(hexDigits[v & 0xF]);
            v >>= 4;
        }
        p += digits;
    };
    *p++ = u'{';
    hex(u.data1, 8);
    *p++ = u'-';
    hex(u.data2, 4);
    *p++ = u'-';
    hex(u.data3, 4);
    *p++ = u'-';
    hex((quint64(u.data4[0]) << 8) | u.data4[1], 4);
    *p++ = u'-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = (node << 8) | u.data4[i];
    hex(node, 12);
    *p = u'}';
    return s;
}

QString DueRow::PKText() const
{
    return GuidText(PK);
}

bool AmountUsable(const PaymentItem &item)
{
    return item.AmountRead && !item.Amount.isNegative() && item.Amount.isAmount();
}

qint64 DueOccurrenceCount(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd)
{
    const ItemSpan span = itemSpan(item, rule, periodBegin, periodEnd);
    switch (span.kind) {
    case ItemSpan::None:
        return 0;
    case ItemSpan::Once:
        return 1;
    case ItemSpan::Weekly: {
        // The same first occurrence as weeklyDates, then whole steps to the end.
        const qint64 step = qint64(rule->Offset) * 7;
        const qint64 periodStart = periodBegin.toJulianDay();
        const qint64 end = span.effectiveEnd.toJulianDay();
        qint64 start = item.DateBegin.toJulianDay();
        if (start < periodStart) {
            const qint64 days = periodStart - start;
            start += (days / step + (days % step > 0 ? 1 : 0)) * step;
        }
        return start > end ? 0 : (end - start) / step + 1;
    }
    case ItemSpan::Monthly: {
        // Occurrences k run from the first in the period to the last not after the end.
        const int offset = rule->Offset;
        const qint64 first = monthIndex(item.DateBegin);
        const int day = item.DateBegin.day();
        qint64 from = 0;
        if (item.DateBegin < periodBegin) {
            from = (monthIndex(periodBegin) - first) / offset;
            const QDate date = monthDate(first + from * offset, day);
            if (!date.isValid())
                return 0;
            if (date < periodBegin)
                ++from;
        }
        qint64 to = floorDiv(monthIndex(span.effectiveEnd) - first, offset);
        const QDate last = monthDate(first + to * offset, day);
        if (!last.isValid() || last > span.effectiveEnd)
            --to;
        return std::max<qint64>(0, to - from + 1);
    }
    }
    return 0;
}

DueRow DueRowTemplate(const PaymentItem &item)
{
    DueRow t;
    t.Description = LeftCharacters(item.Description, DescriptionLength);
    if (item.Type == u"1")
        t.Charge = item.Amount;
    else if (item.Type == u"0")
        t.Payment = item.Amount;
    t.Status = u"count"_s;
    t.PaymentIncID = QString::number(item.IncID);
    return t;
}

void AppendDueRow(QList<DueRow> &rows, QDate date, const DueRow &tmpl)
{
    DueRow &row = rows.emplaceBack(tmpl);
    row.Date = date;
    row.Balance = Money();
    row.PK = NewGuid();
}

void ExpandWeekly(const DueRow &tmpl, QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd,
                  QList<DueRow> &rows)
{
    weeklyDates(dateBegin, offset, periodBegin, effectiveEnd, [&](QDate date) { AppendDueRow(rows, date, tmpl); });
}

void ExpandMonthly(const DueRow &tmpl, QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd,
                   QList<DueRow> &rows)
{
    monthlyDates(dateBegin, offset, periodBegin, effectiveEnd, [&](QDate date) { AppendDueRow(rows, date, tmpl); });
}

void ExpandItem(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd,
                QList<DueRow> &rows)
{
    DueRow tmpl;
    bool haveTemplate = false;
    itemDates(item, rule, periodBegin, periodEnd, [&](QDate date) {
        if (!haveTemplate) {
            tmpl = DueRowTemplate(item);
            haveTemplate = true;
        }
        AppendDueRow(rows, date, tmpl);
    });
}

namespace {

const QString StartingAmountName = u"StartingBalance"_s;
const QString StartingDateName = u"StartingBalanceDate"_s;

} // namespace

bool StartingBalance::AppliesTo(QDate periodBegin) const
{
    return isSet && date.isValid() && periodBegin.isValid() && periodBegin >= date;
}

StartingBalance ReadStartingBalance(Connection *adc)
{
    Query settings(adc);
    settings.setSql(u"select Name, Value from xt_tc_Setting where Name in ("_s + Quote(StartingAmountName) + u","_s
                    + Quote(StartingDateName) + u")"_s);
    settings.Open();
    QString amountText;
    QString dateText;
    for (settings.First(); !settings.Eof(); settings.Next()) {
        if (settings.text(u"Name"_s) == StartingAmountName)
            amountText = settings.text(u"Value"_s);
        else
            dateText = settings.text(u"Value"_s);
    }
    StartingBalance start;
    bool ok = false;
    start.amount = Money::fromString(amountText, &ok);
    start.date = QDate::fromString(dateText, Qt::ISODate);
    start.isSet = ok && !amountText.isEmpty() && start.date.isValid();
    if (!start.isSet)
        start = StartingBalance();
    return start;
}

void WriteStartingBalance(Connection *adc, const StartingBalance &value)
{
    Transaction transaction(adc);
    adc->Execute(u"delete from xt_tc_Setting where Name in ("_s + Quote(StartingAmountName) + u","_s
                 + Quote(StartingDateName) + u")"_s);
    if (value.isSet) {
        adc->Execute(u"insert into xt_tc_Setting (Name, Value) values ("_s + Quote(StartingAmountName) + u","_s
                     + Quote(value.amount.toString()) + u")"_s);
        adc->Execute(u"insert into xt_tc_Setting (Name, Value) values ("_s + Quote(StartingDateName) + u","_s
                     + Quote(value.date.toString(Qt::ISODate)) + u")"_s);
    }
    transaction.commit();
}

Money OpeningBalanceOf(const StartingBalance &start, const QList<PaymentItem> &items,
                       const std::function<const FrequencyRule *(const PaymentItem &)> &ruleOf, QDate periodBegin)
{
    if (!start.AppliesTo(periodBegin))
        return Money();
    Money opening = start.amount;
    const QDate last = periodBegin.addDays(-1);
    if (last < start.date)
        return opening;
    // Counted, not expanded: decades of weekly items cost one division each.
    for (const PaymentItem &item : items) {
        if (!AmountUsable(item))
            continue;
        const qint64 count = DueOccurrenceCount(item, ruleOf(item), start.date, last);
        if (count == 0)
            continue;
        const DueRow t = DueRowTemplate(item);
        Money delta;
        qint64 units = 0;
        if (!Money::subtractChecked(t.Charge, t.Payment, &delta) || __builtin_mul_overflow(delta.units(), count, &units)
            || !Money::addChecked(opening, Money::fromUnits(units), &opening))
            sumOutOfRange();
    }
    return opening;
}

void DueList::RefreshDueList(Connection *adc)
{
    const StartingBalance start = ReadStartingBalance(adc);
    Query items(adc);
    items.setSql(u"select * from xt_Td_payment where 1=1 "_s + GroupFilter);
    items.Open();
    // One read of all frequencies instead of one look-up per item.
    Query dues(adc);
    dues.setSql(u"select * from xt_tc_Due"_s);
    dues.Open();

    auto column = [](const Query &q, const QString &name) {
        const int c = q.fieldIndex(name);
        if (c < 0)
            throw DbError(u"Field '%1' not found."_s.arg(name));
        return c;
    };
    const int dueId = column(dues, u"FrequencyID"_s);
    const int dueOffset = column(dues, u"Offset"_s);
    const int dueDaysType = column(dues, u"DaysType"_s);
    const int dueLoopTime = column(dues, u"LoopTime"_s);
    QHash<QString, FrequencyRule> rules;
    rules.reserve(dues.RecordCount());
    for (int r = 0; r < dues.RecordCount(); ++r) {
        const QVariant id = dues.value(r, dueId);
        // The first row of an id wins, as a look-up would return it.
        if (!id.isNull() && !rules.contains(id.toString()))
            rules.insert(id.toString(), ruleOfRow(dues, r, dueOffset, dueDaysType, dueLoopTime));
    }

    const int cIncID = column(items, u"IncID"_s);
    const int cDescription = column(items, u"Description"_s);
    const int cAmount = column(items, u"Amount"_s);
    const int cType = column(items, u"Type"_s);
    const int cDateBegin = column(items, u"DateBegin"_s);
    const int cDateEnd = column(items, u"DateEnd"_s);
    const int cHasEnd = column(items, u"HasEnd"_s);
    const int cFrequencyID = column(items, u"FrequencyID"_s);
    QList<PaymentItem> list;
    list.reserve(items.RecordCount());
    QSet<QString> missing;
    for (int r = 0; r < items.RecordCount(); ++r) {
        PaymentItem &item = list.emplaceBack();
        item.IncID = items.cell(r, cIncID).toLongLong();
        item.Description = items.cell(r, cDescription).toString();
        item.AmountRead = moneyOf(items.cell(r, cAmount), &item.Amount);
        item.Type = items.cell(r, cType).toString();
        item.DateBegin = dateOf(items.cell(r, cDateBegin));
        item.DateEnd = dateOf(items.cell(r, cDateEnd));
        item.HasEnd = items.cell(r, cHasEnd).toString();
        item.FrequencyID = items.cell(r, cFrequencyID).toString();
        if (!rules.contains(item.FrequencyID))
            missing.insert(item.FrequencyID);
    }
    // An id without an exact match may still match under the column's
    // collation; ask the database the way a single look-up would.
    for (const QString &id : std::as_const(missing)) {
        Query one(adc);
        one.setSql(u"select *   from xt_tc_due where FrequencyID="_s + Quote(id));
        one.Open();
        if (!one.IsEmpty())
            rules.insert(id, ruleOfRow(one, 0, column(one, u"Offset"_s), column(one, u"DaysType"_s),
                                       column(one, u"LoopTime"_s)));
    }

    const StartingBalance previous = Start;
    Start = start;
    try {
        Build(list, [&rules](const PaymentItem &item) -> const FrequencyRule * {
            const auto it = rules.constFind(item.FrequencyID);
            return it == rules.cend() ? nullptr : &it.value();
        });
    } catch (...) {
        Start = previous;
        throw;
    }
}

namespace {

constexpr qint64 ProductRowLimit = 2'000'000;
qint64 rowLimit = ProductRowLimit;

} // namespace

qint64 DueList::RowLimit()
{
    return rowLimit;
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
    QStringList problems;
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
        itemDates(item, ruleOf(item), PeriodBegin, PeriodEnd,
                  [&](QDate date) { occurrences.push_back({date.toJulianDay(), i}); });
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
    // The sums are checked before the old rows go, so a list that cannot be
    // summed leaves the previous one in place.
    const Money opening = OpeningBalanceOf(Start, items, ruleOf, PeriodBegin);
    Money income;
    Money expense;
    Money balance = opening;
    for (const Occurrence &o : occurrences) {
        const DueRow &t = templates[size_t(o.item)];
        if (!Money::addChecked(income, t.Charge, &income) || !Money::addChecked(expense, t.Payment, &expense)
            || !Money::addChecked(balance, t.Charge, &balance)
            || !Money::subtractChecked(balance, t.Payment, &balance))
            sumOutOfRange();
    }

    // The old rows go first so that two long lists never coexist.
    m_openingBalance = opening;
    m_rows = QList<DueRow>();
    m_rows.reserve(qsizetype(occurrences.size()));
    for (const Occurrence &o : occurrences)
        AppendDueRow(m_rows, QDate::fromJulianDay(o.day), templates[size_t(o.item)]);
    ComputeRunningBalance();
    ComputeTotals();
    m_problems = problems;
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
    m_failure = reason;
}

void DueList::ComputeRunningBalance()
{
    Money balance = m_openingBalance;
    for (DueRow &row : m_rows) {
        if (!Money::addChecked(balance, row.Charge, &balance) || !Money::subtractChecked(balance, row.Payment, &balance))
            sumOutOfRange();
        row.Balance = balance;
    }
}

void DueList::ComputeTotals()
{
    Money income;
    Money expense;
    Money ending;
    for (const DueRow &row : std::as_const(m_rows))
        if (!Money::addChecked(income, row.Charge, &income) || !Money::addChecked(expense, row.Payment, &expense))
            sumOutOfRange();
    if (!Money::subtractChecked(income, expense, &ending) || !Money::addChecked(m_openingBalance, ending, &ending))
        sumOutOfRange();
    m_income = income;
    m_expense = expense;
    m_endingBalance = ending;
}

void DueList::ToggleIgnore(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    DueRow &r = m_rows[row];
    const bool wasCounted = r.Status == u"count";
    Money d;
    Money ending;
    if (!Money::subtractChecked(r.Charge, r.Payment, &d)
        || !(wasCounted ? Money::subtractChecked(m_endingBalance, d, &ending)
                        : Money::addChecked(m_endingBalance, d, &ending)))
        sumOutOfRange();
    r.Status = wasCounted ? u"Ignore"_s : u"count"_s;
    m_endingBalance = ending;
}

void DueList::SetThisMonth(Connection *adc, QDate today)
{
    PeriodBegin = QDate(today.year(), today.month(), 1);
    PeriodEnd = QDate(today.year(), today.month(), PeriodBegin.daysInMonth());
    RefreshDueList(adc);
}

void DueList::SetThisMonth(Connection *adc)
{
    SetThisMonth(adc, QDate::currentDate());
}

void DueList::ShiftPeriod(int n, Connection *adc)
{
    std::tie(PeriodBegin, PeriodEnd) = ShiftPeriodDates(PeriodBegin, PeriodEnd, n);
    RefreshDueList(adc);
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
    GroupFilter = ids.isEmpty() ? QString() : u" and GroupID in ("_s + ids + u')';
    GroupNames = ids.isEmpty() ? QString() : names;
}

QString DueList::GroupWords() const
{
    return GroupFilter.isEmpty() ? u"all"_s : GroupNames;
}
