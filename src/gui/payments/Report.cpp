#include "gui/payments/Report.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/base/AppSettings.h"
#include "core/base/ProgramDir.h"
#include "core/base/SafeFile.h"
#include "core/data/CurrentAccount.h"
#include "core/values/DisplayFormat.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStyle>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextFrame>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <utility>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype ProductPrintRowLimit = 60'000;
qsizetype printRowLimit = ProductPrintRowLimit;

// Text is laid out in the device's pixels, which the layout holds only up to
// about 33 million; at 300 dpi the longest report allowed stays well inside,
// even with descriptions wrapped over several lines. Print and PDF are vector
// output, so the resolution only sets where glyphs may be placed.
constexpr int PrintResolution = 300;

TFrmReportForm::PreviewHook &previewHook()
{
    static TFrmReportForm::PreviewHook hook;
    return hook;
}

TFrmReportForm::ProgressHook &progressHook()
{
    static TFrmReportForm::ProgressHook hook;
    return hook;
}

// Lists this long and longer show their preparation in a progress window.
constexpr qsizetype LongReportRows = 2000;

const QString RowsLabel = u"Preparing the rows of the report..."_s;
const QString ReadLabel = u"Reading the report..."_s;
const QString LayoutLabel = u"Laying out the pages of the report..."_s;
const QString PagesLabel = u"Preparing the pages of the report..."_s;
const QString PdfLabel = u"Saving the report as PDF..."_s;

// Between two tables of rows; a report is read into its document in these parts.
const QString PartMarker = u"<!--tellmont:part-->"_s;

TFrmReportForm::FileChooser &pdfFileChooser()
{
    static TFrmReportForm::FileChooser chooser;
    return chooser;
}

// Text that prints exactly as stored: markup characters escaped, runs of
// blanks and line breaks kept.
QString escapeText(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(u"\r\n"_s, u"\n"_s);
    escaped.replace(u'\n', u"<br>"_s);
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == u' ' && (i == 0 || escaped.at(i - 1) == u' '))
            out += u"&nbsp;"_s;
        else
            out += c;
    }
    return out;
}

const QRegularExpression::PatternOptions caseless = QRegularExpression::CaseInsensitiveOption;

// Where the first element whose id is id lies: its start tag, content and end
// tag. The element must not contain another element of its own tag.
struct ElementSpan
{
    qsizetype begin = -1;        // the start tag
    qsizetype contentBegin = -1;
    qsizetype contentEnd = -1;
    qsizetype end = -1;          // after the end tag
};

ElementSpan findElement(const QString &html, const QString &id)
{
    const QRegularExpression open(uR"(<([A-Za-z][A-Za-z0-9]*)\b[^>]*(?<![\w-])id\s*=\s*["']%1["'][^>]*>)"_s
                                      .arg(QRegularExpression::escape(id)),
                                  caseless);
    const QRegularExpressionMatch m = open.match(html);
    if (!m.hasMatch())
        return {};
    const QRegularExpression close(u"</%1\\s*>"_s.arg(m.captured(1)), caseless);
    const QRegularExpressionMatch c = close.match(html, m.capturedEnd());
    if (!c.hasMatch())
        return {};
    return {m.capturedStart(), m.capturedEnd(), c.capturedStart(), c.capturedEnd()};
}

// Replaces the content of the element.
QString setElementText(const QString &html, const QString &id, const QString &text)
{
    const ElementSpan e = findElement(html, id);
    if (e.begin < 0)
        return html;
    return html.left(e.contentBegin) + escapeText(text) + html.mid(e.contentEnd);
}

// Drops the element with this id, its content and its end tag.
QString removeElement(const QString &html, const QString &id)
{
    const ElementSpan e = findElement(html, id);
    if (e.begin < 0)
        return html;
    return html.left(e.begin) + html.mid(e.end);
}

QString fieldText(const DueRow &row, QStringView field, const QLocale &locale, bool *known)
{
    *known = true;
    if (field == u"Date")
        return locale.toString(row.Date, QLocale::ShortFormat);
    if (field == u"Description")
        return row.Description;
    if (field == u"Charge")
        return FormatFloat(u"#,###.##"_s, row.Charge);
    if (field == u"Payment")
        return FormatFloat(u"#,###.##"_s, row.Payment);
    if (field == u"Balance")
        return FormatFloat(u"#,###.##"_s, row.Balance);
    if (field == u"Status")
        return row.Status;
    if (field == u"PK")
        return row.PKText();
    if (field == u"PaymentIncID")
        return row.PaymentIncID;
    *known = false;
    return QString();
}

// One pass over the placeholders, so a value that itself reads "{Status}"
// is never filled in again.
QString fillRow(const QString &rowHtml, const DueRow &row, const QLocale &locale)
{
    static const QRegularExpression placeholder(u"\\{(\\w+)\\}"_s);
    QString out;
    qsizetype from = 0;
    auto it = placeholder.globalMatch(rowHtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(rowHtml).mid(from, m.capturedStart() - from);
        bool known = false;
        const QString value = fieldText(row, m.capturedView(1), locale, &known);
        out += known ? escapeText(value) : m.captured(0);
        from = m.capturedEnd();
    }
    out += QStringView(rowHtml).mid(from);
    return out;
}

constexpr qsizetype RowsPerTable = 100;
// The rows the preview opens on: a page and a bit, read and laid out on the
// window's thread in a few tens of milliseconds.
constexpr qsizetype FirstPartRows = 40;
constexpr qsizetype RowsPerStep = 500;

QString repeatRowTemplate(const QString &html, const QList<DueRow> &rows, const QLocale &locale,
                          const std::function<bool(qsizetype, qsizetype)> &progress)
{
    static const QRegularExpression open(uR"(<tr\b([^>]*?)\s+id\s*=\s*["']rowTemplate["']([^>]*)>)"_s, caseless);
    static const QRegularExpression close(u"</tr\\s*>"_s, caseless);
    const QRegularExpressionMatch m = open.match(html);
    if (!m.hasMatch())
        return html;
    const QRegularExpressionMatch c = close.match(html, m.capturedEnd());
    if (!c.hasMatch())
        return html;
    // The copies drop the id: it would repeat on every row.
    const QString rowHtml = u"<tr"_s + m.captured(1) + m.captured(2) + u">"_s
                            + html.mid(m.capturedEnd(), c.capturedStart() - m.capturedEnd()) + u"</tr>"_s;
    // A long list goes into tables of RowsPerTable rows, each opening like the
    // first without its top margin and with the same header: laying out one
    // table across pages takes time that grows with the square of its length
    // (minutes for a few thousand rows), many short tables take linear time.
    QString continuation;
    const qsizetype tableStart = html.lastIndexOf(u"<table"_s, m.capturedStart(), Qt::CaseInsensitive);
    if (rows.size() > RowsPerTable && tableStart >= 0) {
        static const QRegularExpression tableOpen(u"<table\\b[^>]*>"_s, caseless);
        static const QRegularExpression topMargin(u"margin-top\\s*:[^;\"']*;?\\s*"_s, caseless);
        const QRegularExpressionMatch t = tableOpen.match(html, tableStart);
        if (t.hasMatch() && t.capturedEnd() <= m.capturedStart()) {
            QString opening = t.captured(0);
            opening.remove(topMargin);
            continuation = u"</table>\n"_s + PartMarker + opening
                           + html.mid(t.capturedEnd(), m.capturedStart() - t.capturedEnd());
        }
    }
    QString body;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0 && i % RowsPerTable == 0 && !continuation.isEmpty())
            body += continuation;
        if (progress && i % RowsPerStep == 0 && !progress(i, rows.size()))
            return QString();
        body += fillRow(rowHtml, rows.at(i), locale) + u'\n';
    }
    return html.left(m.capturedStart()) + body + html.mid(c.capturedEnd());
}

QString readTemplate(const QString &fileName, bool *ok)
{
    QFile file(fileName);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

// Latin text in a plain sans face; Chinese falls back to a CJK face.
QFont reportFont()
{
    QFont font;
    font.setFamilies({u"DejaVu Sans"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    font.setPointSizeF(9);
    return font;
}

QString choosePdfFile(QWidget *parent)
{
    const QString folder = StartFolder(PdfFolderSetting);
    QString name = pdfFileChooser()
                       ? pdfFileChooser()(parent, folder)
                       : QFileDialog::getSaveFileName(parent, u"Save as PDF"_s, folder, u"PDF file (*.pdf)"_s);
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u".pdf"_s;
    return name;
}

} // namespace

// The steps of one long preparation in one progress window with Cancel, shown
// at once so that no click meanwhile goes to the window behind it.
class ReportProgress
{
public:
    ReportProgress(QWidget *parent, bool show) : m_parent(parent), m_show(show) {}

    // Closes the window: the work is done.
    void finish() { m_dialog.reset(); }

    // False when the user has cancelled.
    bool step(const QString &label, int value, int maximum)
    {
        if (progressHook())
            return progressHook()(label, value, maximum);
        if (!m_show)
            return true;
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(label, u"Cancel"_s, 0, maximum, m_parent);
            m_dialog->setObjectName(u"prgReport"_s);
            m_dialog->setWindowTitle(u"Preview"_s);
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            // Work on another thread stops at the click, not at its next step.
            QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(), [this] {
                if (m_onCancel)
                    m_onCancel();
            });
        }
        if (m_dialog->labelText() != label)
            m_dialog->setLabelText(label);
        if (m_dialog->maximum() != maximum)
            m_dialog->setMaximum(maximum);
        // A modal progress window handles the events waiting, Cancel among them.
        m_dialog->setValue(value);
        return !m_dialog->wasCanceled();
    }

    // How the job's steps reach this thread: a test's hook answers each step
    // before the work goes on, so a stop comes exactly where it says.
    static Qt::ConnectionType stepConnection()
    {
        return progressHook() ? Qt::BlockingQueuedConnection : Qt::QueuedConnection;
    }

    // Runs the job, showing each of its steps, while the window's events go on;
    // false when it was cancelled. Given first, it also ends when the job has
    // the report's first part, which it then holds, the job going on.
    bool run(ReportJob &job, QString *first = nullptr)
    {
        QEventLoop loop;
        bool stopped = false;
        auto stop = [&] {
            stopped = true;
            job.cancel();
            loop.quit();
        };
        // A modal progress window handles events inside step(), the next steps
        // among them; they wait here so that each is shown once and in order.
        QList<std::tuple<QString, int, int>> waiting;
        bool showing = false;
        const Qt::ConnectionType each = stepConnection();
        QObject::connect(&job, &ReportJob::progress, &loop, [&](const QString &label, int value, int maximum) {
            if (stopped)
                return;
            waiting.append({label, value, maximum});
            if (showing)
                return;
            showing = true;
            while (!waiting.isEmpty() && !stopped) {
                const auto [l, v, m] = waiting.takeFirst();
                if (!step(l, v, m))
                    stop();
            }
            showing = false;
        }, each);
        QObject::connect(&job, &ReportJob::finished, &loop, &QEventLoop::quit);
        if (first)
            QObject::connect(&job, &ReportJob::firstPart, &loop, [&](const QString &html) {
                *first = html;
                loop.quit();
            });
        m_onCancel = stop;
        const auto noCancel = qScopeGuard([this] { m_onCancel = {}; });
        job.start();
        // Without a progress window nothing blocks clicks on the windows
        // behind, which wait until the report is ready.
        loop.exec(m_show && !progressHook() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        return !stopped && (job.isReady() || (first && !first->isEmpty()));
    }

private:
    QWidget *m_parent;
    bool m_show;
    std::unique_ptr<QProgressDialog> m_dialog;
    std::function<void()> m_onCancel;
};

QString RenderDueReport(const QString &templateHtml, const DueReportValues &values, const QList<DueRow> &rows,
                        const QLocale &locale, const std::function<bool(qsizetype, qsizetype)> &progress)
{
    QString html = templateHtml;
    const std::pair<QString, const QString *> memos[] = {
        {u"memCaption"_s, &values.memCaption}, {u"memAccount"_s, &values.memAccount},
        {u"memDate"_s, &values.memDate},       {u"memCharge"_s, &values.memCharge},
        {u"memPayment"_s, &values.memPayment}, {u"memEndValue"_s, &values.memEndValue},
        {u"memOpening"_s, &values.memOpening}, {u"memGroups"_s, &values.memGroups},
    };
    for (const auto &[id, text] : memos)
        html = setElementText(html, id, *text);
    if (!values.memOpeningLabel.isEmpty())
        html = setElementText(html, u"memOpeningLabel"_s, values.memOpeningLabel);
    if (values.memOpening.isEmpty())
        html = removeElement(html, u"rowOpening"_s);
    return repeatRowTemplate(html, rows, locale, progress);
}

bool ReadReportHtml(QTextDocument &document, const QString &html, const std::function<bool(int, int)> &progress)
{
    const QStringList parts = html.split(PartMarker);
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    const auto restoreUndo = qScopeGuard([&] { document.setUndoRedoEnabled(undo); });
    document.setHtml(parts.constFirst());
    if (progress && !progress(1, int(parts.size())))
        return false;
    if (parts.size() == 1)
        return true;
    // Each later part is read with the report's head, so its style sheet applies as it does to the first.
    static const QRegularExpression bodyOpen(u"<body\\b[^>]*>"_s, caseless);
    const QRegularExpressionMatch body = bodyOpen.match(parts.constFirst());
    const QString head = body.hasMatch() ? parts.constFirst().left(body.capturedEnd()) : QString();
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        cursor.insertFragment(QTextDocumentFragment::fromHtml(head + parts.at(i), &document));
        if (progress && !progress(int(i + 1), int(parts.size())))
            return false;
    }
    return true;
}

void TFrmReportForm::SetProgressHook(ProgressHook hook)
{
    progressHook() = std::move(hook);
}

void TFrmReportForm::SetPreviewHook(PreviewHook hook)
{
    previewHook() = std::move(hook);
}

void TFrmReportForm::SetPdfFileChooser(FileChooser chooser)
{
    pdfFileChooser() = std::move(chooser);
}

qsizetype TFrmReportForm::PrintRowLimit()
{
    return printRowLimit;
}

void TFrmReportForm::SetPrintRowLimit(qsizetype limit)
{
    printRowLimit = limit;
}

bool TFrmReportForm::RefuseOverLimit(QWidget *owner, qsizetype rows)
{
    if (rows <= printRowLimit)
        return false;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    ShowPlainMessage(owner,
                     u"The due list has %1 rows; a report prints at most %2 rows. Choose a shorter period or "
                     u"fewer groups, or export the list."_s.arg(english.toString(rows), english.toString(printRowLimit)),
                     u"Message"_s, QMessageBox::Warning);
    return true;
}

QString TFrmReportForm::ReportTitle()
{
    return ReportTitleSetting.get();
}

QString TFrmReportForm::TemplateFileName()
{
    return ProgramDir() + u"rep/RepBankBatch.html"_s;
}

bool TFrmReportForm::SavePdf(const QTextDocument &document, const QPageLayout &layout, const QString &fileName,
                             QString *errorText)
{
    ReportPages pages(document);
    return SavePdf(pages, layout, fileName, errorText);
}

bool TFrmReportForm::SavePdf(ReportPages &pages, const QPageLayout &layout, const QString &fileName,
                             QString *errorText, int maxPages, const std::function<bool(int, int)> &progress)
{
    // The PDF is made in memory and then written safely: a failed save keeps the
    // old file of that name as it was.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool stopped = false;
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(PrintResolution);
        pdf.setPageLayout(layout);
        int count = 0;
        const int painted = pages.paintAside(
            &pdf,
            [&](int page, int pageCount) {
                count = pageCount;
                return !progress || progress(page, pageCount);
            },
            maxPages);
        stopped = painted < count;
    }
    if (stopped) {
        if (errorText)
            errorText->clear();
        return false;
    }
    if (buffer.data().isEmpty()) {
        if (errorText)
            *errorText = SafeFile::WriteErrorText(fileName, u"the report could not be rendered"_s);
        return false;
    }
    return SafeFile::Write(fileName, buffer.data(), errorText);
}

struct ReportPages::Layout
{
    std::unique_ptr<QTextDocument> document;
    QRectF pageRect;
    int resolution = 0;
    QRectF body;
    QPointF pageNumberPos;
    int pages = 0;
};

ReportPages::ReportPages(const QTextDocument &document)
    : m_document(document)
{
}

ReportPages::~ReportPages()
{
    // Dropping a long laid-out document takes a while.
    if (m_layout && m_layout->pages > 50) {
        WaitCursor wait;
        m_layout.reset();
    }
}

int ReportPages::layOut(QPagedPaintDevice *device, const std::function<bool(int, int)> &progress)
{
    // A page without margins gets 2 mm, as printing a document does.
    QMarginsF margins = device->pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull())
        device->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    const QRectF pageRect = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const int resolution = device->logicalDpiY();
    // A layout serves any device of the same page and resolution: the preview's and the PDF's.
    if (m_layout && m_layout->pageRect == pageRect && m_layout->resolution == resolution)
        return m_layout->pages;

    std::optional<WaitCursor> wait;
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        wait.emplace();
    m_layout.reset();
    auto layout = std::make_unique<Layout>();
    layout->pageRect = pageRect;
    layout->resolution = resolution;
    layout->document.reset(m_document.clone());
    QTextDocument *doc = layout->document.get();
    doc->documentLayout()->setPaintDevice(device);
    // 2 cm margins in the document's own units, scaled to the device by the layout.
    const qreal sourceDpi = 96;
    const int margin = int((2 / 2.54) * sourceDpi);
    QTextFrameFormat format = doc->rootFrame()->frameFormat();
    format.setLeftMargin(margin);
    format.setRightMargin(margin);
    format.setTopMargin(margin);
    format.setBottomMargin(margin);
    doc->rootFrame()->setFrameFormat(format);
    layout->body = QRectF(0, 0, device->width(), device->height());
    const qreal scale = qreal(resolution) / sourceDpi;
    layout->pageNumberPos = QPointF(layout->body.width() - margin * scale,
                                    layout->body.height() - margin * scale
                                        + QFontMetricsF(doc->defaultFont(), device).ascent() + 5 * resolution / 72.0);
    doc->setPageSize(layout->body.size());
    // Each block keeps the glyphs its layout shaped; else every page painted
    // (on screen, into a PDF, to a printer) shapes its text once more.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.layout()->setCacheEnabled(true);
    // The layout goes on lazily from here: asking where blocks further and
    // further on lie lays the document out part by part.
    const int blocks = doc->blockCount();
    constexpr int BlocksPerStep = 2000;
    QTextBlock block = doc->begin();
    for (int done = 0; block.isValid(); done += BlocksPerStep) {
        doc->documentLayout()->blockBoundingRect(block);
        if (progress && !progress(done, blocks))
            return 0;
        for (int i = 0; i < BlocksPerStep && block.isValid(); ++i)
            block = block.next();
    }
    layout->pages = doc->pageCount();
    m_layout = std::move(layout);
    return m_layout->pages;
}

qreal ReportPages::filledPages() const
{
    if (!m_layout || m_layout->body.height() <= 0)
        return 0;
    return m_layout->document->size().height() / m_layout->body.height();
}

int ReportPages::paint(QPagedPaintDevice *device, const std::function<bool(int, int)> &progress, int maxPages)
{
    int pages = layOut(device);
    if (maxPages >= 0)
        pages = std::min(pages, maxPages);
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    const Layout &l = *m_layout;
    QAbstractTextDocumentLayout *layout = l.document->documentLayout();
    int painted = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !device->newPage())
            break;
        painter.save();
        painter.translate(l.body.left(), l.body.top() - (page - 1) * l.body.height());
        const QRectF view(0, (page - 1) * l.body.height(), l.body.width(), l.body.height());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Black on paper whatever the desktop's text colour.
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.setClipping(false);
        painter.setFont(l.document->defaultFont());
        const QString number = QString::number(page);
        painter.drawText(qRound(l.pageNumberPos.x() - painter.fontMetrics().horizontalAdvance(number)),
                         qRound(l.pageNumberPos.y() + view.top()), number);
        painter.restore();
        ++painted;
        if (progress && !progress(page, pages))
            break;
    }
    return painted;
}

int ReportPages::paintAside(QPagedPaintDevice *device, const std::function<bool(int, int)> &progress, int maxPages)
{
    // Laid out here, so that the other thread only draws what is ready.
    if (layOut(device) == 0)
        return 0;
    std::atomic<int> reached{0};
    std::atomic<int> pages{0};
    std::atomic<bool> stop{false};
    int painted = 0;
    // A test's hook answers each page before the next is painted, so a stop
    // comes exactly where it says; else the steps are looked at now and then.
    const bool eachPage = ReportProgress::stepConnection() == Qt::BlockingQueuedConnection;
    QEventLoop loop;
    QObject here;
    bool telling = false;
    auto tell = [&] {
        // A modal progress window handles events while it is told, this among them.
        if (telling || stop.load() || !progress || reached.load() == 0)
            return;
        telling = true;
        if (!progress(reached.load(), pages.load()))
            stop.store(true);
        telling = false;
    };
    std::unique_ptr<QThread> painter(QThread::create([&] {
        painted = paint(device, [&](int page, int total) {
            pages.store(total);
            reached.store(page);
            if (eachPage)
                QMetaObject::invokeMethod(&here, tell, Qt::BlockingQueuedConnection);
            return !stop.load();
        }, maxPages);
    }));
    QObject::connect(painter.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer ticks;
    if (!eachPage) {
        QObject::connect(&ticks, &QTimer::timeout, &here, tell);
        ticks.start(30);
    }
    painter->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    painter->wait();
    return painted;
}

DueReportValues DueReportValuesOf(const DueSnapshot &due, const QString &title, const QString &book,
                                  const QLocale &locale)
{
    const QString totals = u"#,###.00"_s;
    DueReportValues v;
    v.memCaption = title;
    v.memAccount = book;
    v.memDate = locale.toString(due.from, QLocale::ShortFormat) + u" to "_s
        + locale.toString(due.to, QLocale::ShortFormat);
    v.memCharge = FormatFloat(totals, due.income);
    v.memPayment = FormatFloat(totals, due.expense);
    v.memEndValue = FormatFloat(totals, due.ending);
    v.memOpening = due.openingLine.shown ? FormatFloat(totals, due.openingLine.amount) : QString();
    v.memOpeningLabel = due.openingLine.label;
    v.memGroups = due.groupWords;
    return v;
}

ReportJob::ReportJob(Input input, QObject *parent)
    : QObject(parent)
    , m_input(std::move(input))
{
}

ReportJob::~ReportJob()
{
    cancel();
    m_pages.reset();
    m_document.reset();
    m_release.release();
    if (m_thread)
        m_thread->wait();
}

void ReportJob::start()
{
    m_thread.reset(QThread::create([this, home = thread()] {
        run(home);
        m_release.acquire();
    }));
    m_thread->start();
}

void ReportJob::cancel()
{
    m_cancel.store(true);
}

void ReportJob::run(QThread *home)
{
    const auto done = qScopeGuard([this] {
        m_done.store(true);
        Q_EMIT finished();
    });
    auto step = [this](const QString &label, int value, int maximum) {
        if (m_cancel.load())
            return false;
        Q_EMIT progress(label, value, maximum);
        return !m_cancel.load();
    };
    QString html = !m_input.html.isEmpty()
                       ? m_input.html
                       : RenderDueReport(m_input.templateHtml, m_input.values, m_input.rows, m_input.locale,
                                         [&step](qsizetype done, qsizetype total) {
                                             return step(RowsLabel, int(done), int(total));
                                         });
    if (html.isEmpty() || m_cancel.load())
        return;
    if (const qsizetype firstEnd = html.indexOf(PartMarker); firstEnd > 0) {
        // The first table ends "</tr>\n</table>\n"; it is cut after its first rows.
        const QString tableEnd = u"</table>\n"_s;
        QString first = html.left(firstEnd);
        qsizetype cut = first.endsWith(tableEnd) ? first.size() - tableEnd.size() : -1;
        for (qsizetype i = 0; i < RowsPerTable - FirstPartRows + 1 && cut > 0; ++i)
            cut = first.lastIndexOf(u"</tr>"_s, cut - 1);
        if (cut > 0)
            first = first.left(cut) + u"</tr>\n"_s + tableEnd;
        Q_EMIT firstPart(first);
    }
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(m_input.font);
    if (!ReadReportHtml(*document, html, [&step](int done, int total) { return step(ReadLabel, done, total); }))
        return;
    if (!m_input.chart.isNull()) {
        const QUrl name(u"chart:balance"_s);
        document->addResource(QTextDocument::ImageResource, name, m_input.chart);
        QTextCursor cursor(document.get());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        QTextImageFormat image;
        image.setName(name.toString());
        // As wide as the totals table: the page's text width in the document's units.
        image.setWidth(TFrmReportForm::ChartWidth);
        image.setHeight(double(TFrmReportForm::ChartWidth) * m_input.chart.height() / qMax(1, m_input.chart.width()));
        cursor.insertImage(image);
    }
    document->setMetaInformation(QTextDocument::DocumentTitle, m_input.values.memCaption);

    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfWriter> device;
    std::unique_ptr<ReportPages> pages;
    if (m_input.page.isValid()) {
        // A PDF writer of the preview's page and resolution measures text as
        // the printer does, so the preview and the PDF find the layout ready.
        buffer = std::make_unique<QBuffer>();
        device = std::make_unique<QPdfWriter>(buffer.get());
        device->setResolution(m_input.resolution);
        device->setPageLayout(m_input.page);
        pages = std::make_unique<ReportPages>(*document);
        if (pages->layOut(device.get(), [&step](int done, int total) { return step(LayoutLabel, done, total); })
            == 0)
            return;
        pages->m_layout->document->moveToThread(home);
        device->moveToThread(home);
        buffer->moveToThread(home);
    }
    if (m_cancel.load())
        return;
    document->moveToThread(home);
    m_html = std::move(html);
    m_document = std::move(document);
    m_buffer = std::move(buffer);
    m_device = std::move(device);
    m_pages = std::move(pages);
    m_ready = true;
}

void TFrmReportForm::Print(QWidget *owner, const DueSnapshot &due, const QImage &chart)
{
    TFrmReportForm holder(owner);
    holder.cds = due.rows;
    holder.chart = chart;
    const DueReportValues v = DueReportValuesOf(due, ReportTitle(), CurrentAccountName);
    holder.ShowReport(v.memDate, v.memCharge, v.memPayment, v.memEndValue, v.memOpening, v.memOpeningLabel,
                      v.memGroups);
}

TFrmReportForm::TFrmReportForm(QWidget *owner)
    : m_owner(owner)
{
    setObjectName(u"FrmReportForm"_s);
}

TFrmReportForm::~TFrmReportForm() = default;

bool TFrmReportForm::ShowReport(const QString &period, const QString &income, const QString &expense,
                                const QString &endingBalance, const QString &opening,
                                const QString &openingLabel, const QString &groups)
{
    if (RefuseOverLimit(m_owner, cds.size()))
        return false;
    const QString title = ReportTitle();
    bool loaded = false;
    const QString templateHtml = readTemplate(TemplateFileName(), &loaded);
    if (!loaded) {
        ShowPlainMessage(m_owner, u"load file failure"_s, u"error"_s, QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    const DueReportValues values{title,   CurrentAccountName, period,       income, expense,
                                 endingBalance, opening, openingLabel, groups};
    // Every step of the preparation, up to the preview's first paint, is
    // covered by one progress window with Cancel; the work goes on another
    // thread while this one keeps the windows alive.
    ReportProgress progress(m_owner, cds.size() >= LongReportRows);
    ReportJob job({templateHtml, values, cds, QLocale(), chart, reportFont(),
                   previewHook() ? QPageLayout() : ReportPageLayout(), PrintResolution});
    // A long report's preview opens on its first table of rows, read and laid
    // out here, while the worker goes on with the whole.
    QString first;
    const bool early = !previewHook() && cds.size() >= LongReportRows;
    if (!progress.run(job, early ? &first : nullptr))
        return false;
    if (job.isReady()) {
        preview(*job.document(), job.html(), job.pages(), progress);
        return true;
    }
    // The first part is read and laid out on a thread of its own too, the
    // window going on meanwhile: with fonts of its own, not those of the
    // worker laying out the whole.
    ReportJob::Input firstInput{templateHtml, values, {}, QLocale(), {}, reportFont(), ReportPageLayout(),
                                PrintResolution};
    firstInput.html = first;
    ReportJob firstJob(std::move(firstInput));
    QEventLoop firstReady;
    connect(&firstJob, &ReportJob::finished, &firstReady, &QEventLoop::quit, Qt::QueuedConnection);
    firstJob.start();
    firstReady.exec(QEventLoop::ExcludeUserInputEvents);
    if (!firstJob.isReady())
        return false;
    preview(*firstJob.document(), first, firstJob.pages(), progress, &job);
    return true;
}

QPageLayout TFrmReportForm::ReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

void TFrmReportForm::preview(QTextDocument &document, const QString &html, ReportPages *laidOut,
                             ReportProgress &progress, ReportJob *pending)
{
    if (previewHook()) {
        progress.finish();
        previewHook()(document, html);
        return;
    }
    // The report page: 756 x 1069 in the old engine's units, which is A4
    // portrait. The document keeps its own margins, so the page adds none.
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(PrintResolution);
    printer.setPageLayout(ReportPageLayout());
    printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));

    // Laid out before the preview opens, with progress; the preview's first
    // paint then finds the layout ready for its page.
    std::optional<ReportPages> own;
    if (!laidOut)
        own.emplace(document);
    ReportPages &pages = laidOut ? *laidOut : *own;
    const bool longReport = cds.size() >= LongReportRows;
    const int firstCount =
        pages.layOut(&printer, [&progress](int done, int total) { return progress.step(LayoutLabel, done, total); });
    if (firstCount == 0)
        return;
    progress.finish();

    QPrintPreviewDialog dialog(&printer, m_owner);
    dialog.setWindowTitle(u"Preview"_s);
    // The pages shown: the first part's until the job has laid out the whole.
    ReportPages *current = &pages;
    bool complete = !pending;
    QString preparing;
    // Each page painted with progress; a stopped preview says how much of the
    // report it shows, and its PDF holds just those pages.
    int shown = -1;
    // The pages are painted on another thread while this one handles events;
    // the whole report arriving meanwhile waits until they are done, as the
    // printer cannot be painted twice at once.
    bool painting = false;
    std::function<void()> afterPainting;
    // Shows the whole report once the job has laid it out.
    std::function<void()> whole;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        painting = true;
        // The pages shown so far are dropped as the printer starts again: the
        // view must not paint them while the new ones are painted.
        QPointer<QPrintPreviewWidget> view = dialog.findChild<QPrintPreviewWidget *>();
        if (view)
            view->setUpdatesEnabled(false);
        const auto done = qScopeGuard([&] {
            if (view)
                view->setUpdatesEnabled(true);
            painting = false;
            if (afterPainting)
                QTimer::singleShot(0, &dialog, std::exchange(afterPainting, {}));
        });
        ReportProgress progress(&dialog, longReport);
        const int count = current->layOut(target, [&progress](int done, int total) {
            return progress.step(LayoutLabel, done, total);
        });
        const int painted = current->paintAside(target, [&progress](int page, int total) {
            return progress.step(PagesLabel, page, total);
        });
        shown = painted < count ? painted : -1;
        dialog.setWindowTitle(!complete ? preparing
                              : shown >= 0 ? u"Preview (pages 1 to %1 of %2; stopped)"_s.arg(painted).arg(count)
                                           : u"Preview"_s);
    });

    auto *savePdf = new QAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton), u"Save as PDF"_s, &dialog);
    savePdf->setObjectName(u"actSavePdf"_s);
    savePdf->setShortcut(QKeySequence::Save);
    connect(savePdf, &QAction::triggered, &dialog,
            [&dialog, &current, &complete, &painting, &printer, &shown, longReport] {
        // Only the whole report is saved, once painted.
        if (!complete || painting)
            return;
        const QString fileName = choosePdfFile(&dialog);
        if (fileName.isEmpty())
            return;
        QString error;
        ReportProgress progress(&dialog, longReport);
        if (SavePdf(*current, printer.pageLayout(), fileName, &error, shown,
                    [&progress](int page, int total) { return progress.step(PdfLabel, page, total); }))
            RememberFolder(PdfFolderSetting, fileName);
        else if (!error.isEmpty())
            ShowPlainMessage(&dialog, u"Cannot save the report to "_s + QDir::toNativeSeparators(fileName) + u"\n"_s + error,
                             u"error"_s, QMessageBox::Critical, QMessageBox::Ok);
    });
    QToolBar *bar = dialog.findChild<QToolBar *>();
    if (bar) {
        bar->addSeparator();
        bar->addAction(savePdf);
    } else {
        dialog.addAction(savePdf);
    }
    // Until the whole is laid out the preview shows the first part: printing,
    // saving and another page wait for it, Cancel stops it.
    QList<QAction *> outputs{savePdf};
    QAction *cancel = nullptr;
    if (pending) {
        if (bar)
            for (QAction *a : bar->actions())
                if (a->text() == u"Print"_s || a->text() == u"Page setup"_s)
                    outputs << a;
        for (QAction *a : std::as_const(outputs))
            a->setEnabled(false);
        cancel = new QAction(dialog.style()->standardIcon(QStyle::SP_DialogCancelButton), u"Cancel"_s, &dialog);
        cancel->setObjectName(u"actCancelReport"_s);
        connect(cancel, &QAction::triggered, &dialog, [pending, &dialog] {
            pending->cancel();
            dialog.reject();
        });
        if (bar)
            bar->addAction(cancel);
        else
            dialog.addAction(cancel);
        const qreal parts = qreal(cds.size()) / FirstPartRows;
        const int about = std::max(qRound(pages.filledPages() * parts), firstCount);
        auto tell = [&dialog, &preparing, about](int page) {
            preparing = u"Preview (preparing page %1 of about %2)"_s.arg(page).arg(about);
            dialog.setWindowTitle(preparing);
        };
        tell(firstCount);
        connect(pending, &ReportJob::progress, &dialog,
                [&, pending, tell, about, firstCount](const QString &label, int value, int maximum) {
                    if (complete)
                        return;
                    if (progressHook() && !progressHook()(label, value, maximum)) {
                        pending->cancel();
                        dialog.reject();
                        return;
                    }
                    if (label == LayoutLabel && maximum > 0)
                        tell(std::clamp(int(qint64(value) * about / maximum), firstCount, about));
                },
                ReportProgress::stepConnection());
        whole = [&, pending, cancel] {
            if (complete)
                return;
            if (painting) {
                afterPainting = whole;
                return;
            }
            if (!pending->isReady()) {
                dialog.reject();
                return;
            }
            complete = true;
            current = pending->pages();
            cancel->setVisible(false);
            // Painted first: the preview handles events meanwhile, and what it
            // offers to print or save is what it shows.
            if (auto *view = dialog.findChild<QPrintPreviewWidget *>())
                view->updatePreview();
            for (QAction *a : std::as_const(outputs))
                a->setEnabled(true);
            if (shown < 0)
                dialog.setWindowTitle(u"Preview"_s);
        };
        connect(pending, &ReportJob::finished, &dialog, whole, Qt::QueuedConnection);
        // It may have ended before the preview listened.
        if (pending->isDone())
            QTimer::singleShot(0, &dialog, whole);
    }
    // A sensible size of its own too, for desktops that do not maximise dialogs.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.resize(screen->availableGeometry().size() * 0.85);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}
