/*
 * Computes when payment items fall due in a period and turns those dates into due rows and
 * balances. ItemDueSpan decides for each item whether it falls due once, weekly or monthly and
 * clips the period to the item's end; the ForEach templates walk those dates, ExpandItem appends
 * one row per date from a shared template, and DueOccurrenceCount counts the same dates
 * arithmetically unless a day rule forces a walk. OpeningBalanceOf uses the counts and the
 * recorded occurrence states to carry a starting balance to a period's start, throwing DbError
 * when a sum leaves the range of Money. Each row gets a new random GUID from a per-thread batch.
 */
#include "core/due/DueRules.h"

#include "core/data/DbError.h"
#include "core/values/TextLimit.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// The most characters DueRowTemplate keeps of a description.
constexpr qsizetype DescriptionLength = 200;

// QUuid::createUuid() draws on the system generator, which here costs about
// 1 µs per GUID (the CPU's random instruction) and dominates a long list.
// Keys only need to be unique, so version-4 GUIDs are filled in batches from
// the securely seeded global generator instead.
class GuidSource
{
public:
    // Refills the whole buffer once every GUID in it is handed out; each GUID takes four 32-bit
    // words, 16 bytes.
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
    // Starting at Batch marks the buffer as used up, so the first next() fills it.
    int m_used = Batch;
};

} // namespace

void ThrowDueSumOutOfRange()
{
    throw DbError(u"The amounts of the due list add up to more than 922,337,203,685,477.5807, the most "
                  u"this program can hold; choose a shorter period or fewer groups."_s);
}

DueSpan ItemDueSpan(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd)
{
    // A missing rule, an unusable amount or any invalid date means no occurrences at all.
    if (!rule || !AmountUsable(item) || !item.DateBegin.isValid() || !periodBegin.isValid()
        || !periodEnd.isValid())
        return {};
    // A one-time item is due only when its DateBegin lies in the period; its end date is never
    // consulted.
    if (rule->LoopTime == u"1") {
        if (periodBegin <= item.DateBegin && item.DateBegin <= periodEnd)
            return {DueSpan::Once, item.DateBegin};
        return {};
    }
    if (item.DateBegin > periodEnd || rule->Offset < 1)
        return {};
    QDate effectiveEnd = periodEnd;
    // Any HasEnd other than "0" makes the item stop at DateEnd, so its dates end at the earlier of
    // DateEnd and periodEnd.
    if (item.HasEnd != u"0") {
        // A missing end date counts as long past, so the item yields nothing.
        if (!item.DateEnd.isValid() || item.DateEnd < periodBegin)
            return {};
        effectiveEnd = std::min(item.DateEnd, periodEnd);
    }
    if (rule->DaysType == u"W")
        return {DueSpan::Weekly, effectiveEnd};
    if (rule->DaysType == u"M")
        return {DueSpan::Monthly, effectiveEnd};
    return {};
}

qint64 FirstWeeklyDay(QDate dateBegin, qint64 step, QDate periodBegin)
{
    const qint64 periodStart = periodBegin.toJulianDay();
    qint64 start = dateBegin.toJulianDay();
    if (start < periodStart) {
        const qint64 days = periodStart - start;
        // The start moves forward by whole steps, rounded up: begin 1 January, step 14, period
        // from 20 January gives 19 days, 1 step plus a remainder, so 2 steps and 29 January.
        start += (days / step + (days % step > 0 ? 1 : 0)) * step;
    }
    return start;
}

bool FirstMonthlyStep(QDate dateBegin, int offset, QDate periodBegin, qint64 *k)
{
    *k = 0;
    if (dateBegin >= periodBegin)
        return true;
    // Jump to the last occurrence in or before the period's first month; at
    // most one more step reaches the period.
    const qint64 first = MonthIndex(dateBegin);
    *k = (MonthIndex(periodBegin) - first) / offset;
    const QDate date = MonthDate(first + *k * offset, dateBegin.day());
    if (!date.isValid())
        return false;
    if (date < periodBegin)
        ++*k;
    return true;
}

QUuid NewGuid()
{
    // thread_local gives each thread its own batch, so no lock is needed around it.
    thread_local GuidSource source;
    return source.next();
}

QString GuidText(const QUuid &u)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    // Braces, 32 hex digits and four dashes make 38 characters; the lambda writes each group most
    // significant digit first and then advances p.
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
    // The first two bytes of data4 form the fourth group; the other six form the twelve-digit last
    // group.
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
    const DueSpan span = ItemDueSpan(item, rule, periodBegin, periodEnd);
    switch (span.kind) {
    case DueSpan::None:
        return 0;
    case DueSpan::Once:
        return 1;
    case DueSpan::Weekly: {
        // The first occurrence, then whole steps to the end.
        const qint64 step = qint64(rule->Offset) * 7;
        const qint64 end = span.effectiveEnd.toJulianDay();
        const qint64 start = FirstWeeklyDay(item.DateBegin, step, periodBegin);
        // Example: start 29 January, end 28 February, step 14: 30 days / 14 = 2, plus the first,
        // gives 3 (29 January, 12 and 26 February).
        return start > end ? 0 : (end - start) / step + 1;
    }
    case DueSpan::Monthly: {
        // A day rule or weekend shift can move dates across months, so these are counted by
        // walking the same dates ExpandItem uses.
        if (item.HasDayRules()) {
            qint64 n = 0;
            ForEachRuledMonthlyDate(item, rule->Offset, periodBegin, span.effectiveEnd, [&n](QDate) { ++n; });
            return n;
        }
        // Occurrences k run from the first in the period to the last not after the end.
        const int offset = rule->Offset;
        const qint64 first = MonthIndex(item.DateBegin);
        const int day = item.DateBegin.day();
        qint64 from = 0;
        if (!FirstMonthlyStep(item.DateBegin, offset, periodBegin, &from))
            return 0;
        // The last step whose month is not after the end's month; FloorDiv rounds down when the
        // end lies before DateBegin, and the max below turns that into zero.
        qint64 to = FloorDiv(MonthIndex(span.effectiveEnd) - first, offset);
        const QDate last = MonthDate(first + to * offset, day);
        // Example: begin 31 January, offset 1, end 15 March: to = 2 gives 31 March, after the end,
        // so to drops to 1.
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
    // Type "1" fills Charge, "0" fills Payment; any other type leaves both zero.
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
    // A template's own DueDate is kept; otherwise the row's date is its scheduled date, as it
    // always is for a DueRowTemplate.
    if (!row.DueDate.isValid())
        row.DueDate = date;
    // Every new row starts with Balance zero and its own new key.
    row.Balance = Money();
    row.PK = NewGuid();
}

void ExpandWeekly(const DueRow &tmpl, QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd,
                  QList<DueRow> &rows)
{
    ForEachWeeklyDate(dateBegin, offset, periodBegin, effectiveEnd, [&](QDate date) { AppendDueRow(rows, date, tmpl); });
}

void ExpandMonthly(const DueRow &tmpl, QDate dateBegin, int offset, QDate periodBegin, QDate effectiveEnd,
                   QList<DueRow> &rows)
{
    ForEachMonthlyDate(dateBegin, offset, periodBegin, effectiveEnd, [&](QDate date) { AppendDueRow(rows, date, tmpl); });
}

void ExpandItem(const PaymentItem &item, const FrequencyRule *rule, QDate periodBegin, QDate periodEnd,
                QList<DueRow> &rows)
{
    DueRow tmpl;
    bool haveTemplate = false;
    // The template is built once, on the first date, so an item without dates never builds it.
    ForEachDueDate(item, rule, periodBegin, periodEnd, [&](QDate date) {
        if (!haveTemplate) {
            tmpl = DueRowTemplate(item);
            haveTemplate = true;
        }
        AppendDueRow(rows, date, tmpl);
    });
}

bool StartingBalance::AppliesTo(QDate periodBegin) const
{
    // A period that begins exactly on the starting date carries the balance; one that begins
    // before it does not.
    return isSet && date.isValid() && periodBegin.isValid() && periodBegin >= date;
}

bool IsScheduledOn(const PaymentItem &item, const FrequencyRule *rule, QDate date)
{
    // Counting over the one-day period [date, date] tells whether an occurrence lands on it.
    return date.isValid() && DueOccurrenceCount(item, rule, date, date) > 0;
}

Money OpeningBalanceOf(const StartingBalance &start, const QList<PaymentItem> &items,
                       const std::function<const FrequencyRule *(const PaymentItem &)> &ruleOf, QDate periodBegin,
                       const OccurrenceStates *states)
{
    if (!start.AppliesTo(periodBegin))
        return Money();
    Money opening = start.amount;
    const QDate last = periodBegin.addDays(-1);
    // A period beginning on the starting date adds no occurrences to the starting amount.
    if (last < start.date)
        return opening;
    // Counted, not expanded: decades of weekly items cost one division each.
    for (const PaymentItem &item : items) {
        if (!AmountUsable(item))
            continue;
        const FrequencyRule *rule = ruleOf(item);
        const qint64 count = DueOccurrenceCount(item, rule, start.date, last);
        const QList<OccurrenceState> *own = states ? &states->ofItem(item.IncID) : nullptr;
        // An item with no counted occurrences and no recorded states contributes nothing.
        if (count == 0 && (!own || own->isEmpty()))
            continue;
        // The item's amounts in [start, last], its states applied, then signed by its type.
        Money sum;
        qint64 units = 0;
        // Amount times count in Money's units, checked so an overflow throws instead of wrapping.
        if (__builtin_mul_overflow(item.Amount.units(), count, &units))
            ThrowDueSumOutOfRange();
        sum = Money::fromUnits(units);
        if (own && !own->isEmpty()) {
            Money delta;
            // StatesDelta gives the correction for the item's recorded states, with IsScheduledOn
            // telling which dates the rules schedule; a false result or an overflowing addition
            // throws.
            if (!StatesDelta(*own, [&](QDate d) { return IsScheduledOn(item, rule, d); }, item.Amount, start.date,
                             last, &delta)
                || !Money::addChecked(sum, delta, &sum))
                ThrowDueSumOutOfRange();
        }
        // Type "1" adds the sum, "0" subtracts it, and any other type leaves the opening
        // unchanged.
        const bool ok = item.Type == u"1"   ? Money::addChecked(opening, sum, &opening)
                        : item.Type == u"0" ? Money::subtractChecked(opening, sum, &opening)
                                            : true;
        if (!ok)
            ThrowDueSumOutOfRange();
    }
    return opening;
}
