/*
 * Benchmarks the due schedule on a book of 10,000 generated items in ten groups, made on first use
 * by book() and kept until main drops it, so every benchmark shares its rows and frequency rules.
 * Refresh benchmarks read the items from the database through DueList::RefreshDueList, while build
 * and opening-balance benchmarks work on the in-memory item list with a rule lookup by frequency
 * id. Variants with recorded occurrences draw them with makeStates, and the benchmarks that write
 * occurrences or a starting balance into the book undo that afterwards. Two GUID benchmarks
 * compare ways of making id text, and the run's peak resident memory is printed at the end.
 */
#include "core/data/Connection.h"
#include "core/due/DueSchedule.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ten thousand items spread over GroupCount groups by index, so each group holds 1,000.
constexpr int ItemCount = 10000;
constexpr int GroupCount = 10;

// Steps of the frequencies the blank book ships, with how often each is used.
struct FrequencyChoice
{
    const char *id;
    FrequencyRule rule;
    int weight;
};

// Book registers each rule under its id, so every id makeItems draws is found by the rule lookups
// and none of them yields a null rule.
const FrequencyChoice choices[] = {
    {"01", {0, {}, u"1"_s}, 5},       {"02", {1, u"W"_s, u"0"_s}, 15}, {"03", {2, u"W"_s, u"0"_s}, 15},
    {"04", {4, u"W"_s, u"0"_s}, 10},  {"05", {1, u"M"_s, u"0"_s}, 35}, {"07", {3, u"M"_s, u"0"_s}, 10},
    {"09", {6, u"M"_s, u"0"_s}, 5},   {"10", {12, u"M"_s, u"0"_s}, 5},
};

// Items begin between 2005 and 2015; a fifth of them end within fifteen years.
QList<PaymentItem> makeItems(int count)
{
    // A fixed seed makes the items identical in every run; useDueItems in bench_datalayer makes
    // the same draws in the same order to write the same rows.
    std::mt19937 random(20110301);
    int total = 0;
    for (const auto &c : choices)
        total += c.weight;
    const QDate first(2005, 1, 1);
    QList<PaymentItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        PaymentItem item;
        item.IncID = i + 1;
        item.Description = u"Item %1 of the household book"_s.arg(i + 1);
        // Amounts from 10,000 to 5,009,999 units.
        item.Amount = Money::fromUnits(qint64(random() % 5000000) + 10000);
        item.Type = random() % 3 == 0 ? u"1"_s : u"0"_s;
        // Begin dates up to 3,651 days after 2005-01-01.
        item.DateBegin = first.addDays(random() % 3652);
        const bool ends = random() % 5 == 0;
        item.HasEnd = ends ? u"1"_s : u"0"_s;
        // The end draw is made only for ending items, so it shifts every later draw; items that do
        // not end carry their begin date as DateEnd.
        item.DateEnd = ends ? item.DateBegin.addDays(365 + random() % (14 * 365)) : item.DateBegin;
        // Weighted pick over the total of 100: with pick 40, it passes 01 (35 left), 02 (20 left)
        // and 03 (5 left), and 5 is below 10, so the id is 04.
        int pick = int(random() % total);
        for (const auto &c : choices) {
            if (pick < c.weight) {
                item.FrequencyID = QString::fromLatin1(c.id);
                break;
            }
            pick -= c.weight;
        }
        items << item;
    }
    return items;
}

// A copy of the blank book holding the items, spread over ten groups in turn.
struct Book
{
    // The dir member is built before this body runs, so the program directory exists when the book
    // opens; any failure aborts the process.
    Book()
    {
        if (!dir.isValid() || !OpenTestBook(u"Blank.tqx"_s, u"Bench"_s))
            qFatal("cannot open the blank book");
        Connection *adc = dm->adc;
        Transaction t(adc);
        // Groups 1 to 10 are written or overwritten so every GroupID the items take exists.
        for (int g = 0; g < GroupCount; ++g)
            adc->Execute(u"insert or replace into xt_tc_Group (GroupID, GroupName) values (%1, 'Group %1')"_s.arg(g + 1));
        items = makeItems(ItemCount);
        // Item index i goes to group i % 10 + 1, so indices 0, 10, 20 and so on make up group 1.
        for (int i = 0; i < items.size(); ++i) {
            const PaymentItem &p = items.at(i);
            adc->Execute(u"insert into xt_td_Payment (IncID, Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                         u"GroupID, FrequencyID, AccountID) values (%1, '%2', %3, '%4', '%5', '%6', '%7', %8, '%9', 1)"_s
                             .arg(QString::number(p.IncID), p.Description, p.Amount.toString(), p.Type,
                                  p.DateBegin.toString(Qt::ISODate), p.DateEnd.toString(Qt::ISODate), p.HasEnd,
                                  QString::number(i % GroupCount + 1), p.FrequencyID));
        }
        // All inserts commit at once; the rules are then filled from the same table the draw used.
        t.commit();
        for (const auto &c : choices)
            rules.insert(QString::fromLatin1(c.id), c.rule);
    }

    TempProgramDir dir;
    QList<PaymentItem> items;
    QHash<QString, FrequencyRule> rules;
};

// Made by the first benchmark that needs it and reset in main before the peak memory is read.
std::unique_ptr<Book> theBook;

// Creates the book on first call; every benchmark calls this before its timed loop, so the setup
// is never timed.
Book &book()
{
    if (!theBook)
        theBook = std::make_unique<Book>();
    return *theBook;
}

// Each iteration refreshes the same DueList from the database, so the timing covers the item read
// and the build; rows is the last refresh's count.
void refresh(benchmark::State &state, QDate begin, QDate end, const QString &groupIds)
{
    book();
    DueList list;
    list.PeriodBegin = begin;
    list.PeriodEnd = end;
    list.SetGroups(groupIds, groupIds);
    for (auto _ : state) {
        list.RefreshDueList(dm->adc);
        benchmark::DoNotOptimize(list.EndingBalance());
    }
    state.counters["rows"] = list.RecordCount();
}

// 10,000 items over one month.
void BM_RefreshOneMonth(benchmark::State &state)
{
    refresh(state, QDate(2015, 6, 1), QDate(2015, 6, 30), QString());
}

// 1,000 items (one group) over ten years.
void BM_RefreshTenYears(benchmark::State &state)
{
    refresh(state, QDate(2015, 1, 1), QDate(2024, 12, 31), u"1"_s);
}

// Expansion, sort, balance and totals only, without the database.
void build(benchmark::State &state, QDate begin, QDate end, int every)
{
    Book &b = book();
    QList<PaymentItem> items;
    // An every of 1 keeps all 10,000 items; 10 keeps indices 0, 10, ..., 9,990, the 1,000 items
    // the book put in group 1, the same set BM_RefreshTenYears reads.
    for (int i = 0; i < b.items.size(); i += every)
        items << b.items.at(i);
    DueList list;
    list.PeriodBegin = begin;
    list.PeriodEnd = end;
    for (auto _ : state) {
        // The lookup returns a pointer into b.rules, valid while the book lives; an id not in the
        // table would give nullptr.
        list.Build(items, [&b](const PaymentItem &item) {
            const auto it = b.rules.constFind(item.FrequencyID);
            return it == b.rules.cend() ? nullptr : &it.value();
        });
        benchmark::DoNotOptimize(list.EndingBalance());
    }
    state.counters["rows"] = list.RecordCount();
}

void BM_BuildOneMonth(benchmark::State &state)
{
    build(state, QDate(2015, 6, 1), QDate(2015, 6, 30), 1);
}

void BM_BuildTenYears(benchmark::State &state)
{
    build(state, QDate(2015, 1, 1), QDate(2024, 12, 31), GroupCount);
}

// The opening balance of a month twenty years after the starting date, 1,000
// items (every tenth), computed alone and within a whole refresh.
void BM_OpeningBalanceTwentyYears(benchmark::State &state)
{
    Book &b = book();
    QList<PaymentItem> items;
    for (int i = 0; i < b.items.size(); i += GroupCount)
        items << b.items.at(i);
    // A starting balance of 1000 on 2005-01-01, so the opening balance of 2025-01-01 spans twenty
    // years of occurrences.
    const StartingBalance start{true, Money::fromString(u"1000"_s), QDate(2005, 1, 1)};
    Money opening;
    for (auto _ : state) {
        opening = OpeningBalanceOf(start, items, [&b](const PaymentItem &item) {
            const auto it = b.rules.constFind(item.FrequencyID);
            return it == b.rules.cend() ? nullptr : &it.value();
        }, QDate(2025, 1, 1));
        benchmark::DoNotOptimize(opening);
    }
    state.counters["items"] = double(items.size());
}

// 5,000 recorded occurrences of the given items between 2005 and 2025, a
// third each skipped, paid three days late and changed by a tenth.
OccurrenceStates makeStates(const QList<PaymentItem> &items, const QHash<QString, FrequencyRule> &rules, int count)
{
    std::mt19937 random(20261213);
    OccurrenceStates states;
    int tries = 0;
    // Stops at count states or after count * 100 draws, so draws that do not grow the set cannot
    // loop forever.
    while (states.size() < count && ++tries < count * 100) {
        const PaymentItem &item = items.at(qsizetype(random() % items.size()));
        const auto rule = rules.constFind(item.FrequencyID);
        // A random day within twenty years of 2005-01-01; only the first due date in the 90 days
        // from it is recorded.
        const QDate from = QDate(2005, 1, 1).addDays(random() % (20 * 365));
        QDate due;
        ForEachDueDate(item, rule == rules.cend() ? nullptr : &rule.value(), from, from.addDays(90), [&](QDate d) {
            if (!due.isValid())
                due = d;
        });
        // Items with no due date in that window give no state, and the loop draws again.
        if (!due.isValid())
            continue;
        // Starts as Skipped with an empty actual date and amount; a draw of random() % 3 == 0
        // keeps it so.
        OccurrenceState s{item.IncID, due, OccurrenceState::Skipped, {}, {}, {}};
        switch (random() % 3) {
        case 1:
            s.State = OccurrenceState::Paid;
            s.ActualDate = due.addDays(3);
            // A zero amount is replaced by one unit, so a paid state never carries zero.
            s.ActualAmount = item.Amount.isZero() ? Money::fromUnits(1) : item.Amount;
            break;
        case 2:
            s.State = OccurrenceState::Changed;
            s.ActualDate = due;
            // Amount plus a tenth plus one unit: 100,000 units become 110,001.
            s.ActualAmount = Money::fromUnits(item.Amount.units() + item.Amount.units() / 10 + 1);
            break;
        default:
            break;
        }
        states.insert(s);
    }
    return states;
}

// The one-month build of 10,000 items with 5,000 recorded occurrences, beside
// BM_BuildOneMonth without them.
void BM_BuildOneMonthWithStates(benchmark::State &state)
{
    Book &b = book();
    DueList list;
    list.PeriodBegin = QDate(2015, 6, 1);
    list.PeriodEnd = QDate(2015, 6, 30);
    list.States = makeStates(b.items, b.rules, 5000);
    for (auto _ : state) {
        list.Build(b.items, [&b](const PaymentItem &item) {
            const auto it = b.rules.constFind(item.FrequencyID);
            return it == b.rules.cend() ? nullptr : &it.value();
        });
        benchmark::DoNotOptimize(list.EndingBalance());
    }
    state.counters["rows"] = list.RecordCount();
    state.counters["states"] = double(list.States.size());
}

// The one-month refresh with 5,000 recorded occurrences stored in the book,
// beside BM_RefreshOneMonth without them.
void BM_RefreshOneMonthWithStates(benchmark::State &state)
{
    Book &b = book();
    const OccurrenceStates states = makeStates(b.items, b.rules, 5000);
    {
        Transaction t(dm->adc);
        for (const PaymentItem &item : std::as_const(b.items))
            for (const OccurrenceState &s : states.ofItem(item.IncID)) {
                const bool skipped = s.State == OccurrenceState::Skipped;
                dm->adc->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount) "
                                 "values (?, ?, ?, ?, ?)"_s,
                                 {s.IncID, s.DueDate.toString(Qt::ISODate), QString(QChar::fromLatin1(s.State)),
                                  skipped ? QVariant() : QVariant(s.ActualDate.toString(Qt::ISODate)),
                                  skipped ? QVariant() : QVariant(s.ActualAmount.toString())});
            }
        t.commit();
    }
    refresh(state, QDate(2015, 6, 1), QDate(2015, 6, 30), QString());
    // Removed afterwards so later benchmarks, such as BM_RefreshTenYears in the registered order,
    // read no occurrences.
    dm->adc->Execute(u"delete from xt_td_Occurrence"_s);
}

// The twenty-year opening balance of 1,000 items with 5,000 recorded occurrences of them.
void BM_OpeningBalanceTwentyYearsWithStates(benchmark::State &state)
{
    Book &b = book();
    QList<PaymentItem> items;
    for (int i = 0; i < b.items.size(); i += GroupCount)
        items << b.items.at(i);
    const OccurrenceStates states = makeStates(items, b.rules, 5000);
    const StartingBalance start{true, Money::fromString(u"1000"_s), QDate(2005, 1, 1)};
    Money opening;
    for (auto _ : state) {
        opening = OpeningBalanceOf(start, items, [&b](const PaymentItem &item) {
            const auto it = b.rules.constFind(item.FrequencyID);
            return it == b.rules.cend() ? nullptr : &it.value();
        }, QDate(2025, 1, 1), &states);
        benchmark::DoNotOptimize(opening);
    }
    state.counters["items"] = double(items.size());
    state.counters["states"] = double(states.size());
}

void BM_RefreshMonthWithOpeningBalance(benchmark::State &state)
{
    book();
    // A starting balance twenty years before the January 2025 period, so the refresh carries it
    // forward; reset to a default StartingBalance afterwards so other refreshes start without one.
    WriteStartingBalance(dm->adc, StartingBalance{true, Money::fromString(u"1000"_s), QDate(2005, 1, 1)});
    refresh(state, QDate(2025, 1, 1), QDate(2025, 1, 31), u"1"_s);
    WriteStartingBalance(dm->adc, StartingBalance());
}

// Only the item statement of the one-month refresh, through the dataset class.
void BM_ReadItems(benchmark::State &state)
{
    book();
    // Unlike the comparison in bench_datalayer, the Query is made and destroyed inside the timed
    // loop, so freeing its rows is timed too.
    for (auto _ : state) {
        Query items(dm->adc);
        items.setSql(u"select * from xt_Td_payment where 1=1 "_s);
        items.Open();
        benchmark::DoNotOptimize(items.RecordCount());
    }
}

// Braced, upper-cased text from QUuid, beside GuidText of NewGuid below.
void BM_GuidCreateUuid(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
}

void BM_GuidNewGuid(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GuidText(NewGuid()));
}

// The text after VmHWM: in /proc/self/status, such as 123456 kB; empty when the file or the line
// is missing.
QString peakMemory()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return {};
}

} // namespace

// Registration order is the run order unless a filter is given; benchmarks that write to the book
// clean up so the ones after them see the plain item set.
BENCHMARK(BM_RefreshOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshOneMonthWithStates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshTenYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOneMonthWithStates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTenYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningBalanceTwentyYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningBalanceTwentyYearsWithStates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMonthWithOpeningBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidCreateUuid);
BENCHMARK(BM_GuidNewGuid);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The book is dropped before the peak is read; VmHWM is a high-water mark, so the book's
    // memory still counts in the figure.
    theBook.reset();
    fprintf(stderr, "peak memory (VmHWM): %s\n", qPrintable(peakMemory()));
    return 0;
}
