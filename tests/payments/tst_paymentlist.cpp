/*
 * Drives the income-and-expense window, TfrmPaymentListForm, against a sample book that is opened
 * fresh for each test in a temporary program folder. Tests reach the window's two tabs, the item
 * definitions and the due list, through object names and the form's accessors. Modal dialogs,
 * save-file choosers and the report preview are replaced by hooks (SetDialogRunner,
 * SetSaveFileChooser, SetPreviewHook), so every path runs without a user. The helpers in the
 * anonymous namespace insert items with plain SQL, read ids back from the table and from the grid,
 * and set the due period. Exported files are read back by Python scripts beside the source, and
 * their JSON output is compared.
 */
#include "core/data/Connection.h"
#include "gui/base/DataGrid.h"
#include "core/values/DisplayFormat.h"
#include "gui/payments/PaymentEditForm.h"
#include "gui/payments/BalanceChart.h"
#include "core/data/DbError.h"
#include "core/due/OccurrenceBook.h"
#include "gui/payments/DueTab.h"
#include "gui/payments/OccurrenceForm.h"
#include "TwoPeople.h"
#include "gui/payments/PaymentListForm.h"
#include "gui/payments/StartingBalanceForm.h"
#include "gui/payments/PaymentQueryForm.h"
#include "core/base/ProgramDir.h"
#include "core/data/Query.h"
#include "gui/payments/Report.h"
#include "gui/payments/SelectGroupForm.h"
#include "core/data/Tdm.h"
#include "TestEngine.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLegend>
#include <QChart>
#include <QLayout>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Colour the grids use to warn. It is the text colour of a negative amount in the definitions and
// of income in the due list, and the background of a status marked Ignore. cellColours results are
// compared with it exactly.
const QColor Alert(255, 89, 89);
// Background that the grids give to cells of the selected row. Cells of rows that are neither
// selected nor flagged get an invalid colour instead.
const QColor Selected(255, 240, 210);

// Reads every IncID straight from xt_td_Payment in ascending order, without going through the
// window. A test can then compare what is stored with what the grid shows. The sample book holds
// 19 items until a test changes it.
QList<qint64> idsInBook()
{
    Query q(dm->adc);
    dm->RunSql(&q, u"select IncID from xt_td_Payment order by IncID"_s, 1);
    QList<qint64> ids;
    for (int r = 0; r < q.RecordCount(); ++r)
        ids << q.value(r, 0).toLongLong();
    return ids;
}

// Collects the IncID of each row of the window's definitions query, in the query's row order. The
// field index is looked up by name, so the helper works whatever columns the view returns.
QList<qint64> idsInList(const TfrmPaymentListForm &window)
{
    const Query *q = window.aq_Data();
    QList<qint64> ids;
    for (int r = 0; r < q->RecordCount(); ++r)
        ids << q->value(r, q->fieldIndex(u"IncID"_s)).toLongLong();
    return ids;
}

// IncID of the definitions query's current row. This is the row the window keeps or moves to after
// edits, deletes and reloads.
qint64 currentId(const TfrmPaymentListForm &window)
{
    return window.aq_Data()->value(u"IncID"_s).toLongLong();
}

// Inserts one item with SQL built by substitution, so a description must not contain a single
// quote. Amount is spliced unquoted, which lets callers pass literals such as null or 1e15. The
// multi-argument arg fills %2 to %5 in one pass. Because %5 appears twice, DateEnd always equals
// DateBegin. HasEnd is '0', and every item goes to account 1.
void insertItem(int id, const QString &description, const QString &amount, const QString &type,
                const QString &begin, const QString &frequency, int group)
{
    dm->adc->Execute(u"insert into xt_td_Payment (IncID, Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                     "GroupID, FrequencyID, AccountID) values (%1, '%2', %3, '%4', '%5', '%5', '0', %6, '%7', 1)"_s
                         .arg(id)
                         .arg(description, amount, type, begin)
                         .arg(group)
                         .arg(frequency));
}

// Three items of March 2030: an income of 1000 on the 1st, expenses of 300 on
// the 5th and 200 on the 20th, two of them with Chinese descriptions.
void useMarchItems()
{
    // Clears every item so that March 2030 holds exactly these three due rows. The ids go in out
    // of IncID order, so any order a test sees comes from the window's own sorting.
    dm->adc->Execute(u"delete from xt_td_Payment"_s);
    insertItem(103, u"电费 Electricity"_s, u"200"_s, u"0"_s, u"2030-03-20"_s, u"01"_s, 1);
    // The income is the only item in group 2; both expenses are in group 1. The group-filter tests
    // rely on this split.
    insertItem(101, u"Salary March"_s, u"1000"_s, u"1"_s, u"2030-03-01"_s, u"01"_s, 2);
    insertItem(102, u"房租 三月"_s, u"300"_s, u"0"_s, u"2030-03-05"_s, u"01"_s, 1);
}

// Sets the period through the date pickers, as a user would. Each picker change can recompute the
// list, so the list covers the whole period only after both calls.
void showPeriod(TfrmPaymentListForm &window, QDate begin, QDate end)
{
    window.dueTab()->dtpEnd()->setDate(end);
    window.dueTab()->dtpBegin()->setDate(begin);
}

// Page 1 is the due tab. The first switch to it computes the due list for the current month.
void openDueTab(TfrmPaymentListForm &window)
{
    window.findChild<QTabWidget *>(u"pgList"_s)->setCurrentIndex(1);
}

// Page 0 is the definitions list. Returning to it reloads the items and keeps the item that was
// current.
void openDefinitionsTab(TfrmPaymentListForm &window)
{
    window.findChild<QTabWidget *>(u"pgList"_s)->setCurrentIndex(0);
}

// Text of a due-grid cell, found by the column caption a user sees rather than by index. An
// unknown caption yields the marker "<no column>", which then fails the comparison visibly.
QString cell(const TfrmPaymentListForm &window, int row, const QString &caption)
{
    const DataGrid *grid = window.dueTab()->grdDue();
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).caption == caption)
            return grid->cellText(row, c);
    return u"<no column>"_s;
}

// Column index of a due-grid caption, or -1 when no column has it. Calls such as cellColours take
// this index.
int dueColumn(const TfrmPaymentListForm &window, const QString &caption)
{
    const DataGrid *grid = window.dueTab()->grdDue();
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).caption == caption)
            return c;
    return -1;
}

// Status of every row in the due list model itself, not the grid's text, in the list's row order.
QStringList statuses(const TfrmPaymentListForm &window)
{
    QStringList out;
    for (const DueRow &r : window.dueTab()->dueList().rows())
        out << r.Status;
    return out;
}

// Clicks the centre of column 1 of the row and then double-clicks it, so the row is selected
// before the double click acts. A failing QVERIFY here returns only from this helper, not from the
// calling test.
void doubleClickDueRow(TfrmPaymentListForm &window, int row)
{
    QTableView *view = window.dueTab()->grdDue()->view();
    const QRect rect = view->visualRect(view->model()->index(row, 1));
    QVERIFY(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// First day of the month that lies shift months from today. addMonths crosses year ends, so a
// shift of -1 in January gives 1 December of the year before.
QDate monthStart(int shift)
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addMonths(shift);
}

// Last day of that month, taken from daysInMonth of its first day. For February 2028 that is the
// 29th.
QDate monthEnd(int shift)
{
    const QDate begin = monthStart(shift);
    return QDate(begin.year(), begin.month(), begin.daysInMonth());
}

// Refusal text shared by the starting-balance tests, which compare whole messages against it.
const QString BalanceRangeMessage = u"Please input the balance as a plain number above -100,000,000,000,000 and below 100,000,000,000,000 "
                      u"with at most 4 decimals and at most 15 digits, for example 1250.50 or -80!"_s;

// A date in the default locale's short format, the same form the grid, the report and the export
// headings use.
QString shortDate(QDate date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

}

// Each private slot is a test case. Qt Test runs initTestCase once, then calls init before and
// cleanup after every case. A slot ending in _data feeds rows to the slot of the same name.
class TestPaymentList : public QObject
{
    Q_OBJECT

private:
    // Program folder of the running test. Resetting it in cleanup removes whatever the test wrote
    // there, such as ini files.
    std::unique_ptr<TempProgramDir> m_dir;
    // Path of a Python interpreter that has the xlrd module. The checks that read an export back
    // skip when this is empty.
    QString m_python;

    // Runs read_xls.py on an exported file and parses its standard output as a JSON object into
    // *book. On a timeout after 60 seconds, a crash or a non-zero exit code, it prints the
    // script's standard error and returns false. Otherwise it prints each structure problem the
    // script reports, and succeeds only when there are no problems and at least one sheet.
    bool readXls(const QString &file, QJsonObject *book)
    {
        QProcess p;
        p.start(m_python, {QFINDTESTDATA("read_xls.py"), file});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << "read_xls.py failed:" << QString::fromUtf8(p.readAllStandardError());
            return false;
        }
        *book = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        const QJsonArray problems = book->value(u"problems"_s).toArray();
        for (const QJsonValue &problem : problems)
            qWarning().noquote() << "structure:" << problem.toString();
        return problems.isEmpty() && !book->value(u"sheets"_s).toArray().isEmpty();
    }

    // Same process handling for read_sheet.py, which reads workbooks and CSV files. Any failure
    // returns an empty object. The callers' lookups then yield empty arrays, and their comparisons
    // fail instead of crashing.
    QJsonObject readSheet(const QString &file)
    {
        QProcess p;
        p.start(m_python, {QFINDTESTDATA("read_sheet.py"), file});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << "read_sheet.py failed:" << QString::fromUtf8(p.readAllStandardError());
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private Q_SLOTS:
    // The reader script must sit beside the source. PythonWith's result may be empty, and the
    // read-back checks test for that later.
    void initTestCase()
    {
        QVERIFY2(!QFINDTESTDATA("read_xls.py").isEmpty(), "read_xls.py not found beside the test source");
        m_python = PythonWith(u"xlrd"_s);
    }

    // Every test gets a new program folder and a newly opened sample book, so no test sees
    // another's changes to items, settings or ini files.
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(OpenTestBook());
    }

    // The preview hook is set through a static function and outlives the test's window. It is
    // cleared here in case a test fails before its own guard runs. The folder is removed last.
    void cleanup()
    {
        TFrmReportForm::SetPreviewHook({});
        m_dir.reset();
    }

    // Checks the window as it is built: names, captions, tabs and toolbar; how the definitions
    // load; the due tab's controls and grid columns; and the empty totals before any due list is
    // computed.
    void layout()
    {
        TfrmPaymentListForm window(nullptr, u"0"_s);
        window.setProperty("Hint", u"0201"_s);
        QCOMPARE(window.objectName(), u"frmPaymentListForm"_s);
        QCOMPARE(window.windowTitle(), u"Income & Expense"_s);
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window.findChild<QLabel *>(u"lblTopic"_s)->text(), u"Income and payment"_s);
        QCOMPARE(window.findChild<QLabel *>(u"lblTopicDescrib"_s)->text(), u"Record your payment Info"_s);
        auto *pages = window.findChild<QTabWidget *>(u"pgList"_s);
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), u"Income and Expense"_s);
        QCOMPARE(pages->tabText(1), u"Due list"_s);
        QCOMPARE(pages->currentIndex(), 0);

        QStringList captions, hints, shown;
        // Walks the toolbar layout in order and keeps only tool buttons. Captions and tooltips
        // include hidden buttons, but "shown" keeps only visible ones, so the lists differ by
        // exactly the Help button.
        QLayout *bar = window.findChild<QWidget *>(u"plToolbar"_s)->layout();
        for (int i = 0; i < bar->count(); ++i)
            if (auto *b = qobject_cast<QToolButton *>(bar->itemAt(i)->widget())) {
                captions << b->text();
                hints << b->toolTip();
                if (!b->isHidden())
                    shown << b->text();
            }
        QCOMPARE(captions, QStringList({u"New(&A)"_s, u"Edit(&E)"_s, u"Delete(&D)"_s, u"Search(&Q)"_s,
                                        u"Custom(&U)"_s, u"Help(&F)"_s, u"Export(&X)"_s, u"Close(&C)"_s}));
        QCOMPARE(hints, QStringList({u"Alt+A"_s, u"Alt+E"_s, u"Alt+D"_s, u"Alt+Q"_s, u"Alt+U"_s, u"Alt+F"_s,
                                     u"Alt+X"_s, u"Alt+C"_s}));
        QCOMPARE(shown, QStringList({u"New(&A)"_s, u"Edit(&E)"_s, u"Delete(&D)"_s, u"Search(&Q)"_s,
                                     u"Custom(&U)"_s, u"Export(&X)"_s, u"Close(&C)"_s}));

        // Definitions: loaded at creation in IncID order, several rows selectable.
        QCOMPARE(window.aq_Data()->sql(), u"select * from xt_vd_Payment where 1=1  order by IncID"_s);
        QCOMPARE(idsInList(window), idsInBook());
        QVERIFY(window.grdData()->multiSelect());
        // Right after loading, the status text ends with a period. After a row change it uses the
        // other wording, so both formats are pinned.
        QCOMPARE(window.StatusText(), u"Record count:19."_s);
        window.aq_Data()->setRow(4);
        QCOMPARE(window.StatusText(), u" Record count: 19"_s);
        // Emitting the width signal by hand makes the window save its column widths. The ini
        // section is named from the view followed by the form's object name.
        Q_EMIT window.grdData()->ChangedColumnsWidth();
        QFile widths(ProgramDir() + u"ini/Width.ini"_s);
        QVERIFY(widths.open(QIODevice::ReadOnly));
        QVERIFY(widths.readAll().contains("[xt_vd_PaymentfrmPaymentListForm]"));
        widths.close();

        // Due tab: picture buttons without captions, then the period and the commands.
        for (const char *name : {"btnYearPrior", "btnMonthPrior", "btnThisMonth", "btnMonthNext", "btnYearNext"}) {
            auto *b = window.findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(b && b->text().isEmpty() && !b->icon().isNull(), name);
        }
        QCOMPARE(window.findChild<QLabel *>(u"lblFrom"_s)->text(), u"from"_s);
        QCOMPARE(window.findChild<QLabel *>(u"lblTo"_s)->text(), u"to"_s);
        QStringList commands;
        for (const char *name : {"btnEditItem", "btnFilterGroup", "btnPrint", "btnExport"})
            commands << window.findChild<QPushButton *>(QLatin1String(name))->text();
        QCOMPARE(commands, QStringList({u"Edit Item"_s, u"Filter Group"_s, u"Print"_s, u"Export"_s}));

        const DataGrid *due = window.dueTab()->grdDue();
        // The due grid allows one selected row only, unlike the definitions grid.
        QVERIFY(!due->multiSelect());
        struct Expected
        {
            QString field, caption;
            int width;
            QString format;
            bool visible;
        };
        // Order matters: each entry is compared with the grid column at the same index. PK and
        // PaymentIncID are hidden, so only their field names and visibility are checked.
        const QList<Expected> expected{
            {u"Date"_s, u"Date"_s, 99, u"short date"_s, true},
            {u"Description"_s, u"Description"_s, 188, QString(), true},
            {u"Charge"_s, u"Income"_s, 100, u"#,###.##"_s, true},
            {u"Payment"_s, u"Expense"_s, 104, u"#,###.##"_s, true},
            {u"Balance"_s, u"Balance"_s, 133, u"#,###.##"_s, true},
            {u"Status"_s, u"Status"_s, 114, QString(), true},
            {u"PK"_s, u"PK"_s, 0, QString(), false},
            {u"PaymentIncID"_s, u"PaymentIncID"_s, 0, QString(), false},
        };
        QCOMPARE(due->columnCount(), expected.size());
        for (int c = 0; c < expected.size(); ++c) {
            const Expected &e = expected.at(c);
            QCOMPARE(due->column(c).fieldName, e.field);
            QCOMPARE(due->columnVisible(c), e.visible);
            if (!e.visible)
                continue;
            QCOMPARE(due->column(c).caption, e.caption);
            QCOMPARE(due->columnWidth(c), e.width);
            QCOMPARE(due->column(c).displayFormat, e.format);
        }
        QCOMPARE(window.findChild<QLabel *>(u"lblIncome"_s)->text(), u"income:"_s);
        QCOMPARE(window.findChild<QLabel *>(u"lblExpense"_s)->text(), u"expense:"_s);
        QCOMPARE(window.findChild<QLabel *>(u"lblEndingBalance"_s)->text(), u"Ending balance:"_s);
        // Before any due list is computed, each total box is read-only and shows ".00" for zero.
        for (QLineEdit *box : {window.dueTab()->edtIncome(), window.dueTab()->edtExpense(), window.dueTab()->edtEndingBalance()}) {
            QVERIFY(box->isReadOnly());
            QCOMPARE(box->text(), u".00"_s);
        }
        // Panel 1 holds the double-click hint and panel 2 the group filter state. Panel 0, the
        // record count, is checked once a list exists.
        QCOMPARE(window.dueTab()->DueStatusText(1), u"double click row set  ignore"_s);
        QCOMPARE(window.dueTab()->DueStatusText(2), u"no group selected"_s);
        QVERIFY(!window.dueTab()->DueListComputed());
    }

    // The shipped column choice hides ids and codes and shows the readable kind
    // and end of each item; the chooser still offers every column of the view.
    void shippedColumnChoice()
    {
        // Copies the shipped Customer.ini into this test's program folder before the window is
        // created, so the window reads it on creation.
        QVERIFY(QFile::copy(QStringLiteral(TELLMONT_LAYOUT_DIR) + u"/ini/Customer.ini"_s,
                            ProgramDir() + u"ini/Customer.ini"_s));
        TfrmPaymentListForm window(nullptr, u"0"_s);
        DataGrid *grid = window.grdData();
        QStringList shown;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnVisible(c))
                shown << grid->column(c).fieldName;
        QCOMPARE(shown, QStringList({u"Description"_s, u"Amount"_s, u"DateBegin"_s, u"GroupName"_s, u"Frequency"_s,
                                     u"Kind"_s, u"Ends"_s}));
        // Hidden columns still exist in the grid and columnByField finds them. That is what lets
        // the chooser offer every column.
        for (const char *hidden : {"IncID", "Type", "HasEnd", "GroupID", "FrequencyID", "AccountID"})
            QVERIFY2(grid->columnByField(QLatin1String(hidden)) >= 0, hidden);

        Query *q = window.aq_Data();
        const int kind = grid->columnByField(u"Kind"_s);
        const int ends = grid->columnByField(u"Ends"_s);
        // Locate moves the query's current row to the item, and q->row() then gives the grid row
        // to read.
        QVERIFY(q->Locate(u"IncID"_s, 9));
        QCOMPARE(grid->cellText(q->row(), kind), u"Expense"_s);
        // Item 9 of the sample book ends on this date, shown in the locale's short format.
        QCOMPARE(grid->cellText(q->row(), ends), QLocale().toString(QDate(2029, 4, 30), QLocale::ShortFormat));
        QVERIFY(q->Locate(u"IncID"_s, 1));
        QCOMPARE(grid->cellText(q->row(), kind), u"Income"_s);
        // Item 1 has no end, which the grid shows as text instead of a date.
        QCOMPARE(grid->cellText(q->row(), ends), u"no end"_s);
    }

    // Until the user sets a width, every description of the sample book reads
    // whole in the list.
    void descriptionsReadWhole()
    {
        // Each description is measured with the grid's own font. It must fit with 8 pixels to
        // spare, so a text only just narrower than the column still fails.
        TfrmPaymentListForm window(nullptr, u"0"_s);
        DataGrid *grid = window.grdData();
        const int column = grid->columnByField(u"Description"_s);
        QVERIFY(column >= 0);
        const QFontMetrics metrics(grid->view()->font());
        Query *q = window.aq_Data();
        QVERIFY(q->RecordCount() > 10);
        for (int r = 0; r < q->RecordCount(); ++r) {
            const QString text = grid->cellText(r, column);
            QVERIFY2(metrics.horizontalAdvance(text) + 8 <= grid->columnWidth(column), qPrintable(text));
        }
    }

    // A window lower than its design (a small screen) gives the header's second
    // line and the chart's legend to the list; a tall one shows them.
    void smallWindowGivesTheListRoom_data()
    {
        // An 815-pixel-wide window at two heights. At 505 the header's second line and the legend
        // must give way; at 705 both must show.
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("full");
        QTest::newRow("1024 x 600 screen") << 505 << false;
        QTest::newRow("1280 x 800 screen") << 705 << true;
    }

    void smallWindowGivesTheListRoom()
    {
        QFETCH(int, height);
        QFETCH(bool, full);
        TfrmPaymentListForm window(nullptr, u"0"_s);
        // The window lives on the stack but is shown. With delete-on-close off, closing it can
        // never delete a stack object.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(815, height);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        openDueTab(window);
        auto *chart = window.findChild<BalanceChart *>(u"chtBalance"_s);
        QVERIFY(chart);
        // Layout settles only after events run, so QTRY waits for the chart to become visible.
        QTRY_VERIFY(chart->isVisible());
        QCOMPARE(window.findChild<QLabel *>(u"lblTopicDescrib"_s)->isVisible(), full);
        // The legend follows the chart height against LegendHeightFrom, and that threshold must
        // fall between the chart heights of the two window sizes.
        QCOMPARE(chart->chart()->legend()->isVisible(), chart->height() >= BalanceChart::LegendHeightFrom);
        QCOMPARE(chart->height() >= BalanceChart::LegendHeightFrom, full);
        QVERIFY(chart->height() >= chart->minimumHeight());
        QTableView *view = window.dueTab()->grdDue()->view();
        // Counts the whole rows that fit in the grid viewport at the default row height. At least
        // ten must fit at either window height.
        const int rows = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= 10, qPrintable(QString::number(rows)));
        // Hidden and shown again, the chart comes back without taking the rows.
        window.findChild<QPushButton *>(u"btnChart"_s)->click();
        window.findChild<QPushButton *>(u"btnChart"_s)->click();
        QTRY_VERIFY(chart->isVisible());
        QTRY_VERIFY(view->viewport()->height() / view->verticalHeader()->defaultSectionSize() >= 10);
    }

    // Opening the due tab for the first time computes the list once, for the current month with no
    // group filter, and changes the header captions. Going back reloads the definitions without
    // computing again.
    void firstDueTabShowsThisMonth()
    {
        TfrmPaymentListForm window(nullptr, u"0"_s);
        // The spy starts after construction, which leaves the due list uncomputed, as the layout
        // test shows. Opening the tab must therefore refresh exactly once.
        QSignalSpy refreshed(window.dueTab(), &DueTab::DueListRefreshed);
        // In the sample book's IncID order, row 7 holds IncID 8. The test later checks that this
        // item is still current after the round trip.
        window.aq_Data()->setRow(7);
        openDueTab(window);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(window.findChild<QLabel *>(u"lblTopic"_s)->text(), u"Due List"_s);
        QCOMPARE(window.findChild<QLabel *>(u"lblTopicDescrib"_s)->text(), u"Display due list"_s);
        QCOMPARE(window.dueTab()->dtpBegin()->date(), monthStart(0));
        QCOMPARE(window.dueTab()->dtpEnd()->date(), monthEnd(0));
        QCOMPARE(window.dueTab()->dueList().PeriodBegin, monthStart(0));
        QCOMPARE(window.dueTab()->dueList().PeriodEnd, monthEnd(0));
        QVERIFY(window.dueTab()->dueList().GroupFilter.isEmpty());
        QCOMPARE(window.dueTab()->DueStatusText(2), u"no group selected"_s);
        // The sample book has due rows in every month from now on.
        const int count = window.dueTab()->dueList().RecordCount();
        QVERIFY(count > 0);
        // Grid rows match due-list rows one for one, and panel 0 shows their count.
        QCOMPARE(window.dueTab()->grdDue()->view()->model()->rowCount(), count);
        QCOMPARE(window.dueTab()->DueStatusText(0), u"Recordcount :"_s + QString::number(count));
        for (int r = 0; r < count; ++r) {
            // Column 0 is the Date column, read as a QDate value rather than as text.
            const QDate date = window.dueTab()->grdDue()->cellValue(r, 0).toDate();
            QVERIFY(date >= monthStart(0) && date <= monthEnd(0));
        }

        // Back on the definitions: reloaded and on the item that was current.
        openDefinitionsTab(window);
        QCOMPARE(window.findChild<QLabel *>(u"lblTopic"_s)->text(), u"income and expense"_s);
        QCOMPARE(window.findChild<QLabel *>(u"lblTopicDescrib"_s)->text(), u"Definition of income and expense items"_s);
        QCOMPARE(currentId(window), 8);
        // Returning to the definitions does not recompute the due list.
        QCOMPARE(refreshed.count(), 1);
    }

    // Only a saved new item, an edit or a delete sets ItemsChanged. No change and a cancelled new
    // item leave the computed list as it was.
    void itemChangesRecomputeOnTabSwitch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("recomputed");
        QTest::newRow("no change") << u"none"_s << false;
        QTest::newRow("new item saved") << u"new"_s << true;
        QTest::newRow("new item cancelled") << u"new cancelled"_s << false;
        QTest::newRow("item edited") << u"edit"_s << true;
        QTest::newRow("item deleted") << u"delete"_s << true;
    }

    // Marks due row 1 Ignore, changes the items in one of five ways, then returns to the due tab.
    // The mark survives only when nothing changed, because a recompute builds fresh rows.
    void itemChangesRecomputeOnTabSwitch()
    {
        QFETCH(QString, change);
        QFETCH(bool, recomputed);

        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        const int before = window.dueTab()->dueList().RecordCount();
        QVERIFY(before > 1);
        // A double click on due row 1 marks it Ignore. The mark lives only in the computed list,
        // so it shows whether the list was recomputed later.
        window.dueTab()->grdDueDblClick(1);
        QCOMPARE(window.dueTab()->dueList().rows().at(1).Status, u"Ignore"_s);
        openDefinitionsTab(window);

        QSignalSpy refreshed(window.dueTab(), &DueTab::DueListRefreshed);
        int mode = -1;
        QString key;
        // The runner stands in for the modal editor. It records the editor's mode and key, then
        // either rejects or writes to the book itself before accepting, as the editor's OK would.
        window.SetDialogRunner([&](QDialog *dialog) {
            auto *editor = qobject_cast<TfrmPaymentEditForm *>(dialog);
            if (!editor)
                return int(QDialog::Rejected);
            mode = editor->Mode;
            key = editor->KeyValue;
            if (change == u"new cancelled")
                return int(QDialog::Rejected);
            if (change == u"new")
                insertItem(500, u"Bonus"_s, u"77"_s, u"1"_s, QDate::currentDate().toString(Qt::ISODate), u"01"_s, 2);
            else
                dm->adc->Execute(u"update xt_td_Payment set Description='Renamed' where IncID="_s + key);
            return int(QDialog::Accepted);
        });
        MessageRecorder messages;
        if (change.startsWith(u"new"))
            window.SBAddClick();
        if (change == u"edit") {
            // Row 2 holds IncID 3. The editor must open in mode 0 with key "3", and the item stays
            // current after the reload.
            window.aq_Data()->setRow(2);
            window.SBEditClick();
            QCOMPARE(mode, 0);
            QCOMPARE(key, u"3"_s);
            QCOMPARE(currentId(window), 3);
        }
        if (change == u"delete") {
            // Row 18 is the last of the 19 items. The Yes answer is queued before the window asks.
            window.grdData()->selectRow(18);
            messages.answer(QMessageBox::Yes);
            window.deleteSelectedRows();
        }
        if (change.startsWith(u"new")) {
            QCOMPARE(mode, 1);
            // A saved new item makes 20 rows and becomes current; a cancelled one leaves 19.
            QCOMPARE(idsInList(window).size(), change == u"new" ? 20 : 19);
            if (change == u"new")
                QCOMPARE(currentId(window), 500);
        }
        QCOMPARE(window.dueTab()->ItemsChanged, recomputed);

        // Returning to the due tab recomputes only when ItemsChanged was set, and the flag is
        // clear afterwards in every case.
        openDueTab(window);
        QCOMPARE(refreshed.count(), recomputed ? 1 : 0);
        QVERIFY(!window.dueTab()->ItemsChanged);
        // A recompute drops the Ignore mark, so row 1 reads "count" again.
        QCOMPARE(statuses(window).count(u"Ignore"_s), recomputed ? 0 : 1);
        QCOMPARE(cell(window, 1, u"Status"_s), recomputed ? u"count"_s : u"Ignore"_s);
        if (change == u"new")
            QCOMPARE(window.dueTab()->dueList().RecordCount(), before + 1);

        // Switching again without a change keeps what is shown.
        openDefinitionsTab(window);
        openDueTab(window);
        QCOMPARE(refreshed.count(), recomputed ? 1 : 0);
    }

    // Each row gives the grid rows to select in order, the answer to the delete question, the
    // IncIDs whose deletes must run in that order, and the current row afterwards.
    void deleteSelectedItems_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<qint64>>("deleted");
        QTest::addColumn<int>("rowAfter");

        // Rows 2, 9 and 5 hold IncIDs 3, 10 and 6. Row 5 is selected last, and index 5 is still
        // current in the shorter list.
        QTest::newRow("three rows, current row kept") << QList<int>({2, 9, 5}) << int(QMessageBox::Yes)
                                                      << QList<qint64>({3, 10, 6}) << 5;
        // The last three rows go, so the old index no longer exists and the current row moves to
        // the first.
        QTest::newRow("three rows, current row gone") << QList<int>({16, 17, 18}) << int(QMessageBox::Yes)
                                                      << QList<qint64>({17, 18, 19}) << 0;
        // With No, nothing is deleted and row 2, the last one selected, stays current.
        QTest::newRow("answer No") << QList<int>({0, 1, 2}) << int(QMessageBox::No) << QList<qint64>() << 2;
    }

    void deleteSelectedItems()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, answer);
        QFETCH(QList<qint64>, deleted);
        QFETCH(int, rowAfter);

        TfrmPaymentListForm window(nullptr, u"0"_s);
        window.setProperty("Hint", u"0201"_s);
        bool first = true;
        // The first call replaces the selection; later calls pass true so that rows are added.
        for (int row : std::as_const(selected)) {
            window.grdData()->selectRow(row, !first);
            first = false;
        }
        // selectedRows keeps the order in which rows were selected, not sorted order.
        QCOMPARE(window.grdData()->selectedRows(), selected);
        // The expected book afterwards is the current one minus the ids due to be deleted; with
        // No, that is the whole book.
        QList<qint64> remaining = idsInBook();
        for (qint64 id : std::as_const(deleted))
            remaining.removeOne(id);

        MessageRecorder messages;
        messages.answer(QMessageBox::StandardButton(answer));
        // Records every statement run on the connection, so the exact delete texts can be
        // compared.
        StatementLog log(dm->adc);
        QVERIFY(log.isValid());
        window.findChild<QToolButton *>(u"RzToolButton2"_s)->click();

        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.lastText(), u"do you want to delete the record?"_s);
        QCOMPARE(messages.messages().first().caption, u"Message"_s);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QStringList statements;
        for (qint64 id : std::as_const(deleted))
            statements << u"delete from xt_td_Payment where 1=1  and IncID="_s + QString::number(id);
        // One delete per selected item, each built on the window's base where clause, in selection
        // order. A No answer logs none.
        QCOMPARE(log.startingWith(u"delete"_s), statements);
        QCOMPARE(idsInBook(), remaining);
        QCOMPARE(idsInList(window), remaining);
        QCOMPARE(window.aq_Data()->row(), rowAfter);
        // Only a delete that actually happened marks the due list stale. After it, the selection
        // shrinks to the current row.
        QCOMPARE(window.dueTab()->ItemsChanged, !deleted.isEmpty());
        if (!deleted.isEmpty())
            QCOMPARE(window.grdData()->selectedRows(), QList<int>({rowAfter}));
    }

    // Two guards come before the delete question. With no selection the window asks the user to
    // select rows. With an empty list it deletes nothing and shows no box at all.
    void deleteGuards()
    {
        TfrmPaymentListForm window(nullptr, u"0"_s);
        MessageRecorder messages;
        window.grdData()->clearSelection();
        window.deleteSelectedRows();
        QCOMPARE(messages.texts(), QStringList({u"please select the data you want to delete."_s}));
        QCOMPARE(messages.messages().first().caption, u"Message"_s);
        QCOMPARE(idsInBook().size(), 19);
        QVERIFY(!window.dueTab()->ItemsChanged);

        messages.clear();
        // WhereText is a SqlClause of text and bound values. " and 1=0" makes the reload return no
        // rows.
        window.WhereText = {u" and 1=0"_s, {}};
        window.LoadList();
        QCOMPARE(window.StatusText(), u"Record count:0."_s);
        window.deleteSelectedRows();
        QCOMPARE(messages.count(), 0);
    }

    // A double click on the definitions grid opens the editor on that row's item. With an empty
    // list, the edit button only reports that there is no data.
    void editFromTheDefinitions()
    {
        TfrmPaymentListForm window(nullptr, u"0"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int runs = 0;
        QString key;
        int mode = -1;
        window.SetDialogRunner([&](QDialog *dialog) {
            ++runs;
            auto *editor = qobject_cast<TfrmPaymentEditForm *>(dialog);
            mode = editor ? editor->Mode : -1;
            key = editor ? editor->KeyValue : QString();
            return int(QDialog::Accepted);
        });
        // A double click on a row opens the editor on that item.
        QTableView *view = window.grdData()->view();
        // Row 6 holds IncID 7. The single click makes it current before the double click.
        const QRect rect = view->visualRect(view->model()->index(6, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(runs, 1);
        QCOMPARE(mode, 0);
        QCOMPARE(key, u"7"_s);
        QCOMPARE(currentId(window), 7);
        // An accepted edit marks the due list stale, even though the runner changed nothing.
        QVERIFY(window.dueTab()->ItemsChanged);

        window.WhereText = {u" and 1=0"_s, {}};
        window.LoadList();
        MessageRecorder messages;
        window.findChild<QToolButton *>(u"SBEdit"_s)->click();
        QCOMPARE(runs, 1);
        QCOMPARE(messages.texts(), QStringList({u"No Data"_s}));
        // This caption is lower-case, unlike the delete prompts; the comparison pins it as it is.
        QCOMPARE(messages.messages().first().caption, u"message"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
    }

    // The query dialog is driven through the runner: it is shown, its description box is filled,
    // and its own OK handler sets the result. The window therefore builds its filter from the
    // dialog's state.
    void search()
    {
        TfrmPaymentListForm window(nullptr, u"0"_s);
        QString typed = u"rent"_s;
        bool cancel = false;
        window.SetDialogRunner([&](QDialog *dialog) {
            auto *query = qobject_cast<TfrmPaymentQueryForm *>(dialog);
            if (!query || cancel)
                return int(QDialog::Rejected);
            dialog->show();
            query->edtDescription()->setText(typed);
            query->btnOkClick();
            return query->result();
        });
        window.findChild<QToolButton *>(u"SBPrint"_s)->click();
        // The typed text becomes a bound LIKE pattern wrapped in % with a backslash escape. The
        // clause also has a second statement text; both texts are pinned.
        QCOMPARE(window.WhereText, SqlClause(u" and Description like ? escape '\\'"_s, {u"%rent%"_s},
                                                    u" and Description ILIKE ? collate tm_fold escape '\\'"_s));
        QCOMPARE(window.aq_Data()->sql(),
                 u"select * from xt_vd_Payment where 1=1  and Description like ? escape '\\' order by IncID"_s);
        // In the sample book only item 3 matches "rent".
        QCOMPARE(idsInList(window), QList<qint64>({3}));
        QCOMPARE(window.StatusText(), u"Record count:1."_s);

        // A cancelled search keeps the earlier filter and list.
        cancel = true;
        window.SBPrintClick();
        QCOMPARE(idsInList(window), QList<qint64>({3}));

        // The due list is not narrowed by the search.
        openDueTab(window);
        openDefinitionsTab(window);
        QCOMPARE(idsInList(window), QList<qint64>({3}));
    }

    // Each row ticks groups by name and then confirms or closes the dialog. It gives the resulting
    // group ids, the panel text and the number of refreshes. Closing keeps the Salary filter that
    // was set beforehand.
    void filterGroup_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("refreshes");

        QTest::newRow("two groups") << QStringList({u"Household"_s, u"Car"_s}) << true
                                    << u"1,4"_s << u"selected group:Household,Car"_s << 1;
        QTest::newRow("none ticked removes the filter") << QStringList() << true << QString()
                                                        << u"no group selected"_s << 1;
        QTest::newRow("closed") << QStringList({u"Salary"_s}) << false << u"2"_s
                                << u"selected group:Salary"_s << 0;
    }

    // Sets a Salary filter first, then opens the group dialog again with the row's choice. Every
    // due row shown must belong to an item that the resulting filter selects.
    void filterGroup()
    {
        QFETCH(QStringList, ticked);
        QFETCH(bool, confirmed);
        QFETCH(QString, ids);
        QFETCH(QString, panel);
        QFETCH(int, refreshes);

        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        const int unfiltered = window.dueTab()->dueList().RecordCount();
        QStringList tick;
        bool confirm = true;
        // The runner shows the dialog and sets each top-level group's tick by name from the tick
        // list, then presses OK or Close. tick and confirm are captured by reference, so assigning
        // them later changes what the next dialog does.
        window.SetDialogRunner([&](QDialog *dialog) {
            auto *groups = qobject_cast<TfrmSelectGroupForm *>(dialog);
            if (!groups)
                return int(QDialog::Rejected);
            dialog->show();
            QTreeWidget *tree = groups->tlGroup();
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *node = tree->topLevelItem(i);
                node->setCheckState(TfrmSelectGroupForm::ColSelect,
                                    tick.contains(node->text(TfrmSelectGroupForm::ColGroupName)) ? Qt::Checked
                                                                                                 : Qt::Unchecked);
            }
            if (confirm)
                groups->btnOkClick();
            else
                groups->btnCloseClick();
            return groups->result();
        });
        // Start from a filter on Salary, so that each row changes or keeps one.
        tick = {u"Salary"_s};
        window.dueTab()->btnFilterGroupClick();
        // Salary is group 2. The filter binds the id as a value instead of splicing it into the
        // text.
        QCOMPARE(window.dueTab()->dueList().GroupFilter, SqlClause({u" and GroupID in (?)"_s, {2LL}}));
        const int salaryRows = window.dueTab()->dueList().RecordCount();
        QVERIFY(salaryRows > 0 && salaryRows < unfiltered);

        // Counts only the refreshes of the second dialog.
        QSignalSpy refreshed(window.dueTab(), &DueTab::DueListRefreshed);
        tick = ticked;
        confirm = confirmed;
        window.findChild<QPushButton *>(u"btnFilterGroup"_s)->click();
        QCOMPARE(refreshed.count(), refreshes);
        QCOMPARE(window.dueTab()->dueList().GroupIds, ids);
        QCOMPARE(window.dueTab()->DueStatusText(2), panel);
        QCOMPARE(window.dueTab()->DueStatusText(0), u"Recordcount :"_s + QString::number(window.dueTab()->dueList().RecordCount()));

        // Every row shown belongs to an item of the chosen groups.
        Query items(dm->adc);
        const SqlClause filter = window.dueTab()->dueList().GroupFilter;
        dm->RunSql(&items, u"select IncID from xt_td_Payment where 1=1 "_s + filter.text, 1, filter.values);
        QSet<QString> allowed;
        for (int r = 0; r < items.RecordCount(); ++r)
            allowed << items.value(r, 0).toString();
        for (const DueRow &row : window.dueTab()->dueList().rows())
            QVERIFY2(allowed.contains(row.PaymentIncID), qPrintable(row.PaymentIncID));
        // An empty filter must give back every row of the unfiltered list.
        if (filter.isEmpty())
            QCOMPARE(window.dueTab()->dueList().RecordCount(), unfiltered);
    }

    // Edit Item opens the editor on the selected due row's item and recomputes afterwards. With no
    // rows it does nothing: no editor, no message, no refresh.
    void editItemOnTheDueTab()
    {
        useMarchItems();
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        int runs = 0;
        int mode = -1;
        QString key;
        window.SetDialogRunner([&](QDialog *dialog) {
            ++runs;
            auto *editor = qobject_cast<TfrmPaymentEditForm *>(dialog);
            mode = editor ? editor->Mode : -1;
            key = editor ? editor->KeyValue : QString();
            // Whatever item the editor got, its amount becomes 450.
            dm->adc->Execute(u"update xt_td_Payment set Amount=450 where IncID="_s + key);
            return int(QDialog::Accepted);
        });

        // Nothing falls due in January 2001: the button does nothing.
        showPeriod(window, QDate(2001, 1, 1), QDate(2001, 1, 31));
        QCOMPARE(window.dueTab()->dueList().RecordCount(), 0);
        QSignalSpy refreshed(window.dueTab(), &DueTab::DueListRefreshed);
        MessageRecorder messages;
        window.findChild<QPushButton *>(u"btnEditItem"_s)->click();
        QCOMPARE(runs, 0);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(refreshed.count(), 0);

        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        refreshed.clear();
        window.dueTab()->grdDue()->selectRow(1);
        window.findChild<QPushButton *>(u"btnEditItem"_s)->click();
        QCOMPARE(runs, 1);
        QCOMPARE(mode, 0);
        QCOMPARE(key, u"102"_s);
        QCOMPARE(refreshed.count(), 1);
        // Row 1 of March is the rent, IncID 102. Its expense now shows 450, and the expense total
        // is 450 + 200 = 650.00.
        QCOMPARE(cell(window, 1, u"Expense"_s), u"450"_s);
        QCOMPARE(window.dueTab()->edtExpense()->text(), u"650.00"_s);
    }

    // Checks amounts, running balances and totals for March with a large income. Then the Ignore
    // mark is toggled by double click and by Space, and its effect on the totals is checked.
    void totalsAndIgnoreToggle()
    {
        useMarchItems();
        // 1,234,567.5 exercises thousands separators and a single decimal digit in the grid.
        dm->adc->Execute(u"update xt_td_Payment set Amount=1234567.5 where IncID=101"_s);
        TfrmPaymentListForm window(nullptr, u"0"_s);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        openDueTab(window);

        // An empty period shows zero totals as ".00" and a count of 0.
        showPeriod(window, QDate(2001, 1, 1), QDate(2001, 1, 31));
        QCOMPARE(window.dueTab()->edtIncome()->text(), u".00"_s);
        QCOMPARE(window.dueTab()->edtExpense()->text(), u".00"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u".00"_s);
        QCOMPARE(window.dueTab()->DueStatusText(0), u"Recordcount :0"_s);

        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        QCOMPARE(window.dueTab()->DueStatusText(0), u"Recordcount :3"_s);
        QStringList shown;
        for (int r = 0; r < 3; ++r)
            shown << cell(window, r, u"Date"_s) + u'|' + cell(window, r, u"Description"_s) + u'|'
                    + cell(window, r, u"Income"_s) + u'|' + cell(window, r, u"Expense"_s) + u'|'
                    + cell(window, r, u"Balance"_s) + u'|' + cell(window, r, u"Status"_s);
        // Grid cells drop trailing zeros and leave zero amounts blank, while the total boxes show
        // two decimals. The balance runs 1,234,567.5, minus 300 gives 1,234,267.5, minus 200 gives
        // 1,234,067.5.
        QCOMPARE(shown, QStringList({
                            shortDate(QDate(2030, 3, 1)) + u"|Salary March|1,234,567.5||1,234,567.5|count"_s,
                            shortDate(QDate(2030, 3, 5)) + u"|房租 三月||300|1,234,267.5|count"_s,
                            shortDate(QDate(2030, 3, 20)) + u"|电费 Electricity||200|1,234,067.5|count"_s,
                        }));
        QCOMPARE(window.dueTab()->edtIncome()->text(), u"1,234,567.50"_s);
        QCOMPARE(window.dueTab()->edtExpense()->text(), u"500.00"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"1,234,067.50"_s);

        const int status = dueColumn(window, u"Status"_s);
        QColor background, text;
        doubleClickDueRow(window, 1);
        QCOMPARE(cell(window, 1, u"Status"_s), u"Ignore"_s);
        // Ignoring the 300 expense raises the ending balance by 300, to 1,234,367.50. The income
        // and expense boxes and the row's own balance cell stay as they were.
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"1,234,367.50"_s);
        QCOMPARE(window.dueTab()->edtIncome()->text(), u"1,234,567.50"_s);
        QCOMPARE(window.dueTab()->edtExpense()->text(), u"500.00"_s);
        QCOMPARE(cell(window, 1, u"Balance"_s), u"1,234,267.5"_s);
        window.dueTab()->grdDue()->cellColours(1, status, background, text);
        QCOMPARE(background, Alert);

        doubleClickDueRow(window, 1);
        QCOMPARE(cell(window, 1, u"Status"_s), u"count"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"1,234,067.50"_s);
        window.dueTab()->grdDue()->cellColours(1, status, background, text);
        // Back to "count", the status cell takes the selected row's background again.
        QCOMPARE(background, Selected);

        // An income row toggled lowers the ending balance by its amount.
        doubleClickDueRow(window, 0);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"-500.00"_s);

        // Space toggles the current row from the keyboard.
        window.dueTab()->grdDue()->selectRow(2);
        // Space on the selected row 2 also ignores the 200 expense: -500 + 200 = -300.00.
        QTest::keyClick(window.dueTab()->grdDue()->view(), Qt::Key_Space);
        QCOMPARE(cell(window, 2, u"Status"_s), u"Ignore"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"-300.00"_s);
    }

    // Skip, Paid, Back to the schedule on the current row, from the keyboard
    // and the menu; an item that goes takes its recorded occurrences with it.
    void occurrenceStatesOnTheDueTab()
    {
        // Two items that start in 2030 and each have one due row in March. The rent falls due
        // first, so it is row 0 and the salary is row 1.
        dm->adc->Execute(u"delete from xt_td_Payment"_s);
        insertItem(201, u"Rent"_s, u"500"_s, u"0"_s, u"2030-01-01"_s, u"05"_s, 1);
        insertItem(202, u"Salary"_s, u"3000"_s, u"1"_s, u"2030-01-25"_s, u"05"_s, 2);
        TfrmPaymentListForm window(nullptr, u"0"_s);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        DueTab *due = window.dueTab();
        QCOMPARE(statuses(window), QStringList({u"count"_s, u"count"_s}));

        // Skipping the salary removes its 3000 from the income total and from the running balance.
        // Its balance therefore equals the rent row's, and the ending balance is -500.
        due->grdDue()->selectRow(1);
        due->skipOccurrence();
        QCOMPARE(statuses(window), QStringList({u"count"_s, u"Skipped"_s}));
        QCOMPARE(due->edtIncome()->text(), u".00"_s);
        QCOMPARE(due->edtEndingBalance()->text(), u"-500.00"_s);
        QCOMPARE(cell(window, 1, u"Balance"_s), cell(window, 0, u"Balance"_s));
        QColor background, text;
        due->grdDue()->cellColours(1, dueColumn(window, u"Income"_s), background, text);
        // A skipped row's amounts are drawn in grey.
        QCOMPARE(text, QColor(150, 150, 150));

        // Paid later and less than planned.
        window.SetDialogRunner([](QDialog *dialog) {
            auto *form = qobject_cast<TfrmOccurrenceForm *>(dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->show();
            [&] {
                QCOMPARE(form->dateField()->date(), QDate(2030, 3, 1));
                QCOMPARE(form->amountField()->text(), u"500"_s);
            }();
            form->dateField()->setDate(QDate(2030, 3, 3));
            form->amountField()->setText(u"480"_s);
            form->noteField()->setText(u"late"_s);
            form->okButton()->click();
            return form->result();
        });
        due->grdDue()->selectRow(0);
        due->paidOccurrence();
        QCOMPARE(statuses(window), QStringList({u"Paid"_s, u"Skipped"_s}));
        // The stored occurrence is keyed by item and planned date, not by the date actually paid.
        QCOMPARE(OccurrenceBook::ReadAll(dm->adc).find(201, QDate(2030, 3, 1))->Note, u"late"_s);

        // A change takes a note as a payment does; the payment's note is offered.
        QString offered;
        // Accepts a change and keeps the note the form offered first.
        window.SetDialogRunner([&offered](QDialog *dialog) {
            auto *form = qobject_cast<TfrmOccurrenceForm *>(dialog);
            if (!form || !form->noteField())
                return int(QDialog::Rejected);
            offered = form->noteField()->text();
            form->noteField()->setText(u"moved by the bank"_s);
            form->okButton()->click();
            return form->result();
        });
        due->grdDue()->selectRow(0);
        due->changeOccurrence();
        QCOMPARE(offered, u"late"_s);
        // The change replaces the record under the same key, with its own state and the new note.
        const OccurrenceStates stored = OccurrenceBook::ReadAll(dm->adc);
        const OccurrenceState *changed = stored.find(201, QDate(2030, 3, 1));
        QVERIFY(changed);
        QCOMPARE(changed->State, OccurrenceState::Changed);
        QCOMPARE(changed->Note, u"moved by the bank"_s);
        // Paid again, as the rest of this walk expects.
        window.SetDialogRunner([](QDialog *dialog) {
            auto *form = qobject_cast<TfrmOccurrenceForm *>(dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->noteField()->setText(u"late"_s);
            form->okButton()->click();
            return form->result();
        });
        due->grdDue()->selectRow(0);
        due->paidOccurrence();
        QCOMPARE(statuses(window), QStringList({u"Paid"_s, u"Skipped"_s}));
        // The paid row shows the actual date, and the expense total shows the actual 480.
        QCOMPARE(cell(window, 0, u"Date"_s), shortDate(QDate(2030, 3, 3)));
        QCOMPARE(due->edtExpense()->text(), u"480.00"_s);
        // rowToActOn, the row the occurrence commands use, is the row just selected.
        QCOMPARE(due->grdDue()->rowToActOn(), 0);

        // The menu opens on the current row from the keyboard, offering what applies.
        auto *menu = due->findChild<QMenu *>(u"mnuOccurrence"_s);
        QVERIFY(menu);
        due->grdDue()->selectRow(1);
        // What the Menu key or Shift+F10 sends: a context menu event of the keyboard.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1));
        QApplication::sendEvent(due->grdDue()->view()->viewport(), &key);
        QTRY_VERIFY(menu->isVisible());
        // On the skipped row the first action is disabled and the fourth is enabled.
        QVERIFY(!menu->actions().at(0)->isEnabled());
        QVERIFY(menu->actions().at(3)->isEnabled());
        menu->hide();

        // Going back to the schedule asks first and names the item. No keeps the skip; Yes removes
        // it.
        MessageRecorder messages;
        messages.answer(QMessageBox::No);
        due->backToSchedule();
        QCOMPARE(statuses(window), QStringList({u"Paid"_s, u"Skipped"_s}));
        QVERIFY2(messages.lastText().contains(u"\"Salary\""_s), qPrintable(messages.lastText()));
        messages.answer(QMessageBox::Yes);
        due->backToSchedule();
        QCOMPARE(statuses(window), QStringList({u"Paid"_s, u"count"_s}));

        // Recorded anew by someone else since the list was read: refused, and
        // the list shows what is stored now.
        QVERIFY(OccurrenceBook::ReadAll(dm->adc).find(201, QDate(2030, 3, 1)));
        OccurrenceBook::Save(dm->adc, {201, QDate(2030, 3, 1), OccurrenceState::Paid, QDate(2030, 3, 4),
                                       Money::fromString(u"490"_s), u"theirs"_s});
        due->grdDue()->selectRow(0);
        messages.answer(QMessageBox::Yes);
        // The refusal comes out of backToSchedule as a RowConflict exception. The list is then
        // reread, and the expense shows the other session's 490.
        QVERIFY_THROWS_EXCEPTION(RowConflict, due->backToSchedule());
        QCOMPARE(statuses(window), QStringList({u"Paid"_s, u"count"_s}));
        QCOMPARE(due->edtExpense()->text(), u"490.00"_s);

        // Deleting the rent takes its recorded payment along, after one question
        // naming it, in one unit: a delete that fails keeps both.
        openDefinitionsTab(window);
        const int rentRow = int(idsInList(window).indexOf(201));
        QVERIFY(rentRow >= 0);
        AddRefusal(dm->adc, u"refuse"_s, u"xt_td_Payment"_s, u"delete"_s, u"refused"_s);
        window.grdData()->selectRow(rentRow);
        window.findChild<QToolButton *>(u"RzToolButton2"_s)->click();
        QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, 201), 1);
        QCOMPARE(idsInBook(), QList<qint64>({201, 202}));
        DropRefusal(dm->adc, u"refuse"_s, u"xt_td_Payment"_s);
        // The rent's row is looked up again by IncID rather than reusing rentRow.
        window.grdData()->selectRow(int(idsInList(window).indexOf(201)));
        window.findChild<QToolButton *>(u"RzToolButton2"_s)->click();
        // Once deletes are allowed, the question ends with the number of recorded occurrences that
        // go too, and both the item and its occurrence are gone.
        QVERIFY2(messages.lastText().endsWith(u"1 recorded occurrence(s) of the chosen item(s) are deleted with them."_s),
                 qPrintable(messages.lastText()));
        QCOMPARE(idsInBook(), QList<qint64>({202}));
        QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, 201), 0);
    }

    // Someone else recorded the occurrence since the due list was read: the
    // user's skip or payment is refused with the reason and the list shows
    // theirs.
    void occurrenceRecordedMeanwhile_data()
    {
        // throughForm picks the payment action, which opens the form, instead of the skip action,
        // which does not. theirs holds the state, date and amount the other session writes; shown
        // is the status the row must show afterwards.
        QTest::addColumn<bool>("throughForm");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("skip over a payment") << false << u"('P', '2030-03-26', 3000)"_s << u"Paid"_s;
        QTest::newRow("payment over a skip") << true << u"('S', NULL, NULL)"_s << u"Skipped"_s;
    }

    // A second session records the salary occurrence after the window has read its list. The
    // user's action on that row must then be refused with one message, and the list must show the
    // other session's state.
    void occurrenceRecordedMeanwhile()
    {
        QFETCH(bool, throughForm);
        QFETCH(QString, theirs);
        QFETCH(QString, shown);
        dm->adc->Execute(u"delete from xt_td_Payment"_s);
        insertItem(201, u"Rent"_s, u"500"_s, u"0"_s, u"2030-01-01"_s, u"05"_s, 1);
        insertItem(202, u"Salary"_s, u"3000"_s, u"1"_s, u"2030-01-25"_s, u"05"_s, 2);
        TfrmPaymentListForm window(nullptr, u"0"_s);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        DueTab *due = window.dueTab();
        QCOMPARE(statuses(window), QStringList({u"count"_s, u"count"_s}));

        // Opens a second session on the same book, so the window's copy of the list goes stale.
        TwoPeople people;
        QVERIFY(OpenTwoPeopleWith(dm->adc->connectionString(), &people));
        // Drops the surrounding parentheses, leaving three values to splice in after the IncID and
        // due date.
        const QString values = theirs.mid(1, theirs.size() - 2);
        people.second->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount) "
                               "values (202, '2030-03-25', "_s + values + u")"_s);
        MessageRecorder messages;
        // Types 2900 and presses OK. The form's own result, still open after the refusal, is what
        // the window receives.
        window.SetDialogRunner([](QDialog *dialog) {
            auto *form = qobject_cast<TfrmOccurrenceForm *>(dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->show();
            form->amountField()->setText(u"2900"_s);
            form->okButton()->click();
            // Refused: the form is still open with what was typed.
            [&] {
                QVERIFY(form->isVisible());
                QCOMPARE(form->amountField()->text(), u"2900"_s);
            }();
            return form->result();
        });
        due->grdDue()->selectRow(1);
        // Through the menu, as the user chooses it.
        auto *menu = due->findChild<QMenu *>(u"mnuOccurrence"_s);
        QVERIFY(menu);
        // Action 0 skips without a form; action 1 records a payment through the form.
        menu->actions().at(throughForm ? 1 : 0)->trigger();
        QCOMPARE(messages.texts(), QStringList({u"Someone else recorded this occurrence since the list was read, so "
                                                "your change was not saved."_s}));
        QCOMPARE(statuses(window), QStringList({u"count"_s, shown}));
    }

    // Ignore marks exist only in the due list model. The grid shows that model directly, and no
    // query carries the PK column of the due rows.
    void ignoreLivesInTheDueListOnly()
    {
        useMarchItems();
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        // The grid shows the window's due list itself; no table holds a copy of its rows.
        QCOMPARE(window.dueTab()->grdDue()->sourceModel(), window.dueTab()->dueModel());
        for (const Query *q : window.findChildren<Query *>())
            QCOMPARE(q->fieldIndex(u"PK"_s), -1);

        // A mark set through the model shows in the grid, the totals and the printed rows.
        window.dueTab()->dueModel()->toggleIgnore(2);
        QCOMPARE(window.dueTab()->dueList().rows().at(2).Status, u"Ignore"_s);
        QCOMPARE(cell(window, 2, u"Status"_s), u"Ignore"_s);
        QColor background, text;
        window.dueTab()->grdDue()->cellColours(2, dueColumn(window, u"Status"_s), background, text);
        QCOMPARE(background, Alert);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"700.00"_s);
        // DisplayedDueRows, the rows that print and export take, carries the mark too.
        QCOMPARE(window.dueTab()->DisplayedDueRows().at(2).Status, u"Ignore"_s);

        // A double click marks the same row back, and the row becomes current.
        window.dueTab()->grdDueDblClick(2);
        QCOMPARE(window.dueTab()->dueList().rows().at(2).Status, u"count"_s);
        QCOMPARE(cell(window, 2, u"Status"_s), u"count"_s);
        QCOMPARE(window.dueTab()->DisplayedDueRows().at(2).Status, u"count"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"500.00"_s);
        QCOMPARE(window.dueTab()->grdDue()->currentRow(), 2);
    }

    // Ten thousand income items of 12,345,678.9123 each are inserted by one recursive select. Each
    // has a single due row on 1 March 2030.
    void totalsOfManyDueRowsAreExact()
    {
        dm->adc->Execute(u"delete from xt_td_Payment"_s);
        dm->adc->Execute(u"insert into xt_td_Payment (IncID, Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                         "GroupID, FrequencyID, AccountID) "
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                         "select 1000 + i, 'Item ' || i, 12345678.9123, '1', '2030-03-01', '2030-03-01', '0', 1, "
                         "'01', 1 from n"_s);
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        QCOMPARE(window.dueTab()->DueStatusText(0), u"Recordcount :10000"_s);
        // Summed in double the ten thousand amounts would come to 123,456,789,122.97.
        QCOMPARE(window.dueTab()->dueList().Income(), Money::fromUnits(1234567891230000));
        QCOMPARE(window.dueTab()->edtIncome()->text(), u"123,456,789,123.00"_s);
        QCOMPARE(window.dueTab()->edtExpense()->text(), u".00"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"123,456,789,123.00"_s);
        QCOMPARE(cell(window, 9999, u"Balance"_s), u"123,456,789,123"_s);

        // Ignoring the last row subtracts one amount: 123,456,789,123 - 12,345,678.9123 =
        // 123,444,443,444.0877, shown rounded as .09.
        window.dueTab()->grdDueDblClick(9999);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"123,444,443,444.09"_s);
        QCOMPARE(window.dueTab()->dueList().EndingBalance(), Money::fromUnits(1234444434440877));
    }

    // Checks the colours each grid chooses per cell. Also checks that the due list warns once
    // about an item with a negative amount and leaves it out.
    void cellColours()
    {
        useMarchItems();
        insertItem(104, u"Correction"_s, u"-25"_s, u"0"_s, u"2030-03-25"_s, u"01"_s, 1);
        // The due list names the negative amount and leaves it out.
        MessageRecorder messages;
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        // The warning comes once and names the item's id and description.
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.lastText().contains(u"104 \"Correction\""_s));

        // Definitions: the current row is highlighted, a negative amount shows red.
        DataGrid *data = window.grdData();
        const int amount = data->columnByField(u"Amount"_s);
        const int description = data->columnByField(u"Description"_s);
        QCOMPARE(data->column(amount).caption, u"Amount"_s);
        const int negative = int(idsInList(window).indexOf(104));
        const int positive = int(idsInList(window).indexOf(101));
        data->selectRow(negative);
        QColor background, text;
        // On the selected row, every cell gets the selected background, but only the amount cell
        // gets the warning text colour.
        data->cellColours(negative, amount, background, text);
        QCOMPARE(background, Selected);
        QCOMPARE(text, Alert);
        data->cellColours(negative, description, background, text);
        QCOMPARE(background, Selected);
        QCOMPARE(text, QColor(Qt::black));
        // An unselected row with a positive amount gets no colours: both come back invalid.
        data->cellColours(positive, amount, background, text);
        QVERIFY(!background.isValid() && !text.isValid());

        // Due list: income amounts red, an ignored status on red even when selected.
        DataGrid *due = window.dueTab()->grdDue();
        const int income = dueColumn(window, u"Income"_s);
        const int expense = dueColumn(window, u"Expense"_s);
        const int status = dueColumn(window, u"Status"_s);
        due->selectRow(1);
        // Row 0's income shows in the warning colour without a background. Selected row 1 gets the
        // selected background with black text.
        due->cellColours(0, income, background, text);
        QVERIFY(!background.isValid());
        QCOMPARE(text, Alert);
        due->cellColours(1, income, background, text);
        QCOMPARE(background, Selected);
        QCOMPARE(text, QColor(Qt::black));
        due->cellColours(1, expense, background, text);
        QCOMPARE(text, QColor(Qt::black));
        // Once row 1 is ignored, its status cell has the warning background even though the row is
        // selected. Row 0's status cell has none.
        window.dueTab()->grdDueDblClick(1);
        due->cellColours(1, status, background, text);
        QCOMPARE(background, Alert);
        QCOMPARE(text, QColor(Qt::black));
        due->cellColours(0, status, background, text);
        QVERIFY(!background.isValid());
    }

    // Each period button and how many months from the current month it moves. Only This month
    // clears ItemsChanged.
    void pickersSetFromCodeComputeOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("months");
        QTest::addColumn<bool>("clearsItemsChanged");

        QTest::newRow("prior year") << u"btnYearPrior"_s << -12 << false;
        QTest::newRow("prior month") << u"btnMonthPrior"_s << -1 << false;
        QTest::newRow("this month") << u"btnThisMonth"_s << 0 << true;
        QTest::newRow("next month") << u"btnMonthNext"_s << 1 << false;
        QTest::newRow("next year") << u"btnYearNext"_s << 12 << false;
    }

    // A period button sets both pickers but computes the list only once. A later user change to
    // one picker also computes once, for the new period.
    void pickersSetFromCodeComputeOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, months);
        QFETCH(bool, clearsItemsChanged);

        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        // The window opens on the current month, so moving to the next month first makes This
        // month a real change.
        if (button == u"btnThisMonth")
            window.dueTab()->btnMonthNextClick();
        QSignalSpy refreshed(window.dueTab(), &DueTab::DueListRefreshed);
        // ItemsChanged is set by hand to see which buttons clear it.
        window.dueTab()->ItemsChanged = true;
        window.findChild<QToolButton *>(button)->click();
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(window.dueTab()->dtpBegin()->date(), monthStart(months));
        QCOMPARE(window.dueTab()->dtpEnd()->date(), monthEnd(months));
        QCOMPARE(window.dueTab()->dueList().PeriodBegin, monthStart(months));
        QCOMPARE(window.dueTab()->dueList().PeriodEnd, monthEnd(months));
        QCOMPARE(window.dueTab()->ItemsChanged, !clearsItemsChanged);

        // A change of one picker by the user computes once for the new period.
        refreshed.clear();
        // Moving the begin 9 days in recomputes once, and every row then falls on or after the new
        // start.
        window.dueTab()->dtpBegin()->setDate(monthStart(months).addDays(9));
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(window.dueTab()->dueList().PeriodBegin, monthStart(months).addDays(9));
        for (const DueRow &row : window.dueTab()->dueList().rows())
            QVERIFY(row.Date >= monthStart(months).addDays(9));
        // Moving the end recomputes once more, making two refreshes since the clear.
        window.dueTab()->dtpEnd()->setDate(monthStart(months).addDays(19));
        QCOMPARE(refreshed.count(), 2);
        QCOMPARE(window.dueTab()->dueList().PeriodEnd, monthStart(months).addDays(19));
    }

    // The name chosen in the save dialog and the file that results. .xls is appended unless the
    // name already ends in it, in any letter case.
    void exportWritesXls_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");

        QTest::newRow("bare name") << u"march"_s << u"march.xls"_s;
        QTest::newRow("name with .xls") << u"march.xls"_s << u"march.xls"_s;
        QTest::newRow("upper-case extension") << u"March.XLS"_s << u"March.XLS"_s;
        QTest::newRow("other extension") << u"march.txt"_s << u"march.txt.xls"_s;
    }

    // Exports March with the electricity row ignored and reads the file back. It checks the
    // heading lines, the page setup, the header, the typed cells with their formats, and the
    // totals under the table.
    void exportWritesXls()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);

        useMarchItems();
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        // Row 2, the 200 electricity, is ignored, so the export must show the mark and leave the
        // amount out of the ending total.
        window.dueTab()->grdDueDblClick(2);

        QTemporaryDir out;
        QString filter;
        // The chooser records the filter list offered and answers with the Excel type and the
        // test's name inside a temporary folder.
        window.SetSaveFileChooser([&](QWidget *, const QString &, const QString &f, QString *selected) {
            filter = f;
            *selected = u"Excel(*.xls)"_s;
            return out.filePath(chosen);
        });
        MessageRecorder messages;
        window.findChild<QPushButton *>(u"btnExport"_s)->click();
        QCOMPARE(filter, u"Excel(*.xls);;Excel workbook(*.xlsx);;CSV UTF-8(*.csv)"_s);
        QCOMPARE(messages.texts(), QStringList({u"The due list was exported to "_s
                                                + QDir::toNativeSeparators(out.filePath(written)) + u'.'}));
        // Exactly one file appears, under the expected name.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({written}));

        if (m_python.isEmpty())
            QSKIP("python3 with the xlrd module is needed to read the file back (Debian package python3-xlrd)");
        QJsonObject book;
        QVERIFY(readXls(out.filePath(written), &book));
        const QJsonArray sheets = book.value(u"sheets"_s).toArray();
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(book.value(u"problems"_s).toArray(), QJsonArray());
        const QJsonArray rows = sheets.at(0).toObject().value(u"rows"_s).toArray();
        // Builders for the cell objects the reader emits: a type tag t and a value v.
        auto text = [](const QString &v) { return QJsonObject{{u"t"_s, u"text"_s}, {u"v"_s, v}}; };
        auto number = [](double v) { return QJsonObject{{u"t"_s, u"number"_s}, {u"v"_s, v}}; };
        auto date = [](const QString &v) { return QJsonObject{{u"t"_s, u"date"_s}, {u"v"_s, v}}; };
        // Drops the formatting keys, so rows compare by type and value only; formats are checked
        // on the first row.
        auto plain = [](const QJsonValue &v) {
            QJsonObject o = v.toObject();
            o.remove(u"bold"_s);
            o.remove(u"fmt"_s);
            return o;
        };
        // The book, the period and the group filter in words, an empty row, then the table.
        const QLocale locale;
        const QStringList headings{u"Book: Sample"_s,
                                   u"Period: "_s + locale.toString(QDate(2030, 3, 1), QLocale::ShortFormat) + u" to "_s
                                       + locale.toString(QDate(2030, 3, 31), QLocale::ShortFormat),
                                   u"Groups: all"_s};
        for (int h = 0; h < headings.size(); ++h)
            QCOMPARE(rows.at(h).toArray().at(0).toObject().value(u"v"_s).toString(), headings.at(h));
        // Index of the header row: the three heading lines and the empty row lie above it.
        const int top = int(headings.size()) + 1;
        for (const QJsonValue &v : rows.at(top - 1).toArray())
            QVERIFY(v.isNull());
        // Printed on A4 across, one page wide, the header row on every page.
        const QJsonObject page = sheets.at(0).toObject().value(u"page"_s).toObject();
        QCOMPARE(page.value(u"paper"_s).toInt(), 9);
        QVERIFY(page.value(u"landscape"_s).toBool());
        QVERIFY(page.value(u"fit_to_page"_s).toBool());
        QCOMPARE(page.value(u"fit_width"_s).toInt(), 1);
        QCOMPARE(page.value(u"fit_height"_s).toInt(), 0);
        // First and last title row are both the header's index, so the header repeats on each
        // printed page.
        QCOMPARE(page.value(u"title_rows"_s).toArray(), QJsonArray({top, top}));
        QStringList header;
        for (const QJsonValue &v : rows.at(top).toArray())
            header << v.toObject().value(u"v"_s).toString();
        QCOMPARE(header, QStringList({u"Date"_s, u"Description"_s, u"Income"_s, u"Expense"_s, u"Balance"_s,
                                      u"Status"_s}));
        // Dates and amounts in the grid's formats: its short date, "#,###.##" hiding zero.
        const QJsonArray firstRow = rows.at(int(headings.size()) + 2).toArray();
        QCOMPARE(firstRow.at(0).toObject().value(u"fmt"_s).toString(),
                 ExcelDateFormat(QLocale().dateFormat(QLocale::ShortFormat)));
        for (int c : {2, 3, 4})
            QCOMPARE(firstRow.at(c).toObject().value(u"fmt"_s).toString(), u"#,##0.00;-#,##0.00;"_s);
        // Balances run 1000, 700, 500, with the ignored 200 included. Zero amounts are written as
        // the number 0, which the format shows as blank.
        const QList<QList<QJsonObject>> expected{
            {date(u"2030-03-01"_s), text(u"Salary March"_s), number(1000), number(0), number(1000), text(u"count"_s)},
            {date(u"2030-03-05"_s), text(u"房租 三月"_s), number(0), number(300), number(700), text(u"count"_s)},
            {date(u"2030-03-20"_s), text(u"电费 Electricity"_s), number(0), number(200), number(500),
             text(u"Ignore"_s)},
        };
        // The 4 rows above the header, then the header, three data rows, a blank row and three
        // totals: 4 + 3 + 1 + 4 = 12.
        QCOMPARE(rows.size(), top + expected.size() + 1 + 4);
        for (int r = 0; r < expected.size(); ++r) {
            const QJsonArray cells = rows.at(top + r + 1).toArray();
            QCOMPARE(cells.size(), expected.at(r).size());
            for (int c = 0; c < cells.size(); ++c)
                QCOMPARE(plain(cells.at(c)), expected.at(r).at(c));
        }
        // Under a blank row, the totals as the window shows them (only the balance leaves the ignored 200 out).
        const QList<std::tuple<QString, int, double>> totals{
            {u"income:"_s, 2, 1000}, {u"expense:"_s, 3, 500}, {u"Ending balance:"_s, 4, 700}};
        for (int t = 0; t < totals.size(); ++t) {
            // Totals start two rows below the last data row, past the blank one. The label sits in
            // column 1 and the amount in the column it totals.
            const QJsonArray cells = rows.at(top + int(expected.size()) + 2 + t).toArray();
            const auto &[label, column, amount] = totals.at(t);
            QCOMPARE(plain(cells.at(1)), text(label));
            QCOMPARE(plain(cells.at(column)), number(amount));
        }
    }

    // The other two file types of the save dialog, read back by openpyxl and
    // Python's csv module; the definitions list exports the same way.
    void exportAsWorkbookAndCsv()
    {
        // A starting balance of 100 from 1 January 2030 adds an opening line to the totals and
        // raises every balance by 100.
        useMarchItems();
        WriteStartingBalance(dm->adc, StartingBalance{true, Money::fromString(u"100"_s), QDate(2030, 1, 1)});
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        window.dueTab()->grdDueDblClick(2);

        QTemporaryDir out;
        QString type;
        QStringList startFolders;
        // Records each folder offered and answers with the current type and the bare name "march",
        // so the extension comes from the chosen type.
        window.SetSaveFileChooser([&](QWidget *, const QString &folder, const QString &, QString *selected) {
            startFolders << folder;
            *selected = type;
            return out.filePath(u"march"_s);
        });
        MessageRecorder messages;
        type = u"Excel workbook(*.xlsx)"_s;
        window.findChild<QPushButton *>(u"btnExport"_s)->click();
        type = u"CSV UTF-8(*.csv)"_s;
        window.findChild<QPushButton *>(u"btnExport"_s)->click();
        // Two exports give two files, .xlsx and .csv, one per type.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({u"march.csv"_s, u"march.xlsx"_s}));
        // The first export starts outside the program folder, the second where the first wrote.
        QCOMPARE(startFolders.size(), 2);
        // Both paths are made canonical, so links cannot hide the first folder offered being
        // inside the program folder.
        QVERIFY2(!QDir(startFolders.at(0)).canonicalPath().startsWith(QDir(ProgramDir()).canonicalPath()),
                 qPrintable(startFolders.at(0)));
        QCOMPARE(startFolders.at(1), QDir::cleanPath(out.path()));
        QVERIFY(!m_python.isEmpty());

        // Reads the workbook back through read_sheet.py. An empty result makes every check below
        // fail.
        const QJsonObject sheet = readSheet(out.filePath(u"march.xlsx"_s)).value(u"sheets"_s).toArray().at(0).toObject();
        // Three heading lines and an empty row stand above the header; the header stays in view.
        constexpr int top = 4;
        // Freezing at A6 keeps rows 1 to 5 in view, so the header on 1-based row 5 stays visible.
        QCOMPARE(sheet.value(u"freeze_panes"_s).toString(), u"A6"_s);
        const QJsonObject page = sheet.value(u"page"_s).toObject();
        QCOMPARE(page.value(u"orientation"_s).toString(), u"landscape"_s);
        QCOMPARE(page.value(u"paper"_s).toString(), u"9"_s);
        QVERIFY(page.value(u"fit_to_page"_s).toBool());
        QCOMPARE(page.value(u"fit_width"_s).toInt(), 1);
        QCOMPARE(page.value(u"fit_height"_s).toInt(), 0);
        QCOMPARE(page.value(u"title_rows"_s).toString(), u"$5:$5"_s);
        const QJsonArray rows = sheet.value(u"rows"_s).toArray();
        QCOMPARE(rows.at(0).toArray().at(0).toObject().value(u"v"_s).toString(), u"Book: Sample"_s);
        QVERIFY(rows.at(1).toArray().at(0).toObject().value(u"v"_s).toString().startsWith(u"Period: "_s));
        QCOMPARE(rows.at(2).toArray().at(0).toObject().value(u"v"_s).toString(), u"Groups: all"_s);
        QCOMPARE(rows.at(top).toArray().at(1).toObject().value(u"v"_s).toString(), u"Description"_s);
        // The header at index 4, three data rows, a blank row and four totals, now led by the
        // opening balance.
        QCOMPARE(rows.size(), top + 1 + 3 + 1 + 4);
        const QJsonArray first = rows.at(top + 1).toArray();
        QCOMPARE(first.at(0).toObject().value(u"t"_s).toString(), u"date"_s);
        QCOMPARE(first.at(0).toObject().value(u"v"_s).toString().left(10), u"2030-03-01"_s);
        QCOMPARE(first.at(4).toObject().value(u"t"_s).toString(), u"number"_s);
        // The first balance is 100 + 1000.
        QCOMPARE(first.at(4).toObject().value(u"v"_s).toDouble(), 1100.0);
        QCOMPARE(first.at(4).toObject().value(u"fmt"_s).toString(), u"#,##0.00;-#,##0.00;"_s);
        // The ending balance is 100 + 1000 - 300 = 800; the ignored 200 is left out.
        const QList<std::tuple<QString, int, double>> totals{{u"Opening balance:"_s, 4, 100},
                                                             {u"income:"_s, 2, 1000},
                                                             {u"expense:"_s, 3, 500},
                                                             {u"Ending balance:"_s, 4, 800}};
        for (int t = 0; t < totals.size(); ++t) {
            const QJsonArray cells = rows.at(top + 5 + t).toArray();
            const auto &[label, column, amount] = totals.at(t);
            QCOMPARE(cells.at(1).toObject().value(u"v"_s).toString(), label);
            QCOMPARE(cells.at(column).toObject().value(u"v"_s).toDouble(), amount);
        }

        const QJsonObject csv = readSheet(out.filePath(u"march.csv"_s));
        // The CSV begins with a byte order mark, and its fields come back as strings.
        QVERIFY(csv.value(u"bom"_s).toBool());
        const QJsonArray lines = csv.value(u"rows"_s).toArray();
        QCOMPARE(lines.at(0).toArray().at(0).toString(), u"Book: Sample"_s);
        QCOMPARE(lines.at(2).toArray().at(0).toString(), u"Groups: all"_s);
        for (const QJsonValue &field : lines.at(top - 1).toArray())
            QCOMPARE(field.toString(), QString());
        QCOMPARE(lines.at(top).toArray().at(1).toString(), u"Description"_s);
        QCOMPARE(lines.at(top + 2).toArray().at(1).toString(), u"房租 三月"_s);
        QCOMPARE(lines.at(top + 3).toArray().at(5).toString(), u"Ignore"_s);
        // Index top + 8 is the last totals line; column 4 holds the ending balance.
        QCOMPARE(lines.at(top + 8).toArray().at(4).toString(), u"800"_s);

        type = u"CSV UTF-8(*.csv)"_s;
        window.SetSaveFileChooser([&](QWidget *, const QString &, const QString &, QString *selected) {
            *selected = type;
            return out.filePath(u"items.csv"_s);
        });
        // The definitions toolbar exports the same way. Its lines above the header name the book
        // and the search in force, here none.
        window.findChild<QToolButton *>(u"SBExport"_s)->click();
        const QJsonArray items = readSheet(out.filePath(u"items.csv"_s)).value(u"rows"_s).toArray();
        // The items say the book and the search in force above their header.
        QCOMPARE(items.size(), 3 + 1 + 3);
        QCOMPARE(items.at(0).toArray().at(0).toString(), u"Book: Sample"_s);
        QCOMPARE(items.at(1).toArray().at(0).toString(), u"Filter: none"_s);
        QVERIFY(items.at(3).toArray().contains(u"Description"_s));
        QCOMPARE(messages.lastText(),
                 u"The list was exported to "_s + QDir::toNativeSeparators(out.filePath(u"items.csv"_s)) + u'.');
    }

    // The chart follows the window's list and keeps its place; the span of the
    // period buttons is chosen beside them and remembered.
    void chartAndSpan()
    {
        // The inner block destroys the first window before the second is built. What the second
        // window shows therefore comes from stored settings.
        useMarchItems();
        {
            TfrmPaymentListForm window(nullptr, u"0"_s);
            openDueTab(window);
            QVERIFY(window.dueTab()->chart());
            // The chart draws from the same model as the due grid.
            QCOMPARE(window.dueTab()->chart()->model(), window.dueTab()->dueModel());
            QVERIFY(!window.dueTab()->chart()->isHidden());
            auto *chartButton = window.findChild<QPushButton *>(u"btnChart"_s);
            QVERIFY(chartButton->isChecked());
            // The report prints the chart under the totals while it is shown.
            int images = -1;
            // Counts image fragments in the report document: a shown chart adds exactly one image,
            // and a hidden chart adds none.
            TFrmReportForm::SetPreviewHook([&](QTextDocument &document, const QString &) {
                images = 0;
                for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
                    for (auto f = b.begin(); !f.atEnd(); ++f)
                        images += f.fragment().charFormat().isImageFormat();
            });
            // Clears the hook when the scope ends, even if a check returns early.
            auto unhook = qScopeGuard([] { TFrmReportForm::SetPreviewHook(nullptr); });
            window.findChild<QPushButton *>(u"btnPrint"_s)->click();
            QCOMPARE(images, 1);
            chartButton->click();
            QVERIFY(window.dueTab()->chart()->isHidden());
            window.findChild<QPushButton *>(u"btnPrint"_s)->click();
            QCOMPARE(images, 0);

            auto *span = window.findChild<QComboBox *>(u"cboSpan"_s);
            // Choosing Quarter recomputes at once for SpanPeriod's quarter around today. The next
            // button's tip follows the span, while the year buttons keep theirs.
            span->setCurrentIndex(int(PeriodSpan::Quarter));
            const auto [begin, end] = SpanPeriod(PeriodSpan::Quarter, QDate::currentDate());
            QCOMPARE(window.dueTab()->dueList().PeriodBegin, begin);
            QCOMPARE(window.dueTab()->dueList().PeriodEnd, end);
            auto *next = window.findChild<QToolButton *>(u"btnMonthNext"_s);
            QCOMPARE(next->toolTip(), u"Next quarter"_s);
            QCOMPARE(window.findChild<QToolButton *>(u"btnYearPrior"_s)->toolTip(), u"Prior year"_s);
            next->click();
            // Next moves a whole quarter: from begin plus 3 months to the day before begin plus 6
            // months.
            QCOMPARE(window.dueTab()->dueList().PeriodBegin, AddMonths(begin, 3));
            QCOMPARE(window.dueTab()->dueList().PeriodEnd, AddMonths(begin, 6).addDays(-1));
            // Prior year then moves back 12 months: begin + 3 - 12 = begin - 9 months.
            window.findChild<QToolButton *>(u"btnYearPrior"_s)->click();
            QCOMPARE(window.dueTab()->dueList().PeriodBegin, AddMonths(begin, -9));
        }
        // Both choices are kept for the next window.
        TfrmPaymentListForm window(nullptr, u"0"_s);
        QVERIFY(window.dueTab()->chart()->isHidden());
        QCOMPARE(window.dueTab()->span(), PeriodSpan::Quarter);
        openDueTab(window);
        QCOMPARE(window.dueTab()->dueList().PeriodBegin, SpanPeriod(PeriodSpan::Quarter, QDate::currentDate()).first);
        window.findChild<QComboBox *>(u"cboSpan"_s)->setCurrentIndex(int(PeriodSpan::TwelveMonths));
        // The twelve-month span starts today, not on the first of a month.
        QCOMPARE(window.dueTab()->dueList().PeriodBegin, QDate::currentDate());
        QCOMPARE(window.findChild<QToolButton *>(u"btnThisMonth"_s)->toolTip(), u"Next 12 months from today"_s);
    }

    // Cancelling the name does nothing and shows nothing. Exporting into a missing folder warns
    // with the .xls name and writes no file.
    void exportCancelledOrFailing()
    {
        useMarchItems();
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        QTemporaryDir out;
        MessageRecorder messages;

        // The chooser reports cancel by returning an empty name.
        window.SetSaveFileChooser([](QWidget *, const QString &, const QString &, QString *) { return QString(); });
        window.dueTab()->btnExportClick();
        QCOMPARE(messages.count(), 0);
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());

        const QString missing = out.filePath(u"no such folder/march"_s);
        window.SetSaveFileChooser([&](QWidget *, const QString &, const QString &, QString *) { return missing; });
        window.dueTab()->btnExportClick();
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.lastText().startsWith(u"The due list could not be exported to "_s));
        QVERIFY(messages.lastText().contains(QDir::toNativeSeparators(missing + u".xls"_s)));
        QCOMPARE(messages.messages().first().icon, QMessageBox::Warning);
        QVERIFY(!QFile::exists(missing + u".xls"_s));
    }

    // Exporting over an existing file on a full disk fails with a warning and leaves the old
    // contents byte for byte.
    void exportOverAFileOnAFullDiskKeepsIt()
    {
        useMarchItems();
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        QTemporaryDir base;
        const QString small = base.filePath(u"small"_s);
        QVERIFY(QDir().mkpath(small));
        // Fills a small file system at the folder; when that cannot be set up, the test skips with
        // the reason given.
        FullDisk disk(small);
        if (!disk.isValid())
            QSKIP(qPrintable(disk.skipReason()));
        const QString target = small + u"/old.xls"_s;
        // The old file is 3000 bytes of 'o', so any partial overwrite would show in the
        // comparison.
        const QByteArray old(3000, 'o');
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        QVERIFY(disk.fill());
        MessageRecorder messages;

        window.SetSaveFileChooser([&](QWidget *, const QString &, const QString &, QString *) { return target; });
        window.dueTab()->btnExportClick();
        // Space is released before the file is read back.
        disk.release();

        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Warning);
        QVERIFY2(messages.lastText().contains(QDir::toNativeSeparators(target)), qPrintable(messages.lastText()));
        // The no-space error text is required only when the disk was really mounted.
        if (disk.mounted())
            QVERIFY2(messages.lastText().contains(qt_error_string(ENOSPC)), qPrintable(messages.lastText()));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
    }

    // The printed report takes the same values and rows the window shows. They are checked in the
    // HTML handed to the preview hook.
    void printHandsTheDisplayedValues()
    {
        useMarchItems();
        QString html;
        int prints = 0;
        TFrmReportForm::SetPreviewHook([&](QTextDocument &, const QString &h) {
            ++prints;
            html = h;
        });
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        // Row 1, the 300 rent, is ignored, so the ending balance is 1000 - 200 = 800.00. The
        // payment total still counts all 500.00.
        window.dueTab()->grdDueDblClick(1);
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QCOMPARE(prints, 1);

        // Takes the text of the element with the given id up to its next tag.
        auto memo = [&html](const QString &id) {
            const QRegularExpression re(u"id=\"%1\"[^>]*>([^<]*)<"_s.arg(id));
            return re.match(html).captured(1);
        };
        QCOMPARE(memo(u"memCaption"_s), u"Due List"_s);
        QCOMPARE(memo(u"memAccount"_s), u"Sample"_s);
        // The report escapes the date range as HTML, so it is compared escaped.
        QCOMPARE(memo(u"memDate"_s), (shortDate(QDate(2030, 3, 1)) + u" to "_s + shortDate(QDate(2030, 3, 31))).toHtmlEscaped());
        QCOMPARE(memo(u"memCharge"_s), u"1,000.00"_s);
        QCOMPARE(memo(u"memPayment"_s), u"500.00"_s);
        QCOMPARE(memo(u"memEndValue"_s), u"800.00"_s);
        QVERIFY(!html.contains(u"Opening balance"_s)); // no starting balance, no row for it
        // Rows in date order, the ignored one included.
        const qsizetype salary = html.indexOf(u"Salary March"_s);
        const qsizetype rent = html.indexOf(u"房租 三月"_s);
        const qsizetype power = html.indexOf(u"电费 Electricity"_s);
        QVERIFY(salary > 0 && salary < rent && rent < power);
        QVERIFY(html.contains(u"Ignore"_s));
        QCOMPARE(window.dueTab()->DisplayedDueRows().size(), 3);
        QCOMPARE(window.dueTab()->DisplayedDueRows().at(1).Status, u"Ignore"_s);
    }

    // A period with more rows than a report prints is refused with the limit
    // before any work (the template is not even read); one at the limit
    // prints every row on the pages they need, not one blank page.
    void printLimit()
    {
        // Four items with 52 due rows each in 2030, 208 in all. Between 7 January and 29 July each
        // has 30, 120 in all.
        dm->adc->Execute(u"delete from xt_td_Payment"_s);
        for (int id = 301; id <= 304; ++id)
            insertItem(id, u"Weekly %1"_s.arg(id), u"10"_s, u"0"_s, u"2030-01-07"_s, u"02"_s, 1);
        // The print limit is lowered to 120 here. The guard restores the product limit whatever
        // happens.
        const qsizetype productLimit = TFrmReportForm::PrintRowLimit();
        TFrmReportForm::SetPrintRowLimit(120);
        auto restore = qScopeGuard([productLimit] { TFrmReportForm::SetPrintRowLimit(productLimit); });
        int prints = 0;
        int pages = 0;
        QString text;
        // Each preview lays the document out into an in-memory PDF at 300 dpi, A4 portrait with no
        // margins, and keeps the page count.
        TFrmReportForm::SetPreviewHook([&](QTextDocument &document, const QString &) {
            ++prints;
            text = document.toPlainText();
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter pdf(&buffer);
            pdf.setResolution(300);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            pages = ReportPages(document).layOut(&pdf);
        });
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 1, 1), QDate(2030, 12, 31));
        QCOMPARE(window.dueTab()->dueList().RecordCount(), 208);

        const QString templateFile = TFrmReportForm::TemplateFileName();
        // The template is moved away, so the refusal must come before anything reads it. It is
        // moved back once the refusal is checked.
        QVERIFY(QFile::rename(templateFile, templateFile + u".away"_s));
        MessageRecorder messages;
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QCOMPARE(prints, 0);
        QCOMPARE(messages.texts(), QStringList{u"The due list has 208 rows; a report prints at most 120 rows. Choose "
                                               u"a shorter period or fewer groups, or export the list."_s});
        QCOMPARE(messages.messages().first().icon, QMessageBox::Warning);
        QVERIFY(QFile::rename(templateFile + u".away"_s, templateFile));

        showPeriod(window, QDate(2030, 1, 1), QDate(2030, 7, 29));
        // Exactly at the limit, the report prints.
        QCOMPARE(window.dueTab()->dueList().RecordCount(), 120);
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(prints, 1);
        // Every one of the four descriptions contains "Weekly 30", so its count equals the number
        // of rows printed.
        QCOMPARE(text.count(u"Weekly 30"_s), 120);
        // 120 rows need at least three pages.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    }

    // A starting balance set through its dialog opens the periods from its
    // date on, in the totals bar, the grid, the report and the export.
    void startingBalanceOpensLaterPeriods()
    {
        useMarchItems();
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        QCOMPARE(window.dueTab()->edtOpeningBalance()->text(), u".00"_s);

        MessageRecorder messages;
        // Inside the dialog, the first OK, with a comma as the decimal mark, shows one message and
        // stores nothing. Then a proper amount and the date 15 February are accepted.
        window.SetDialogRunner(runner([&](QDialog *dialog) {
            QVERIFY(qobject_cast<TfrmStartingBalanceForm *>(dialog));
            auto *check = dialog->findChild<QCheckBox *>(u"chkStartingBalance"_s);
            auto *amount = dialog->findChild<QLineEdit *>(u"edtAmount"_s);
            auto *ok = dialog->findChild<QPushButton *>(u"btnOk"_s);
            QVERIFY(!check->isChecked());
            check->setChecked(true);
            amount->setText(u"250,5"_s);
            ok->click();
            QCOMPARE(messages.count(), 1); // refused, nothing stored
            QVERIFY(!ReadStartingBalance(dm->adc).isSet);
            amount->setText(u"250.5"_s);
            dialog->findChild<QDateEdit *>(u"dtpDate"_s)->setDate(QDate(2030, 2, 15));
            ok->click();
        }));
        window.findChild<QPushButton *>(u"btnStartingBalance"_s)->click();
        // The refusal uses the shared range text.
        QCOMPARE(messages.lastText(), BalanceRangeMessage);
        QVERIFY(ReadStartingBalance(dm->adc).isSet);
        QCOMPARE(window.dueTab()->edtOpeningBalance()->text(), u"250.50"_s);
        // The opening 250.50 from 15 February covers March. The first row adds 1000, giving
        // 1,250.5, and the ending balance is 250.5 + 1000 - 500 = 750.50.
        QCOMPARE(cell(window, 0, u"Balance"_s), u"1,250.5"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"750.50"_s);

        QString html;
        TFrmReportForm::SetPreviewHook([&](QTextDocument &, const QString &h) { html = h; });
        auto unhook = qScopeGuard([] { TFrmReportForm::SetPreviewHook(nullptr); });
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QVERIFY(html.contains(u"id=\"memOpening\">250.50<"_s));

        QTemporaryDir out;
        window.SetSaveFileChooser([&](QWidget *, const QString &, const QString &, QString *) { return out.filePath(u"open.xls"_s); });
        window.findChild<QPushButton *>(u"btnExport"_s)->click();
        if (m_python.isEmpty())
            QSKIP("python3 with the xlrd module is needed to read the file back (Debian package python3-xlrd)");
        QJsonObject book;
        QVERIFY(readXls(out.filePath(u"open.xls"_s), &book));
        const QJsonArray rows = book.value(u"sheets"_s).toArray().at(0).toObject().value(u"rows"_s).toArray();
        // The opening line is fourth from the end, above income, expense and ending balance.
        const QJsonArray opening = rows.at(rows.size() - 4).toArray();
        QCOMPARE(opening.at(1).toObject().value(u"v"_s).toString(), u"Opening balance:"_s);
        QCOMPARE(opening.at(4).toObject().value(u"v"_s).toDouble(), 250.5);

        // A period before the starting date is as it was.
        showPeriod(window, QDate(2030, 2, 1), QDate(2030, 2, 14));
        QCOMPARE(window.dueTab()->edtOpeningBalance()->text(), u".00"_s);
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QVERIFY(!html.contains(u"Opening balance"_s));

        // A period that holds the starting date takes it in on its date, and
        // the totals bar and the report name it with its date.
        showPeriod(window, QDate(2030, 2, 1), QDate(2030, 3, 31));
        // Feb 1 to Mar 31 contains 15 February, so the label gives the date and the amount joins
        // on that day.
        const QString on = QLocale().toString(QDate(2030, 2, 15), QLocale::ShortFormat);
        QCOMPARE(window.findChild<QLabel *>(u"lblOpeningBalance"_s)->text(), u"Starting balance\non "_s + on + u':');
        QCOMPARE(window.dueTab()->edtOpeningBalance()->text(), u"250.50"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"750.50"_s);
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QVERIFY(html.contains(u"id=\"memOpeningLabel\">Starting balance on "_s + on.toHtmlEscaped() + u'<'));
        QVERIFY(html.contains(u"id=\"memOpening\">250.50<"_s));
    }

    // Under a group filter the opening balance counts only the shown groups'
    // items, and says so in the totals bar, the report and the export.
    void openingBalanceUnderGroupFilter()
    {
        useMarchItems();
        WriteStartingBalance(dm->adc, StartingBalance{true, Money::fromString(u"100"_s), QDate(2030, 1, 1)});
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        showPeriod(window, QDate(2030, 4, 1), QDate(2030, 4, 30));
        auto *label = window.findChild<QLabel *>(u"lblOpeningBalance"_s);
        QCOMPARE(label->text(), u"Opening balance:"_s);
        // April's opening balance is 100 + 1000 - 300 - 200 = 600.00.
        QCOMPARE(window.dueTab()->edtOpeningBalance()->text(), u"600.00"_s);

        QStringList tick{u"Salary"_s};
        window.SetDialogRunner([&](QDialog *dialog) {
            auto *groups = qobject_cast<TfrmSelectGroupForm *>(dialog);
            dialog->show();
            QTreeWidget *tree = groups->tlGroup();
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *node = tree->topLevelItem(i);
                node->setCheckState(TfrmSelectGroupForm::ColSelect,
                                    tick.contains(node->text(TfrmSelectGroupForm::ColGroupName)) ? Qt::Checked
                                                                                                 : Qt::Unchecked);
            }
            groups->btnOkClick();
            return groups->result();
        });
        window.dueTab()->btnFilterGroupClick();
        const QString shown = u"Opening balance of the shown groups"_s;
        QCOMPARE(label->text(), shown + u':');
        // With Salary alone: 100 + 1000 = 1,100.00, and the label names the shown groups.
        QCOMPARE(window.dueTab()->edtOpeningBalance()->text(), u"1,100.00"_s);

        QString html;
        TFrmReportForm::SetPreviewHook([&](QTextDocument &, const QString &h) { html = h; });
        auto unhook = qScopeGuard([] { TFrmReportForm::SetPreviewHook(nullptr); });
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QVERIFY(html.contains(u"id=\"memOpeningLabel\">"_s + shown + u'<'));
        QVERIFY(html.contains(u"id=\"memOpening\">1,100.00<"_s));

        QTemporaryDir out;
        window.SetSaveFileChooser([&](QWidget *, const QString &, const QString &, QString *selected) {
            *selected = u"CSV UTF-8(*.csv)"_s;
            return out.filePath(u"groups"_s);
        });
        MessageRecorder messages;
        // The CSV is written while the filter is on, so its opening line carries the filtered
        // label; it is read at the end.
        window.findChild<QPushButton *>(u"btnExport"_s)->click();

        // Without the filter the name is the plain one again.
        tick.clear();
        window.dueTab()->btnFilterGroupClick();
        QCOMPARE(label->text(), u"Opening balance:"_s);
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QVERIFY(html.contains(u"id=\"memOpeningLabel\">Opening balance<"_s));

        if (m_python.isEmpty())
            QSKIP("python3 is needed to read the file back");
        const QJsonArray lines = readSheet(out.filePath(u"groups.csv"_s)).value(u"rows"_s).toArray();
        // Looks through every line for the filtered label in column 1 together with 1100 in column
        // 4.
        bool labelled = false;
        for (const QJsonValue &line : lines)
            labelled = labelled
                       || (line.toArray().at(1).toString() == shown + u':' && line.toArray().at(4).toString() == u"1100"_s);
        QVERIFY(labelled);
    }

    // The starting balance takes what the item editor takes, either sign; what
    // it refuses is answered with the range, as the item editor states it.
    void startingBalanceRange_data()
    {
        // Typed text and the amount stored, or empty when the dialog must refuse. Amounts of
        // either sign are allowed with thousands separators. The magnitude must be below
        // 100,000,000,000,000, with at most four decimals and 15 digits: 999999999999.9999 has 16
        // digits.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("largest") << u"99999999999999.9"_s << u"99999999999999.9"_s;
        QTest::newRow("lowest") << u"-99,999,999,999,999"_s << u"-99999999999999"_s;
        QTest::newRow("four decimals") << u"-0.0001"_s << u"-0.0001"_s;
        QTest::newRow("at the upper bound") << u"100000000000000"_s << QString();
        QTest::newRow("at the lower bound") << u"-100000000000000"_s << QString();
        QTest::newRow("five decimals") << u"12.34567"_s << QString();
        QTest::newRow("sixteen digits") << u"999999999999.9999"_s << QString();
        QTest::newRow("exponent") << u"1e5"_s << QString();
    }

    void startingBalanceRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MessageRecorder messages;
        // The dialog is used on its own, without the window. Its OK stores the balance or refuses.
        TfrmStartingBalanceForm dialog(dm->adc, nullptr);
        dialog.findChild<QCheckBox *>(u"chkStartingBalance"_s)->setChecked(true);
        dialog.findChild<QLineEdit *>(u"edtAmount"_s)->setText(typed);
        dialog.findChild<QPushButton *>(u"btnOk"_s)->click();
        const StartingBalance start = ReadStartingBalance(dm->adc);
        if (stored.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList{BalanceRangeMessage});
            QVERIFY(!start.isSet);
        } else {
            QCOMPARE(messages.count(), 0);
            QVERIFY(start.isSet);
            QCOMPARE(start.amount, Money::fromString(stored));
        }
    }

    // Tab follows the eye: tick, amount, date, OK, and leaves the date from any
    // of its parts; what is typed into the date must be able to be a date, else
    // it is named and nothing is stored, whether OK is clicked or reached with
    // Tab and pressed with Enter.
    void startingBalanceKeys_data()
    {
        // What is typed into the date, whether OK is reached by Tab and Enter, and whether the
        // balance must end up stored.
        QTest::addColumn<QString>("typedDate");
        QTest::addColumn<bool>("tabAndEnter");
        QTest::addColumn<bool>("stored");
        QTest::newRow("an amount in the date") << u"1250.50"_s << false << false;
        QTest::newRow("a long number in the date") << u"125050"_s << false << false;
        QTest::newRow("a minus in the date") << u"-80"_s << false << false;
        QTest::newRow("a whole date") << u"1/3/2026"_s << false << true;
        QTest::newRow("only the day") << u"12"_s << false << true;
        QTest::newRow("nothing typed") << QString() << false << true;
        QTest::newRow("an amount in the date, Tab, Enter") << u"1250.50"_s << true << false;
        QTest::newRow("only the day, Tab, Enter") << u"12"_s << true << true;
        QTest::newRow("day and month, Tab, Enter") << u"12/5"_s << true << true;
        QTest::newRow("nothing typed, Tab, Enter") << QString() << true << true;
    }

    void startingBalanceKeys()
    {
        QFETCH(QString, typedDate);
        QFETCH(bool, tabAndEnter);
        QFETCH(bool, stored);
        MessageRecorder messages;
        TfrmStartingBalanceForm dialog(dm->adc, nullptr);
        auto *tick = dialog.findChild<QCheckBox *>(u"chkStartingBalance"_s);
        auto *amount = dialog.findChild<QLineEdit *>(u"edtAmount"_s);
        auto *date = dialog.findChild<QDateEdit *>(u"dtpDate"_s);
        // A fixed day/month/year format makes the typed text independent of the locale.
        date->setDisplayFormat(u"d/M/yyyy"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // When the dialog opens, the tick box has the focus.
        QTRY_COMPARE(QApplication::focusWidget(), tick);
        QTest::keyClick(tick, Qt::Key_Space);
        QVERIFY(tick->isChecked());
        // Space ticks the box, and the focus then moves on to the amount.
        QCOMPARE(QApplication::focusWidget(), amount);
        QTest::keyClick(amount, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), tick);
        QTest::keyClick(tick, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), amount);
        QTest::keyClicks(amount, u"300"_s);
        QTest::keyClick(amount, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), date);
        QTest::keyClicks(date, typedDate);
        auto *ok = dialog.findChild<QPushButton *>(u"btnOk"_s);
        if (tabAndEnter) {
            // Tab leaves the date from whatever section the typing ended in and lands on OK.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), ok);
            QTest::keyClick(ok, Qt::Key_Return);
        } else {
            ok->click();
        }
        const StartingBalance start = ReadStartingBalance(dm->adc);
        QCOMPARE(start.isSet, stored);
        // A stored balance closes the dialog. A refusal keeps it open, quotes what was typed, and
        // puts the focus back in the date.
        QCOMPARE(dialog.isVisible(), !stored);
        if (stored) {
            QCOMPARE(messages.count(), 0);
            QCOMPARE(start.amount, Money::fromString(u"300"_s));
        } else {
            QCOMPARE(messages.count(), 1);
            QVERIFY2(messages.lastText().startsWith(u"\""_s + typedDate + u"\" was typed into the date"_s),
                     qPrintable(messages.lastText()));
            QCOMPARE(QApplication::focusWidget(), date);
        }
    }

    // A refresh that fails (a statement the book cannot run, sums past the
    // range of an amount) leaves no earlier rows behind: the tab shows the
    // period asked for, empty, with the reason, and print and export refuse
    // with it until a refresh succeeds.
    void failedRefreshEmptiesTheDueTab_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QDate>("end");
        // The overflow row extends the period to the end of the year, so the Fund's monthly
        // amounts sum past the range. The other rows rename the due table and then press a button;
        // end is where that move lands.
        QTest::newRow("sum past the range") << u"overflow"_s << u"add up to more than 922,337,203,685,477.5807"_s
                                            << QDate(2030, 12, 31);
        QTest::newRow("next month, table gone") << u"btnMonthNext"_s << u"xt_tc_Due"_s << QDate(2030, 4, 30);
        QTest::newRow("prior year, table gone") << u"btnYearPrior"_s << u"xt_tc_Due"_s << QDate(2029, 3, 31);
    }

    // After each fault the tab shows the requested period with no rows, empty totals and the
    // reason. Print and export refuse with that reason until a refresh succeeds.
    void failedRefreshEmptiesTheDueTab()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(QDate, end);
        useMarchItems();
        // 99,999,999,999,999 a month: three months fit, a year does not.
        insertItem(201, u"Fund"_s, u"99999999999999"_s, u"1"_s, u"2030-01-01"_s, u"05"_s, 1);
        TfrmPaymentListForm window(nullptr, u"0"_s);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        openDueTab(window);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        // In March the Fund adds one row to the three March items, making four.
        QCOMPARE(window.dueTab()->grdDue()->view()->model()->rowCount(), 4);
        // Where the period begins after each fault: it moves with the button, and stays in March
        // for the overflow.
        const QDate begin = fault == u"btnYearPrior"_s ? QDate(2029, 3, 1)
                            : fault == u"btnMonthNext"_s ? QDate(2030, 4, 1)
                                                         : QDate(2030, 3, 1);

        MessageRecorder messages;
        if (fault == u"overflow"_s) {
            window.dueTab()->dtpEnd()->setDate(end);
        } else {
            // After the rename, the next computation's statement fails.
            dm->adc->Execute(u"alter table xt_tc_due rename to xt_tc_due_gone"_s);
            window.findChild<QToolButton *>(fault)->click();
        }
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Critical);
        QVERIFY2(messages.lastText().contains(reason, Qt::CaseInsensitive), qPrintable(messages.lastText()));
        const QString failure = messages.lastText();
        // The failure text stays on the list, and the pickers keep the requested period even
        // though nothing is listed.
        QCOMPARE(window.dueTab()->dueList().Failure(), failure);
        QCOMPARE(window.dueTab()->dtpBegin()->date(), begin);
        QCOMPARE(window.dueTab()->dtpEnd()->date(), end);
        QCOMPARE(window.dueTab()->dueList().RecordCount(), 0);
        QCOMPARE(window.dueTab()->grdDue()->view()->model()->rowCount(), 0);
        QCOMPARE(window.dueTab()->DueStatusText(0), u"No due list: "_s + failure);
        // The total boxes go empty rather than showing zero.
        for (const QLineEdit *box : {window.dueTab()->edtIncome(), window.dueTab()->edtExpense(), window.dueTab()->edtEndingBalance()})
            QCOMPARE(box->text(), QString());

        int prints = 0;
        TFrmReportForm::SetPreviewHook([&](QTextDocument &, const QString &) { ++prints; });
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QCOMPARE(prints, 0);
        QCOMPARE(messages.lastText(), u"The due list cannot be printed: it could not be computed.\n"_s + failure);
        QCOMPARE(messages.messages().last().icon, QMessageBox::Warning);

        QTemporaryDir out;
        int asked = 0;
        window.SetSaveFileChooser([&](QWidget *, const QString &, const QString &, QString *) {
            ++asked;
            return out.filePath(u"due.xls"_s);
        });
        // Export refuses before asking for a name, both from the button and when called directly.
        // That makes four messages: the failure, the print refusal and two export refusals.
        window.findChild<QPushButton *>(u"btnExport"_s)->click();
        QCOMPARE(asked, 0);
        QVERIFY(!window.dueTab()->ExportDueList(out.filePath(u"due.xls"_s)));
        QCOMPARE(messages.lastText(), u"The due list cannot be exported: it could not be computed.\n"_s + failure);
        QCOMPARE(messages.count(), 4);
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());

        // The next refresh that succeeds lists, prints and exports again.
        if (fault != u"overflow"_s)
            dm->adc->Execute(u"alter table xt_tc_due_gone rename to xt_tc_due"_s);
        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        QCOMPARE(window.dueTab()->dueList().Failure(), QString());
        QCOMPARE(window.dueTab()->DueStatusText(0), u"Recordcount :4"_s);
        QCOMPARE(window.dueTab()->edtExpense()->text(), u"500.00"_s);
        window.findChild<QPushButton *>(u"btnPrint"_s)->click();
        QCOMPARE(prints, 1);
        QVERIFY(window.dueTab()->ExportDueList(out.filePath(u"due.xls"_s)));
        QVERIFY(QFile::exists(out.filePath(u"due.xls"_s)));
    }

    // Items whose amounts the book cannot hold are named in one box the first
    // time the list meets them and left out; the other items are listed.
    void badAmountsAreNamedOnce()
    {
        useMarchItems();
        // A server's amounts cannot reach 1e15: its bad amount is a missing one.
        insertItem(104, u"Lottery"_s, TestOnServer() ? u"null"_s : u"1e15"_s, u"1"_s, u"2030-03-10"_s, u"01"_s, 1);
        insertItem(105, u"Refund"_s, u"-50"_s, u"1"_s, u"2030-03-12"_s, u"01"_s, 1);
        MessageRecorder messages;
        TfrmPaymentListForm window(nullptr, u"0"_s);
        openDueTab(window);
        // Both bad items appear in one box, each on its own line.
        QCOMPARE(messages.texts(),
                 QStringList{u"The amount of the item 104 \"Lottery\" is missing, negative or not a number below "
                             u"100,000,000,000,000 with at most 15 digits; the item is left out of the due list.\n"
                             u"The amount of the item 105 \"Refund\" is missing, negative or not a number below "
                             u"100,000,000,000,000 with at most 15 digits; the item is left out of the due list."_s});
        QCOMPARE(messages.messages().first().caption, u"Message"_s);

        showPeriod(window, QDate(2030, 3, 1), QDate(2030, 3, 31));
        // Moving away and back recomputes twice without another box.
        window.dueTab()->btnMonthNextClick();
        window.dueTab()->btnMonthPriorClick();
        QCOMPARE(messages.count(), 1);
        // The three March items remain: income 1000, and an ending balance of 1000 - 500 = 500.
        QCOMPARE(window.dueTab()->DueStatusText(0), u"Recordcount :3"_s);
        QCOMPARE(window.dueTab()->edtIncome()->text(), u"1,000.00"_s);
        QCOMPARE(window.dueTab()->edtEndingBalance()->text(), u"500.00"_s);
    }

    void closeFreesTheWindow()
    {
        // Built with new and left to delete itself. The close button closes the window,
        // delete-on-close set at construction destroys it, and the QPointer then reads null.
        QPointer<TfrmPaymentListForm> window = new TfrmPaymentListForm(nullptr, u"0"_s);
        window->show();
        window->findChild<QToolButton *>(u"RzToolButton3"_s)->click();
        QTRY_VERIFY(window.isNull());
    }
};

// Creates the application object the widget tests need and runs every test slot of the class.
QTEST_MAIN(TestPaymentList)
#include "tst_paymentlist.moc"
