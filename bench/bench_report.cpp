#include "core/due/DueSchedule.h"
#include "gui/payments/Report.h"
#include "TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QString g_template;

// Due rows as a long period gives them: a dozen items repeating, running balance.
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

// The template filled with the rows.
void BM_RenderHtml(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderDueReport(g_template, values, rows));
}
BENCHMARK(BM_RenderHtml)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The filled template read into a document: the wait before the preview opens.
void BM_ReadHtml(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    const QString html = RenderDueReport(g_template, values, rows);
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(BM_ReadHtml)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What printing the document does besides drawing: a copy laid out on the
// A4 page of the preview at the report's 300 dpi, and dropped again afterwards (the
// drop alone takes most of the time for long lists).
void BM_LayOutForPrinter(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    QTextDocument document;
    document.setHtml(RenderDueReport(g_template, values, rows));
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> copy(document.clone());
        copy->documentLayout()->setPaintDevice(&printer);
        copy->setPageSize(QSizeF(printer.width(), printer.height()));
        pages = copy->pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutForPrinter)->Arg(10000)->Arg(25000)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The preview's work: the report laid out once on the printer's page and every
// page painted (here into a PDF in memory), the laid-out copy dropped at the end.
void BM_PaintPages(benchmark::State &state)
{
    const QList<DueRow> rows = makeRows(int(state.range(0)));
    QTextDocument document;
    document.setHtml(RenderDueReport(g_template, values, rows));
    int pages = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        ReportPages report(document);
        pages = report.paint(&pdf);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PaintPages)->Arg(1000)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The template as the program ships it.
    TempProgramDir dir;
    QFile file(TFrmReportForm::TemplateFileName());
    if (!dir.isValid() || !file.open(QIODevice::ReadOnly))
        return 1;
    g_template = QString::fromUtf8(file.readAll());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
