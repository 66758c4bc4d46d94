// A book on the local PostgreSQL cluster (over its socket) against the same
// book as a file, in one process and run: the item view of 100,000 rows
// opened, and the due list of 10,000 items refreshed for one month. Each
// figure is printed with the file book's time and the ratio.
//
// Uses the cluster named by TELLMONT_PG_HOST / _PORT / _DATABASE / _USER, or
// starts a throwaway one with tests/server/pg-cluster.sh and removes it.
#include "core/data/BookCopy.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/ServerBook.h"
#include "core/data/Tdm.h"
#include "core/due/DueSchedule.h"
#include "ListBench.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both the row count openView requires from the view and the number of items loaded for the view
// book.
constexpr int ViewRows = 100000;
// Items loaded for the due list benchmarks; setUp fills these last, which is why fileHasView
// starts false.
constexpr int DueItems = 10000;
const QString ViewSql = u"select * from xt_vd_Payment where 1=1  order by IncID"_s;
const QDate MonthBegin(2025, 6, 1);
const QDate MonthEnd(2025, 6, 30);

// State shared by setUp, the benchmarks and tearDown through g_books; the server holds two copies
// in separate schemas, while the single file book is refilled on demand.
struct Books
{
    std::unique_ptr<TempProgramDir> dir;
    std::unique_ptr<QTemporaryDir> clusterDir; // when the bench started its own
    ServerBookAddress server;
    std::unique_ptr<Connection> viewOnServer;
    std::unique_ptr<Connection> dueOnServer;
    // True when the file book last got ViewRows items, false when DueItems.
    bool fileHasView = false;
};
// Set in main for the run and cleared before it returns; the benchmarks dereference it without
// checking.
Books *g_books = nullptr;

// Best time of each figure, by engine.
std::map<std::string, std::pair<double, double>> g_best;

// Keeps the lowest time per figure and engine; zero marks no time yet, so times of 12, 9 and 11 ms
// leave 9.
void record(const std::string &name, bool server, double ms)
{
    auto &[file, onServer] = g_best[name];
    double &best = server ? onServer : file;
    if (best == 0 || ms < best)
        best = ms;
}

// Runs work once per iteration and reports its wall time as the iteration time, which the
// registrations use through UseManualTime, so only work is counted and not the loop around it.
template<typename Work>
void timed(benchmark::State &state, const std::string &name, bool server, Work work)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // SetIterationTime takes seconds, hence milliseconds divided by 1000.
        state.SetIterationTime(ms / 1000);
        record(name, server, ms);
    }
}

// The file book holds the view's rows or the due items, the server has both.
void fileWith(bool view)
{
    // Refilling only when the wanted size changes lets consecutive runs of one kind reuse the file
    // book.
    if (g_books->fileHasView == view)
        return;
    FillItemList(view ? ViewRows : DueItems);
    g_books->fileHasView = view;
}

void openView(benchmark::State &state, bool server)
{
    if (!server)
        fileWith(true);
    Connection *c = server ? g_books->viewOnServer.get() : dm->adc;
    int rows = 0;
    timed(state, "Query::Open item view 100,000", server, [&] {
        Query q(c);
        q.setSql(ViewSql);
        q.Open();
        rows = q.RecordCount();
    });
    // Checked after timing so the count adds nothing to the measured time; a short result marks
    // the benchmark failed instead of reporting a time.
    if (rows != ViewRows)
        state.SkipWithError("the view did not give every row");
}
void BM_OpenView_File(benchmark::State &state) { openView(state, false); }
void BM_OpenView_Server(benchmark::State &state) { openView(state, true); }
BENCHMARK(BM_OpenView_File)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenView_Server)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void refreshMonth(benchmark::State &state, bool server)
{
    if (!server)
        fileWith(false);
    Connection *c = server ? g_books->dueOnServer.get() : dm->adc;
    DueList list;
    list.PeriodBegin = MonthBegin;
    list.PeriodEnd = MonthEnd;
    timed(state, "RefreshDueList 10,000 items one month", server, [&] {
        list.RefreshDueList(c);
        // DoNotOptimize keeps the EndingBalance call from being dropped as unused.
        benchmark::DoNotOptimize(list.EndingBalance());
    });
    // The row count of the last refresh, so the two engines' lists can be compared.
    state.counters["rows"] = list.RecordCount();
}
void BM_RefreshMonth_File(benchmark::State &state) { refreshMonth(state, false); }
void BM_RefreshMonth_Server(benchmark::State &state) { refreshMonth(state, true); }
BENCHMARK(BM_RefreshMonth_File)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_RefreshMonth_Server)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Runs the cluster script with an action and directory, forwarding its stderr; true only if it
// exits normally with code 0 within two minutes.
bool runCluster(const QString &action, const QString &dir)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(u"" TELLMONT_SOURCE_DIR "/tests/server/pg-cluster.sh"_s, {action, dir});
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

// The file book's rows in a new schema of the server.
std::unique_ptr<Connection> copyToServer(const QString &schema)
{
    // A copy of the shared address with only the schema replaced.
    ServerBookAddress a = g_books->server;
    a.schema = schema;
    auto c = std::make_unique<Connection>();
    c->setConnectionString(ServerConnectionString(a));
    // Creates the book in the new schema, then copies whatever dm->adc holds at this moment; a
    // DbError goes to setUp's catch.
    ServerBook::Create(c.get());
    BookCopy::Copy(dm->adc, c.get());
    return c;
}

// Order matters: the file book is filled with ViewRows and copied, then filled with DueItems and
// copied, leaving the due items that fileHasView's false default assumes.
bool setUp(Books &books)
{
    books.dir = std::make_unique<TempProgramDir>();
    if (!books.dir->isValid() || !OpenTestBook(u"Blank.tqx"_s, u"Bench"_s))
        return false;
    books.server = {qEnvironmentVariable("TELLMONT_PG_HOST"), 5432, qEnvironmentVariable("TELLMONT_PG_DATABASE"),
                    qEnvironmentVariable("TELLMONT_PG_USER"), QString()};
    if (qEnvironmentVariableIsSet("TELLMONT_PG_PORT"))
        books.server.port = qEnvironmentVariableIntValue("TELLMONT_PG_PORT");
    // With no host given, a cluster is started in a fresh temporary directory, and that directory
    // path serves as host so the connection goes through its socket.
    if (books.server.host.isEmpty()) {
        books.clusterDir = std::make_unique<QTemporaryDir>(u"/tmp/tellmont-bench-pg-XXXXXX"_s);
        if (!runCluster(u"start"_s, books.clusterDir->path()))
            return false;
        books.server = {books.clusterDir->path(), 5432, u"tellmont_test"_s, u"tellmont"_s, QString()};
    }
    try {
        // The process id in the schema names keeps runs of this bench apart on a shared cluster.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        FillItemList(ViewRows);
        books.viewOnServer = copyToServer(u"bench_view_"_s + suffix);
        FillItemList(DueItems);
        books.dueOnServer = copyToServer(u"bench_due_"_s + suffix);
    } catch (const DbError &e) {
        std::fprintf(stderr, "cannot make the server books: %s\n", qPrintable(e.text()));
        return false;
    }
    return true;
}

// Also called after a failed setUp, so each step checks what was made: only created schemas are
// dropped and only a started cluster is stopped.
void tearDown(Books &books)
{
    for (Connection *c : {books.viewOnServer.get(), books.dueOnServer.get()})
        if (c)
            ServerBook::Drop(c);
    if (books.clusterDir)
        runCluster(u"stop"_s, books.clusterDir->path());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Books books;
    g_books = &books;
    if (!setUp(books)) {
        tearDown(books);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Summary on stderr: only figures timed on both engines are printed, with the ratio server
    // over file, so 30 ms against 12 ms gives 2.50.
    std::fprintf(stderr, "\n%-42s %10s %10s %7s\n", "best of the run", "file ms", "server ms", "ratio");
    for (const auto &[name, times] : g_best)
        if (times.first > 0 && times.second > 0)
            std::fprintf(stderr, "%-42s %10.2f %10.2f %7.2f\n", name.c_str(), times.first, times.second,
                         times.second / times.first);
    tearDown(books);
    g_books = nullptr;
    return 0;
}
