/*
 * Checks that BalancePoints folds the due list of one period into one point per date, whose
 * balance equals the grid's Balance cell on that date's last row. It also checks that ignored rows
 * are summed into separate totals without moving the running balance, and that OpeningBalancePoint
 * gives the period's first day and its opening balance. Each test fills a DueListModel through
 * rebuild, then compares the points taken from its snapshot against worked sums, the grid and the
 * model's ending balance.
 */
#include "core/due/BalanceSeries.h"
#include "HouseholdList.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads a decimal literal such as "250.5" into Money, so expected amounts are written as text.
Money money(const char *text)
{
    return Money::fromString(QString::fromLatin1(text));
}

// March 2030 from a starting balance of 500 on 1 February: the weekly
// groceries of February (4 x 40) make an opening balance of 340.
void buildMarch(DueList &list)
{
    list.PeriodBegin = QDate(2030, 3, 1);
    list.PeriodEnd = QDate(2030, 3, 31);
    // The period and the starting balance are set before Build, which gets the items and their
    // rule lookup.
    list.Start = household::Start();
    list.Build(household::Items(), household::RuleOf);
}

// Linear scan for the row with this date whose PaymentIncID is the item number as decimal text;
// gives -1 when no row matches.
int rowOf(const DueListModel &model, QDate date, qint64 item)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.dueRow(r).Date == date && model.dueRow(r).PaymentIncID == QString::number(item))
            return r;
    return -1;
}

// What the grid shows as the balance after a date: the Balance cell of its last row.
Money gridBalanceAfter(const DueListModel &model, QDate date)
{
    // Later rows on the same date overwrite earlier ones, so the last row's Balance wins; a date
    // with no rows gives a default-constructed Money.
    Money balance;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.dueRow(r).Date == date)
            balance = model.data(model.index(r, DueListModel::Balance), Qt::EditRole).value<Money>();
    return balance;
}

} // namespace

class tst_BalanceSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onePointPerDateWithTheGridsBalance();
    void ignoredRowsAreSummedApart();
    void emptyPeriodHasOnlyTheOpening();
};

void tst_BalanceSeries::onePointPerDateWithTheGridsBalance()
{
    DueListModel model;
    model.rebuild(buildMarch);
    // Seven rows fall on five dates, so dates with several rows must fold into a single point.
    QCOMPARE(model.rowCount(), 7);

    const BalancePoint opening = OpeningBalancePoint(model.snapshot());
    QCOMPARE(opening.date, QDate(2030, 3, 1));
    QCOMPARE(opening.balance, money("340"));

    struct Expected
    {
        QDate date;
        Money balance, income, expense;
    };
    // Worked from the opening 340: 340 + 1000 = 1340, 1340 - 340 = 1000, 1000 + 50 - 40 = 1010,
    // then 40 less each week gives 970 and 930.
    const QList<Expected> expected{
        {QDate(2030, 3, 1), money("1340"), money("1000"), money("0")},
        {QDate(2030, 3, 5), money("1000"), money("0"), money("340")},
        {QDate(2030, 3, 12), money("1010"), money("50"), money("40")},
        {QDate(2030, 3, 19), money("970"), money("0"), money("40")},
        {QDate(2030, 3, 26), money("930"), money("0"), money("40")},
    };
    const QList<BalancePoint> points = BalancePoints(model.snapshot());
    QCOMPARE(points.size(), expected.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const BalancePoint &p = points.at(i);
        QCOMPARE(p.date, expected.at(i).date);
        QCOMPARE(p.balance, expected.at(i).balance);
        QCOMPARE(p.balance, gridBalanceAfter(model, p.date));
        QCOMPARE(p.income, expected.at(i).income);
        QCOMPARE(p.expense, expected.at(i).expense);
        QVERIFY(p.ignoredIncome.isZero());
        QVERIFY(p.ignoredExpense.isZero());
    }
    // With nothing ignored, the last point's balance is the model's ending balance.
    QCOMPARE(points.last().balance, model.ending());
}

void tst_BalanceSeries::ignoredRowsAreSummedApart()
{
    DueListModel model;
    model.rebuild(buildMarch);
    const QDate rentDay(2030, 3, 5);
    const QDate salaryDay(2030, 3, 1);
    // Item 2 is the rent on the 5th and item 1 the salary on the 1st. Both rows are found before
    // either is toggled.
    model.toggleIgnore(rowOf(model, rentDay, 2));
    model.toggleIgnore(rowOf(model, salaryDay, 1));

    const QList<BalancePoint> points = BalancePoints(model.snapshot());
    // A date whose only row is ignored keeps its point.
    QCOMPARE(points.size(), 5);
    const BalancePoint &salary = points.at(0);
    QCOMPARE(salary.date, salaryDay);
    QCOMPARE(salary.income, money("0"));
    QCOMPARE(salary.ignoredIncome, money("1000"));
    // The ignored salary still counts in the running balance, 340 + 1000 = 1340, but only in
    // ignoredIncome.
    QCOMPARE(salary.balance, money("1340"));

    const BalancePoint &rent = points.at(1);
    QCOMPARE(rent.date, rentDay);
    // The 5th's 340 splits into 40 still counted and 300 of ignored rent.
    QCOMPARE(rent.expense, money("40"));
    QCOMPARE(rent.ignoredExpense, money("300"));
    QVERIFY(rent.ignoredIncome.isZero());
    // The running balance stays as the grid shows it; only the ending balance moves.
    QCOMPARE(rent.balance, gridBalanceAfter(model, rentDay));
    QCOMPARE(rent.balance, money("1000"));
    // The ending leaves out both ignored rows: 930 - 1000 + 300 = 230.
    QCOMPARE(model.ending(), money("930") - money("1000") + money("300"));

    // Toggling the same row again restores it, so the expense is 40 + 300 = 340 once more.
    model.toggleIgnore(rowOf(model, rentDay, 2));
    const BalancePoint again = BalancePoints(model.snapshot()).at(1);
    QCOMPARE(again.expense, money("340"));
    QVERIFY(again.ignoredExpense.isZero());
}

void tst_BalanceSeries::emptyPeriodHasOnlyTheOpening()
{
    DueListModel model;
    // No items, so no dates and no points. The opening is the starting balance unchanged, because
    // nothing falls between 1 January and 1 March.
    model.rebuild([](DueList &list) {
        list.PeriodBegin = QDate(2030, 3, 1);
        list.PeriodEnd = QDate(2030, 3, 31);
        list.Start = StartingBalance{true, money("250.5"), QDate(2030, 1, 1)};
        list.Build({}, household::RuleOf);
    });
    QVERIFY(BalancePoints(model.snapshot()).isEmpty());
    const BalancePoint opening = OpeningBalancePoint(model.snapshot());
    QCOMPARE(opening.date, QDate(2030, 3, 1));
    QCOMPARE(opening.balance, money("250.5"));
}

QTEST_GUILESS_MAIN(tst_BalanceSeries)
#include "tst_balanceseries.moc"
