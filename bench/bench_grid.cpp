/*
 * Times the 100,000-row item list in a shown DataGrid: opening it with its query through to the
 * first paint, sorting by header click on a text and a numeric column, and scrolling to the bottom
 * and back. main creates the QApplication, offscreen when no platform is set, and makeBook fills a
 * test book and makes one grid wired to one query, shared through g_book by every benchmark.
 */
#include "core/statements/ListStatements.h"
#include "ListBench.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Must match the count FillItemList writes for the full-load check in BM_OpenGridQuery.
constexpr int Rows = 100000;
const QString View = u"xt_vd_Payment"_s;
const QString Form = u"frmPaymentListForm"_s;

struct Book
{
    std::unique_ptr<TempProgramDir> dir;
    std::unique_ptr<Query> query;
    std::unique_ptr<DataGrid> grid;
};

Book *g_book = nullptr;

// A book whose item list holds 100,000 rows with varied descriptions, amounts and dates.
bool makeBook(Book &book)
{
    book.dir = std::make_unique<TempProgramDir>();
    if (!book.dir->isValid() || !OpenTestBook())
        return false;
    FillItemList(Rows);
    book.query = std::make_unique<Query>(dm->adc);
    book.grid = ShownListGrid(book.query.get(), View, Form);
    return true;
}

void openList()
{
    // Reopens the shared query into the shared grid, ordered by IncID.
    OpenGridQuery(Form, View, g_book->query.get(), g_book->grid.get(), ListStatements::Rows(View, {}, {u" order by IncID"_s, {}}));
}

void BM_OpenGridQuery(benchmark::State &state)
{
    for (auto _ : state) {
        openList();
        // Paint once, with the footer sums, as the window would.
        g_book->grid->repaint();
        benchmark::DoNotOptimize(g_book->query->RecordCount());
    }
    if (g_book->query->RecordCount() != Rows)
        state.SkipWithError("the list did not load every row");
}
BENCHMARK(BM_OpenGridQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeaderClickSort(benchmark::State &state)
{
    openList();
    DataGrid *grid = g_book->grid.get();
    // Arg 0 sorts by the text column Description, Arg 1 by the numeric Amount.
    const int column = grid->columnByField(state.range(0) == 0 ? u"Description"_s : u"Amount"_s);
    for (auto _ : state) {
        Q_EMIT grid->ColumnClick(column);
        grid->repaint();
    }
    // Checked once after the loop: an empty sort means the clicks did nothing, and the benchmark
    // is marked as an error.
    if (g_book->query->sort().isEmpty())
        state.SkipWithError("no sort was applied");
}
BENCHMARK(BM_HeaderClickSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_ScrollThroughRows(benchmark::State &state)
{
    openList();
    QTableView *view = g_book->grid->view();
    for (auto _ : state) {
        // Each iteration jumps to the last row and back, painting the viewport at both ends.
        view->scrollToBottom();
        view->viewport()->repaint();
        view->scrollToTop();
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollThroughRows)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Book book;
    if (!makeBook(book))
        return 1;
    g_book = &book;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_book = nullptr;
    return 0;
}
