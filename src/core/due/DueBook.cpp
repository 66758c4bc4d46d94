/*
 * Reads what the due list needs from a book and writes its starting balance. The balance lives in
 * two setting rows, an amount and an ISO date, and is kept only when both read back. Items come
 * with a hash of frequency rules, filled by one read of all frequencies and then by single
 * look-ups for ids with no exact key. RefreshDueList reads everything in one read transaction,
 * ends it, swaps the results into the list and builds. If Build throws, the previous starting
 * balance and states are put back.
 */
#include "core/due/DueBook.h"
#include "core/statements/ItemStatements.h"
#include "core/statements/SettingStatements.h"

#include "core/due/OccurrenceBook.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/SqlText.h"
#include "core/due/DueSchedule.h"
#include "core/values/StoredValue.h"

#include <QSet>

#include <algorithm>

#include <limits>
#include <optional>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// An Offset outside 1 to int's maximum becomes 0: 2 stays 2, while 0, -1, 3000000000 or a
// non-number give 0.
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

const QString StartingAmountName = u"StartingBalance"_s;
const QString StartingDateName = u"StartingBalanceDate"_s;

} // namespace

StartingBalance ReadStartingBalance(Connection *adc)
{
    Query settings(adc);
    settings.setSql(SettingStatements::ReadTwo(StartingAmountName, StartingDateName));
    settings.Open();
    QString amountText;
    QString dateText;
    // A row whose Name is not the amount's is taken as the date; if a name appears twice, its last
    // row wins.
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
    // All three checks must hold. An amount of 12.50 with an empty date gives not set, and the
    // reset below also drops the parsed amount.
    start.isSet = ok && !amountText.isEmpty() && start.date.isValid();
    if (!start.isSet)
        start = StartingBalance();
    return start;
}

void WriteStartingBalance(Connection *adc, const StartingBalance &value, const StartingBalance *read)
{
    WriteTransaction transaction(adc);
    // Two settings, no row versions: the values themselves tell a change.
    transaction.hold(u"StartingBalance"_s);
    // The check runs inside the write transaction. Two unset values count as equal whatever their
    // amounts; an unset read against a set value is a conflict.
    if (read) {
        const StartingBalance now = ReadStartingBalance(adc);
        if (now.isSet != read->isSet || (now.isSet && (now.amount != read->amount || now.date != read->date)))
            throw RowConflict(RowConflict::Changed, u"Someone else changed the starting balance since you opened "
                                                    "it, so yours was not saved. Open it again to see theirs."_s);
    }
    // Both rows go first, so an unset value is stored by inserting nothing.
    adc->Execute(SettingStatements::DeleteTwo(StartingAmountName, StartingDateName));
    if (value.isSet) {
        // Written as Money::toString and an ISO date, the forms ReadStartingBalance parses back.
        adc->Execute(SettingStatements::Insert(StartingAmountName, value.amount.toString()));
        adc->Execute(SettingStatements::Insert(StartingDateName, value.date.toString(Qt::ISODate)));
    }
    transaction.commit();
}

const FrequencyRule *DueBookItems::ruleOf(const PaymentItem &item) const
{
    // The pointer refers into rules and stays valid while this object lives and rules is not
    // changed.
    const auto it = rules.constFind(item.FrequencyID);
    return it == rules.cend() ? nullptr : &it.value();
}

DueBookItems ReadDueItems(Connection *adc, const SqlClause &groupFilter)
{
    DueBookItems book;
    Query items(adc);
    items.setSql(ItemStatements::DueItems(groupFilter));
    items.Open();
    // One read of all frequencies instead of one look-up per item.
    Query dues(adc);
    dues.setSql(ItemStatements::Frequencies());
    dues.Open();

    // A required column that is missing throws DbError instead of reading index -1.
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
    QHash<QString, FrequencyRule> &rules = book.rules;
    rules.reserve(dues.RecordCount());
    for (int r = 0; r < dues.RecordCount(); ++r) {
        // Rows with a null id are skipped and give no rule.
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
    // Books of an older layout are read before their upgrade only read-only.
    const int cDayRule = items.fieldIndex(u"DayRule"_s);
    const int cShiftRule = items.fieldIndex(u"ShiftRule"_s);
    QList<PaymentItem> &list = book.items;
    list.reserve(items.RecordCount());
    QSet<QString> missing;
    for (int r = 0; r < items.RecordCount(); ++r) {
        // The reference is used only within this iteration, before the next emplaceBack.
        PaymentItem &item = list.emplaceBack();
        item.IncID = items.cell(r, cIncID).toLongLong();
        item.Description = items.cell(r, cDescription).toString();
        item.Amount = StoredValue::toMoney(items.cell(r, cAmount), &item.AmountRead);
        item.Type = items.cell(r, cType).toString();
        item.DateBegin = StoredValue::toDate(items.cell(r, cDateBegin));
        item.DateEnd = StoredValue::toDate(items.cell(r, cDateEnd));
        item.HasEnd = items.cell(r, cHasEnd).toString();
        item.FrequencyID = items.cell(r, cFrequencyID).toString();
        // A rule the program does not know (a hand-edited book) keeps the day it starts.
        if (cDayRule >= 0)
            item.DayRule = ParseDayRule(items.cell(r, cDayRule).toString()).value_or(MonthDayRule{});
        if (cShiftRule >= 0)
            item.ShiftRule = ParseShiftRule(items.cell(r, cShiftRule).toString()).value_or(WeekendShift::None);
        // A set, so each unmatched id is looked up once however many items name it.
        if (!rules.contains(item.FrequencyID))
            missing.insert(item.FrequencyID);
    }
    // An id without an exact match may still match under the column's
    // collation; ask the database the way a single look-up would.
    for (const QString &id : std::as_const(missing)) {
        Query one(adc);
        one.setSql(ItemStatements::Frequency(id));
        one.Open();
        // The rule is stored under the item's own id so that ruleOf finds it by exact key; an
        // empty result leaves ruleOf returning null.
        if (!one.IsEmpty())
            rules.insert(id, ruleOfRow(one, 0, column(one, u"Offset"_s), column(one, u"DaysType"_s),
                                       column(one, u"LoopTime"_s)));
    }
    // Rows of one date keep the order of their items; a server gives its rows
    // in the order it stores them, which updates change, so the items are put
    // in the order of their numbers, as a book file keeps them.
    const auto byNumber = [](const PaymentItem &a, const PaymentItem &b) { return a.IncID < b.IncID; };
    // The check skips the sort for lists already in order; a stable sort keeps equal IncIDs in the
    // order read.
    if (!std::is_sorted(list.cbegin(), list.cend(), byNumber))
        std::stable_sort(list.begin(), list.end(), byNumber);
    return book;
}

void DueList::RefreshDueList(Connection *adc)
{
    // Held in an optional so the transaction can end before Build, which reads nothing more from
    // the book.
    std::optional<ReadTransaction> moment(std::in_place, adc);
    const StartingBalance start = ReadStartingBalance(adc);
    const DueBookItems book = ReadDueItems(adc, GroupFilter);
    OccurrenceStates states = OccurrenceBook::ReadAll(adc);
    moment.reset();
    const StartingBalance previous = Start;
    Start = start;
    // The new states go in and the old ones wait in states, so they can be put back on failure.
    std::swap(States, states);
    try {
        Build(book.items, [&book](const PaymentItem &item) { return book.ruleOf(item); });
    } catch (...) {
        Start = previous;
        std::swap(States, states);
        throw;
    }
}

void DueList::SetThisMonth(Connection *adc, QDate today)
{
    // The whole calendar month of today: February of a leap year gives the 1st to the 29th.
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
    // The new period stays even when RefreshDueList then throws.
    std::tie(PeriodBegin, PeriodEnd) = ShiftPeriodDates(PeriodBegin, PeriodEnd, n);
    RefreshDueList(adc);
}
