/*
 * Checks DataGrid through Qt Test: QTEST_MAIN runs one private slot per case, and each _data slot
 * feeds table rows to its case. Each case builds its own grid over a Query filled by fill() with
 * ten typed rows, or over a plain item model such as fillProducts() or RefusingModel.
 * RefusingModel refuses every edit and can reshape its rows first. The cases check column binding,
 * exact footer sums and overflow, display formats, in-place and refused edits, selection and
 * current-row sync, header and mouse signals, colours, widths and focus. Cases that call show()
 * wait for their window to be exposed or active.
 */
#include "gui/base/DataGrid.h"
#include "gui/base/DataGridModel.h"
#include "core/data/FieldRole.h"
#include "core/values/Money.h"
#include "core/data/Query.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Column indexes of a grid built over testFields(), in field order, so Amount is 2 and Due is 5.
enum Col { Id, Name, Amount, Rate, Paid, Due };

// Six fields, one of each type the tests meet; a grid built from them gets one column per field in
// this order, which Col mirrors.
QList<Field> testFields()
{
    return {Field{u"IncID"_s, FieldType::Integer, u"INTEGER"_s},  Field{u"Description"_s, FieldType::Text, u"VARCHAR(50)"_s},
            Field{u"Amount"_s, FieldType::Money, u"CURRENCY"_s}, Field{u"Rate"_s, FieldType::Float, u"REAL"_s},
            Field{u"Paid"_s, FieldType::Boolean, u"BOOLEAN"_s},  Field{u"DateBegin"_s, FieldType::Date, u"DATE"_s}};
}

// Ten rows: ids 1..10, amounts of 0.10 each except row 3 (-25.50), rates 0.1 each.
void fill(Query &q)
{
    // CreateDataSet must come first so SetRecords has fields to match; each row vector holds one
    // value per field in testFields() order.
    q.CreateDataSet(testFields());
    QList<QVector<QVariant>> rows;
    for (int i = 1; i <= 10; ++i) {
        // Row index is id minus one, so the negative amount sits in row 2; nine rows of 0.10 plus
        // -25.50 give the Amount sum 0.90 - 25.50 = -24.60. Paid is true for even ids.
        const Money amount = i == 3 ? Money::fromString(u"-25.50"_s) : Money::fromString(u"0.10"_s);
        rows << QVector<QVariant>{qlonglong(i), u"Item %1"_s.arg(i), QVariant::fromValue(amount), 0.1, i % 2 == 0,
                                  QDate(2024, 1, i)};
    }
    q.SetRecords(rows);
}

QPoint rowPoint(const DataGrid &grid, int row)
{
    // Centre of the row's Name cell in viewport coordinates; callers keep Name visible, so the
    // point lands on that row.
    return grid.view()->visualRect(grid.view()->model()->index(row, Name)).center();
}

QVariant money(const QString &text)
{
    return QVariant::fromValue(Money::fromString(text));
}

QStandardItem *valueItem(const QVariant &value)
{
    // The value goes in under EditRole only; QStandardItem answers DisplayRole with the same
    // value, so the grid sees the typed value rather than a string.
    auto *item = new QStandardItem;
    item->setData(value, Qt::EditRole);
    return item;
}

// A plain item model of products: the name column has no type, price and
// quantity are typed through FieldTypeRole.
void fillProducts(QStandardItemModel &model)
{
    model.setColumnCount(3);
    model.setHorizontalHeaderLabels({u"Product"_s, u"Price"_s, u"Qty"_s});
    // FieldTypeRole on a horizontal header gives the grid a column's type; column 0 gets none, so
    // it is shown as it stands and never summed.
    model.setHeaderData(1, Qt::Horizontal, int(FieldType::Money), FieldTypeRole);
    model.setHeaderData(2, Qt::Horizontal, int(FieldType::Integer), FieldTypeRole);
    // These rows give the starting footers of showsAnyTableModel: price 2.50 + 10 = 12.50,
    // quantity 4 + 1 = 5.
    model.appendRow({valueItem(u"Tea"_s), valueItem(money(u"2.5"_s)), valueItem(qlonglong(4))});
    model.appendRow({valueItem(u"Rice"_s), valueItem(money(u"10"_s)), valueItem(qlonglong(1))});
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // The held buttons come from the buttons argument, so a move sent with LeftButton reads as a
    // drag; sendEvent delivers at once, so the caller can check the effect after each step.
    QMouseEvent e(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Codes and names that refuse every edit, as a book that cannot save does.
// Meanwhile the rows may change, as a reload after the refusal changes them.
class RefusingModel : public QStandardItemModel
{
public:
    // Chosen per test row: what setData does to the rows just before it refuses the edit.
    enum Change { Nothing, RowAddedAbove, RowRemoved, ReloadedReversed, ReloadedWithoutIt };

    explicit RefusingModel(const QList<int> &codes)
    {
        // Only Code is typed, as Integer; Name has no type and is the column the tests make
        // editable.
        setHorizontalHeaderLabels({u"Code"_s, u"Name"_s});
        setHeaderData(0, Qt::Horizontal, int(FieldType::Integer), FieldTypeRole);
        for (int code : codes)
            appendRow(row(code));
    }

    static QString name(int code) { return u"Item %1"_s.arg(code); }

    // Read on every EditRole write, though each test commits only one edit.
    Change meanwhile = Nothing;
    // The code of the row whose edit is refused.
    int edited = 0;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Only EditRole writes are refused; any other role reaches QStandardItemModel unchanged.
        if (role != Qt::EditRole)
            return QStandardItemModel::setData(index, value, role);
        switch (meanwhile) {
        case Nothing:
            break;
        case RowAddedAbove:
            // Code 99 at row 0 pushes the edited record, code 2, from row 1 down to row 2.
            insertRow(0, row(99));
            break;
        case RowRemoved:
            // index belongs to this model, so this drops the very row being edited.
            removeRow(index.row());
            break;
        case ReloadedReversed:
            // After this reset code 2 sits at row 2; no insert or remove signal tells the grid so,
            // only a key field can find it.
            reload({4, 3, 2, 1});
            break;
        case ReloadedWithoutIt: {
            QList<int> codes{1, 2, 3, 4};
            // With code 2 gone, code 3 moves up to row 1, the row where the refused edit was.
            codes.removeOne(edited);
            reload(codes);
            break;
        }
        }
        // Every EditRole write fails and the stored name stays as it was, whatever happened to the
        // rows meanwhile.
        return false;
    }

private:
    static QList<QStandardItem *> row(int code)
    {
        return {valueItem(qlonglong(code)), valueItem(name(code))};
    }

    void reload(const QList<int> &codes)
    {
        // beginResetModel comes before any row changes, so views drop their indexes before the
        // rows vanish.
        beginResetModel();
        {
            // Within the reset nobody is told of the single rows.
            const QSignalBlocker quiet(this);
            removeRows(0, rowCount());
            for (int code : codes)
                appendRow(row(code));
        }
        // The blocker's scope has already ended here, so modelReset itself is not blocked and
        // reaches the grid.
        endResetModel();
    }
};

} // namespace

// Each private slot is one case; a slot paired with a _data slot runs once per row that slot adds.
class TestDataGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnsFollowFieldsInOrder();
    void buildReplacesColumnsOnlyWhenAsked();
    void sumsOnlyForNumericFields();
    void moneySumIsExact();
    void footerSumsAreExact_data();
    void footerSumsAreExact();
    void showsAnyTableModel();
    void editsChosenColumnsInPlace();
    void refusedEditStaysOnItsRow_data();
    void refusedEditStaysOnItsRow();
    void storedNowNoteFollowsItsEditor();
    void footerFollowsDataAndFormat();
    void displayText_data();
    void displayText();
    void selectionSingleAndMulti();
    void widthChangeReportedOnceOnRelease();
    void headerClickAndDoubleClick();
    void cellColours();
    void selectedRowIsPaintedInSelectionColour();
    void currentRowFollowsBothWays();
    void hiddenColumnKeepsWidthAcrossReset();
    void textSortIgnoresCase();
    void tabLeavesTheGrid();
    void arrowsMoveWithTheFirstColumnHidden();
};

void TestDataGrid::columnsFollowFieldsInOrder()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    QCOMPARE(grid.columnCount(), 6);
    for (int c = 0; c < grid.columnCount(); ++c) {
        QCOMPARE(grid.column(c).fieldName, q.field(c).name);
        QCOMPARE(grid.column(c).caption, q.field(c).name);
        QCOMPARE(grid.columnWidth(c), DataGrid::DefaultColumnWidth);
        QVERIFY(grid.columnVisible(c));
    }
    QCOMPARE(grid.view()->model()->rowCount(), 10);
    // Lookup by field name is case-sensitive: "amount" finds no column and gives -1.
    QCOMPARE(grid.columnByField(u"Amount"_s), int(Amount));
    QCOMPARE(grid.columnByField(u"amount"_s), -1);
    // The grid never edits in place.
    QVERIFY(!(grid.view()->model()->flags(grid.view()->model()->index(0, Name)) & Qt::ItemIsEditable));
}

void TestDataGrid::buildReplacesColumnsOnlyWhenAsked()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    // With automatic columns off, a new field list leaves the six columns and their captions in
    // place until buildColumns is called.
    grid.setAutoColumns(false);
    grid.setColumnCaption(Amount, u"Sum"_s);

    q.CreateDataSet({Field{u"Other"_s, FieldType::Text, {}}});
    QCOMPARE(grid.columnCount(), 6);
    QCOMPARE(grid.column(Amount).caption, u"Sum"_s);
    // The Amount column is still there, but the new data set has neither that field nor any rows,
    // so the cell text is empty.
    QCOMPARE(grid.cellText(0, Amount), QString());

    // buildColumns rebuilds from the current fields even while automatic columns are off.
    grid.buildColumns();
    QCOMPARE(grid.columnCount(), 1);
    QCOMPARE(grid.column(0).fieldName, u"Other"_s);

    grid.clearColumns();
    QCOMPARE(grid.columnCount(), 0);
    // clearColumns also empties the columns of the view's model, not only the grid's column list.
    QCOMPARE(grid.view()->model()->columnCount(), 0);
}

void TestDataGrid::sumsOnlyForNumericFields()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    // Integer, Money and Float columns get Sum; Text, Boolean and Date get None, and a None column
    // has empty footer text.
    const QList<GridSummary> expected = {GridSummary::Sum, GridSummary::None, GridSummary::Sum,
                                         GridSummary::Sum, GridSummary::None, GridSummary::None};
    for (int c = 0; c < grid.columnCount(); ++c) {
        QCOMPARE(grid.column(c).summary, expected.at(c));
        QCOMPARE(grid.footerText(c).isEmpty(), expected.at(c) == GridSummary::None);
    }
    // Ids 1..10 sum to 55, read back as an integer.
    QCOMPARE(grid.footerValue(Id).toLongLong(), 55);
    QCOMPARE(grid.footerText(Id), u"55"_s);
}

void TestDataGrid::moneySumIsExact()
{
    Query q;
    q.CreateDataSet({Field{u"Amount"_s, FieldType::Money, u"CURRENCY"_s}, Field{u"Rate"_s, FieldType::Float, {}}});
    QList<QVector<QVariant>> rows;
    for (int i = 0; i < 1000; ++i)
        rows << QVector<QVariant>{QVariant::fromValue(Money::fromString(u"0.01"_s)), 0.01};
    // A row of nulls adds nothing to either sum.
    rows << QVector<QVariant>{QVariant(), QVariant()};
    q.SetRecords(rows);
    DataGrid grid;
    grid.setDataSet(&q);
    // A thousand cents summed in double miss 10.00; the money sum does not.
    QCOMPARE(grid.footerValue(0).value<Money>(), Money::fromUnits(10 * Money::Scale));
    QCOMPARE(grid.footerText(0), u"10.00"_s);
    // A four-decimal pattern changes only the text; the footer value stays the same Money.
    grid.setColumnFormat(0, u"#,###.0000"_s);
    QCOMPARE(grid.footerText(0), u"10.0000"_s);
}

void TestDataGrid::footerSumsAreExact_data()
{
    QTest::addColumn<bool>("itemModel");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("sum");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");

    // Ten thousand of these summed in double come to 123,456,789,122.9673.
    const QVariant amount = money(u"12345678.9123"_s);
    // Ten thousand rows of 12345678.9123 make 123456789123, here in Money units: 123456789123 ×
    // 10000 = 1234567891230000, so one currency unit is 10000 units.
    const QVariant amountSum = QVariant::fromValue(Money::fromUnits(1234567891230000));
    // Beyond 2^53 a double no longer holds every whole number.
    const QVariant count = qlonglong(900719925474099);
    // 900719925474099 × 10000 = 9007199254740990000, which a qlonglong still holds exactly and a
    // double would round.
    const QVariant countSum = qlonglong(9007199254740990000);
    // Every case runs once over a Query and once over a plain item model, so both paths must give
    // the same sum.
    for (const bool itemModel : {false, true}) {
        const char *source = itemModel ? "item model" : "query";
        QTest::addRow("%s, money", source) << itemModel << int(FieldType::Money) << amount << amountSum << QString()
                                           << u"123,456,789,123.00"_s;
        QTest::addRow("%s, money, four decimals", source) << itemModel << int(FieldType::Money) << amount
                                                          << amountSum << u"#,###.0000"_s
                                                          << u"123,456,789,123.0000"_s;
        QTest::addRow("%s, integer", source) << itemModel << int(FieldType::Integer) << count << countSum << QString()
                                             << u"9007199254740990000"_s;
        // Past the range the footer says so instead of wrapping round.
        QTest::addRow("%s, money past the range", source)
            << itemModel << int(FieldType::Money) << money(u"99999999999999"_s) << QVariant(DataGrid::OutOfRangeText())
            << QString() << DataGrid::OutOfRangeText();
        // 10^15 × 10000 = 10^19, above the largest qlonglong, about 9.22 × 10^18.
        QTest::addRow("%s, integer past the range", source)
            << itemModel << int(FieldType::Integer) << QVariant(qlonglong(1000000000000000)) << QVariant(DataGrid::OutOfRangeText())
            << QString() << DataGrid::OutOfRangeText();
    }
}

void TestDataGrid::footerSumsAreExact()
{
    QFETCH(bool, itemModel);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, sum);
    QFETCH(QString, format);
    QFETCH(QString, text);

    constexpr int Rows = 10000;
    Query q;
    QStandardItemModel items;
    DataGrid grid;
    if (itemModel) {
        items.setColumnCount(1);
        items.setHeaderData(0, Qt::Horizontal, u"Value"_s);
        items.setHeaderData(0, Qt::Horizontal, type, FieldTypeRole);
        for (int r = 0; r < Rows; ++r)
            items.appendRow(valueItem(value));
        grid.setSourceModel(&items);
    } else {
        // Both paths give the single column the same type: through the Field here, through
        // FieldTypeRole in the item model.
        q.CreateDataSet({Field{u"Value"_s, FieldType(type), {}}});
        q.SetRecords(QList<QVector<QVariant>>(Rows, QVector<QVariant>{value}));
        grid.setDataSet(&q);
    }
    QCOMPARE(grid.column(0).summary, GridSummary::Sum);
    // An empty format leaves the column on its default format.
    grid.setColumnFormat(0, format);
    const QVariant footer = grid.footerValue(0);
    // The type is compared first: an integer sum must stay qlonglong, a money sum Money, and past
    // the range the value is a QString.
    QCOMPARE(footer.metaType(), sum.metaType());
    QCOMPARE(footer, sum);
    QCOMPARE(grid.footerText(0), text);
}

void TestDataGrid::showsAnyTableModel()
{
    auto source = std::make_unique<QStandardItemModel>();
    fillProducts(*source);
    DataGrid grid;
    // The tester is attached before the source is set, so it checks every signal the grid's model
    // sends while the source is set, changed and destroyed.
    QAbstractItemModelTester tester(grid.view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setSourceModel(source.get());
    QCOMPARE(grid.sourceModel(), source.get());
    // A grid fed from an item model has no data set.
    QCOMPARE(grid.dataSet(), nullptr);

    // Columns bound by the header text; the types decide formats and sums.
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(grid.column(0).fieldName, u"Product"_s);
    QCOMPARE(grid.columnType(1), FieldType::Money);
    QCOMPARE(grid.column(0).summary, GridSummary::None);
    QCOMPARE(grid.column(1).summary, GridSummary::Sum);
    QCOMPARE(grid.cellText(0, 0), u"Tea"_s);
    QCOMPARE(grid.cellText(0, 1), u"2.50"_s);
    // cellValue gives the stored Money, not its text.
    QCOMPARE(grid.cellValue(0, 1), money(u"2.5"_s));
    QCOMPARE(grid.cellText(1, 2), u"1"_s);
    QCOMPARE(grid.footerText(1), u"12.50"_s);
    QCOMPARE(grid.footerText(2), u"5"_s);
    // Like a freshly opened data set, the first row is current.
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.selectedRows(), QList<int>{0});

    // Rows and values of the source reach the grid and its sums.
    source->appendRow({valueItem(u"Salt"_s), valueItem(money(u"0.75"_s)), valueItem(qlonglong(2))});
    QCOMPARE(grid.view()->model()->rowCount(), 3);
    // 12.50 + 0.75 = 13.25; Tea then goes from 2.50 to 3 for 13.75, and removing Salt leaves 13.00
    // with quantity 4 + 1 = 5 again.
    QCOMPARE(grid.footerText(1), u"13.25"_s);
    source->item(0, 1)->setData(money(u"3"_s), Qt::EditRole);
    QCOMPARE(grid.cellText(0, 1), u"3.00"_s);
    QCOMPARE(grid.footerText(1), u"13.75"_s);
    source->removeRow(2);
    QCOMPARE(grid.footerText(1), u"13.00"_s);
    QCOMPARE(grid.footerText(2), u"5"_s);

    // A sort of the source keeps the selection on its record.
    grid.selectRow(1);
    // Before the sort Tea is row 0 and Rice, the selected row, is row 1; sorting on Product puts
    // Rice first, so the selection moves to row 0.
    source->sort(0);
    QCOMPARE(grid.cellText(0, 0), u"Rice"_s);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.selectedRows(), QList<int>{0});

    // Without automatic columns, a new source column leaves the columns bound by name.
    grid.setAutoColumns(false);
    // The new source column pushes Price to source column 2; grid column 1 stays bound to Price by
    // name and reads from there, so row 1, now Tea, still shows 3.00.
    source->insertColumn(0);
    source->setHeaderData(0, Qt::Horizontal, u"Code"_s);
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(grid.fieldOfColumn(1), 2);
    QCOMPARE(grid.cellText(1, 1), u"3.00"_s);
    // With automatic columns back on, the removal rebuilds the columns from the source, binding
    // column 1 to source column 1 again.
    grid.setAutoColumns(true);
    source->removeColumn(0);
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(grid.fieldOfColumn(1), 1);

    // A source that goes away leaves an empty grid.
    source.reset();
    QCOMPARE(grid.sourceModel(), nullptr);
    QCOMPARE(grid.view()->model()->rowCount(), 0);
    QCOMPARE(grid.columnCount(), 0);
    // With no source there is no footer value.
    QVERIFY(!grid.footerValue(1).isValid());
}

void TestDataGrid::editsChosenColumnsInPlace()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.resize(700, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *view = grid.view();
    QAbstractItemModel *model = view->model();
    // By default no column is editable and the view has no edit triggers.
    QCOMPARE(grid.editableColumns(), QStringList());
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The duplicate Amount is kept only once.
    grid.setEditableColumns({u"Description"_s, u"Amount"_s, u"Amount"_s});
    QCOMPARE(grid.editableColumns(), (QStringList{u"Description"_s, u"Amount"_s}));
    for (int c = 0; c < grid.columnCount(); ++c)
        QCOMPARE(model->flags(model->index(0, c)).testFlag(Qt::ItemIsEditable), c == Name || c == Amount);

    const auto editCell = [&](int row, int column, const QString &text) {
        // Returns the text the editor opened with, or a marker when no line edit took the focus,
        // which is how a read-only cell shows.
        view->setCurrentIndex(model->index(row, column));
        view->edit(model->index(row, column));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            return QString(u"<no editor>"_s);
        const QString was = editor->text();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits after the editor has seen the key.
        QCoreApplication::processEvents();
        return was;
    };

    // An amount is typed as plain text and stored as an exact Money.
    QCOMPARE(editCell(3, Amount, u"1,234.5678"_s), u"0.1"_s);
    // The editor opened with 0.1, the stored 0.10 without its trailing zero; text with a group
    // separator parses to the exact four-decimal Money.
    QCOMPARE(q.value(3, Amount), money(u"1234.5678"_s));
    QCOMPARE(grid.cellText(3, Amount), u"1,234.57"_s);
    // Eight rows of 0.10 (0.80), -25.50 and 1234.5678 make 1209.8678, that is 12098678 units.
    QCOMPARE(grid.footerValue(Amount), QVariant::fromValue(Money::fromUnits(12098678)));
    // Text that is no amount leaves the value as it was.
    QCOMPARE(editCell(3, Amount, u"abc"_s), u"1234.5678"_s);
    QCOMPARE(q.value(3, Amount), money(u"1234.5678"_s));

    // A double click opens the editor of an editable cell and still reports the row.
    QSignalSpy dbl(&grid, &DataGrid::DblClick);
    // The first click makes row 5 current, so the double click edits that cell.
    const QPoint description = view->visualRect(model->index(5, Name)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, description);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, description);
    QCOMPARE(dbl.count(), 1);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"Item 6"_s);
    editor->setText(u"Green tea"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit can come after the key press, so the stored value is polled.
    QTRY_COMPARE(q.value(5, Name).toString(), u"Green tea"_s);

    // Other columns stay read-only.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    QCOMPARE(editCell(5, Rate, u"9"_s), u"<no editor>"_s);
    QCOMPARE(q.value(5, Rate).toDouble(), 0.1);

    // The chosen fields outlive a rebuild of the columns; an empty choice makes the grid read-only.
    grid.buildColumns();
    QVERIFY(model->flags(model->index(0, Amount)).testFlag(Qt::ItemIsEditable));
    grid.setEditableColumns({});
    QVERIFY(!model->flags(model->index(0, Amount)).testFlag(Qt::ItemIsEditable));
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestDataGrid::refusedEditStaysOnItsRow_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<int>("meanwhile");
    // Where the editor opens again with the typed text; -1 nowhere.
    QTest::addColumn<int>("reopenedOn");

    QTest::newRow("not kept") << false << u"Code"_s << int(RefusingModel::Nothing) << -1;
    // Kept: the refused text reopens on row 1, where code 2 still is.
    QTest::newRow("kept") << true << u"Code"_s << int(RefusingModel::Nothing) << 1;
    // While no row moves, the row number alone finds the record.
    QTest::newRow("kept without a key field") << true << QString() << int(RefusingModel::Nothing) << 1;
    // The insert signals let the grid follow the record down to row 2 without a key.
    QTest::newRow("a row added above") << true << QString() << int(RefusingModel::RowAddedAbove) << 2;
    QTest::newRow("reloaded, found by key") << true << u"Code"_s << int(RefusingModel::ReloadedReversed) << 2;
    // After a reset with no key the grid cannot tell where code 2 went, so no editor reopens.
    QTest::newRow("reloaded, no key to find it by")
        << true << QString() << int(RefusingModel::ReloadedReversed) << -1;
    // The row below moves up into its place: the text must not go there.
    QTest::newRow("reloaded without it") << true << u"Code"_s << int(RefusingModel::ReloadedWithoutIt) << -1;
    // Removal of the edited row leaves nowhere to reopen, with or without a key.
    QTest::newRow("removed") << true << u"Code"_s << int(RefusingModel::RowRemoved) << -1;
    QTest::newRow("removed, no key field") << true << QString() << int(RefusingModel::RowRemoved) << -1;
}

// A value the model refuses stays in an editor on its own row, never on another.
void TestDataGrid::refusedEditStaysOnItsRow()
{
    QFETCH(bool, keep);
    QFETCH(QString, keyField);
    QFETCH(int, meanwhile);
    QFETCH(int, reopenedOn);
    // Row 1 holds code 2, the record every case edits; edited tells ReloadedWithoutIt which code
    // to leave out.
    RefusingModel source({1, 2, 3, 4});
    source.meanwhile = RefusingModel::Change(meanwhile);
    source.edited = 2;
    DataGrid grid;
    grid.setSourceModel(&source);
    grid.setEditableColumns({u"Name"_s});
    grid.setKeepRefusedEdits(keep);
    grid.setRowKeyField(keyField);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    QTableView *view = grid.view();
    QAbstractItemModel *model = view->model();
    const int name = grid.columnByField(u"Name"_s);
    const int code = grid.columnByField(u"Code"_s);
    // Counts only visible line edits in the viewport, so editors already closed and hidden do not
    // count.
    const auto openEditors = [view] {
        int open = 0;
        for (const QLineEdit *line : view->viewport()->findChildren<QLineEdit *>())
            open += line->isVisible();
        return open;
    };

    view->setCurrentIndex(model->index(1, name));
    view->edit(model->index(1, name));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"Brown rice"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit and any reopening are posted; both are done by then.
    QTest::qWait(50);

    if (reopenedOn < 0) {
        QCOMPARE(openEditors(), 0);
        return;
    }
    // The Code column proves the editor reopened on the record with code 2, not merely on some row
    // number.
    QCOMPARE(grid.cellValue(reopenedOn, code).toLongLong(), 2);
    editor = qobject_cast<QLineEdit *>(view->indexWidget(model->index(reopenedOn, name)));
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"Brown rice"_s);
    QCOMPARE(QApplication::focusWidget(), editor);
    // The editor covers the cell; the value the model holds is told beside it.
    QCOMPARE(editor->toolTip(), DataGrid::StoredNowText(RefusingModel::name(2)));
    // QPointer turns null once the label is destroyed, so its removal after Esc can be waited on.
    QPointer<QLabel> note = view->viewport()->findChild<QLabel *>(u"storedNow"_s);
    QVERIFY(note);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), DataGrid::StoredNowText(RefusingModel::name(2)));
    // The current row follows the reopened editor.
    QCOMPARE(grid.currentRow(), reopenedOn);

    // Esc gives it up: the cell shows what the model holds.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(openEditors(), 0);
    QTRY_VERIFY(!note);
    // The model never took the typed text, so the cell shows the stored name of code 2.
    QCOMPARE(grid.cellText(reopenedOn, name), RefusingModel::name(2));
    QCOMPARE(QApplication::focusWidget(), view);
}

// The note of what is stored stays beside its editor while the rows scroll,
// and is out of sight while the editor is.
void TestDataGrid::storedNowNoteFollowsItsEditor()
{
    QList<int> codes;
    for (int code = 1; code <= 60; ++code)
        codes << code;
    // Sixty rows let the view scroll far enough to take the edited row out of sight.
    RefusingModel source(codes);
    DataGrid grid;
    grid.setSourceModel(&source);
    grid.setEditableColumns({u"Name"_s});
    grid.setKeepRefusedEdits(true);
    grid.setRowKeyField(u"Code"_s);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    QTableView *view = grid.view();
    const QModelIndex cell = view->model()->index(3, grid.columnByField(u"Name"_s));
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Without selectAll the x is appended to the name; the model refuses it all the same.
    QTest::keyClicks(editor, u"x"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit and the reopening are posted.
    QTRY_VERIFY(view->viewport()->findChild<QLabel *>(u"storedNow"_s));
    auto *note = view->viewport()->findChild<QLabel *>(u"storedNow"_s);
    editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    const auto besideEditor = [&] {
        const QRect e = editor->geometry();
        // The note starts at the editor's left edge and sits either directly below it or directly
        // above it.
        return note->x() == e.left() && (note->y() == e.bottom() + 1 || note->geometry().bottom() + 1 == e.top());
    };
    QVERIFY(besideEditor());

    // One row down: the editor moves up a row, and the note with it.
    const int before = note->y();
    // QTableView scrolls vertically by rows by default, so value 1 moves the view down one row.
    view->verticalScrollBar()->setValue(1);
    QCoreApplication::processEvents();
    QVERIFY(editor->isVisible());
    QVERIFY(note->isVisible());
    QVERIFY(note->y() < before);
    QVERIFY(besideEditor());

    // A wider column before it moves the editor right; the note goes along.
    const int left = note->x();
    const int code = grid.columnByField(u"Code"_s);
    // Code lies left of Name, so widening it by 40 shifts the editor, and the note, 40 pixels
    // right.
    view->horizontalHeader()->resizeSection(code, view->columnWidth(code) + 40);
    QCoreApplication::processEvents();
    QTRY_COMPARE(note->x(), left + 40);
    QVERIFY(besideEditor());

    // Far down, the edited row is out of the view and so is the note.
    view->verticalScrollBar()->setValue(40);
    QCoreApplication::processEvents();
    QVERIFY(!view->viewport()->rect().intersects(editor->geometry()));
    QVERIFY(!note->isVisible());

    // Back again, both are where they belong.
    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QVERIFY(editor->isVisible());
    QVERIFY(note->isVisible());
    QVERIFY(besideEditor());
}

void TestDataGrid::footerFollowsDataAndFormat()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    // Nine rows of 0.10 give 0.90, and row 2 adds -25.50.
    QCOMPARE(grid.footerText(Amount), u"-24.60"_s);
    // Row 2 goes from -25.50 to 1234.40: 0.90 + 1234.40 = 1235.30.
    q.setStoredValue(2, Amount, QVariant::fromValue(Money::fromString(u"1234.40"_s)));
    QCOMPARE(grid.footerText(Amount), u"1,235.30"_s);
    grid.setColumnFormat(Amount, u"#,###.##"_s);
    // #,###.## drops trailing zeros, so 1235.30 shows as 1,235.3.
    QCOMPARE(grid.footerText(Amount), u"1,235.3"_s);
    // A new order keeps the sums; new rows of the same count replace them.
    q.setSort(u"Amount DESC "_s);
    QCOMPARE(grid.footerText(Amount), u"1,235.3"_s);
    QList<QVector<QVariant>> rows;
    for (int i = 0; i < 10; ++i)
        rows << QVector<QVariant>{qlonglong(i), QString(), QVariant::fromValue(Money::fromString(u"2"_s)), 0.0, false,
                                  QDate()};
    q.SetRecords(rows);
    // Ten rows of 2 give 20, in the #,###.## format set above; ids 0..9 sum to 45.
    QCOMPARE(grid.footerText(Amount), u"20"_s);
    QCOMPARE(grid.footerText(Id), u"45"_s);

    auto *footer = grid.findChild<QWidget *>(u"footer"_s);
    QVERIFY(footer);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The footer is hidden until setFooterVisible(true).
    QVERIFY(!footer->isVisible());
    grid.setFooterVisible(true);
    QVERIFY(footer->isVisible());

    // The footer cells stay under their columns through resizing and horizontal scrolling.
    grid.resize(300, 300);
    QTest::qWait(20);
    QHeaderView *header = grid.view()->horizontalHeader();
    const auto underColumn = [&](int c) {
        // Compares in grid coordinates: the footer cell must have the section's width and start at
        // the section's left edge.
        const QRect cell = grid.footerCellRect(c);
        const QPoint headerLeft = header->viewport()->mapTo(&grid, QPoint(header->sectionViewportPosition(c), 0));
        const QPoint footerLeft = footer->mapTo(&grid, cell.topLeft());
        return cell.width() == header->sectionSize(c) && footerLeft.x() == headerLeft.x();
    };
    QVERIFY(underColumn(Amount));
    grid.setColumnWidth(Id, 160);
    QVERIFY(underColumn(Amount));
    const int before = grid.footerCellRect(Amount).left();
    grid.view()->horizontalScrollBar()->setValue(70);
    // The footer cell moves left by exactly the scrolled 70 pixels.
    QCOMPARE(grid.footerCellRect(Amount).left(), before - 70);
    QVERIFY(underColumn(Amount));
    grid.setColumnVisible(Rate, false);
    // A hidden column has an empty footer rectangle.
    QVERIFY(grid.footerCellRect(Rate).isEmpty());

    grid.setFooterVisible(false);
    QVERIFY(!footer->isVisible());
}

void TestDataGrid::displayText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // Shadows the file's money() helper with one taking a Latin-1 literal.
    const auto money = [](const char *t) { return QVariant::fromValue(Money::fromString(QLatin1String(t))); };
    QTest::newRow("money default") << money("1234.5") << int(FieldType::Money) << QString() << u"1,234.50"_s;
    QTest::newRow("money pattern") << money("1234.5") << int(FieldType::Money) << u"#,###.##"_s << u"1,234.5"_s;
    // With #,###.## a zero amount gives empty text.
    QTest::newRow("money zero empty") << money("0") << int(FieldType::Money) << u"#,###.##"_s << QString();
    // -7.125 rounds to -7.13, the half going away from zero.
    QTest::newRow("money negative") << money("-7.125") << int(FieldType::Money) << u"#,###.00"_s << u"-7.13"_s;
    // A double in a Money column is still formatted as money, with two decimals.
    QTest::newRow("money held as double") << QVariant(99.5) << int(FieldType::Money) << QString() << u"99.50"_s;
    QTest::newRow("integer plain") << QVariant(qlonglong(1234567)) << int(FieldType::Integer) << QString() << u"1234567"_s;
    QTest::newRow("integer pattern") << QVariant(qlonglong(1234567)) << int(FieldType::Integer) << u"#,###"_s
                                     << u"1,234,567"_s;
    // In double 0.1 + 0.2 is 0.30000000000000004; the plain float text shows 0.3.
    QTest::newRow("float plain") << QVariant(0.1 + 0.2) << int(FieldType::Float) << QString() << u"0.3"_s;
    QTest::newRow("float pattern") << QVariant(2.5) << int(FieldType::Float) << u"#.00"_s << u"2.50"_s;
    QTest::newRow("boolean") << QVariant(true) << int(FieldType::Boolean) << QString() << u"True"_s;
    // A numeric pattern does not touch text.
    QTest::newRow("text") << QVariant(u"abc"_s) << int(FieldType::Text) << u"#,###.##"_s << u"abc"_s;
    QTest::newRow("null") << QVariant() << int(FieldType::Money) << QString() << QString();
    const QDate d(2025, 3, 9);
    // The expected text comes from the default locale, so the case holds under any locale.
    const QString shortDate = QLocale().toString(d, QLocale::ShortFormat);
    QTest::newRow("date short") << QVariant(d) << int(FieldType::Date) << u"short date"_s << shortDate;
    QTest::newRow("date default") << QVariant(d) << int(FieldType::Date) << QString() << shortDate;
    // A DateTime at midnight shows only its date.
    QTest::newRow("datetime midnight") << QVariant(d.startOfDay()) << int(FieldType::DateTime) << QString() << shortDate;
}

void TestDataGrid::displayText()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // displayText is static, so formats are checked without any grid or model.
    QCOMPARE(DataGridModel::displayText(value, FieldType(type), format), expected);
}

void TestDataGrid::selectionSingleAndMulti()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.resize(700, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QWidget *viewport = grid.view()->viewport();
    grid.setColumnVisible(Rate, false);

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(grid, 1));
    // Without multi-select a Control click replaces the selection, leaving only row 4.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(grid, 4));
    QCOMPARE(grid.selectedRows(), QList<int>{4});
    // The whole row is selected, hidden columns included.
    QVERIFY(grid.view()->selectionModel()->isSelected(grid.view()->model()->index(4, Rate)));
    QVERIFY(grid.view()->selectionModel()->isSelected(grid.view()->model()->index(4, Due)));

    grid.setMultiSelect(true);
    QCOMPARE(grid.selectedRows(), QList<int>{4});
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(grid, 1));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(grid, 7));
    // Rows come in the order they were chosen, not sorted, and the data set's row follows the last
    // click.
    QCOMPARE(grid.selectedRows(), (QList<int>{4, 1, 7}));
    QCOMPARE(q.row(), 7);
    // Moving the data set over selected rows keeps the selection; elsewhere it selects the new row.
    q.setRow(1);
    QCOMPARE(grid.view()->currentIndex().row(), 1);
    QCOMPARE(grid.selectedRows(), (QList<int>{4, 1, 7}));
    q.setRow(9);
    QCOMPARE(grid.selectedRows(), QList<int>{9});
    grid.selectAll();
    QCOMPARE(grid.selectedRows().size(), 10);

    grid.clearSelection();
    QVERIFY(grid.selectedRows().isEmpty());

    grid.selectRow(2);
    grid.selectRow(5, true);
    QCOMPARE(grid.selectedRows(), (QList<int>{2, 5}));
    // Switching multi-select off drops the old selection.
    grid.setMultiSelect(false);
    // Only the current row, 5, stays selected.
    QCOMPARE(grid.selectedRows(), QList<int>{5});
}

void TestDataGrid::widthChangeReportedOnceOnRelease()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.resize(700, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy changed(&grid, &DataGrid::ChangedColumnsWidth);
    QSignalSpy clicked(&grid, &DataGrid::ColumnClick);

    grid.setColumnWidth(Name, 150);
    QCOMPARE(grid.columnWidth(Name), 150);
    QCOMPARE(grid.view()->horizontalHeader()->sectionSize(Name), 150);
    // Setting a width in code emits no ChangedColumnsWidth; only a user drag does, and only on
    // release.
    QCOMPARE(changed.count(), 0);

    QHeaderView *header = grid.view()->horizontalHeader();
    QWidget *target = header->viewport();
    const int y = header->height() / 2;
    // The last pixel of the Name section lies on its right border, where a press starts a resize.
    const int edge = header->sectionViewportPosition(Name) + header->sectionSize(Name) - 1;
    sendMouse(target, QEvent::MouseButtonPress, QPoint(edge, y), Qt::LeftButton);
    for (int dx = 5; dx <= 40; dx += 5) {
        sendMouse(target, QEvent::MouseMove, QPoint(edge + dx, y), Qt::LeftButton);
        QCOMPARE(changed.count(), 0);
    }
    // The header follows the drag live: 150 + 40 = 190.
    QCOMPARE(header->sectionSize(Name), 190);
    sendMouse(target, QEvent::MouseButtonRelease, QPoint(edge + 40, y), Qt::NoButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(grid.columnWidth(Name), 190);
    // A resize is not a click.
    QCOMPARE(clicked.count(), 0);
}

void TestDataGrid::headerClickAndDoubleClick()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.resize(700, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &DataGrid::ColumnClick);
    QSignalSpy widths(&grid, &DataGrid::ChangedColumnsWidth);
    QSignalSpy dbl(&grid, &DataGrid::DblClick);

    QHeaderView *header = grid.view()->horizontalHeader();
    // Centre of the Amount header section, in header viewport coordinates.
    const QPoint centre(header->sectionViewportPosition(Amount) + header->sectionSize(Amount) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), int(Amount));
    QCOMPARE(widths.count(), 0);

    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(grid, 3));
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.at(0).at(0).toInt(), 3);
    QCOMPARE(q.row(), 3);
    // Below the last row there is no row to report.
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(10, grid.view()->viewport()->height() - 3));
    QCOMPARE(dbl.count(), 2);
    // -1 is what a double click on empty space below the rows reports.
    QCOMPARE(dbl.at(1).at(0).toInt(), -1);

    // Space chooses the current row only where the grid is told so; with a
    // modifier it is left to the view's selection.
    grid.selectRow(4);
    // Space chooses nothing until setSpaceChoosesRow(true).
    QTest::keyClick(grid.view(), Qt::Key_Space);
    QCOMPARE(dbl.count(), 2);
    grid.setSpaceChoosesRow(true);
    QTest::keyClick(grid.view(), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(dbl.count(), 2);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QTest::keyClick(grid.view(), Qt::Key_Space);
    QCOMPARE(dbl.count(), 3);
    // Down moves from row 4 to row 5, and Space reports that row.
    QCOMPARE(dbl.at(2).at(0).toInt(), 5);
}

void TestDataGrid::cellColours()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.setSelectionColour(DataGrid::SelectedRowColour());
    const QColor red(255, 89, 89);
    // The hook finds the column by caption and the value through the data set; only row 2 holds a
    // negative amount.
    grid.setCellStyleHook([&grid, &q, red](int row, int column, QColor &, QColor &text) {
        if (grid.column(column).caption == u"Amount"_s && q.value(row, Amount).value<Money>().isNegative())
            text = red;
    });

    grid.selectRow(0);
    QColor bg, fg;
    grid.cellColours(0, Name, bg, fg);
    // A selected row gets the selection colour with black text.
    QCOMPARE(bg, QColor(255, 240, 210));
    QCOMPARE(fg, QColor(Qt::black));
    grid.cellColours(1, Name, bg, fg);
    // An unselected cell gets invalid colours, leaving its painting to the view's defaults.
    QVERIFY(!bg.isValid());
    QVERIFY(!fg.isValid());
    grid.cellColours(2, Amount, bg, fg);
    QVERIFY(!bg.isValid());
    QCOMPARE(fg, red);
    grid.cellColours(2, Name, bg, fg);
    QVERIFY(!fg.isValid());

    // The hook runs after the selection colour and wins over it.
    grid.selectRow(2);
    grid.cellColours(2, Amount, bg, fg);
    QCOMPARE(bg, QColor(255, 240, 210));
    QCOMPARE(fg, red);
}

void TestDataGrid::selectedRowIsPaintedInSelectionColour()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.setSelectionColour(DataGrid::SelectedRowColour());
    const QColor flagged(255, 89, 89);
    grid.setCellStyleHook([flagged](int row, int column, QColor &background, QColor &) {
        if (row == 6 && column == Paid)
            background = flagged;
    });
    grid.resize(700, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.selectRow(4);

    // Each pixel is read just inside the cell's top-left corner, away from the text.
    const QImage image = grid.view()->viewport()->grab().toImage();
    const auto pixelIn = [&](int row, int column) {
        const QRect r = grid.view()->visualRect(grid.view()->model()->index(row, column));
        return image.pixelColor(r.left() + 1, r.top() + 1);
    };
    QCOMPARE(pixelIn(4, Name), QColor(255, 240, 210));
    // Due is the last column: the whole row is painted, not only the clicked cell.
    QCOMPARE(pixelIn(4, Due), QColor(255, 240, 210));
    QCOMPARE(pixelIn(6, Paid), flagged);
    // Row 5 is not selected and keeps another colour.
    QVERIFY(pixelIn(5, Name) != QColor(255, 240, 210));
}

void TestDataGrid::currentRowFollowsBothWays()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.resize(700, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // After setDataSet the first row is current.
    QCOMPARE(grid.view()->currentIndex().row(), 0);
    q.setRow(6);
    QCOMPARE(grid.view()->currentIndex().row(), 6);
    QCOMPARE(grid.selectedRows(), QList<int>{6});

    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(grid, 2));
    QCOMPARE(q.row(), 2);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(q.row(), 3);
    QCOMPARE(q.value(u"IncID"_s).toLongLong(), 4);

    // After a sort the grid stays on the same record, now at another row.
    q.setSort(u"IncID DESC "_s);
    QCOMPARE(q.value(u"IncID"_s).toLongLong(), 4);
    // Ids descending, 10 down to 4 puts id 4 at row 6.
    QCOMPARE(q.row(), 6);
    QCOMPARE(grid.view()->currentIndex().row(), 6);
    QCOMPARE(grid.cellText(grid.view()->currentIndex().row(), Id), u"4"_s);

    q.Close();
    // Closing the data set empties the view and its selection.
    QCOMPARE(grid.view()->model()->rowCount(), 0);
    QVERIFY(grid.selectedRows().isEmpty());
}

void TestDataGrid::hiddenColumnKeepsWidthAcrossReset()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    // 77 is set while visible, then 88 while hidden; the later width must be the one the column
    // comes back with.
    grid.setColumnWidth(Rate, 77);
    grid.setColumnVisible(Rate, false);
    grid.setColumnWidth(Rate, 88);
    grid.setColumnWidth(Name, 140);
    // The sort resets the model; hidden state and widths must come through it.
    q.setSort(u"Description DESC "_s);
    QHeaderView *header = grid.view()->horizontalHeader();
    QVERIFY(header->isSectionHidden(Rate));
    QCOMPARE(header->sectionSize(Name), 140);
    QCOMPARE(grid.columnWidth(Rate), 88);
    grid.setColumnVisible(Rate, true);
    QCOMPARE(header->sectionSize(Rate), 88);
}

void TestDataGrid::textSortIgnoresCase()
{
    // The sort folds each cell once; its order must be that of the case-insensitive compare.
    const QStringList texts = {u"apple"_s, u"Apple"_s, u"APPLE "_s, u"banana"_s, u"Äpfel"_s, u"äpfel"_s, u"Zebra"_s,
                               u"zebra"_s, u"éclair"_s, u"Éclair"_s, u"straße"_s, u"STRASSE"_s, u"Σίσυφος"_s,
                               u"σίσυφος"_s, u"İstanbul"_s, u"istanbul"_s, u"合同"_s, u"产品"_s, u"\U0001D400x"_s,
                               u"\U00010428"_s, u"\U00010400"_s, u""_s, u"_x"_s, u"[a]"_s, u"a1"_s, u"A10"_s, u"a2"_s};
    Query q;
    q.CreateDataSet({Field{u"Name"_s, FieldType::Text, {}}, Field{u"No"_s, FieldType::Integer, {}}});
    QList<QVector<QVariant>> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows << QVector<QVariant>{texts.at(i), qlonglong(i)};
    q.SetRecords(rows);
    for (const bool descending : {false, true}) {
        // stable_sort keeps equal texts such as apple and Apple in insertion order, and the
        // compare below needs the exact list, so the data set's sort must keep that order as well.
        QStringList expected = texts;
        std::stable_sort(expected.begin(), expected.end(), [descending](const QString &a, const QString &b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        });
        q.setSort(descending ? u"Name DESC "_s : u"Name ASC"_s);
        QStringList actual;
        for (int r = 0; r < q.RecordCount(); ++r)
            actual << q.value(r, 0).toString();
        QCOMPARE(actual, expected);
    }
}

// Generates main, which creates the QApplication the widget cases need and runs every slot of
// TestDataGrid.
QTEST_MAIN(TestDataGrid)
// Tab goes past a grid as past any control, in both directions, and
// focusing the grid puts the focus on its rows.
void TestDataGrid::tabLeavesTheGrid()
{
    Query q;
    fill(q);
    QWidget window;
    // Tab order follows creation order: before, the grid, after.
    auto *before = new QLineEdit(&window);
    auto *grid = new DataGrid(&window);
    auto *after = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    grid->setDataSet(&q);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    grid->setFocus();
    // The grid passes its focus on to its view.
    QTRY_COMPARE(QApplication::focusWidget(), grid->view());
    QTest::keyClick(grid->view(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    // Tab from the last control wraps round to the first.
    QTest::keyClick(after, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), before);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid->view());
    // Backtab from the view goes back to the control before the grid.
    QTest::keyClick(grid->view(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
}

// A layout that hides the first column after the rows are shown must not
// leave the current cell in it, where the arrow keys cannot move.
void TestDataGrid::arrowsMoveWithTheFirstColumnHidden()
{
    Query q;
    fill(q);
    DataGrid grid;
    grid.setDataSet(&q);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    // As a saved layout applies itself: every column hidden, then its own shown.
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnVisible(c, false);
    // Starting at 1 leaves column 0 hidden, the column that held the current cell.
    for (int c = 1; c < grid.columnCount(); ++c)
        grid.setColumnVisible(c, true);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    // Down moves both the grid and the data set to row 1.
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(q.row(), 1);
    grid.selectRow(3);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    // From the row chosen by selectRow, Down moves on to row 4.
    QCOMPARE(q.row(), 4);
}

#include "tst_datagrid.moc"
