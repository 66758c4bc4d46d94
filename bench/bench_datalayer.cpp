// The data layer against a plain sqlite3 loop over the same book and statement,
// in one process and run: each figure is printed with the loop's time and the ratio.
#include "core/statements/ListStatements.h"
#include "core/base/IniFile.h"
#include "core/data/Connection.h"
#include "core/due/DueSchedule.h"
#include "gui/base/DataGrid.h"
#include "gui/base/GridLayout.h"
#include "ListBench.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// GridRows is passed to FillItemList and compared with RecordCount in (a) and (b); DueItems rows
// are written by useDueItems and checked in (c).
constexpr int GridRows = 100000;
constexpr int DueItems = 10000;
// Items go to groups 1 to GroupCount in turn (i % GroupCount + 1), so group 1 holds every tenth
// item: 1,000 of 10,000, the set of the ten-year refresh.
constexpr int GroupCount = 10;
const QString View = u"xt_vd_Payment"_s;
const QString Form = u"frmPaymentListForm"_s;
// Run verbatim by both the plain loop and Query in (a), so both sides execute the same statement
// text.
const QString ViewSql = u"select * from xt_vd_Payment where 1=1  order by IncID"_s;
// The due list's item statement; refresh appends a GroupID filter to it for the plain side.
const QString ItemSql = u"select * from xt_Td_payment where 1=1 "_s;

// One line of the closing table; plainMs stays 0 for figures with no plain counterpart, which main
// prints as a dash.
struct Figure
{
    std::string name;
    double plainMs = 0;
    double oursMs = 0;
};
// Filled by compare and BM_HeaderClickSortText in run order, and printed by main after the run.
QList<Figure> g_figures;

// State every benchmark shares: the program directory and open book, a second read-only sqlite3
// connection on the same file, and one query with its shown grid.
struct Fixture
{
    std::unique_ptr<TempProgramDir> dir;
    sqlite3 *plain = nullptr;
    std::unique_ptr<Query> query;
    std::unique_ptr<DataGrid> grid;
    // Which generated set xt_td_Payment holds now, so useGridItems and useDueItems refill only on
    // a switch; in the registered order the grid set is written once for (a), (b) and (e) and the
    // due set once for (c) and (d).
    enum class Items { None, Grid, Due } items = Items::None;
};
// Set by main only after setUp succeeds and cleared before the fixture goes away; every benchmark
// dereferences it.
Fixture *g_fix = nullptr;

// Prepare, step, and read every column by its storage type, as a C program would.
qint64 plainLoop(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // A statement that does not prepare ends the process, since the comparison would mean nothing.
    if (sqlite3_prepare_v2(g_fix->plain, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("plain loop: %s", sqlite3_errmsg(g_fix->plain));
    // The sum only keeps the reads from being optimised away; its value carries no meaning.
    qint64 sum = 0;
    const int n = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(stmt, i);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_TEXT:
                // A text column adds its first byte and its length, so the text itself is touched,
                // not only its size; NULL columns fall to the default and add nothing.
                sum += *sqlite3_column_text(stmt, i) + sqlite3_column_bytes(stmt, i);
                break;
            case SQLITE_BLOB:
                sum += sqlite3_column_bytes(stmt, i);
                break;
            default:
                break;
            }
        }
        // One per row, so even a row of NULLs counts.
        ++sum;
    }
    sqlite3_finalize(stmt);
    return sum;
}

// Wall time of one call in milliseconds from the nanosecond timer: 2,500,000 ns gives 2.5.
double msOf(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

// Both paths once per iteration, interleaved; the best of each is kept.
void compare(benchmark::State &state, const char *name, const QString &plainSql, const std::function<void()> &ours,
             const std::function<void()> &untimed = {})
{
    // Starts above any real time so the first iteration's figure becomes the best.
    double plainBest = 1e300;
    double oursBest = 1e300;
    for (auto _ : state) {
        // Each iteration times the plain loop and then ours back to back, so changes in machine
        // load reach both figures.
        plainBest = std::min(plainBest, msOf([&] { benchmark::DoNotOptimize(plainLoop(plainSql)); }));
        // Work between the two timings, such as freeing the previous query's rows, is kept out of
        // both figures.
        if (untimed)
            untimed();
        const double ms = msOf(ours);
        oursBest = std::min(oursBest, ms);
        // Only our path's time goes to the framework (the benchmarks use manual time, in seconds);
        // the plain time appears only in the counters.
        state.SetIterationTime(ms / 1000);
    }
    state.counters["plain_ms"] = plainBest;
    state.counters["ours_ms"] = oursBest;
    // Above 1 means the data layer is slower than the plain loop: 12 ms against 4 ms gives 3.
    state.counters["ratio"] = oursBest / plainBest;
    g_figures << Figure{name, plainBest, oursBest};
}

// Replaces the book's items by the 100,000-row grid set unless that set is already there.
void useGridItems()
{
    if (g_fix->items == Fixture::Items::Grid)
        return;
    FillItemList(GridRows);
    g_fix->items = Fixture::Items::Grid;
}

// The items of bench_due: begin 2005-2015, a fifth end, frequencies weighted as used.
void useDueItems()
{
    if (g_fix->items == Fixture::Items::Due)
        return;
    // The weights sum to 100, so each is the percent of items drawn with that frequency id.
    struct Choice { const char *id; int weight; };
    const Choice choices[] = {{"01", 5}, {"02", 15}, {"03", 15}, {"04", 10}, {"05", 35}, {"07", 10}, {"09", 5}, {"10", 5}};
    int total = 0;
    for (const auto &c : choices)
        total += c.weight;
    // Same seed and same sequence of random() calls as makeItems in bench_due, so the rows match
    // that benchmark's items; reordering the draws below changes every row after the change.
    std::mt19937 random(20110301);
    const QDate first(2005, 1, 1);
    Transaction t(dm->adc);
    dm->adc->Execute(u"delete from xt_td_Payment"_s);
    for (int g = 0; g < GroupCount; ++g)
        dm->adc->Execute(u"insert or replace into xt_tc_Group (GroupID, GroupName) values (%1, 'Group %1')"_s.arg(g + 1));
    for (int i = 0; i < DueItems; ++i) {
        const qint64 units = qint64(random() % 5000000) + 10000;
        const QString type = random() % 3 == 0 ? u"1"_s : u"0"_s;
        const QDate begin = first.addDays(random() % 3652);
        const bool ends = random() % 5 == 0;
        // The end draw happens only for ending items, so it shifts every later value; an end lies
        // 365 to 5,474 days after the begin, and items without one carry the begin date.
        const QDate end = ends ? begin.addDays(365 + random() % (14 * 365)) : begin;
        // Weighted pick: with pick 22, it is not below 5 (17 left), nor below 15 (2 left), and 2
        // is below 15, so the id is 03.
        int pick = int(random() % total);
        QString frequency;
        for (const auto &c : choices) {
            if (pick < c.weight) {
                frequency = QString::fromLatin1(c.id);
                break;
            }
            pick -= c.weight;
        }
        dm->adc->Execute(u"insert into xt_td_Payment (IncID, Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                         u"GroupID, FrequencyID, AccountID) values (%1, 'Item %1 of the household book', %2, '%3', "
                         u"'%4', '%5', '%6', %7, '%8', 1)"_s
                             .arg(QString::number(i + 1), Money::fromUnits(units).toString(), type,
                                  begin.toString(Qt::ISODate), end.toString(Qt::ISODate), ends ? u"1"_s : u"0"_s,
                                  QString::number(i % GroupCount + 1), frequency));
    }
    t.commit();
    g_fix->items = Fixture::Items::Due;
}

// Reopens the shared query into the shared grid with the list statement ordered by IncID.
void openList()
{
    OpenGridQuery(Form, View, g_fix->query.get(), g_fix->grid.get(), ListStatements::Rows(View, {}, {u" order by IncID"_s, {}}));
}

// (a) Query::Open of the 100,000-row view.
void BM_QueryOpenView(benchmark::State &state)
{
    useGridItems();
    int rows = 0;
    std::unique_ptr<Query> kept;
    // A fresh Query each time, so the open starts from an empty dataset; the previous one stays
    // alive until the untimed step frees it.
    compare(state, "Query::Open view 100,000", ViewSql, [&] {
        kept = std::make_unique<Query>(dm->adc);
        kept->setSql(ViewSql);
        kept->Open();
        rows = kept->RecordCount();
    }, [&] { kept.reset(); }); // freeing the previous rows is no part of an open
    // Checked on the last iteration's count: a short read marks the benchmark as an error.
    if (rows != GridRows)
        state.SkipWithError("the view did not give every row");
}
BENCHMARK(BM_QueryOpenView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// (b) OpenGridQuery with columns and a saved layout, up to the first paint.
void BM_OpenGridQueryToPaint(benchmark::State &state)
{
    useGridItems();
    compare(state, "OpenGridQuery 100,000 to first paint", ViewSql, [] {
        openList();
        g_fix->grid->repaint();
    });
    if (g_fix->query->RecordCount() != GridRows)
        state.SkipWithError("the list did not load every row");
}
BENCHMARK(BM_OpenGridQueryToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// (e) Header click on a text column of 100,000 rows, with the repaint.
void BM_HeaderClickSortText(benchmark::State &state)
{
    useGridItems();
    openList();
    DataGrid *grid = g_fix->grid.get();
    // Looked up before the timed loop, so only the click and the repaint are timed.
    const int column = grid->columnByField(u"Description"_s);
    double best = 1e300;
    for (auto _ : state) {
        const double ms = msOf([&] {
            // Emitting the signal directly runs whatever is connected to header clicks, with no
            // mouse events synthesised.
            Q_EMIT grid->ColumnClick(column);
            grid->repaint();
        });
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["ours_ms"] = best;
    // No plain loop sorts, so plainMs is 0 and the table shows a dash for the plain time and the
    // ratio.
    g_figures << Figure{"header-click sort, text, 100,000", 0, best};
    if (g_fix->query->sort().isEmpty())
        state.SkipWithError("no sort was applied");
}
BENCHMARK(BM_HeaderClickSortText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// (c) The due list's item statement, 10,000 items.
void BM_ReadDueItems(benchmark::State &state)
{
    useDueItems();
    int rows = 0;
    std::unique_ptr<Query> kept;
    compare(state, "Query::Open items 10,000", ItemSql, [&] {
        kept = std::make_unique<Query>(dm->adc);
        kept->setSql(ItemSql);
        kept->Open();
        rows = kept->RecordCount();
    }, [&] { kept.reset(); });
    if (rows != DueItems)
        state.SkipWithError("the items were not all read");
}
BENCHMARK(BM_ReadDueItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Reads a /proc/self/status field in kB: for the key VmRSS: and the line "VmRSS:   51234 kB" it
// returns 51234; -1 when the file cannot be opened or the key is absent.
qint64 statusKb(const char *key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Lets VmHWM measure from here on (Linux: writing 5 to clear_refs resets it).
bool resetPeak()
{
    QFile f(u"/proc/self/clear_refs"_s);
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Times RefreshDueList against a plain read of the same items; the DueList persists across
// iterations, so rows is the last refresh's count.
void refresh(benchmark::State &state, const char *name, QDate begin, QDate end, const QString &groupIds, bool peak)
{
    useDueItems();
    DueList list;
    list.PeriodBegin = begin;
    list.PeriodEnd = end;
    list.SetGroups(groupIds, groupIds);
    // The plain loop reads the same rows with the ids written out.
    const QString filter = groupIds.isEmpty() ? QString() : u" and GroupID in ("_s + groupIds + u')';
    // Resident size before the run, the baseline for the peak growth below.
    const qint64 before = statusKb("VmRSS:");
    // The peak is measured only when asked and the high-water mark could be reset; otherwise VmHWM
    // would still hold the peak of earlier benchmarks.
    const bool peakOk = peak && resetPeak();
    compare(state, name, ItemSql + filter, [&] {
        list.RefreshDueList(dm->adc);
        benchmark::DoNotOptimize(list.EndingBalance());
    });
    state.counters["rows"] = list.RecordCount();
    if (peakOk) {
        // Growth of the high-water mark over the earlier resident size; it includes everything
        // compare allocated, the plain loop's too.
        const qint64 grown = statusKb("VmHWM:") - before;
        state.counters["peak_growth_kb"] = double(grown);
        std::fprintf(stderr, "%s: peak memory %lld kB above the %lld kB before\n", name, grown, before);
    }
}

// (d) RefreshDueList: 10,000 items over one month, 1,000 items over ten years.
void BM_RefreshOneMonth(benchmark::State &state)
{
    refresh(state, "RefreshDueList 10,000 items one month", QDate(2015, 6, 1), QDate(2015, 6, 30), QString(), false);
}
BENCHMARK(BM_RefreshOneMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RefreshTenYears(benchmark::State &state)
{
    refresh(state, "RefreshDueList 1,000 items ten years", QDate(2015, 1, 1), QDate(2024, 12, 31),
            u"1"_s, true);
}
BENCHMARK(BM_RefreshTenYears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Opens a copy of the blank book in a temporary program directory, opens the plain connection
// read-only on its file, writes the saved layout, and makes the shared query and shown grid; false
// on any failure, which main turns into exit code 1.
bool setUp(Fixture &fix)
{
    fix.dir = std::make_unique<TempProgramDir>();
    if (!fix.dir->isValid() || !OpenTestBook(u"Blank.tqx"_s, u"Bench"_s))
        return false;
    // The plain side opens the very file the data layer uses, so it reads the rows the data layer
    // commits.
    const QByteArray path = QFile::encodeName(dm->adc->databasePath());
    if (sqlite3_open_v2(path.constData(), &fix.plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    // A saved layout: some columns hidden, some widths set.
    const QString section = GridLayoutKey(View, Form);
    IniFile(CustomerIniFile()).WriteSection(section, {{u"IncID"_s, u"1"_s}, {u"Description"_s, u"1"_s},
                                                      {u"Amount"_s, u"1"_s}, {u"DateBegin"_s, u"1"_s},
                                                      {u"DateEnd"_s, u"1"_s}, {u"GroupName"_s, u"1"_s},
                                                      {u"Frequency"_s, u"1"_s}});
    IniFile(WidthIniFile()).WriteSection(section, {{u"Description"_s, u"220"_s}, {u"Amount"_s, u"90"_s},
                                                   {u"GroupName"_s, u"120"_s}});
    // The query and grid are made after the layout is written, so the layout is in place when the
    // grid is created.
    fix.query = std::make_unique<Query>(dm->adc);
    fix.grid = ShownListGrid(fix.query.get(), View, Form);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a platform is set, so the grid can be shown without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments the framework did not consume end the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fix;
    if (!setUp(fix))
        return 1;
    g_fix = &fix;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "\n%-42s %10s %10s %7s\n", "best of the run", "sqlite3 ms", "ours ms", "ratio");
    // Figures in run order; a plainMs of 0 marks a figure without a plain loop.
    for (const Figure &f : std::as_const(g_figures)) {
        if (f.plainMs > 0)
            std::fprintf(stderr, "%-42s %10.2f %10.2f %7.2f\n", f.name.c_str(), f.plainMs, f.oursMs, f.oursMs / f.plainMs);
        else
            std::fprintf(stderr, "%-42s %10s %10.2f %7s\n", f.name.c_str(), "-", f.oursMs, "-");
    }
    // The grid goes before the query it shows, and both go before the plain connection closes,
    // while the QApplication still exists.
    fix.grid.reset();
    fix.query.reset();
    sqlite3_close(fix.plain);
    g_fix = nullptr;
    return 0;
}
