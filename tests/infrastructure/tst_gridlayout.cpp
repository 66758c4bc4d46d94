/*
 * Qt Test cases for how list grids take their columns, widths, sort order and visible columns from
 * a database view and from two ini files, Customer.ini and Width.ini, under a temporary program
 * directory. Before each test, init makes a fresh directory, opens the test book and binds m_query
 * to dm->adc; cleanup releases them in reverse order. Most tests first write an ini file, then
 * call OpenGridQuery to load rows and build columns, then compare the grid with the file. The
 * chooser tests drive TfrmColumnSettingForm, either through its methods or by clicking its
 * buttons, and check what it writes back to Customer.ini. The helpers in the anonymous namespace
 * read and write raw files and list the grid's field names or the chooser's ticked items.
 */
#include "core/statements/ListStatements.h"
#include "gui/base/ColumnSettingForm.h"
#include "core/data/Connection.h"
#include "gui/base/DataGrid.h"
#include "core/data/DbError.h"
#include "gui/base/GridLayout.h"
#include "core/base/IniFile.h"
#include "core/values/Money.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The view most tests load; the field names the tests use (ContactID, first, Last, Display,
// Remark) are fields of this view in the test book.
const QString View = u"xt_vd_Contact"_s;
const QString Form = u"frmContactListForm"_s;
// Section name used in both ini files for this view and form: GridLayoutKey joins the two names
// with nothing between them, as layoutKeyAndFiles asserts.
const QString Key = u"xt_vd_ContactfrmContactListForm"_s;

// Truncates so earlier content is fully replaced, and writes the text as UTF-8 with the caller's
// own \r\n line ends. A failing QVERIFY returns from this helper only, so the calling test records
// the failure but carries on.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Yields an empty array when the file cannot be opened, so a missing file and an empty file
// compare equal.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Field names of the shown columns, in column order, not in the order an ini section lists them.
QStringList visibleFields(const DataGrid &grid)
{
    QStringList names;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnVisible(c))
            names << grid.column(c).fieldName;
    return names;
}

QStringList allFields(const DataGrid &grid)
{
    QStringList names;
    for (int c = 0; c < grid.columnCount(); ++c)
        names << grid.column(c).fieldName;
    return names;
}

// Texts of the checked list items, in list order.
QStringList tickedItems(const TfrmColumnSettingForm &form)
{
    QStringList names;
    for (int i = 0; i < form.chklst()->count(); ++i)
        if (form.chklst()->item(i)->checkState() == Qt::Checked)
            names << form.chklst()->item(i)->text();
    return names;
}

// The name has to match exactly one list item; a mismatch fails inside this helper and leaves
// every item unchanged.
void tick(TfrmColumnSettingForm &form, const QString &name)
{
    const auto found = form.chklst()->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.first()->setCheckState(Qt::Checked);
}

} // namespace

class TestGridLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layoutKeyAndFiles();
    void openGridQueryBuildsStatementAndColumns();
    void openGridQueryFailurePropagates();
    void buildWithoutDataSource();
    void sumsFollowFieldTypes();
    void visibleColumns_data();
    void visibleColumns();
    void widthsFromFile();
    void saveWidthsRewritesWholeSection();
    void widthChangeSavesAndReloads();
    void sortText_data();
    void sortText();
    void headerClickSortsLoadedRows();
    void chooserTicks_data();
    void chooserTicks();
    void chooserSavesTickedInListOrder();
    void chooserWithNothingTicked();
    void chooserCloseWritesNothing();
    void chooserOnMissingView();
    void showColumnSettingAppliesAtOnce();
    void layoutWriteOnAFullDisk_data();
    void layoutWriteOnAFullDisk();

private:
    // Temporary program directory; CustomerIniFile and WidthIniFile resolve to its ini/ subfolder.
    std::unique_ptr<TempProgramDir> m_dir;
    // Query on the test book's connection; cleanup releases it before the directory.
    std::unique_ptr<Query> m_query;
};

void TestGridLayout::init()
{
    // A new directory per test, so ini files written by one test never reach the next.
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(OpenTestBook());
    // Created only after OpenTestBook succeeds, on its connection dm->adc.
    m_query = std::make_unique<Query>(dm->adc);
}

void TestGridLayout::cleanup()
{
    // Released in reverse order of creation: the query first, then the directory it was opened
    // under.
    m_query.reset();
    m_dir.reset();
}

void TestGridLayout::layoutKeyAndFiles()
{
    // Worked example: "xt_vd_Contact" + "frmContactListForm" gives
    // "xt_vd_ContactfrmContactListForm".
    QCOMPARE(GridLayoutKey(View, Form), Key);
    QCOMPARE(GridLayoutKey(u"xt_tc_group"_s, u"frmgroupListForm"_s), u"xt_tc_groupfrmgroupListForm"_s);
    QCOMPARE(CustomerIniFile(), m_dir->path() + u"ini/Customer.ini"_s);
    QCOMPARE(WidthIniFile(), m_dir->path() + u"ini/Width.ini"_s);
}

void TestGridLayout::openGridQueryBuildsStatementAndColumns()
{
    DataGrid grid;
    grid.setDataSet(m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View, {u" and Last like ?"_s, {u"K%"_s}},
                                                                    {u" order by ContactID"_s, {}}));
    QCOMPARE(m_query->sql(), u"select * from xt_vd_Contact where 1=1  and Last like ? order by ContactID"_s);
    QCOMPARE(m_query->values(), QVariantList({u"K%"_s}));
    QVERIFY(m_query->Active());
    QVERIFY(m_query->RecordCount() > 0);
    for (int r = 0; r < m_query->RecordCount(); ++r)
        QVERIFY(m_query->value(r, m_query->fieldIndex(u"Last"_s)).toString().startsWith(u'K'));
    // OpenGridQuery turns off the grid's automatic columns and builds its own column list.
    QVERIFY(!grid.autoColumns());
    // Every field but the row version, which is no data of the user's.
    QCOMPARE(m_query->field(m_query->fieldCount() - 1).name, RowVersion::Field);
    QCOMPARE(grid.columnCount(), m_query->fieldCount() - 1);
    for (int c = 0; c < grid.columnCount(); ++c) {
        QCOMPARE(grid.column(c).fieldName, m_query->field(c).name);
        QVERIFY(grid.columnVisible(c));
        // With no Width.ini, every column falls back to a width of 100.
        QCOMPARE(grid.columnWidth(c), 100);
    }
    // The load leaves no override cursor behind on success either.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGridLayout::openGridQueryFailurePropagates()
{
    DataGrid grid;
    grid.setDataSet(m_query.get());
    QVERIFY_THROWS_EXCEPTION(DbError, OpenGridQuery(Form, u"NoSuchView"_s, m_query.get(), &grid,
                                                    ListStatements::Rows(u"NoSuchView"_s)));
    // The query is not left open after the DbError.
    QVERIFY(!m_query->Active());
    // The hourglass does not outlive a failed load.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGridLayout::buildWithoutDataSource()
{
    // Records the messages shown while it lives, so the test reads their text, owner and caption
    // instead of a dialog.
    MessageRecorder messages;
    Query q;
    q.CreateDataSet({Field{u"A"_s, FieldType::Text, {}}});
    DataGrid grid;
    grid.setDataSet(&q);
    QCOMPARE(grid.columnCount(), 1);
    // Setting the data set built one column. Dropping it before BuildGridColumns takes the
    // no-data-source branch: exactly one message with no owner, and no columns left.
    grid.setDataSet(nullptr);
    BuildGridColumns(&grid);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastText(), u"不存在与dxDBGrid连接的数据源!"_s);
    QCOMPARE(messages.messages().first().owner, nullptr);
    QCOMPARE(messages.messages().first().caption, u"Message"_s);
    QCOMPARE(grid.columnCount(), 0);
}

void TestGridLayout::sumsFollowFieldTypes()
{
    // One column per field kind, so the test can check which kinds get a footer sum.
    dm->adc->Execute(u"create table tmp_kinds (ID INTEGER PRIMARY KEY, Amount CURRENCY, Rate REAL, Done BOOLEAN, "
                     "Note VARCHAR(20), Day DATE)"_s);
    dm->adc->Execute(u"insert into tmp_kinds values (1, 10.25, 0.5, 1, 'a', '2025-01-02'), "
                     "(2, 0.0001, 1.5, 0, 'b', '2025-01-03')"_s);
    DataGrid grid;
    grid.setDataSet(m_query.get());
    grid.setFooterVisible(true);
    OpenGridQuery(Form, u"tmp_kinds"_s, m_query.get(), &grid, ListStatements::Rows(u"tmp_kinds"_s));
    // Only the numeric kinds ID, Amount and Rate get a Sum summary; the Boolean, text and date
    // columns get none.
    const QStringList summed = {u"ID"_s, u"Amount"_s, u"Rate"_s};
    for (int c = 0; c < grid.columnCount(); ++c)
        QCOMPARE(grid.column(c).summary == GridSummary::Sum, summed.contains(grid.column(c).fieldName));
    // 10.25 + 0.0001 = 10.2501, which with four decimal units is 102501 units, so the sum keeps
    // full currency precision.
    QCOMPARE(grid.footerValue(grid.columnByField(u"Amount"_s)).value<Money>(), Money::fromUnits(102501));
    // The IDs 1 and 2 add up to 3.
    QCOMPARE(grid.footerText(grid.columnByField(u"ID"_s)), u"3"_s);
    // Done has no summary, so its footer text stays empty.
    QCOMPARE(grid.footerText(grid.columnByField(u"Done"_s)), QString());
}

void TestGridLayout::visibleColumns_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("visible");

    // Rules shown by these rows: with no file, only another form's section, or an empty section,
    // every column shows. With only unknown names, none shows. Listed names show in field order,
    // not file order, and the names are matched case-sensitively.
    QTest::newRow("no file") << QString() << true << QStringList();
    QTest::newRow("other layout only") << u"[xt_vd_ContactfrmOther]\r\nfirst=\r\n"_s << true << QStringList();
    QTest::newRow("empty section") << u"[xt_vd_ContactfrmContactListForm]\r\n"_s << true << QStringList();
    QTest::newRow("unknown fields only") << u"[xt_vd_ContactfrmContactListForm]\r\nGone=\r\nAlsoGone=\r\n"_s << false
                                         << QStringList();
    QTest::newRow("Display and first, field order")
        << u"[xt_vd_ContactfrmContactListForm]\r\nDisplay=\r\nfirst=\r\n"_s << false
        << QStringList{u"first"_s, u"Display"_s};
    QTest::newRow("case must match") << u"[xt_vd_ContactfrmContactListForm]\r\nFIRST=\r\nDisplay=\r\nGone=\r\n"_s
                                     << false << QStringList{u"Display"_s};
}

void TestGridLayout::visibleColumns()
{
    QFETCH(QString, customer);
    QFETCH(bool, all);
    QFETCH(QStringList, visible);
    // An empty customer value means no Customer.ini is written at all.
    if (!customer.isEmpty())
        writeFile(CustomerIniFile(), customer);
    DataGrid grid;
    grid.setDataSet(m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
    // With more than five columns, the "all" and "some" cases cannot be confused.
    QVERIFY(grid.columnCount() > 5);
    QCOMPARE(visibleFields(grid), all ? allFields(grid) : visible);
}

void TestGridLayout::widthsFromFile()
{
    // "abc" is no number and Gone is no field, so both are ignored; Middle is in another form's
    // section and does not apply here.
    writeFile(WidthIniFile(), u"[xt_vd_ContactfrmContactListForm]\r\nfirst=150\r\nLast=abc\r\nDisplay=80\r\nGone=300\r\n"
                              "[xt_vd_ContactfrmOther]\r\nMiddle=222\r\n"_s);
    DataGrid grid;
    grid.setDataSet(m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString name = grid.column(c).fieldName;
        // Every column not named validly in this section keeps the default width of 100.
        const int expected = name == u"first"_s ? 150 : name == u"Display"_s ? 80 : 100;
        QCOMPARE(grid.columnWidth(c), expected);
    }
}

void TestGridLayout::saveWidthsRewritesWholeSection()
{
    // Only first and Display stay visible, so Remark is hidden and its width must still be saved.
    writeFile(CustomerIniFile(), u"[xt_vd_ContactfrmContactListForm]\r\nfirst=\r\nDisplay=\r\n"_s);
    // The old section for this key holds only the unknown Gone; the other form's section must
    // survive the rewrite.
    writeFile(WidthIniFile(), u"[xt_vd_ContactfrmOther]\r\nMiddle=222\r\n[xt_vd_ContactfrmContactListForm]\r\nGone=5\r\n"_s);
    DataGrid grid;
    grid.setDataSet(m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
    const int first = grid.columnByField(u"first"_s);
    const int remark = grid.columnByField(u"Remark"_s);
    QVERIFY(!grid.columnVisible(remark));
    grid.setColumnWidth(first, 123);
    grid.setColumnWidth(remark, 77);

    // Writes every column, hidden or not, in column order. It replaces the whole section, so Gone
    // is dropped, and leaves other sections alone.
    SaveColumnWidths(View, &grid, Form);
    const IniFile ini(WidthIniFile());
    QCOMPARE(ini.ReadSection(Key), allFields(grid));
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int expected = c == first ? 123 : c == remark ? 77 : 100;
        QCOMPARE(ini.ReadString(Key, grid.column(c).fieldName, QString()), QString::number(expected));
    }
    QCOMPARE(ini.ReadString(u"xt_vd_ContactfrmOther"_s, u"Middle"_s, QString()), u"222"_s);

    // A fresh grid picks the saved widths up again, hidden columns included.
    DataGrid other;
    other.setDataSet(m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &other, ListStatements::Rows(View));
    // The same indices are reused because the second grid is built from the same query and so has
    // the same column order.
    QCOMPARE(other.columnWidth(first), 123);
    QCOMPARE(other.columnWidth(remark), 77);
}

void TestGridLayout::widthChangeSavesAndReloads()
{
    DataGrid grid;
    // Sets the grid's data set, as the next line checks, and connects ChangedColumnsWidth so that
    // it saves the widths.
    WireListGrid(&grid, m_query.get(), View, Form);
    QCOMPARE(grid.dataSet(), m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
    const int last = grid.columnByField(u"Last"_s);
    grid.setColumnWidth(last, 140);
    // Changing a width alone writes nothing; the file appears only once the signal is emitted.
    QVERIFY(!QFile::exists(WidthIniFile()));
    Q_EMIT grid.ChangedColumnsWidth();
    const IniFile ini(WidthIniFile());
    // The handler writes the full section, one entry per column.
    QCOMPARE(ini.ReadSection(Key).size(), grid.columnCount());
    QCOMPARE(ini.ReadString(Key, u"Last"_s, QString()), u"140"_s);
    QCOMPARE(grid.columnWidth(last), 140);
}

void TestGridLayout::sortText_data()
{
    QTest::addColumn<QStringList>("clicks"); // a leading '+' holds Shift
    QTest::addColumn<QString>("expected");

    QTest::newRow("first click ascending") << QStringList{u"first"_s} << u"first ASC"_s;
    // A descending entry carries a trailing blank, "first DESC ", and every later expected text
    // keeps it.
    QTest::newRow("second click descending with blank") << QStringList{u"first"_s, u"first"_s} << u"first DESC "_s;
    QTest::newRow("third click ascending again") << QStringList{u"first"_s, u"first"_s, u"first"_s} << u"first ASC"_s;
    QTest::newRow("other column without shift") << QStringList{u"first"_s, u"Last"_s} << u"Last ASC"_s;
    QTest::newRow("other column after descending")
        << QStringList{u"first"_s, u"first"_s, u"Last"_s} << u"Last ASC"_s;
    QTest::newRow("shift keeps both") << QStringList{u"first"_s, u"+Last"_s} << u"first ASC,Last ASC"_s;
    QTest::newRow("shift toggles its own column")
        << QStringList{u"first"_s, u"+Last"_s, u"+Last"_s} << u"first ASC,Last DESC "_s;
    QTest::newRow("shift keeps click order")
        << QStringList{u"Last"_s, u"+first"_s, u"+Last"_s} << u"Last DESC ,first ASC"_s;
    QTest::newRow("shift on an unsorted grid") << QStringList{u"+Display"_s} << u"Display ASC"_s;
    QTest::newRow("plain click ends a multi sort")
        << QStringList{u"first"_s, u"+Last"_s, u"Display"_s} << u"Display ASC"_s;
}

// The grid keeps the sort state between calls to GetGridSortText, so each click builds on the
// earlier ones. The test compares only the text returned by the last click.
void TestGridLayout::sortText()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, expected);
    Query q;
    // An empty data set is enough here, since only the grid's columns are needed to build sort
    // text.
    q.CreateDataSet({Field{u"ContactID"_s, FieldType::Integer, {}}, Field{u"first"_s, FieldType::Text, {}},
                     Field{u"Last"_s, FieldType::Text, {}}, Field{u"Display"_s, FieldType::Text, {}}});
    DataGrid grid;
    grid.setDataSet(&q);
    QString text;
    // Taken by value, so removing the '+' does not change the data row.
    for (QString click : clicks) {
        const bool shift = click.startsWith(u'+');
        if (shift)
            click.remove(0, 1);
        text = GetGridSortText(&grid, grid.columnByField(click), shift);
    }
    QCOMPARE(text, expected);
}

void TestGridLayout::headerClickSortsLoadedRows()
{
    DataGrid grid;
    WireListGrid(&grid, m_query.get(), View, Form);
    // Ordered by ContactID, so the rows start out in an order that is not sorted by first.
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View, {}, {u" order by ContactID"_s, {}}));
    const QString sqlBefore = m_query->sql();
    const int first = grid.columnByField(u"first"_s);
    const int field = m_query->fieldIndex(u"first"_s);
    auto column = [&] {
        QStringList values;
        for (int r = 0; r < m_query->RecordCount(); ++r)
            values << m_query->value(r, field).toString();
        return values;
    };
    QStringList sorted = column();
    // The expected ascending order compares case-insensitively.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Makes sure the click really reorders the rows rather than finding them sorted already.
    QVERIFY(column() != sorted);

    Q_EMIT grid.ColumnClick(first);
    QCOMPARE(m_query->sort(), u"first ASC"_s);
    QCOMPARE(column(), sorted);
    Q_EMIT grid.ColumnClick(first);
    QCOMPARE(m_query->sort(), u"first DESC "_s);
    std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(column(), sorted);
    QCOMPARE(grid.sortState(first), GridSortOrder::Descending);
    QCOMPARE(m_query->sql(), sqlBefore);
}

void TestGridLayout::chooserTicks_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("ticked");

    // The chooser follows the same rules as the grid: no section or an empty one ticks every item,
    // and listed names are ticked in field order.
    QTest::newRow("no section") << QString() << true << QStringList();
    QTest::newRow("empty section") << u"[xt_vd_ContactfrmContactListForm]\r\n"_s << true << QStringList();
    QTest::newRow("Display and first") << u"[xt_vd_ContactfrmContactListForm]\r\nDisplay=\r\nfirst=\r\n"_s << false
                                       << QStringList{u"first"_s, u"Display"_s};
    QTest::newRow("unknown fields only") << u"[xt_vd_ContactfrmContactListForm]\r\nGone=\r\n"_s << false
                                         << QStringList();
}

void TestGridLayout::chooserTicks()
{
    QFETCH(QString, customer);
    QFETCH(bool, all);
    QFETCH(QStringList, ticked);
    if (!customer.isEmpty())
        writeFile(CustomerIniFile(), customer);
    // The expected items are the view's fields straight from the query, without the row-version
    // field.
    m_query->setSql(ListStatements::Rows(View));
    m_query->Open();
    QStringList fields;
    for (const Field &f : m_query->fields())
        if (!RowVersion::IsField(f.name))
            fields << f.name;

    TfrmColumnSettingForm form;
    form.ViewName = View;
    form.OwnerName = Form;
    // FormShow fills and ticks the list without showing the window.
    form.FormShow();
    QStringList items;
    for (int i = 0; i < form.chklst()->count(); ++i)
        items << form.chklst()->item(i)->text();
    QCOMPARE(items, fields);
    QCOMPARE(tickedItems(form), all ? fields : ticked);
}

void TestGridLayout::chooserSavesTickedInListOrder()
{
    // The current section holds only Remark and the other form's section holds first. Saving must
    // replace the first and leave the second alone.
    writeFile(CustomerIniFile(), u"[xt_vd_ContactfrmOther]\r\nfirst=\r\n[xt_vd_ContactfrmContactListForm]\r\nRemark=\r\n"_s);
    TfrmColumnSettingForm form;
    form.ViewName = View;
    form.OwnerName = Form;
    QSignalSpy finished(&form, &QDialog::finished);
    form.FormShow();
    form.uncheckAll();
    QVERIFY(tickedItems(form).isEmpty());
    // Last is ticked before first, yet the saved order follows the list: first, Last.
    tick(form, u"Last"_s);
    tick(form, u"first"_s);
    // A successful save accepts the dialog, so finished fires once with Accepted.
    form.saveChoice();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));

    const IniFile ini(CustomerIniFile());
    QCOMPARE(ini.ReadSection(Key), (QStringList{u"first"_s, u"Last"_s}));
    // The raw bytes show entries with empty values and \r\n line ends.
    QVERIFY(readFile(CustomerIniFile()).contains("first=\r\nLast=\r\n"));
    QCOMPARE(ini.ReadSection(u"xt_vd_ContactfrmOther"_s), QStringList{u"first"_s});

    // Saving with every item ticked writes every item instead of removing the section.
    form.checkAll();
    QCOMPARE(tickedItems(form).size(), form.chklst()->count());
    form.saveChoice();
    QCOMPARE(ini.ReadSection(Key).size(), form.chklst()->count());
}

void TestGridLayout::chooserWithNothingTicked()
{
    writeFile(CustomerIniFile(), u"[xt_vd_ContactfrmContactListForm]\r\nfirst=\r\nDisplay=\r\n"_s);
    DataGrid grid;
    grid.setDataSet(m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
    QCOMPARE(visibleFields(grid), (QStringList{u"first"_s, u"Display"_s}));

    MessageRecorder messages;
    TfrmColumnSettingForm form;
    form.ViewName = View;
    form.OwnerName = Form;
    QSignalSpy finished(&form, &QDialog::finished);
    // Shown for real so the clicks go through the widgets; showing it fills the list, as the ticks
    // read next prove.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(tickedItems(form), (QStringList{u"first"_s, u"Display"_s}));
    QTest::mouseClick(form.findChild<QPushButton *>(u"RzBitBtn2"_s), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton *>(u"RzBitBtn3"_s), Qt::LeftButton);
    // With nothing ticked, saving shows one message owned by the form, and the dialog neither
    // finishes nor hides.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastText(), u"至少有一项打 \"√\"!"_s);
    QCOMPARE(messages.messages().first().owner, &form);
    QCOMPARE(finished.count(), 0);
    QVERIFY(form.isVisible());
    // The section is removed from Customer.ini even though the dialog stayed open, which is why
    // the load at the end shows every column.
    QVERIFY(!IniFile(CustomerIniFile()).SectionExists(Key));

    // This button closes the dialog as Rejected.
    QTest::mouseClick(form.findChild<QPushButton *>(u"RzBitBtn4"_s), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // The grid stays as it was; the next load shows every column.
    ApplyVisibleColumns(&grid, View, Form);
    QCOMPARE(visibleFields(grid), (QStringList{u"first"_s, u"Display"_s}));
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
    QCOMPARE(visibleFields(grid), allFields(grid));
}

void TestGridLayout::chooserCloseWritesNothing()
{
    writeFile(CustomerIniFile(), u"[xt_vd_ContactfrmContactListForm]\r\nfirst=\r\n"_s);
    // The bytes before the chooser opens, to prove cancelling leaves the file identical, line ends
    // included.
    const QByteArray before = readFile(CustomerIniFile());
    TfrmColumnSettingForm form;
    form.ViewName = View;
    form.OwnerName = Form;
    QSignalSpy finished(&form, &QDialog::finished);
    form.FormShow();
    form.checkAll();
    form.cancel();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(readFile(CustomerIniFile()), before);
}

void TestGridLayout::chooserOnMissingView()
{
    TfrmColumnSettingForm form;
    form.ViewName = u"NoSuchView"_s;
    form.OwnerName = Form;
    // A missing view makes FormShow throw DbError before any item is added.
    QVERIFY_THROWS_EXCEPTION(DbError, form.FormShow());
    QCOMPARE(form.chklst()->count(), 0);
}

void TestGridLayout::showColumnSettingAppliesAtOnce()
{
    DataGrid grid;
    grid.setDataSet(m_query.get());
    OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
    QCOMPARE(visibleFields(grid), allFields(grid));

    bool seen = false;
    // Runs inside the modal loop that ShowColumnSetting starts and finds the chooser as the active
    // modal widget. If no form is found, seen stays false and the test fails.
    QTimer::singleShot(0, this, [&seen] {
        auto *form = qobject_cast<TfrmColumnSettingForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        seen = form->ViewName == View && form->OwnerName == Form && form->chklst()->count() > 0;
        form->uncheckAll();
        tick(*form, u"Display"_s);
        tick(*form, u"ContactID"_s);
        form->saveChoice();
        // saveChoice normally closes the dialog already; reject only runs if it is still open, so
        // the modal loop ends either way.
        if (form->isVisible())
            form->reject();
    });
    // Blocks until the dialog closes, then applies the choice at once. Display was ticked before
    // ContactID, but the grid shows them in field order.
    ShowColumnSetting(&grid, View, Form);
    QVERIFY(seen);
    QCOMPARE(visibleFields(grid), (QStringList{u"ContactID"_s, u"Display"_s}));
}

void TestGridLayout::layoutWriteOnAFullDisk_data()
{
    QTest::addColumn<bool>("chooser");
    QTest::newRow("widths") << false;
    QTest::newRow("column chooser") << true;
}

// A failed write says so, naming the file, and leaves the file as it was: no
// section cut down to its first columns.
void TestGridLayout::layoutWriteOnAFullDisk()
{
    QFETCH(bool, chooser);
    // Fills the filesystem holding the ini folder; where that cannot be set up, the test is
    // skipped.
    FullDisk disk(m_dir->path() + u"ini"_s);
    if (!disk.isValid())
        QSKIP(qPrintable(disk.skipReason()));
    const QString file = chooser ? CustomerIniFile() : WidthIniFile();
    const QString old = chooser ? u"[xt_vd_ContactfrmOther]\r\nfirst=\r\n[xt_vd_ContactfrmContactListForm]\r\nfirst=\r\nLast=\r\n"_s
                                : u"[xt_vd_ContactfrmContactListForm]\r\nfirst=150\r\nLast=90\r\n[xt_vd_ContactfrmOther]\r\nMiddle=222\r\n"_s;
    writeFile(file, old);
    // The old file is written first, then the disk is filled, so only the layout write hits the
    // full disk.
    QVERIFY(disk.fill());

    MessageRecorder messages;
    if (chooser) {
        TfrmColumnSettingForm form;
        form.ViewName = View;
        form.OwnerName = Form;
        QSignalSpy finished(&form, &QDialog::finished);
        form.FormShow();
        form.checkAll();
        form.saveChoice();
        // A failed chooser save does not close the dialog.
        QCOMPARE(finished.count(), 0);
    } else {
        DataGrid grid;
        grid.setDataSet(m_query.get());
        OpenGridQuery(Form, View, m_query.get(), &grid, ListStatements::Rows(View));
        grid.setColumnWidth(grid.columnByField(u"first"_s), 123);
        SaveColumnWidths(View, &grid, Form);
    }
    disk.release();

    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.lastText().contains(QFileInfo(file).fileName()), qPrintable(messages.lastText()));
    // The system's out-of-space text is expected only on a mounted full disk; otherwise only the
    // file name is checked.
    if (disk.mounted())
        QVERIFY2(messages.lastText().contains(qt_error_string(ENOSPC)), qPrintable(messages.lastText()));
    // The file is byte-identical to the old content, with no section cut short.
    QCOMPARE(readFile(file), old.toUtf8());
}

QTEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
