/*
 * Tests DueListModel, the item model over a DueList, both through its model interface and through
 * a DataGrid built on it. The helpers build a March 2030 list in which each item falls due once,
 * and attach a grid with sums under the money columns. The tests check four things: the eight
 * columns expose typed values that cannot be edited; totals over ten thousand rows stay exact in
 * Money and in the grid footer; toggling ignore changes one Status cell; and a rebuild whose
 * callback throws leaves an empty model that records the failure.
 */
#include "core/due/DueListModel.h"

#include "core/data/DbError.h"
#include "core/data/FieldRole.h"
#include "core/data/Query.h"
#include "core/values/DisplayFormat.h"
#include "gui/base/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The rule every item in this file is expanded with. With it, each item gives one row on its begin
// date inside the period, which the row counts below depend on.
const FrequencyRule Once{0, QString(), u"1"_s};

// Begin and end are the same day and HasEnd is "0". FrequencyID is set but never consulted,
// because build hands Once to every item.
PaymentItem item(qint64 id, const QString &description, const QString &amount, const QString &type, QDate day)
{
    PaymentItem p;
    p.IncID = id;
    p.Description = description;
    p.Amount = Money::fromString(amount);
    p.Type = type;
    p.DateBegin = day;
    p.DateEnd = day;
    p.HasEnd = u"0"_s;
    p.FrequencyID = u"01"_s;
    return p;
}

// Builds the list of March 2030 from the items, each falling due once.
void build(DueListModel &model, const QList<PaymentItem> &items)
{
    // rebuild hands the model's own DueList to the callback, so the list is rebuilt in place. The
    // throwing test below shows that the model reset wraps the callback.
    model.rebuild([&items](DueList &list) {
        list.PeriodBegin = QDate(2030, 3, 1);
        list.PeriodEnd = QDate(2030, 3, 31);
        // The lambda picks the rule per item; returning &Once for all of them makes every item a
        // single row.
        list.Build(items, [](const PaymentItem &) { return &Once; });
    });
}

QList<PaymentItem> marchItems()
{
    // Gives an income of 1000 on the 1st, then expenses of 300 and 200. Row 1 is the rent, with a
    // running balance of 1000 − 300 = 700, and the column tests read that row.
    return {item(101, u"Salary March"_s, u"1000"_s, u"1"_s, QDate(2030, 3, 1)),
            item(102, u"房租 三月"_s, u"300"_s, u"0"_s, QDate(2030, 3, 5)),
            item(103, u"电费 Electricity"_s, u"200"_s, u"0"_s, QDate(2030, 3, 20))};
}

// Wraps the value as Money so the tests compare the Money metatype, not a string or a double.
QVariant money(const QString &text)
{
    return QVariant::fromValue(Money::fromString(text));
}

// A grid over the model with the Status column and sums under the amounts.
void showInGrid(DataGrid &grid, DueListModel &model)
{
    grid.setSourceModel(&model);
    for (const QString &field : {u"Charge"_s, u"Payment"_s, u"Balance"_s})
        grid.setColumnSummary(grid.columnByField(field), GridSummary::Sum);
    // Only Charge and Payment get the "#,###.00" format; Balance keeps the grid's default.
    grid.setColumnFormat(grid.columnByField(u"Charge"_s), u"#,###.00"_s);
    grid.setColumnFormat(grid.columnByField(u"Payment"_s), u"#,###.00"_s);
}

} // namespace

class TestDueListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names a column, its header name, its FieldType and the EditRole value of row 1 (the
    // 300 rent). Because the rent is an expense, Charge is 0 and Payment is 300. PaymentIncID
    // comes back as text.
    void columnsAreTheDueFields_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("Date") << int(DueListModel::Date) << u"Date"_s << int(FieldType::Date)
                              << QVariant(QDate(2030, 3, 5));
        QTest::newRow("Description") << int(DueListModel::Description) << u"Description"_s << int(FieldType::Text)
                                     << QVariant(u"房租 三月"_s);
        QTest::newRow("Charge") << int(DueListModel::Charge) << u"Charge"_s << int(FieldType::Money) << money(u"0"_s);
        QTest::newRow("Payment") << int(DueListModel::Payment) << u"Payment"_s << int(FieldType::Money)
                                 << money(u"300"_s);
        QTest::newRow("Balance") << int(DueListModel::Balance) << u"Balance"_s << int(FieldType::Money)
                                 << money(u"700"_s);
        QTest::newRow("Status") << int(DueListModel::Status) << u"Status"_s << int(FieldType::Text)
                                << QVariant(u"count"_s);
        QTest::newRow("PaymentIncID") << int(DueListModel::PaymentIncID) << u"PaymentIncID"_s << int(FieldType::Text)
                                      << QVariant(u"102"_s);
    }

    void columnsAreTheDueFields()
    {
        QFETCH(int, column);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QVariant, value);

        DueListModel model;
        // The tester checks the model's invariants on every signal while the test runs, and fails
        // through QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        build(model, marchItems());
        // The seven columns listed in the data rows, plus PK.
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(column, Qt::Horizontal, FieldNameRole).toString(), name);
        QCOMPARE(model.headerData(column, Qt::Horizontal, FieldTypeRole).toInt(), type);
        const QVariant actual = model.index(1, column).data(Qt::EditRole);
        // Comparing metatypes first makes sure the model returns a typed QDate, Money or QString
        // rather than a converted value.
        QCOMPARE(actual.metaType(), value.metaType());
        QCOMPARE(actual, value);
        QVERIFY(!model.flags(model.index(1, column)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(model.headerData(DueListModel::PK, Qt::Horizontal, FieldNameRole).toString(), u"PK"_s);
        QCOMPARE(model.index(1, DueListModel::PK).data(Qt::EditRole).toString(), model.dueRow(1).PKText());
    }

    void totalsOfManyRowsAreExact_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("income") << u"1"_s;
        QTest::newRow("expense") << u"0"_s;
    }

    void totalsOfManyRowsAreExact()
    {
        QFETCH(QString, type);
        const bool income = type == u"1";
        QList<PaymentItem> items;
        // Dating the items 1 + i % 31 spreads them over every day of March.
        for (int i = 0; i < 10000; ++i)
            items << item(i + 1, u"Item"_s, u"12345678.9123"_s, type, QDate(2030, 3, 1 + i % 31));
        DueListModel model;
        build(model, items);

        // Ten thousand of 12,345,678.9123 summed in double come to 123,456,789,122.9673.
        const Money total = Money::fromUnits(1234567891230000);
        const DueList &list = model.dueList();
        QCOMPARE(list.RecordCount(), 10000);
        QCOMPARE(list.Income(), income ? total : Money());
        QCOMPARE(list.Expense(), income ? Money() : total);
        QCOMPARE(list.EndingBalance(), income ? total : -total);
        // The exact total of 123,456,789,123 formats with ".00" at two decimals.
        QCOMPARE(FormatFloat(u"#,###.00"_s, list.EndingBalance()), income ? u"123,456,789,123.00"_s
                                                                            : u"-123,456,789,123.00"_s);

        DataGrid grid;
        showInGrid(grid, model);
        const int charge = grid.columnByField(u"Charge"_s);
        const int payment = grid.columnByField(u"Payment"_s);
        const int balance = grid.columnByField(u"Balance"_s);
        QCOMPARE(grid.footerValue(income ? charge : payment), QVariant::fromValue(total));
        QCOMPARE(grid.footerText(income ? charge : payment), u"123,456,789,123.00"_s);
        // The other money column sums to zero, and the optional # digits leave only ".00".
        QCOMPARE(grid.footerText(income ? payment : charge), u".00"_s);
        // The running balance of the last row is the ending balance, to the last decimal.
        QCOMPARE(grid.cellValue(9999, balance), QVariant::fromValue(income ? total : -total));

        // One row ignored takes exactly its amount off the ending balance.
        model.toggleIgnore(9999);
        const Money one = Money::fromUnits(123456789123);
        // For an expense list, −total + one is written as one − total.
        QCOMPARE(list.EndingBalance(), income ? total - one : one - total);
    }

    void ignoreIsOneValueSeenByEveryView()
    {
        DueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        build(model, marchItems());
        DataGrid grid;
        showInGrid(grid, model);
        const int status = grid.columnByField(u"Status"_s);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Row 1 is the 300 rent. Ignoring it lifts the ending balance from 500 to 800, while
        // Expense stays at 500.
        model.toggleIgnore(1);
        QCOMPARE(changed.count(), 1);
        // Both corners of the range are the Status cell of row 1, so views repaint only that cell.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, DueListModel::Status));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, DueListModel::Status));
        QCOMPARE(model.dueList().rows().at(1).Status, u"Ignore"_s);
        QCOMPARE(grid.cellText(1, status), u"Ignore"_s);
        QCOMPARE(model.dueList().EndingBalance(), Money::fromUnits(800 * Money::Scale));
        // The list's totals of income and expense count every row.
        QCOMPARE(model.dueList().Expense(), Money::fromUnits(500 * Money::Scale));

        model.toggleIgnore(1);
        QCOMPARE(grid.cellText(1, status), u"count"_s);
        QCOMPARE(model.dueList().EndingBalance(), Money::fromUnits(500 * Money::Scale));

        changed.clear();
        // Indexes outside 0..2 change nothing and emit no signal.
        model.toggleIgnore(-1);
        model.toggleIgnore(3);
        QCOMPARE(changed.count(), 0);
    }

    // A change that throws leaves no earlier rows behind: the list is empty and
    // keeps the reason until a rebuild succeeds.
    void rebuildThatThrowsEmptiesTheList()
    {
        DueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        build(model, marchItems());
        DataGrid grid;
        grid.setSourceModel(&model);
        QSignalSpy begun(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy ended(&model, &QAbstractItemModel::modelReset);

        QVERIFY_THROWS_EXCEPTION(DbError, model.rebuild([](DueList &) { throw DbError(u"no such table"_s); }));
        // The reset signals are each emitted once even though the callback throws, so attached
        // views stay in step.
        QCOMPARE(begun.count(), 1);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        // The grid's view sees the same empty model through whatever model it holds.
        QCOMPARE(grid.view()->model()->rowCount(), 0);
        QCOMPARE(model.dueList().Failure(), u"no such table"_s);
        QCOMPARE(model.dueList().Income(), Money());
        QCOMPARE(model.dueList().EndingBalance(), Money());

        // A successful build clears the stored failure.
        build(model, marchItems());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.dueList().Failure(), QString());
    }
};

// Uses the widget-application main because DataGrid and QTableView need one.
QTEST_MAIN(TestDueListModel)
#include "tst_duelistmodel.moc"
