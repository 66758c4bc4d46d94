/*
 * Tests the item model that shows a Query. It mirrors the query's fields as columns and its rows
 * in display order. It follows resets, sorts, stored changes and the current row in both
 * directions, and it converts edited values to each field's type before storing them. fill builds
 * a five-row query, idsShown reads the Id column top to bottom, and QAbstractItemModelTester
 * checks the model's rules throughout. forQuery hands out one shared model per query, while a
 * separately made model survives the query's deletion and empties.
 */
#include "core/data/FieldRole.h"
#include "core/values/Money.h"
#include "core/data/Query.h"
#include "core/data/QueryModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Column numbers, in the order testFields declares them.
enum Col { Id, Name, Amount, Rate, Day };

QList<Field> testFields()
{
    return {Field{u"IncID"_s, FieldType::Integer, u"INTEGER"_s}, Field{u"Description"_s, FieldType::Text, u"TEXT"_s},
            Field{u"Amount"_s, FieldType::Money, u"CURRENCY"_s}, Field{u"Rate"_s, FieldType::Float, u"REAL"_s},
            Field{u"DateBegin"_s, FieldType::Date, u"DATE"_s}};
}

QVariant money(const QString &text)
{
    return QVariant::fromValue(Money::fromString(text));
}

// Five rows with ids 1..5 and amounts 30, 10, 50, 20, 40.
void fill(Query &q)
{
    // CreateDataSet and SetRecords each reset an attached model, which is why followsTheQuery
    // counts two resets. Rates run 0, 0.5 … 2.0 and dates run 1 to 5 March 2030.
    q.CreateDataSet(testFields());
    const QStringList amounts = {u"30"_s, u"10"_s, u"50"_s, u"20"_s, u"40"_s};
    QList<QVector<QVariant>> rows;
    for (int i = 0; i < amounts.size(); ++i)
        rows << QVector<QVariant>{qlonglong(i + 1), u"Item %1"_s.arg(i + 1), money(amounts.at(i)), 0.5 * i,
                                  QDate(2030, 3, i + 1)};
    q.SetRecords(rows);
}

QList<qlonglong> idsShown(const QueryModel &model)
{
    QList<qlonglong> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids << model.index(r, Id).data(Qt::EditRole).toLongLong();
    return ids;
}

} // namespace

class TestQueryModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheQuery()
    {
        Query q;
        QueryModel model(&q);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);

        fill(q);
        // One reset comes from the fields and one from the records.
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 5);
        for (int c = 0; c < model.columnCount(); ++c) {
            QCOMPARE(model.headerData(c, Qt::Horizontal, FieldNameRole).toString(), q.field(c).name);
            QCOMPARE(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), q.field(c).name);
            QCOMPARE(FieldType(model.headerData(c, Qt::Horizontal, FieldTypeRole).toInt()), q.field(c).type);
        }
        // Values come typed as the query holds them.
        const QVariant amount = model.index(0, Amount).data(Qt::EditRole);
        QCOMPARE(amount.metaType(), QMetaType::fromType<Money>());
        QCOMPARE(amount.value<Money>(), Money::fromUnits(30 * Money::Scale));
        QCOMPARE(model.index(4, Day).data(Qt::EditRole), QVariant(QDate(2030, 3, 5)));
        QCOMPARE(model.index(2, Id).data(Qt::EditRole).typeId(), QMetaType::LongLong);

        // Rows come in the query's display order.
        q.setSort(u"Amount DESC "_s);
        // Amounts 50, 40, 30, 20, 10 belong to ids 3, 5, 1, 4, 2. The trailing space in the sort
        // text is accepted.
        QCOMPARE(idsShown(model), (QList<qlonglong>{3, 5, 1, 4, 2}));
        q.setSort(QString());
        QCOMPARE(idsShown(model), (QList<qlonglong>{1, 2, 3, 4, 5}));

        // A changed row is announced over its whole width.
        q.setSort(u"Amount ASC"_s);
        changes.clear();
        q.setStoredValue(1, Name, u"Renamed"_s);
        QCOMPARE(changes.count(), 1);
        // The signal spans the row from column 0 to the last column, Day.
        QCOMPARE(changes.at(0).at(0).toModelIndex(), model.index(1, 0));
        QCOMPARE(changes.at(0).at(1).toModelIndex(), model.index(1, Day));
        QCOMPARE(model.index(1, Name).data().toString(), u"Renamed"_s);
        QCOMPARE(q.value(1, Id).toLongLong(), 4);

        resets.clear();
        q.Close();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }

    void currentRowFollowsBothWays()
    {
        Query q;
        fill(q);
        QueryModel model(&q);
        QSignalSpy moved(&model, &QueryModel::currentRowChanged);
        // Right after fill, the current row is 0.
        QCOMPARE(model.currentRow(), 0);
        q.setRow(3);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toInt(), 3);
        QCOMPARE(model.currentRow(), 3);
        model.setCurrentRow(1);
        QCOMPARE(q.row(), 1);
        // Row 9 is past the five rows, so the query stays on row 1.
        model.setCurrentRow(9);
        QCOMPARE(q.row(), 1);
        q.Close();
        // A closed query has no current row, reported as -1.
        QCOMPARE(model.currentRow(), -1);
    }

    void setDataStoresTheFieldType_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");

        QTest::newRow("money from text") << int(Amount) << QVariant(u"1,234.5678"_s) << true
                                         << QVariant::fromValue(Money::fromUnits(12345678));
        // The double 0.1 becomes exactly 1000 units.
        QTest::newRow("money from double") << int(Amount) << QVariant(0.1) << true
                                           << QVariant::fromValue(Money::fromUnits(1000));
        QTest::newRow("money from whole number") << int(Amount) << QVariant(qlonglong(7)) << true
                                                 << QVariant::fromValue(Money::fromUnits(70000));
        QTest::newRow("money from money") << int(Amount) << money(u"-0.0001"_s) << true << money(u"-0.0001"_s);
        // Blank text clears the cell to a null value.
        QTest::newRow("money cleared") << int(Amount) << QVariant(u" "_s) << true << QVariant();
        QTest::newRow("money from words") << int(Amount) << QVariant(u"abc"_s) << false << QVariant();
        // 2^62 whole amounts cannot be scaled to units (×10000) within qint64, so the value is
        // refused.
        QTest::newRow("money from a whole number beyond its range")
            << int(Amount) << QVariant(qlonglong(1) << 62) << false << QVariant();
        QTest::newRow("money from a real beyond its range") << int(Amount) << QVariant(1e300) << false << QVariant();
        QTest::newRow("integer from text") << int(Id) << QVariant(u" 42 "_s) << true << QVariant(qlonglong(42));
        QTest::newRow("integer from a fraction") << int(Id) << QVariant(u"4.5"_s) << false << QVariant();
        QTest::newRow("float from text") << int(Rate) << QVariant(u"2.25"_s) << true << QVariant(2.25);
        QTest::newRow("date from ISO text") << int(Day) << QVariant(u"2031-12-31"_s) << true
                                            << QVariant(QDate(2031, 12, 31));
        QTest::newRow("date from words") << int(Day) << QVariant(u"soon"_s) << false << QVariant();
        // A text field takes Money's plain text, with trailing zeros dropped.
        QTest::newRow("text from money") << int(Name) << money(u"12.50"_s) << true << QVariant(u"12.5"_s);
    }

    void setDataStoresTheFieldType()
    {
        QFETCH(int, column);
        QFETCH(QVariant, input);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);

        Query q;
        fill(q);
        // A descending id sort puts id 4 on display row 1, stored at bookmark 3, so the test can
        // tell display rows from stored rows.
        q.setSort(u"IncID DESC "_s);
        QueryModel model(&q);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex cell = model.index(1, column);
        QVERIFY(model.flags(cell).testFlag(Qt::ItemIsEditable));
        const QVariant before = q.value(1, column);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QCOMPARE(model.setData(cell, input), accepted);
        QCOMPARE(changes.count(), accepted ? 1 : 0);
        // The display row is the one written, whatever the sort: the fourth row stored.
        QCOMPARE(q.bookmarkOf(1), 3);
        const QVariant now = q.value(1, column);
        if (!accepted) {
            QCOMPARE(now, before);
            return;
        }
        QCOMPARE(now.metaType(), stored.metaType());
        QCOMPARE(now, stored);
        QCOMPARE(cell.data(Qt::EditRole), stored);
        // Only EditRole writes; a DisplayRole write is refused.
        QVERIFY(!model.setData(cell, input, Qt::DisplayRole));
    }

    void oneModelPerQuery()
    {
        auto q = std::make_unique<Query>();
        fill(*q);
        // The shared model is parented to the query and so is deleted with it.
        QueryModel *shared = QueryModel::forQuery(q.get());
        QVERIFY(shared);
        QCOMPARE(shared->parent(), q.get());
        QCOMPARE(QueryModel::forQuery(q.get()), shared);
        QCOMPARE(QueryModel::forQuery(nullptr), nullptr);

        // A model of its own outlives the query and is empty after it.
        QueryModel own(q.get());
        QSignalSpy resets(&own, &QAbstractItemModel::modelReset);
        QCOMPARE(own.rowCount(), 5);
        // Deleting the query resets the separately made model and leaves it without a query.
        q.reset();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(own.rowCount(), 0);
        QCOMPARE(own.columnCount(), 0);
        QCOMPARE(own.query(), nullptr);
        QVERIFY(!own.setData(own.index(0, 0), 1));
    }
};

QTEST_GUILESS_MAIN(TestQueryModel)
#include "tst_querymodel.moc"
