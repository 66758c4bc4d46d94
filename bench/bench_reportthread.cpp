#include "core/due/DueSchedule.h"
#include "gui/payments/Report.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

// The report prepared for the preview on the window's thread, as it was, and on
// a worker while the window's event loop runs. Each reports when the preview
// could show its first page, and the longest the event loop went without
// handling its events (a 10 ms timer, the largest gap between its ticks);
// the last hands the preview the first table of rows before the whole. The
// last of all also paints the whole into a preview, as before on the window's
// thread and now on another, side by side.

namespace {

QString g_template;

QList<DueRow> makeRows(int count)
{
    QList<DueRow> rows;
    rows.reserve(count);
    Money balance;
    const QDate first(2020, 1, 1);
    for (int i = 0; i < count; ++i) {
        DueRow &r = rows.emplaceBack();
        r.Date = first.addDays(i / 12);
        r.Description = u"Item %1 of the household book"_s.arg(i % 12 + 1);
        if (i % 3 == 0)
            r.Charge = Money::fromUnits(1234500 + i);
        else
            r.Payment = Money::fromUnits(456700 + i);
        balance = balance + r.Charge - r.Payment;
        r.Balance = balance;
        r.Status = i % 17 == 0 ? u"Ignore"_s : u"count"_s;
        r.PK = NewGuid();
        r.PaymentIncID = QString::number(i % 12 + 1);
    }
    return rows;
}

const DueReportValues values{u"Due List"_s, u"Household"_s, u"1/1/20 to 12/31/25"_s,
                             u"4,250.00"_s, u"2,291.40"_s, u"1,958.60"_s, {}, {}, {}};

QFont reportFont()
{
    QFont font;
    font.setFamilies({u"DejaVu Sans"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    font.setPointSizeF(9);
    return font;
}

// The largest interval between ticks of a 10 ms timer while it lives.
class GapMeter
{
public:
    GapMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(10);
        m_clock.start();
    }
    void tick()
    {
        m_gap = std::max(m_gap, m_clock.restart());
    }
    double gapMs()
    {
        tick();
        return double(m_gap);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_gap = 0;
};

// Pages painted into a PDF in memory; the seconds it took.
double paintSeconds(ReportPages &pages, int *count)
{
    QElapsedTimer clock;
    clock.start();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(300);
    pdf.setPageLayout(TFrmReportForm::ReportPageLayout());
    *count = pages.paint(&pdf);
    return clock.nsecsElapsed() / 1e9;
}

// As before: each step on the window's thread, the events handled between the
// steps as the progress window does.
void BM_WindowThread(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    double first = 0, gap = 0, paint = 0;
    int pages = 0;
    for (auto _ : state) {
        GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        auto events = [](auto...) {
            QCoreApplication::processEvents();
            return true;
        };
        const QString html = RenderDueReport(g_template, values, rows, QLocale(), events);
        QTextDocument document;
        document.setDefaultFont(reportFont());
        ReadReportHtml(document, html, events);
        QBuffer buffer;
        QPdfWriter device(&buffer);
        device.setResolution(300);
        device.setPageLayout(TFrmReportForm::ReportPageLayout());
        ReportPages laidOut(document);
        laidOut.layOut(&device, events);
        first = clock.nsecsElapsed() / 1e9;
        gap = meter.gapMs();
        paint = paintSeconds(laidOut, &pages);
    }
    state.counters["first_page_s"] = first;
    state.counters["max_gap_ms"] = gap;
    state.counters["pages"] = pages;
    state.counters["paint_s_per_100_pages"] = paint * 100 / std::max(1, pages);
}
BENCHMARK(BM_WindowThread)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(1);

// On a worker while the window's event loop runs.
void BM_Worker(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    double first = 0, gap = 0, paint = 0;
    int pages = 0;
    for (auto _ : state) {
        GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        ReportJob job({g_template, values, rows, QLocale(), {}, reportFont(), TFrmReportForm::ReportPageLayout(), 300});
        QEventLoop loop;
        QObject::connect(&job, &ReportJob::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        first = clock.nsecsElapsed() / 1e9;
        gap = meter.gapMs();
        paint = paintSeconds(*job.pages(), &pages);
    }
    state.counters["first_page_s"] = first;
    state.counters["max_gap_ms"] = gap;
    state.counters["pages"] = pages;
    state.counters["paint_s_per_100_pages"] = paint * 100 / std::max(1, pages);
}
BENCHMARK(BM_Worker)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(1);

// As the preview did before the first part had a job of its own: the first
// table of rows read and laid out on the window's thread as soon as the worker
// hands it over, the whole following on the worker. first_page_s is when the first part's pages are ready,
// whole_s when the whole is; the gap covers both.
void BM_FirstPartFirst(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    double first = 0, whole = 0, gap = 0, onWindow = 0;
    int firstPages = 0, pages = 0;
    for (auto _ : state) {
        GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        QBuffer buffer;
        QPdfWriter device(&buffer);
        device.setResolution(300);
        device.setPageLayout(TFrmReportForm::ReportPageLayout());
        ReportJob job({g_template, values, rows, QLocale(), {}, reportFont(), TFrmReportForm::ReportPageLayout(), 300});
        QEventLoop loop;
        std::unique_ptr<QTextDocument> firstDocument;
        std::unique_ptr<ReportPages> firstLaidOut;
        QObject::connect(&job, &ReportJob::firstPart, &loop, [&](const QString &html) {
            QElapsedTimer here;
            here.start();
            firstDocument = std::make_unique<QTextDocument>();
            firstDocument->setDefaultFont(reportFont());
            ReadReportHtml(*firstDocument, html);
            firstLaidOut = std::make_unique<ReportPages>(*firstDocument);
            firstPages = firstLaidOut->layOut(&device);
            first = clock.nsecsElapsed() / 1e9;
            onWindow = here.nsecsElapsed() / 1e6;
        });
        QObject::connect(&job, &ReportJob::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        whole = clock.nsecsElapsed() / 1e9;
        gap = meter.gapMs();
        pages = job.pages() ? job.pages()->layOut(&device) : 0;
    }
    state.counters["first_page_s"] = first;
    state.counters["whole_s"] = whole;
    state.counters["first_on_window_ms"] = onWindow;
    state.counters["max_gap_ms"] = gap;
    state.counters["first_pages"] = firstPages;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_FirstPartFirst)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(1);


// Seconds to paint the laid-out pages into a print preview's printer, and the
// longest gap of the window's event loop meanwhile.
struct Painted
{
    double seconds = 0;
    double gapMs = 0;
    int pages = 0;
};

Painted paintPreview(ReportPages &pages, bool aside)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setPageLayout(TFrmReportForm::ReportPageLayout());
    QPrintPreviewWidget view(&printer);
    Painted result;
    QObject::connect(&view, &QPrintPreviewWidget::paintRequested, [&](QPrinter *target) {
        GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        result.pages = aside ? pages.paintAside(target) : pages.paint(target);
        result.seconds = clock.nsecsElapsed() / 1e9;
        result.gapMs = meter.gapMs();
    });
    view.updatePreview();
    return result;
}

// The preview as it goes now, from the request to every page painted: the
// first table of rows shown at once, the whole laid out on a worker, then
// painted into the preview's printer, old (on the window's thread) and new
// (aside) one after the other on the same layout. The gaps are of the
// preparation and of each painting.
void BM_PreviewPainted(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    double first = 0, whole = 0, gap = 0;
    Painted before, now;
    for (auto _ : state) {
        GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        ReportJob job({g_template, values, rows, QLocale(), {}, reportFont(), TFrmReportForm::ReportPageLayout(), 300});
        QEventLoop loop;
        // The first part read and laid out on a thread of its own as the preview does.
        std::unique_ptr<ReportJob> firstJob;
        QObject::connect(&job, &ReportJob::firstPart, &loop, [&](const QString &html) {
            ReportJob::Input input{{}, values, {}, QLocale(), {}, reportFont(), TFrmReportForm::ReportPageLayout(), 300};
            input.html = html;
            firstJob = std::make_unique<ReportJob>(std::move(input));
            QObject::connect(firstJob.get(), &ReportJob::finished, &loop,
                             [&] { first = clock.nsecsElapsed() / 1e9; }, Qt::QueuedConnection);
            firstJob->start();
        });
        QObject::connect(&job, &ReportJob::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        whole = clock.nsecsElapsed() / 1e9;
        gap = meter.gapMs();
        if (!job.pages())
            state.SkipWithError("the report was not laid out");
        else {
            before = paintPreview(*job.pages(), false);
            now = paintPreview(*job.pages(), true);
        }
    }
    state.counters["first_page_s"] = first;
    state.counters["laid_out_s"] = whole;
    state.counters["pages"] = now.pages;
    state.counters["prepare_max_gap_ms"] = gap;
    state.counters["old_paint_s_per_100_pages"] = before.seconds * 100 / std::max(1, before.pages);
    state.counters["old_paint_max_gap_ms"] = before.gapMs;
    state.counters["new_paint_s_per_100_pages"] = now.seconds * 100 / std::max(1, now.pages);
    state.counters["new_paint_max_gap_ms"] = now.gapMs;
}
BENCHMARK(BM_PreviewPainted)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TempProgramDir dir;
    QFile file(TFrmReportForm::TemplateFileName());
    if (!dir.isValid() || !file.open(QIODevice::ReadOnly))
        return 1;
    g_template = QString::fromUtf8(file.readAll());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
