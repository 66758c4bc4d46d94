/*
 * Tests the due-list report from the caption dialog through printing, PDF saving, HTML rendering,
 * paged painting and the background report job. init() installs a preview hook that copies the
 * document's title, HTML and table cells into m_printed while the document is still alive.
 * cleanup() clears both hooks and the current account, so one test's state does not reach the
 * next. Tests that need settings or the report template run inside a TempProgramDir. print()
 * blocks until the report ends, so timers poll for the preview or progress window and act on it
 * while print() is still running. PDFs are compared by page count, or byte for byte after their
 * stamps are masked.
 */
#include "core/base/AppSettings.h"
#include "core/data/CurrentAccount.h"
#include "core/values/DisplayFormat.h"
#include "core/due/DueSchedule.h"
#include "core/base/IniFile.h"
#include "core/base/ProgramDir.h"
#include "gui/payments/Report.h"
#include "gui/payments/SetCaptionForm.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QBuffer>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Table = QList<QStringList>;

// The report's preview once it is on screen; null before.
QPrintPreviewDialog *shownPreview()
{
    // Looks anew on each call; the first visible preview dialog is returned, so a hidden dialog
    // left over from an earlier print is skipped.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

// Reads one cell as plain text by selecting from its first to its last cursor position. Paragraph
// separators become newlines and non-breaking spaces become plain spaces, so a cell with the two
// paragraphs "A" and "B" reads "A\nB" and compares against ordinary strings.
QString cellText(QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    // KeepAnchor extends the selection from the cell's first position instead of moving the cursor
    // there, so selectedText() spans the whole cell.
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::Nbsp,
                                                                                               u' ');
}

// A PDF that takes a while for each new page, so that the painting outlasts
// the window thread's first look at it on any machine.
class SlowPdfWriter : public QPdfWriter
{
public:
    using QPdfWriter::QPdfWriter;

    // Each new page costs 10 ms, so twenty or more pages take at least 200 ms and a stop asked
    // from the window thread arrives before the painting ends.
    bool newPage() override
    {
        QThread::msleep(10);
        return QPdfWriter::newPage();
    }
};

// What one preview received, read out while the document was alive.
struct Printed
{
    // How many times the preview hook ran; 0 means no preview was reached.
    int count = 0;
    QString html;
    QString documentTitle;
    // One entry per table among the root frame's child frames, in document order; each row is the
    // list of its cell texts.
    QList<Table> tables;

    // The table whose first row is exactly firstRow.
    Table tableStartingWith(const QStringList &firstRow) const
    {
        // Only the first matching table is returned; with no match the result is empty, so its
        // size() is 0.
        for (const Table &t : tables)
            if (!t.isEmpty() && t.first() == firstRow)
                return t;
        return {};
    }
    // The cell beginning with label, without the label.
    QString labelled(const QString &label) const
    {
        // Scans every cell of every table in order and strips the label from the first cell that
        // starts with it, e.g. label "Account: " and cell "Account: Home" give "Home".
        for (const Table &t : tables)
            for (const QStringList &row : t)
                for (const QString &cell : row)
                    if (cell.startsWith(label))
                        return cell.mid(label.size());
        // A marker value, so an absent cell fails a comparison with readable output instead of
        // matching an empty expectation.
        return u"<no cell>"_s;
    }
    // The cell right of the cell that reads label, in the totals block.
    QString totalOf(const QString &label) const
    {
        for (const Table &t : tables)
            for (const QStringList &row : t) {
                // The label must be a whole cell and the total is the next cell in that row. The
                // due header also has cells "Income" and "Expense" and ends in "Status", so rows
                // ending in "Status" are skipped.
                const qsizetype i = row.indexOf(label);
                if (i >= 0 && i + 1 < row.size() && row.last() != u"Status")
                    return row.at(i + 1);
            }
        return u"<no total>"_s;
    }
    // The title is the first cell of the first table; value() yields an empty string instead of
    // failing when that table or row is empty.
    QString title() const { return tables.isEmpty() ? u"<no table>"_s : tables.first().value(0).value(0); }
};

// The six header cells of a due table; tables opening with exactly this row are the ones that
// carry due rows.
const QStringList dueHeader{u"Date"_s, u"Description"_s, u"Income"_s, u"Expense"_s, u"Balance"_s, u"Status"_s};

QString appIni()
{
    // The settings file lies in the ini folder under ProgramDir(); inside a TempProgramDir this is
    // a path in the temporary folder.
    return ProgramDir() + u"ini/app.ini"_s;
}

void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile f(fileName);
    // On a failed open, QVERIFY records the failure and returns from this helper only, so the
    // caller goes on but the test is still marked failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray readFile(const QString &fileName)
{
    QFile f(fileName);
    // A missing or unreadable file reads as an empty array, which tests compare against an empty
    // expected file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PaymentItem item(qint64 id, const QString &description, const QString &amount, const QString &type, QDate begin,
                 const QString &frequency)
{
    // Builds a payment with no end date. Type and FrequencyID are passed as strings, e.g.
    // marchDueList() uses Type "1" for the salary and "0" for the expenses.
    PaymentItem p;
    p.IncID = id;
    p.Description = description;
    p.Amount = Money::fromString(amount);
    p.Type = type;
    p.DateBegin = begin;
    p.HasEnd = u"0"_s;
    p.FrequencyID = frequency;
    return p;
}

// A March due list with an income, a Chinese expense, a weekly expense whose
// description carries markup, and a description that looks like a placeholder.
// Rows of a long period, one line each.
QList<DueRow> manyRows(int count)
{
    // Rows are built in place with emplaceBack, in the order they should print.
    QList<DueRow> rows;
    for (int i = 0; i < count; ++i) {
        DueRow &r = rows.emplaceBack();
        // Four rows share each date, since i / 4 is 0 for rows 0 to 3; 1250 rows thus cover days 0
        // to 312 after 1 January 2024.
        r.Date = QDate(2024, 1, 1).addDays(i / 4);
        r.Description = u"Row %1"_s.arg(i + 1);
        // The payment grows by one unit per row and the balance falls by 10000 units per row, so
        // no two rows are alike.
        r.Payment = Money::fromUnits(10000 + i);
        r.Balance = Money::fromUnits(-10000 * (i + 1));
        r.Status = u"count"_s;
    }
    return rows;
}

int pdfPageCount(const QByteArray &pdf)
{
    // Counts page objects by "/Type /Page" followed by a line end of either kind; the line end
    // keeps the "/Type /Pages" tree node out of the count.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r"));
}

// The PDF of the pages, without what differs between two writes of the same
// pages; aside, painted by paintAside() as the preview paints them.
QByteArray pdfOf(ReportPages &pages, bool aside = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in an inner block, so it is destroyed and the PDF finished before the
        // buffer is read.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setPageLayout(TFrmReportForm::ReportPageLayout());
        if (aside)
            pages.paintAside(&pdf);
        else
            pages.paint(&pdf);
    }
    // Latin-1 maps each byte to one character and back, so binary streams come through the regular
    // expression pass unchanged.
    QString text = QString::fromLatin1(buffer.data());
    // Masks creation dates, UUIDs, ISO time stamps and the file ID array with "*", so two writes
    // of the same pages compare equal byte for byte.
    static const QRegularExpression stamps(u"\\(D:[0-9+\\-Z']*\\)|uuid:[0-9a-f-]+|\\d{4}-\\d\\d-\\d\\dT[0-9:+\\-Z.]+|/ID \\[.*\\]"_s);
    text.replace(stamps, u"*"_s);
    return text.toLatin1();
}

// The labels the progress hook receives; tests tell steps apart by these exact texts.
const QString RowsStep = u"Preparing the rows of the report..."_s;
const QString ReadStep = u"Reading the report..."_s;
const QString LayoutStep = u"Laying out the pages of the report..."_s;
const QString PagesStep = u"Preparing the pages of the report..."_s;
const QString PdfStep = u"Saving the report as PDF..."_s;

DueList marchDueList()
{
    // Build calls the lambda below for each item: FrequencyID "W" gets the weekly rule and every
    // other value the one-time rule.
    static const FrequencyRule once{0, QString(), u"1"_s};
    static const FrequencyRule weekly{1, u"W"_s, QString()};
    DueList list;
    list.PeriodBegin = QDate(2024, 3, 1);
    list.PeriodEnd = QDate(2024, 3, 31);
    // Items are listed out of IncID order. Item 3 recurs weekly from 5 March, giving rows on 5,
    // 12, 19 and 26 March, so the list has seven rows in all.
    const QList<PaymentItem> items{
        item(3, u"<b>Shop</b> & co"_s, u"120.35"_s, u"0"_s, QDate(2024, 3, 5), u"W"_s),
        item(1, u"Salary March"_s, u"4250"_s, u"1"_s, QDate(2024, 3, 1), u"1"_s),
        item(2, u"房租 三月"_s, u"1800"_s, u"0"_s, QDate(2024, 3, 3), u"1"_s),
        item(4, u"{Balance}  two  blanks"_s, u"10"_s, u"0"_s, QDate(2024, 3, 20), u"1"_s),
    };
    // Build expands the items into dated rows between PeriodBegin and PeriodEnd.
    list.Build(items, [](const PaymentItem &p) { return p.FrequencyID == u"W" ? &weekly : &once; });
    return list;
}

} // namespace

// Each private slot is one test; init() and cleanup() run around every one of them.
class TestReport : public QObject
{
    Q_OBJECT

private:
    // Prints given rows with fixed totals, so tests that care only about rows need not build a
    // DueList.
    void print(const QList<DueRow> &rows = {}, QDate from = QDate(2024, 3, 1), QDate to = QDate(2024, 3, 31))
    {
        DueSnapshot due;
        due.rows = rows;
        due.from = from;
        due.to = to;
        // The fixed totals agree with each other: 4250 less 2291.40 is the ending 1958.60.
        due.income = Money::fromString(u"4250"_s);
        due.expense = Money::fromString(u"2291.40"_s);
        due.ending = Money::fromString(u"1958.60"_s);
        due.groupWords = u"all"_s;
        print(due);
    }
    // Passes no parent widget, so dialogs the report opens are top-level windows that
    // shownPreview() can find.
    void print(const DueSnapshot &due) { TFrmReportForm::Print(nullptr, due); }

    // Reset in init(), so counts and tables never carry over between tests.
    Printed m_printed;

private Q_SLOTS:
    // The hook runs while the document exists; copying its cells into m_printed keeps them
    // readable after Print returns and the document is gone.
    void init()
    {
        m_printed = Printed();
        TFrmReportForm::SetPreviewHook([this](QTextDocument &document, const QString &html) {
            ++m_printed.count;
            m_printed.html = html;
            m_printed.documentTitle = document.metaInformation(QTextDocument::DocumentTitle);
            // Only tables directly under the root frame are read; a table nested in another frame
            // would not be listed.
            const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
            for (QTextFrame *frame : frames) {
                auto *table = qobject_cast<QTextTable *>(frame);
                if (!table)
                    continue;
                Table t;
                for (int r = 0; r < table->rows(); ++r) {
                    QStringList row;
                    for (int c = 0; c < table->columns(); ++c)
                        row << cellText(table, r, c);
                    t << row;
                }
                m_printed.tables << t;
            }
        });
    }

    void cleanup()
    {
        // Empty functions restore the default behaviour, so a later test gets the real preview and
        // progress window unless it installs hooks itself.
        TFrmReportForm::SetPreviewHook({});
        TFrmReportForm::SetProgressHook({});
        // CurrentAccountName is global; clearing it keeps one test's account name out of the next
        // report.
        ClearCurrentAccount();
    }

    // Saves a new caption through the dialog, checks the message and the written file, then prints
    // to see the caption as the table title and the document title; a second dialog reads it back.
    void titleSavedInDialogIsPrintedNext()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        MessageRecorder messages;

        TfrmSetCaptionForm dialog;
        QCOMPARE(dialog.windowTitle(), u"Set Report Caption"_s);
        dialog.show();
        auto *edit = dialog.findChild<QLineEdit *>(u"edtCaption"_s);
        QVERIFY(edit);
        QCOMPARE(edit->text(), u"Due List"_s);
        // The edit starts with "Due List" and keyClicks appends, so it is cleared first.
        edit->clear();
        QTest::keyClicks(edit, u"Household 2011"_s);
        auto *save = dialog.findChild<QPushButton *>(u"btnSave"_s);
        QVERIFY(save);
        QCOMPARE(save->text(), u"Save Setting"_s);
        // A successful save shows one information message and closes the dialog as accepted.
        QTest::mouseClick(save, Qt::LeftButton);

        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.lastText(), u"Operation is successful"_s);
        QCOMPARE(messages.messages().first().caption, u"Message"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // The file is read as UTF-8 and must hold the caption under an [Appname] section.
        const QString stored = QString::fromUtf8(readFile(appIni()));
        QVERIFY2(stored.contains(u"[Appname]"_s), qPrintable(stored));
        QVERIFY2(stored.contains(u"ReportTitle=Household 2011"_s), qPrintable(stored));

        // Printing after the save picks up the stored title without restarting anything.
        print();
        QCOMPARE(m_printed.count, 1);
        QCOMPARE(m_printed.title(), u"Household 2011"_s);
        QCOMPARE(m_printed.documentTitle, u"Household 2011"_s);

        // A new dialog opens with the stored caption rather than the default.
        TfrmSetCaptionForm again;
        again.show();
        QCOMPARE(again.findChild<QLineEdit *>(u"edtCaption"_s)->text(), u"Household 2011"_s);
    }

    // Rows cover the default "Due List" when the file, the key or the right section is absent,
    // section and key names matched without regard to case, an empty value kept empty instead of
    // defaulted, and a UTF-8 title.
    void printedTitle_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("title");
        QTest::newRow("no settings file") << QByteArray() << u"Due List"_s;
        QTest::newRow("no title key") << QByteArray("[AppName]\r\nUpdateIP=10.0.0.1\r\n") << u"Due List"_s;
        QTest::newRow("title in another section") << QByteArray("[Other]\r\nReportTitle=Elsewhere\r\n")
                                                  << u"Due List"_s;
        // An empty stored title prints as empty; QString() compares equal to an empty string.
        QTest::newRow("empty title stays empty") << QByteArray("[Appname]\r\nReportTitle=\r\n") << QString();
        // Section and key are matched case-insensitively: "[APPNAME]" with "reporttitle" still
        // gives the title.
        QTest::newRow("section name in other case") << QByteArray("[APPNAME]\r\nreporttitle=Mine\r\n") << u"Mine"_s;
        QTest::newRow("chinese title") << QByteArray("[Appname]\r\nReportTitle=家庭收支 2011\r\n")
                                       << u"家庭收支 2011"_s;
    }

    // The title printed and the one ReportTitle() returns must agree for every settings file.
    void printedTitle()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, title);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        // An empty ini column means no file is written, which is how the missing-file row is set
        // up.
        if (!ini.isEmpty())
            writeFile(appIni(), ini);

        print();
        QCOMPARE(m_printed.count, 1);
        QCOMPARE(m_printed.title(), title);
        QCOMPARE(TFrmReportForm::ReportTitle(), title);
    }

    // Checks that the header and totals come from the DueList itself, not from figures the report
    // computes anew.
    void headerAndTotalsShowTheListsFigures()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        CurrentAccountName = u"Home & <Family>"_s;
        DueList list = marchDueList();
        // Ignoring row 1 changes the totals, which makes the ending balance differ from income
        // less expense, as the next check confirms.
        list.ToggleIgnore(1);
        const QString income = FormatFloat(u"#,###.00"_s, list.Income());
        const QString expense = FormatFloat(u"#,###.00"_s, list.Expense());
        const QString ending = FormatFloat(u"#,###.00"_s, list.EndingBalance());
        // With the ending balance unequal to income minus expense, a report that derived it itself
        // would fail the comparison below.
        QVERIFY(ending != FormatFloat(u"#,###.00"_s, list.Income() - list.Expense()));

        print(SnapshotOf(list));
        QCOMPARE(m_printed.labelled(u"Account: "_s), u"Home & <Family>"_s);
        // The period in the locale's short format, as the grid shows dates.
        QCOMPARE(m_printed.labelled(u"Period: "_s),
                 QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat) + u" to "_s
                     + QLocale().toString(QDate(2024, 3, 31), QLocale::ShortFormat));
        QCOMPARE(m_printed.totalOf(u"Income"_s), income);
        QCOMPARE(m_printed.totalOf(u"Expense"_s), expense);
        QCOMPARE(m_printed.totalOf(u"Ending balance"_s), ending);
        // The account name appears as text in the cell but never as raw markup in the HTML, so
        // "<Family>" must be escaped.
        QVERIFY(!m_printed.html.contains(u"<Family>"_s));
    }

    // The report and the exports name the group filter the same way, from the list.
    void groupFilterSaidInWords_data()
    {
        // The words follow the filter, not the names: an empty filter says "all" even when names
        // are left from an earlier filter.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("words");
        QTest::newRow("every group") << QString() << QString() << u"all"_s;
        QTest::newRow("two groups") << u"1,2"_s << u"Rent, 食品"_s << u"Rent, 食品"_s;
        QTest::newRow("names left from an earlier filter") << QString() << u"Rent"_s << u"all"_s;
    }

    // Checks the printed "Groups: " cell and HeadingLines with the same words, so report and
    // exports agree.
    void groupFilterSaidInWords()
    {
        QFETCH(QString, filter);
        QFETCH(QString, names);
        QFETCH(QString, words);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        DueList list = marchDueList();
        // SetGroups takes the filter as ids and the names as shown text.
        list.SetGroups(filter, names);
        print(SnapshotOf(list));
        QCOMPARE(m_printed.labelled(u"Groups: "_s), words);
        // A fixed US English locale makes the short dates in HeadingLines predictable, independent
        // of the machine's locale.
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        // HeadingLines gives three lines, account, period and groups, with the account prefixed by
        // "Book: ".
        QCOMPARE(list.HeadingLines(u"Home"_s, locale),
                 QStringList({u"Home"_s.prepend(u"Book: "_s),
                              u"Period: "_s + locale.toString(list.PeriodBegin, QLocale::ShortFormat) + u" to "_s
                                  + locale.toString(list.PeriodEnd, QLocale::ShortFormat),
                              u"Groups: "_s + words}));
    }

    // Compares every printed due row with the stored row, cell by cell, and checks that markup in
    // descriptions is escaped.
    void everyRowPrintedInOrderAsStored()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        DueList list = marchDueList();
        // ToggleIgnore(2) marks the third row, the 5 March shop payment, whose Status then reads
        // "Ignore".
        list.ToggleIgnore(2);
        // Seven rows: salary, rent, the last item and four weekly shop payments.
        QCOMPARE(list.RecordCount(), 7);

        print(list.rows());
        const Table due = m_printed.tableStartingWith(dueHeader);
        // One header row plus one printed row per stored row.
        QCOMPARE(due.size(), list.RecordCount() + 1);
        for (int i = 0; i < list.RecordCount(); ++i) {
            const DueRow &r = list.rows().at(i);
            // Charge is printed under the Income header and Payment under Expense; amounts use
            // "#,###.##" and dates the default locale's short format.
            const QStringList expected{QLocale().toString(r.Date, QLocale::ShortFormat), r.Description,
                                       FormatFloat(u"#,###.##"_s, r.Charge), FormatFloat(u"#,###.##"_s, r.Payment),
                                       FormatFloat(u"#,###.##"_s, r.Balance), r.Status};
            QCOMPARE(due.at(i + 1), expected);
        }
        // Table row 3 is stored row 2, the one marked ignored above.
        QCOMPARE(due.at(3).at(5), u"Ignore"_s);
        QCOMPARE(due.at(1).at(1), u"Salary March"_s);
        QCOMPARE(due.at(2).at(1), u"房租 三月"_s);
        QCOMPARE(due.at(3).at(1), u"<b>Shop</b> & co"_s);
        // The description's markup is printed as text: the HTML holds it escaped, never as tags.
        QVERIFY(!m_printed.html.contains(u"<b>Shop"_s));
        QVERIFY(m_printed.html.contains(u"&lt;b&gt;Shop&lt;/b&gt; &amp; co"_s));
    }

    // With no rows the due table keeps only its header and no placeholder or row template is left
    // in the HTML.
    void emptyListPrintsHeaderOnly()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        print({}, QDate(2024, 1, 1), QDate(2024, 1, 31));
        QCOMPARE(m_printed.count, 1);
        // A size of 1 means the header row alone.
        QCOMPARE(m_printed.tableStartingWith(dueHeader).size(), 1);
        // Neither the "{Date}" placeholder nor the element with id "rowTemplate" may survive
        // rendering.
        QVERIFY(!m_printed.html.contains(u">{Date}<"_s));
        QVERIFY(!m_printed.html.contains(u"id=\"rowTemplate\""_s));
    }

    // Checks that a long list is split over several due tables that each repeat the header, with
    // every row once and in order.
    void longListPrintsEveryRowUnderTheHeader()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QList<DueRow> rows;
        // 250 rows, one per day, each with a distinct description.
        for (int i = 0; i < 250; ++i) {
            DueRow &r = rows.emplaceBack();
            r.Date = QDate(2024, 1, 1).addDays(i);
            r.Description = u"Row %1"_s.arg(i + 1);
            r.Payment = Money::fromUnits(10000 + i);
            r.Balance = Money::fromUnits(-10000 * (i + 1));
            r.Status = u"count"_s;
        }
        print(rows);
        // The due rows come in tables that each open with the header, in order
        // and each once, and the totals still follow them.
        QStringList descriptions;
        // Counts the due tables; rows of all of them are gathered in order.
        int dueTables = 0;
        for (const Table &t : std::as_const(m_printed.tables)) {
            // Tables not opening with the due header, such as the title and totals, are skipped.
            if (t.isEmpty() || t.first() != dueHeader)
                continue;
            ++dueTables;
            QVERIFY(t.size() > 1);
            for (qsizetype r = 1; r < t.size(); ++r)
                descriptions << t.at(r).at(1);
        }
        QStringList expected;
        for (const DueRow &r : std::as_const(rows))
            expected << r.Description;
        QCOMPARE(descriptions, expected);
        // One long table would take minutes to lay out on pages.
        QVERIFY(dueTables > 1);
        QCOMPARE(m_printed.totalOf(u"Expense"_s), u"2,291.40"_s);
        // The style text appears once in the whole HTML even though the rows are split over
        // several tables.
        QCOMPARE(m_printed.html.count(u"margin-top: 6px"_s), 1);
    }

    // The expected output shows the rules: elements whose id attribute, in either quote style, is
    // memCaption or memDate get new content; data-id does not count; the row template loses its id
    // and repeats once per row; unknown placeholders stay.
    void renderReplacesOnlyTheNamedElements()
    {
        // The template mixes both quote styles and a data-id attribute that must be left alone.
        const QString tmpl = u"<p data-id=\"memCaption\">keep</p><p id=\"memCaption\">design</p>"
                             "<span id='memDate'>x</span><table><tr id=\"rowTemplate\" class=\"r\"><td>{Status}</td>"
                             "<td>{Unknown}</td><td>{Description}</td></tr></table>"_s;
        DueRow a;
        a.Status = u"count"_s;
        a.Description = u"{Status}"_s;
        DueRow b = a;
        b.Status = u"Ignore"_s;
        // The first value fills memCaption and the third fills memDate; the rows are a and b, in
        // that order.
        const QString html = RenderDueReport(tmpl, {u"T"_s, u"A"_s, u"P"_s, {}, {}, {}, {}, {}, {}}, {a, b});
        // Each row is followed by a newline, and a description of "{Status}" is printed as given,
        // not filled in again.
        QCOMPARE(html, u"<p data-id=\"memCaption\">keep</p><p id=\"memCaption\">T</p><span id='memDate'>P</span>"
                       "<table><tr class=\"r\"><td>count</td><td>{Unknown}</td><td>{Status}</td></tr>\n"
                       "<tr class=\"r\"><td>Ignore</td><td>{Unknown}</td><td>{Status}</td></tr>\n</table>"_s);
    }

    // Without the template file, Print shows one error message with only an OK button and never
    // reaches the preview.
    void missingTemplateIsReportedAndNothingPreviewed()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        // The template lies in the temporary program folder, so removing it affects this test
        // only.
        QVERIFY(QFile::remove(TFrmReportForm::TemplateFileName()));
        MessageRecorder messages;

        print(marchDueList().rows());
        // A count of 0 means the preview hook never ran.
        QCOMPARE(m_printed.count, 0);
        QCOMPARE(messages.count(), 1);
        const MessageRequest &m = messages.messages().first();
        QCOMPARE(m.text, u"load file failure"_s);
        QCOMPARE(m.caption, u"error"_s);
        QCOMPARE(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void closeWritesNothing_data()
    {
        // Rows with and without a settings file; closing must leave either state as it was.
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("no settings file") << QByteArray();
        QTest::newRow("title stored") << QByteArray("[Appname]\r\nReportTitle=Kept\r\n");
    }

    // Changes the caption, then closes: the dialog is rejected, shows no message and leaves the
    // settings file byte for byte as it was, or absent.
    void closeWritesNothing()
    {
        QFETCH(QByteArray, ini);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        // The no-file row writes nothing, so the file must still be absent afterwards.
        if (!ini.isEmpty())
            writeFile(appIni(), ini);
        MessageRecorder messages;

        TfrmSetCaptionForm dialog;
        dialog.show();
        auto *edit = dialog.findChild<QLineEdit *>(u"edtCaption"_s);
        edit->setText(u"Changed"_s);
        auto *close = dialog.findChild<QPushButton *>(u"btnClose"_s);
        QCOMPARE(close->text(), u"&Close"_s);
        // The Close button's text carries an & for its keyboard shortcut.
        QTest::mouseClick(close, Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(messages.count(), 0);
        // With no ini the file must not come into being; otherwise its content must be unchanged.
        QCOMPARE(QFile::exists(appIni()), !ini.isEmpty());
        QCOMPARE(readFile(appIni()), ini);
    }

    // With the ini folder removed, saving fails; the message names app.ini instead of reporting
    // success and the dialog stays open.
    void failedSaveIsNotReportedAsSuccess()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        // removeRecursively() deletes the folder and everything in it, so the save has nowhere to
        // write.
        QVERIFY(QDir(ProgramDir() + u"ini"_s).removeRecursively());
        MessageRecorder messages;

        TfrmSetCaptionForm dialog;
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);

        QCOMPARE(messages.count(), 1);
        // The message must not be the success text that a working save shows.
        QVERIFY(messages.lastText() != u"Operation is successful"_s);
        QVERIFY(messages.lastText().contains(u"app.ini"_s));
        QVERIFY(dialog.isVisible());
    }

    // Fills the disk holding the ini folder, then saves a long caption; the old file must survive
    // unchanged and the message must say why.
    void titleSaveOnAFullDiskKeepsTheFileAndSaysWhy()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        // FullDisk is only valid where a small filesystem can be set up; otherwise the test is
        // skipped with its reason.
        FullDisk disk(ProgramDir() + u"ini"_s);
        if (!disk.isValid())
            QSKIP(qPrintable(disk.skipReason()));
        // The old file has other keys besides the title; all of it must come through the failed
        // save byte for byte.
        const QByteArray old = "[AppName]\r\nReportTitle=Household\r\nUpdateIP=10.0.0.1:8080\r\n";
        writeFile(appIni(), old);
        QVERIFY(disk.fill());
        MessageRecorder messages;

        TfrmSetCaptionForm dialog;
        dialog.show();
        // 3000 characters make the new file larger than what was written before, so it cannot fit
        // on the full disk.
        dialog.findChild<QLineEdit *>(u"edtCaption"_s)->setText(QString(3000, u'T'));
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
        // The disk is freed before the checks, since a failed check returns at once.
        disk.release();

        QCOMPARE(messages.count(), 1);
        QVERIFY(!messages.texts().contains(u"Operation is successful"_s));
        QVERIFY2(messages.lastText().contains(u"app.ini"_s), qPrintable(messages.lastText()));
        // Only a mounted filesystem is sure to give the no-space error, so its system text is
        // checked there alone.
        if (disk.mounted())
            QVERIFY2(messages.lastText().contains(qt_error_string(ENOSPC)), qPrintable(messages.lastText()));
        // The old content stays, so a failed write must not truncate or replace the file.
        QCOMPARE(readFile(appIni()), old);
        QVERIFY(dialog.isVisible());
    }

    // Same rule for the PDF: a save that fails for lack of space keeps the old file and reports
    // its name in the error text.
    void pdfSaveOnAFullDiskKeepsTheOldFile()
    {
        QTemporaryDir base;
        const QString small = base.filePath(u"small"_s);
        QVERIFY(QDir().mkpath(small));
        // The full disk is made under its own folder, so only files there run out of space.
        FullDisk disk(small);
        if (!disk.isValid())
            QSKIP(qPrintable(disk.skipReason()));
        const QString fileName = small + u"/due.pdf"_s;
        // The old file's content marks whether it was replaced.
        writeFile(fileName, "%PDF- the old report");
        QVERIFY(disk.fill());
        QTextDocument document;
        document.setHtml(u"<h1>Due List</h1><p>房租</p>"_s);
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());

        QString error;
        const bool saved = TFrmReportForm::SavePdf(document, a4, fileName, &error);
        disk.release();
        QVERIFY(!saved);
        // The old bytes stay, so the failed save did not touch the existing file.
        QCOMPARE(readFile(fileName), QByteArray("%PDF- the old report"));
        QVERIFY2(error.contains(fileName), qPrintable(error));
    }

    // The pages painted one by one are the pages printing the document gives,
    // numbered at the foot; a stop after three pages leaves three.
    void pagesPaintedOneByOne()
    {
        // 400 paragraphs make more than five A4 pages, enough to stop part way.
        QTextDocument document;
        QString html;
        // Plain paragraphs keep the page count easy to compare with document.print.
        for (int i = 1; i <= 400; ++i)
            html += u"<p>Line %1 of the report</p>"_s.arg(i);
        document.setHtml(html);
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        // Paints into a fresh PDF writer with A4 at 300 dpi and returns its page count, counted as
        // pdfPageCount() does.
        auto pdfPages = [&a4](const std::function<void(QPdfWriter &)> &paint) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            {
                QPdfWriter pdf(&buffer);
                pdf.setResolution(300);
                pdf.setPageLayout(a4);
                paint(pdf);
            }
            // The writer is destroyed at the end of the inner block, so the buffer holds the
            // finished PDF.
            return int(buffer.data().count("/Type /Page\n") + buffer.data().count("/Type /Page\r"));
        };
        // The page count document.print gives is the reference for layOut and paint.
        const int printed = pdfPages([&document](QPdfWriter &pdf) { document.print(&pdf); });
        QVERIFY(printed > 5);

        // ReportPages works on the document it is given; each instance here starts without a
        // layout.
        ReportPages pages(document);
        int reported = 0;
        const int painted = pdfPages([&](QPdfWriter &pdf) {
            // layOut returns the page count, which must equal what document.print gives.
            QCOMPARE(pages.layOut(&pdf), printed);
            // The callback answers whether to go on; page <= count always holds, so every page is
            // painted and paint returns their number.
            reported = pages.paint(&pdf, [](int page, int count) { return page <= count; });
        });
        QCOMPARE(painted, printed);
        QCOMPARE(reported, printed);

        ReportPages stopped(document);
        const int shown = pdfPages([&](QPdfWriter &pdf) {
            // Page 3 is painted before the callback answers false, so three pages are kept, not
            // two.
            QCOMPARE(stopped.paint(&pdf, [](int page, int) { return page < 3; }), 3);
        });
        QCOMPARE(shown, 3);
    }

    // Opens the real preview, triggers its PDF action, and checks the chosen folder, the written
    // file and the stored start folder.
    void previewSavesAsPdf()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        TFrmReportForm::SetPreviewHook({});
        QTemporaryDir out;
        QStringList startFolders;
        // The chooser returns a name without extension; the file checked is due.pdf, so the
        // extension is added on saving.
        TFrmReportForm::SetPdfFileChooser([&out, &startFolders](QWidget *, const QString &folder) {
            startFolders << folder;
            return out.filePath(u"due"_s);
        });
        QStringList toolbarActions;
        QTimer closer;
        // print() blocks until the preview closes, so the timer acts on the preview while it is
        // shown.
        connect(&closer, &QTimer::timeout, this, [&] {
            QPrintPreviewDialog *preview = shownPreview();
            if (!preview)
                return;
            closer.stop();
            // Records the toolbar's action names, to prove the save action is in the toolbar.
            if (auto *bar = preview->findChild<QToolBar *>())
                for (QAction *a : bar->actions())
                    toolbarActions << a->objectName();
            // Triggering the action saves at once through the chooser set above; rejecting then
            // closes the preview and lets print() return.
            if (auto *save = preview->findChild<QAction *>(u"actSavePdf"_s))
                save->trigger();
            preview->reject();
        });
        // Polls every 10 ms until the preview appears.
        closer.start(10);

        // Returns once the timer has rejected the preview.
        print(marchDueList().rows());
        TFrmReportForm::SetPdfFileChooser({});
        QVERIFY(toolbarActions.contains(u"actSavePdf"_s));
        QVERIFY(readFile(out.filePath(u"due.pdf"_s)).startsWith("%PDF-"));
        // The first save starts outside the program folder; the next starts where it saved.
        QCOMPARE(startFolders.size(), 1);
        QVERIFY(!startFolders.first().isEmpty());
        // Canonical paths make the check hold through symbolic links in temporary folders.
        QVERIFY2(!QDir(startFolders.first()).canonicalPath().startsWith(QDir(dir.path()).canonicalPath()),
                 qPrintable(startFolders.first()));
        // The folder of the save is stored under PdfFolderSetting, so the next save starts there.
        QCOMPARE(StartFolder(PdfFolderSetting), QDir::cleanPath(out.path()));
    }

    // Every step before the preview shows its progress, up to the whole, and
    // Cancel at any of them ends the print with nothing shown.
    void preparationShowsProgressAndStops_data()
    {
        // An empty stopAt runs to the end; otherwise the hook answers false on the first call with
        // that label.
        QTest::addColumn<QString>("stopAt");
        QTest::newRow("no stop") << QString();
        QTest::newRow("rows") << RowsStep;
        QTest::newRow("reading") << ReadStep;
    }

    void preparationShowsProgressAndStops()
    {
        QFETCH(QString, stopAt);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QHash<QString, QList<std::pair<int, int>>> steps;
        // Records each value and maximum per label; the answer false is the stop.
        TFrmReportForm::SetProgressHook([&](const QString &label, int value, int maximum) {
            steps[label] << std::pair{value, maximum};
            return label != stopAt;
        });
        MessageRecorder messages;
        print(manyRows(1250));
        QCOMPARE(messages.count(), 0);
        // After a stop, nothing is previewed and the step got exactly one call.
        if (!stopAt.isEmpty()) {
            QCOMPARE(m_printed.count, 0);
            QCOMPARE(steps.value(stopAt).size(), 1);
            return;
        }
        QCOMPARE(m_printed.count, 1);
        // The rows step reports every 500 rows, from 0 to 1000 of 1250, without a closing 1250.
        QCOMPARE(steps.value(RowsStep), (QList<std::pair<int, int>>{{0, 1250}, {500, 1250}, {1000, 1250}}));
        // One part per table of a hundred rows; the document holds every row.
        QCOMPARE(steps.value(ReadStep).size(), 13);
        // 1250 rows in tables of a hundred make 13 parts, 1200 in full tables and 50 in the last;
        // the last report is 13 of 13.
        QCOMPARE(steps.value(ReadStep).constLast(), (std::pair{13, 13}));
        QStringList descriptions;
        for (const Table &t : std::as_const(m_printed.tables))
            if (!t.isEmpty() && t.first() == dueHeader)
                for (qsizetype r = 1; r < t.size(); ++r)
                    descriptions << t.at(r).at(1);
        // Every row reaches the document, the last one as "Row 1250".
        QCOMPARE(descriptions.size(), 1250);
        QCOMPARE(descriptions.constLast(), u"Row 1250"_s);
    }

    // Cancel at the first step, in the progress window or by the hook, ends the
    // print there: no preview opens.
    void cancelAtTheFirstStepShowsNothing_data()
    {
        // Stop through the hook, or through a click on the progress window's Cancel button.
        QTest::addColumn<bool>("button");
        QTest::newRow("hook") << false;
        QTest::newRow("Cancel button") << true;
    }

    void cancelAtTheFirstStepShowsNothing()
    {
        QFETCH(bool, button);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        TFrmReportForm::SetPreviewHook({});
        int steps = 0;
        if (!button)
            TFrmReportForm::SetProgressHook([&steps](const QString &, int, int) { return ++steps < 1; });
        bool previewed = false;
        bool clicked = false;
        QTimer watcher;
        // Polls every 5 ms: any preview counts as a failure and is closed; in the button case it
        // clicks Cancel once in the modal progress window named prgReport.
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (QPrintPreviewDialog *preview = shownPreview()) {
                previewed = true;
                preview->reject();
            }
            // The progress window is modal while a step runs, so it is the active modal widget.
            auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (button && !clicked && progress && progress->objectName() == u"prgReport") {
                clicked = true;
                if (auto *cancel = progress->findChild<QPushButton *>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        // Runs during print(), which spins an event loop while it works.
        watcher.start(5);
        MessageRecorder messages;
        // The button case prints 8000 rows, giving the first step more work while the watcher
        // looks for the window.
        print(manyRows(button ? 8000 : 3000));
        QVERIFY(!previewed);
        QCOMPARE(clicked, button);
        // Without the hook installed, the button case never counts a step.
        QCOMPARE(steps, button ? 0 : 1);
        QCOMPARE(messages.count(), 0);
    }

    // The work stops at its next step after cancel(), with nothing kept.
    void jobStopsAtItsNextStep()
    {
        // Runs the job directly and cancels it from its first progress signal; the job must end
        // without a document or pages.
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        // The job takes the template, the values, the rows, the locale, the page layout and a
        // resolution of 300 dpi.
        ReportJob job({QString::fromUtf8(readFile(TFrmReportForm::TemplateFileName())),
                       {u"Due List"_s, u"Sample"_s, u"1/1/24 to 12/31/24"_s, {}, {}, {}, {}, {}, {}}, manyRows(2000),
                       QLocale(), {}, QFont(), TFrmReportForm::ReportPageLayout(), 300});
        QStringList steps;
        // DirectConnection runs the lambda in the emitting thread, so cancel() is called before
        // the job goes on to its next step.
        connect(&job, &ReportJob::progress, &job, [&](const QString &label, int value, int) {
            steps << label + QString::number(value);
            // Cancelling in the first progress call leaves a single recorded step.
            job.cancel();
        }, Qt::DirectConnection);
        QSignalSpy finished(&job, &ReportJob::finished);
        job.start();
        // Stopped at once, the job may end before the wait begins.
        QVERIFY(!finished.isEmpty() || finished.wait(60000));
        // The only step seen is the rows step at value 0.
        QCOMPARE(steps, QStringList{RowsStep + u"0"_s});
        QVERIFY(!job.isReady());
        QVERIFY(!job.document());
        QVERIFY(!job.pages());
    }

    // Made on another thread, the report is the one the window's thread makes:
    // the same pages, painted the same; the preview's printer finds them laid out.
    void jobGivesThePagesOfTheWindowThread()
    {
        // Builds the same report on this thread and compares its plain text and PDF bytes with the
        // job's result.
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        const QString tmpl = QString::fromUtf8(readFile(TFrmReportForm::TemplateFileName()));
        const DueReportValues values{u"Due List"_s, u"Sample"_s, u"1/1/24 to 12/31/24"_s, u"1.00"_s,
                                     u"2.00"_s, u"-1.00"_s, {}, {}, {}};
        QFont font;
        font.setPointSizeF(9);
        const QList<DueRow> rows = manyRows(700);
        QTextDocument here;
        here.setDefaultFont(font);
        // ReadReportHtml returns false when stopped; with no callback it reads the whole HTML.
        QVERIFY(ReadReportHtml(here, RenderDueReport(tmpl, values, rows)));
        here.setMetaInformation(QTextDocument::DocumentTitle, values.memCaption);
        ReportPages herePages(here);
        const QByteArray expected = pdfOf(herePages);

        // Same template, values, rows, font, layout and resolution as the document built here.
        ReportJob job({tmpl, values, rows, QLocale(), {}, font, TFrmReportForm::ReportPageLayout(), 300});
        QSignalSpy finished(&job, &ReportJob::finished);
        job.start();
        QVERIFY(!finished.isEmpty() || finished.wait(60000));
        QVERIFY(job.isReady());
        // The finished document belongs to the test's thread, so the window thread can use it.
        QCOMPARE(job.document()->thread(), thread());
        QCOMPARE(job.document()->toPlainText(), here.toPlainText());
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(300);
        printer.setPageLayout(TFrmReportForm::ReportPageLayout());
        bool laidOutAgain = false;
        // The callback sets the flag and answers true; it stays false only if the job's layout is
        // reused and no layout runs again.
        const int count = job.pages()->layOut(&printer, [&laidOutAgain](int, int) { return laidOutAgain = true; });
        QVERIFY(!laidOutAgain);
        QVERIFY(count > 10);
        // Painting the job's pages must give the same page count and bytes as painting the pages
        // made here.
        const QByteArray painted = pdfOf(*job.pages());
        QCOMPARE(pdfPageCount(painted), count);
        QCOMPARE(pdfPageCount(expected), count);
        // Compared after masking stamps, so equality means the same pages painted the same way.
        QVERIFY(painted == expected);
    }

    // Painted on another thread, the pages are those painted on the window's,
    // byte for byte, and the window's events go on meanwhile.
    void pagesPaintedAsideAreThePagesPaintedHere()
    {
        // Paints the same pages once on this thread and once aside, then compares the PDFs.
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QTextDocument document;
        QVERIFY(ReadReportHtml(document, RenderDueReport(QString::fromUtf8(readFile(TFrmReportForm::TemplateFileName())),
                                                         {u"Due List"_s, u"Sample"_s, u"1/1/24 to 12/31/24"_s,
                                                          u"1.00"_s, u"2.00"_s, u"-1.00"_s, {}, {}, {}},
                                                         manyRows(300))));
        ReportPages pages(document);
        const QByteArray here = pdfOf(pages);
        QVERIFY(pdfPageCount(here) > 5);
        bool fired = false;
        // The queued call can only run if events are processed, so fired proves paintAside kept
        // the event loop going.
        QMetaObject::invokeMethod(this, [&fired] { fired = true; }, Qt::QueuedConnection);
        // paintAside paints on another thread and returns when all pages are done.
        const QByteArray aside = pdfOf(pages, true);
        QVERIFY(fired);
        QCOMPARE(pdfPageCount(aside), pdfPageCount(here));
        // Both PDFs pass through pdfOf, so their stamps are masked alike.
        QVERIFY(aside == here);
    }

    // A stop asked on the window's thread ends the painting on the other: at
    // the page it says when each page is answered (as a test's hook does),
    // at the next look otherwise; what is painted stays whole pages.
    void stopEndsThePaintingAside_data()
    {
        // The hook that answers each page is installed only in the first row.
        QTest::addColumn<bool>("eachPage");
        QTest::newRow("each page answered") << true;
        QTest::newRow("looked at now and then") << false;
    }

    void stopEndsThePaintingAside()
    {
        QFETCH(bool, eachPage);
        // Answering every call lets the painting wait for the window thread's answer on each page.
        if (eachPage)
            TFrmReportForm::SetProgressHook([](const QString &, int, int) { return true; });
        QTextDocument document;
        QString html;
        for (int i = 1; i <= 3000; ++i)
            html += u"<p>Line %1 of the report</p>"_s.arg(i);
        document.setHtml(html);
        ReportPages pages(document);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // count is the laid-out total, painted the pages paintAside reports.
        int count = 0, painted = 0;
        QList<int> told;
        {
            SlowPdfWriter pdf(&buffer);
            pdf.setResolution(300);
            pdf.setPageLayout(TFrmReportForm::ReportPageLayout());
            count = pages.layOut(&pdf);
            // The callback records each page asked about and stops after page 3.
            painted = pages.paintAside(&pdf, [&told](int page, int) {
                told << page;
                return page < 3;
            });
        }
        // 3000 paragraphs give more than 20 pages, so the slow painting has work left when the
        // stop comes.
        QVERIFY(count > 20);
        QVERIFY(!told.isEmpty());
        if (eachPage) {
            QCOMPARE(told, (QList<int>{1, 2, 3}));
            QCOMPARE(painted, 3);
        } else {
            // Without per-page answers the stop is seen later, but before the last page, and never
            // before the page it was told about.
            QVERIFY2(painted < count, qPrintable(u"%1 of %2"_s.arg(painted).arg(count)));
            QVERIFY(painted >= told.constLast());
        }
        // The PDF holds exactly the pages reported, so no half-painted page is kept.
        QCOMPARE(pdfPageCount(buffer.data()), painted);
    }

    // While the report is prepared the window's events go on: a call queued
    // at the first step runs before the next step.
    void windowEventsGoOnWhileTheReportIsPrepared()
    {
        // Checks that a call queued at the first progress step runs before the second step is
        // reported.
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        bool fired = false;
        QList<bool> firedAt;
        // Queues the call only on the first report; every report records whether it has run yet.
        TFrmReportForm::SetProgressHook([&](const QString &, int, int) {
            if (firedAt.isEmpty())
                QMetaObject::invokeMethod(this, [&fired] { fired = true; }, Qt::QueuedConnection);
            // The first entry is false, since the call is queued but not yet run.
            firedAt << fired;
            return true;
        });
        print(manyRows(1250));
        QCOMPARE(m_printed.count, 1);
        // At least three reports, so there are later steps to check.
        QVERIFY(firedAt.size() > 2);
        QCOMPARE(firedAt.first(), false);
        QVERIFY(!firedAt.mid(1).contains(false));
    }

    // Read in parts, the report is the document setHtml() makes of it whole.
    void readingInPartsGivesTheWholeDocument()
    {
        // Reads the same HTML whole with setHtml and in parts with ReadReportHtml, then compares
        // text and page count.
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        bool ok = false;
        const QString html = RenderDueReport(QString::fromUtf8(readFile(TFrmReportForm::TemplateFileName())),
                                             {u"Due List"_s, u"Sample"_s, u"1/1/24 to 12/31/24"_s, u"1.00"_s,
                                              u"2.00"_s, u"-1.00"_s, {}, {}, {}},
                                             manyRows(450));
        QVERIFY(!html.isEmpty());
        QTextDocument whole;
        whole.setHtml(html);
        QTextDocument parts;
        int calls = 0;
        // The callback always answers true and counts calls; 450 rows in tables of a hundred give
        // five parts.
        ok = ReadReportHtml(parts, html, [&calls](int, int) { return ++calls > 0; });
        QVERIFY(ok);
        QCOMPARE(calls, 5);
        QCOMPARE(parts.toPlainText(), whole.toPlainText());
        // Reading in parts keeps no undo history.
        QCOMPARE(parts.isUndoAvailable(), false);
        // A4 with no margins, as in pagesPaintedOneByOne.
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        auto pagesOf = [&a4](const QTextDocument &document) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter pdf(&buffer);
            pdf.setResolution(300);
            pdf.setPageLayout(a4);
            return ReportPages(document).layOut(&pdf);
        };
        QCOMPARE(pagesOf(parts), pagesOf(whole));

        QTextDocument stopped;
        // The callback answers false once two parts are done, so reading stops early, returns
        // false and leaves a shorter document.
        QVERIFY(!ReadReportHtml(stopped, html, [](int done, int) { return done < 2; }));
        QVERIFY(stopped.toPlainText().size() < whole.toPlainText().size());
    }

    // The layout goes in parts with progress; a stop keeps no layout, and the
    // parts give the pages one layout gives.
    void layoutInPartsShowsProgressAndStops()
    {
        // 5000 paragraphs make more than 50 pages and several layout parts.
        QTextDocument document;
        QString html;
        for (int i = 1; i <= 5000; ++i)
            html += u"<p>Line %1 of the report</p>"_s.arg(i);
        document.setHtml(html);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // A full layout without a callback is the page count to compare against.
        const int whole = ReportPages(document).layOut(&pdf);
        QVERIFY(whole > 50);

        ReportPages pages(document);
        QList<int> done;
        // The callback answers false at value 2000, so layout ends after two reports and returns
        // 0, keeping no layout.
        QCOMPARE(pages.layOut(&pdf, [&done](int value, int) {
            done << value;
            return value < 2000;
        }), 0);
        QCOMPARE(done, (QList<int>{0, 2000}));
        done.clear();
        // Going on while value is below maximum lays out in parts reported at 0, 2000 and 4000.
        QCOMPARE(pages.layOut(&pdf, [&done](int value, int maximum) {
            done << value;
            return value < maximum;
        }), whole);
        // The same ReportPages, laid out after the stop, starts over from 0.
        QCOMPARE(done, (QList<int>{0, 2000, 4000}));
    }

    // A preview stopped while painting shows and saves the pages it prepared;
    // Cancel while saving writes nothing.
    void stoppedPreviewSavesThePagesItShows()
    {
        // Stops the painting at two pages, saves what is shown, then cancels a second save and
        // checks that it writes no file.
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        TFrmReportForm::SetPreviewHook({});
        bool stopSave = false;
        // Answers false from the pages step's value 2 onward, and from the PDF step once stopSave
        // is set.
        TFrmReportForm::SetProgressHook([&](const QString &label, int value, int) {
            return !((label == PagesStep && value >= 2) || (label == PdfStep && stopSave));
        });
        QTemporaryDir out;
        // The chooser returns whatever target holds at each save, so the second save gets another
        // name.
        QString target = out.filePath(u"shown.pdf"_s);
        TFrmReportForm::SetPdfFileChooser([&target](QWidget *, const QString &) { return target; });
        QString title;
        QTimer closer;
        // Reads the title, saves once, then sets the stop and a new target before saving again.
        connect(&closer, &QTimer::timeout, this, [&] {
            QPrintPreviewDialog *preview = shownPreview();
            if (!preview)
                return;
            closer.stop();
            title = preview->windowTitle();
            auto *save = preview->findChild<QAction *>(u"actSavePdf"_s);
            // This save runs with stopSave still false, so it writes shown.pdf in full.
            save->trigger();
            stopSave = true;
            // The second save's PDF step is stopped, so cancelled.pdf must not exist.
            target = out.filePath(u"cancelled.pdf"_s);
            save->trigger();
            preview->reject();
        });
        closer.start(10);
        MessageRecorder messages;
        print(manyRows(300));
        TFrmReportForm::SetPdfFileChooser({});
        // The title names the shown pages and ends with "stopped".
        QVERIFY2(title.startsWith(u"Preview (pages 1 to 2 of "_s) && title.endsWith(u"; stopped)"_s), qPrintable(title));
        QCOMPARE(pdfPageCount(readFile(out.filePath(u"shown.pdf"_s))), 2);
        // A cancelled save leaves no partial file behind.
        QVERIFY(!QFile::exists(out.filePath(u"cancelled.pdf"_s)));
        QCOMPARE(messages.count(), 0);
    }

    // A long report's preview opens on its first pages while the worker still
    // lays out the whole: printing and saving are held back until the whole is
    // shown, which is then what prints.
    void longReportPreviewsItsFirstPagesBeforeTheWhole()
    {
        // Looks at the preview once part way through the layout and once after it ends, checking
        // which actions are enabled and what a save produces.
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        TFrmReportForm::SetPreviewHook({});
        QTemporaryDir out;
        int chosen = 0;
        // Counts chooser calls, which tells whether the save action did anything.
        TFrmReportForm::SetPdfFileChooser([&](QWidget *, const QString &) {
            ++chosen;
            return out.filePath(u"whole.pdf"_s);
        });
        struct Seen
        {
            int pages = 0;
            QString title;
            bool save = false;
            bool print = false;
            bool cancel = false;
            int chosen = 0;
        };
        // Collects the preview's page count, title and action states; with trySave it also
        // triggers the save action and notes the chooser count after it.
        auto seen = [&chosen](QPrintPreviewDialog *preview, bool trySave) {
            Seen s;
            if (auto *view = preview->findChild<QPrintPreviewWidget *>())
                s.pages = view->pageCount();
            s.title = preview->windowTitle();
            // The Print action is found by its text and the cancel action by its object name.
            const QList<QAction *> actions = preview->findChild<QToolBar *>()->actions();
            for (QAction *a : actions) {
                if (a->text() == u"Print"_s)
                    s.print = a->isEnabled();
                if (a->objectName() == u"actCancelReport"_s)
                    s.cancel = a->isVisible() && a->isEnabled();
            }
            auto *save = preview->findChild<QAction *>(u"actSavePdf"_s);
            s.save = save->isEnabled();
            // Triggering while the action is disabled must not reach the chooser.
            if (trySave)
                save->trigger();
            s.chosen = chosen;
            return s;
        };
        // The worker waits at each step of its layout until the hook has answered,
        // so what the preview shows then is shown before the whole is laid out.
        std::optional<Seen> during;
        // Only a step strictly between the first and the last value of the layout counts, and only
        // the first such step is looked at.
        TFrmReportForm::SetProgressHook([&](const QString &label, int value, int maximum) {
            if (label == LayoutStep && value > 0 && value < maximum && !during)
                if (QPrintPreviewDialog *preview = shownPreview())
                    during = seen(preview, true);
            return true;
        });
        std::optional<Seen> after;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            QPrintPreviewDialog *preview = shownPreview();
            // The title reads plain "Preview" only once the whole report is shown.
            if (!preview || preview->windowTitle() != u"Preview"_s)
                return;
            closer.stop();
            after = seen(preview, true);
            preview->reject();
        });
        closer.start(10);
        MessageRecorder messages;
        // 4000 rows make a layout long enough to have steps in the middle.
        print(manyRows(4000));
        TFrmReportForm::SetPdfFileChooser({});
        QCOMPARE(messages.count(), 0);
        QVERIFY(during);
        QVERIFY2(during->title.startsWith(u"Preview (preparing page "_s), qPrintable(during->title));
        QVERIFY(during->pages > 0);
        // While laying out, save and print are disabled and the cancel action is offered.
        QVERIFY(!during->save);
        QVERIFY(!during->print);
        QVERIFY(during->cancel);
        QCOMPARE(during->chosen, 0);
        QVERIFY(after);
        QVERIFY(after->save);
        QVERIFY(after->print);
        QVERIFY(!after->cancel);
        // Only the save after the whole is shown reaches the chooser.
        QCOMPARE(after->chosen, 1);
        // The whole report has more pages than were shown part way.
        QVERIFY(after->pages > during->pages);
        QCOMPARE(pdfPageCount(readFile(out.filePath(u"whole.pdf"_s))), after->pages);
    }

    // Saves a small document and checks that the file is a PDF with an A4 media box, and that a
    // save into a missing folder fails.
    void savePdfWritesAnA4Document()
    {
        QTemporaryDir out;
        const QString fileName = out.filePath(u"due.pdf"_s);
        // Writes an existing file first, so the save must replace it.
        writeFile(fileName, "stale");
        QTextDocument document;
        document.setHtml(u"<h1>Due List</h1><p>房租</p>"_s);
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());

        QVERIFY(TFrmReportForm::SavePdf(document, a4, fileName));
        const QByteArray pdf = readFile(fileName);
        QVERIFY(pdf.startsWith("%PDF-"));
        // A4 in points, as the page's media box.
        QVERIFY(pdf.contains("/MediaBox [0 0 595"));
        // A path in a folder that does not exist makes SavePdf return false.
        QVERIFY(!TFrmReportForm::SavePdf(document, a4, out.filePath(u"missing/folder/due.pdf"_s)));
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestReport; the moc
// include provides the meta-object for the Q_OBJECT class in this file.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
