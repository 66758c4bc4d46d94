#include "core/due/BalanceSeries.h"
#include "HouseholdList.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

Money money(const char *text)
{
    return Money::fromString(QString::fromLatin1(text));
}

// March 2030 from a starting balance of 500 on 1 February: the weekly
// groceries of February (4 x 40) make an opening balance of 340.
DueList marchList()
{
    DueList list;
    list.PeriodBegin = QDate(2030, 3, 1);
    list.PeriodEnd = QDate(2030, 3, 31);
    list.Start = household::Start();
    list.Build(household::Items(), household::RuleOf);
    return list;
}

int rowOf(const DueList &list, QDate date, qint64 item)
{
    for (int r = 0; r < list.RecordCount(); ++r)
        if (list.rows().at(r).Date == date && list.rows().at(r).PaymentIncID == QString::number(item))
            return r;
    return -1;
}

// What the grid shows as the balance after a date: its last row's.
Money gridBalanceAfter(const DueList &list, QDate date)
{
    Money balance;
    for (const DueRow &row : list.rows())
        if (row.Date == date)
            balance = row.Balance;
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
    const DueList list = marchList();
    QCOMPARE(list.RecordCount(), 7);

    const BalancePoint opening = OpeningBalancePoint(list);
    QCOMPARE(opening.date, QDate(2030, 3, 1));
    QCOMPARE(opening.balance, money("340"));

    struct Expected
    {
        QDate date;
        Money balance, income, expense;
    };
    const QList<Expected> expected{
        {QDate(2030, 3, 1), money("1340"), money("1000"), money("0")},
        {QDate(2030, 3, 5), money("1000"), money("0"), money("340")},
        {QDate(2030, 3, 12), money("1010"), money("50"), money("40")},
        {QDate(2030, 3, 19), money("970"), money("0"), money("40")},
        {QDate(2030, 3, 26), money("930"), money("0"), money("40")},
    };
    const QList<BalancePoint> points = BalancePoints(list);
    QCOMPARE(points.size(), expected.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const BalancePoint &p = points.at(i);
        QCOMPARE(p.date, expected.at(i).date);
        QCOMPARE(p.balance, expected.at(i).balance);
        QCOMPARE(p.balance, gridBalanceAfter(list, p.date));
        QCOMPARE(p.income, expected.at(i).income);
        QCOMPARE(p.expense, expected.at(i).expense);
        QVERIFY(p.ignoredIncome.isZero());
        QVERIFY(p.ignoredExpense.isZero());
    }
    QCOMPARE(points.last().balance, list.EndingBalance());
}

void tst_BalanceSeries::ignoredRowsAreSummedApart()
{
    DueList list = marchList();
    const QDate rentDay(2030, 3, 5);
    const QDate salaryDay(2030, 3, 1);
    list.ToggleIgnore(rowOf(list, rentDay, 2));
    list.ToggleIgnore(rowOf(list, salaryDay, 1));

    const QList<BalancePoint> points = BalancePoints(list);
    // A date whose only row is ignored keeps its point.
    QCOMPARE(points.size(), 5);
    const BalancePoint &salary = points.at(0);
    QCOMPARE(salary.date, salaryDay);
    QCOMPARE(salary.income, money("0"));
    QCOMPARE(salary.ignoredIncome, money("1000"));
    QCOMPARE(salary.balance, money("1340"));

    const BalancePoint &rent = points.at(1);
    QCOMPARE(rent.date, rentDay);
    QCOMPARE(rent.expense, money("40"));
    QCOMPARE(rent.ignoredExpense, money("300"));
    QVERIFY(rent.ignoredIncome.isZero());
    // The running balance stays as the grid shows it; only the ending balance moves.
    QCOMPARE(rent.balance, gridBalanceAfter(list, rentDay));
    QCOMPARE(rent.balance, money("1000"));
    QCOMPARE(list.EndingBalance(), money("930") - money("1000") + money("300"));

    list.ToggleIgnore(rowOf(list, rentDay, 2));
    const BalancePoint again = BalancePoints(list).at(1);
    QCOMPARE(again.expense, money("340"));
    QVERIFY(again.ignoredExpense.isZero());
}

void tst_BalanceSeries::emptyPeriodHasOnlyTheOpening()
{
    DueList list;
    list.PeriodBegin = QDate(2030, 3, 1);
    list.PeriodEnd = QDate(2030, 3, 31);
    list.Start = StartingBalance{true, money("250.5"), QDate(2030, 1, 1)};
    list.Build({}, household::RuleOf);
    QVERIFY(BalancePoints(list).isEmpty());
    const BalancePoint opening = OpeningBalancePoint(list);
    QCOMPARE(opening.date, list.PeriodBegin);
    QCOMPARE(opening.balance, money("250.5"));
}

QTEST_GUILESS_MAIN(tst_BalanceSeries)
#include "tst_balanceseries.moc"
