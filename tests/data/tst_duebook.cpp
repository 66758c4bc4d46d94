// The due list read from a book on the engine the test runs on: the items,
// their frequencies, the starting balance and the recorded occurrences give
// the same rows from a file book and from a server book.
#include "TestEngine.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/due/DueBook.h"
#include "core/due/DueSchedule.h"
#include "core/due/OccurrenceBook.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

Money M(const char *text)
{
    return Money::fromString(QString::fromLatin1(text));
}

QStringList Rows(const DueList &due)
{
    QStringList out;
    for (const DueRow &r : due.rows())
        out << u"%1 %2 %3 %4 %5"_s.arg(r.Date.toString(Qt::ISODate), r.Description,
                                       (r.Charge - r.Payment).toString(), r.Balance.toString(), r.Status);
    return out;
}

// 10,000.00 in the bank on 1 January 2026, rent of 500.25 on the 1st of every
// month, a salary of 3,000.00 on the 25th, a yearly fee of 120.00 in March
// (group 3) and an item that ended in 2025.
void fillHousehold(Connection *c)
{
    const QString insert = u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                           "GroupID, FrequencyID) values (?, ?, ?, ?, ?, ?, ?, ?)"_s;
    c->Execute(insert, {u"Rent"_s, u"500.25"_s, u"0"_s, u"2026-01-01"_s, QVariant(), u"0"_s, 2, u"05"_s});
    c->Execute(insert, {u"Salary"_s, u"3000"_s, u"1"_s, u"2026-01-25"_s, QVariant(), u"0"_s, 4, u"05"_s});
    c->Execute(insert, {u"Fee"_s, u"120"_s, u"0"_s, u"2025-03-10"_s, QVariant(), u"0"_s, 3, u"10"_s});
    c->Execute(insert, {u"Old loan"_s, u"80"_s, u"0"_s, u"2025-01-05"_s, u"2025-12-31"_s, u"1"_s, 5, u"05"_s});
    WriteStartingBalance(c, {true, M("10000"), QDate(2026, 1, 1)});
}

} // namespace

class TestDueBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qInfo() << "engine:" << (TestOnServer() ? "server" : "file"); }

    void startingBalanceRoundTrips()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        WriteStartingBalance(book.connection(), {true, M("-1234.5678"), QDate(2026, 2, 28)});
        StartingBalance read = ReadStartingBalance(book.connection());
        QVERIFY(read.isSet);
        QCOMPARE(read.amount, M("-1234.5678"));
        QCOMPARE(read.date, QDate(2026, 2, 28));
        WriteStartingBalance(book.connection(), {});
        QVERIFY(!ReadStartingBalance(book.connection()).isSet);
    }

    void monthOfAHousehold_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all groups") << QString()
                                    << QStringList{u"2026-03-01 Rent -500.25 14499.25 count"_s,
                                                   u"2026-03-10 Fee -120 14379.25 count"_s,
                                                   u"2026-03-27 Salary 3100 17479.25 Paid"_s};
        QTest::newRow("two groups") << u"2,3"_s
                                    << QStringList{u"2026-03-01 Rent -500.25 8499.25 count"_s,
                                                   u"2026-03-10 Fee -120 8379.25 count"_s};
    }

    // March 2026 with the salary paid late and higher, recorded as an occurrence.
    void monthOfAHousehold()
    {
        QFETCH(QString, groups);
        QFETCH(QStringList, rows);
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        fillHousehold(book.connection());
        OccurrenceBook::Save(book.connection(), {2, QDate(2026, 3, 25), OccurrenceState::Paid, QDate(2026, 3, 27),
                                                 M("3100"), u"late"_s});
        QCOMPARE(OccurrenceBook::CountOfItem(book.connection(), 2), 1);

        DueList due;
        due.SetGroups(groups, groups);
        due.PeriodBegin = QDate(2026, 3, 1);
        due.PeriodEnd = QDate(2026, 3, 31);
        due.RefreshDueList(book.connection());
        QCOMPARE(Rows(due), rows);
    }
};

QTEST_GUILESS_MAIN(TestDueBook)
#include "tst_duebook.moc"
