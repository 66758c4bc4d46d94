#pragma once

#include "core/due/DueListModel.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPageLayout>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QBuffer;
class QPagedPaintDevice;
class QPdfWriter;
class QTextDocument;
class QThread;
class QWidget;
class ReportProgress;

// The six header and footer texts of the due-list report, named after the
// template elements that show them.
struct DueReportValues
{
    QString memCaption;  // report title
    QString memAccount;  // open account book
    QString memDate;     // period text
    QString memCharge;   // income total as displayed
    QString memPayment;  // expense total as displayed
    QString memEndValue; // ending balance as displayed
    QString memOpening;  // opening balance as displayed; empty: its row is left out
    QString memOpeningLabel; // its name; empty: the template's own
    QString memGroups;   // the group filter in words
};

// The header and footer values of a due list's report: the period in the
// locale's short format, the totals with "#,###.00" as the due tab shows them,
// no opening balance when the period carries none.
DueReportValues DueReportValuesOf(const DueSnapshot &due, const QString &title, const QString &book,
                                  const QLocale &locale = QLocale());

// The report text: the template with the content of each value element
// replaced and its row template repeated once per row, in the order given.
// A long list is split into tables of 100 rows that each repeat the header.
// Every value is HTML-escaped; amounts are shown with "#,###.##" and dates in
// the locale's short format.
// progress(rows done, rows) is asked every few hundred rows; when it gives
// false the rendering stops and the result is empty.
QString RenderDueReport(const QString &templateHtml, const DueReportValues &values, const QList<DueRow> &rows,
                        const QLocale &locale = QLocale(),
                        const std::function<bool(qsizetype, qsizetype)> &progress = {});

// Reads a rendered report into the document one table of rows at a time, as
// setHtml() would read it whole; progress(parts done, parts) returning false
// stops it and gives false, the document then holding only the parts read.
bool ReadReportHtml(QTextDocument &document, const QString &html,
                    const std::function<bool(int, int)> &progress = {});

// A report document laid out on the page of a printer the way printing a
// document lays it out (2 cm margins, the page number at the foot), kept for
// the next paint on the same page, and painted page by page so that a long
// report shows its progress and can be stopped.
class ReportPages
{
public:
    explicit ReportPages(const QTextDocument &document);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    // Lays the document out for the device's page unless it was for the same
    // page and resolution; gives the number of pages. The layout goes in parts,
    // each followed by progress(part done, parts); false stops it and gives 0.
    int layOut(QPagedPaintDevice *device, const std::function<bool(int, int)> &progress = {});
    // Paints the pages on the device, the first maxPages of them when it is not
    // negative; progress(page done, pages) returns false to stop. Gives the
    // number of pages painted.
    int paint(QPagedPaintDevice *device, const std::function<bool(int, int)> &progress = {}, int maxPages = -1);
    // The same painting on another thread while this one goes on handling its
    // events (user input waits, except in a modal progress window shown by
    // progress), so that a long report never holds up the window. progress
    // is called here, each page when a progress hook of the report is set, else
    // every few tens of milliseconds with the page reached.
    int paintAside(QPagedPaintDevice *device, const std::function<bool(int, int)> &progress = {},
                   int maxPages = -1);
    // How many pages the laid-out text fills, the last one in part; 0 before layOut().
    qreal filledPages() const;

private:
    friend class ReportJob;
    struct Layout;
    const QTextDocument &m_document;
    std::unique_ptr<Layout> m_layout;
};

// The report made ready for the preview off the window's thread: the rows
// filled into the template, read into a document and laid out on the page,
// each step told by progress(). cancel() stops the work at its next step.
class ReportJob : public QObject
{
    Q_OBJECT
public:
    struct Input
    {
        QString templateHtml;
        DueReportValues values;
        QList<DueRow> rows;
        QLocale locale;
        QImage chart;   // under the totals, ChartWidth wide; none: no chart
        QFont font;
        QPageLayout page; // the page to lay the report out on; invalid: not laid out
        int resolution = 300;
        // The report text already filled in, read as it is: the rows are not used.
        QString html = {};
    };
    explicit ReportJob(Input input, QObject *parent = nullptr);
    // Stops the work and waits for it.
    ~ReportJob() override;

    void start();
    void cancel();
    bool isCancelled() const { return m_cancel.load(); }

    // After finished(), unless stopped or the text came out empty: the report
    // text, its document and, with a valid page, its pages laid out for it.
    bool isReady() const { return m_ready; }
    // Whether finished() has been sent, from any thread.
    bool isDone() const { return m_done.load(); }
    const QString &html() const { return m_html; }
    QTextDocument *document() const { return m_document.get(); }
    ReportPages *pages() const { return m_pages.get(); }

Q_SIGNALS:
    // From the worker; the slots get them in order.
    void progress(const QString &label, int value, int maximum);
    // The report text up to its first rows (a page and a bit), as soon as the
    // rows are filled in: a long report is shown from it while the rest is laid out.
    void firstPart(const QString &html);
    void finished();

private:
    void run(QThread *home);

    Input m_input;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    bool m_ready = false;
    QString m_html;
    std::unique_ptr<QTextDocument> m_document;
    // The device the pages are laid out for: metrics only, nothing is painted on it.
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_device;
    std::unique_ptr<ReportPages> m_pages;
    // The pages hold the worker's fonts, which end with its thread: it waits
    // here until the pages are dropped.
    QSemaphore m_release;
    std::unique_ptr<QThread> m_thread;
};

// Holder of one due-list print: owns a copy of the rows, fills the template
// and shows the print preview. Never shown itself.
class TFrmReportForm : public QObject
{
    Q_OBJECT
public:
    // Receives the filled document instead of the preview dialog.
    using PreviewHook = std::function<void(QTextDocument &document, const QString &html)>;
    static void SetPreviewHook(PreviewHook hook);
    // Receives every step of a long preparation (label, value, maximum) instead
    // of the progress window; false stops the work as Cancel does.
    using ProgressHook = std::function<bool(const QString &label, int value, int maximum)>;
    static void SetProgressHook(ProgressHook hook);
    // Asks for the PDF file name in the preview, starting in folder; empty when
    // cancelled. Replaceable for tests.
    using FileChooser = std::function<QString(QWidget *parent, const QString &folder)>;
    static void SetPdfFileChooser(FileChooser chooser);

    // The most rows a report prints: 60,000 unless a test lowers it. Beyond it
    // laying the report out takes minutes and gigabytes, and past about twice
    // as many the pages no longer fit the layout and come out blank.
    static qsizetype PrintRowLimit();
    static void SetPrintRowLimit(qsizetype limit);
    // Whether rows are more than a report prints; if so the user has been told
    // the limit. Called before any work on the report.
    static bool RefuseOverLimit(QWidget *owner, qsizetype rows);

    // The width a chart takes under the totals, in the report's units (the text's width).
    static constexpr int ChartWidth = 640;
    // Prints the due list (its rows in their order, its period, totals and
    // group filter); returns after the preview has closed. A chart given is
    // printed under the totals, ChartWidth wide.
    static void Print(QWidget *owner, const DueSnapshot &due, const QImage &chart = QImage());

    // ReportTitle of ini/app.ini, "Due List" when the file or key is missing.
    static QString ReportTitle();
    static QString TemplateFileName();
    // Writes the document as a PDF file laid out on the given page; on failure the
    // old file is kept and errorText names the file and the reason.
    static bool SavePdf(const QTextDocument &document, const QPageLayout &layout, const QString &fileName,
                        QString *errorText = nullptr);
    // The same for pages already laid out, the first maxPages of them when it
    // is not negative, with progress as for ReportPages; a stop writes nothing
    // and gives false with an empty errorText.
    static bool SavePdf(ReportPages &pages, const QPageLayout &layout, const QString &fileName, QString *errorText,
                        int maxPages = -1, const std::function<bool(int, int)> &progress = {});

    explicit TFrmReportForm(QWidget *owner = nullptr);
    ~TFrmReportForm() override;

    // The rows handed over for this print, and the chart printed under them.
    QList<DueRow> cds;
    QImage chart;

    // Loads the template, sets the six values and previews. False when the
    // template is missing or the rows are over the limit, which has been
    // reported to the user.
    bool ShowReport(const QString &period, const QString &income, const QString &expense,
                    const QString &endingBalance, const QString &opening = QString(),
                    const QString &openingLabel = QString(), const QString &groups = QString());

    // The page of the preview and of the PDF: A4 portrait, the document keeping its own margins.
    static QPageLayout ReportPageLayout();

private:
    // With pending, the document is the report's first part and the preview
    // shows the whole once the job has laid it out.
    void preview(QTextDocument &document, const QString &html, ReportPages *pages, ReportProgress &progress,
                 ReportJob *pending = nullptr);

    QWidget *m_owner = nullptr;
};
