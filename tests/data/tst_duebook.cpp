// The due list read from a book on the engine the test runs on: the items,
// their frequencies, the starting balance and the recorded occurrences give
// the same rows from a file book and from a server book.
#include "TestEngine.h"

#include "core/data/BookCopy.h"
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

    // A book of 1,000 items over ten years, many on the same days, and its
    // copy on the server, with the same items changed in both afterwards (a
    // server then gives its rows in another order): the due list is the same
    // row for row, in the same order, with the same running balance.
    void bookAndItsServerCopyGiveTheSameList()
    {
        if (!TestOnServer())
            QSKIP("compares a book file with its copy on the server");
        TestBook file(TestBook::Layout::Current, TestBook::Engine::File);
        QVERIFY2(file.error().isEmpty(), qPrintable(file.error()));
        QRandomGenerator random(20261213);
        QList<QVariantList> items;
        const QStringList frequencies = {u"01"_s, u"02"_s, u"03"_s, u"05"_s, u"07"_s, u"10"_s};
        for (int i = 0; i < 1000; ++i) {
            const QDate begin = QDate(2015, 1, 1).addDays(random.bounded(3650));
            const bool ends = random.bounded(4) == 0;
            // Few distinct days, so that many rows share one.
            items << QVariantList{u"Item %1"_s.arg(i), QString::number(random.bounded(1, 500000)) + u".25"_s,
                                  random.bounded(2) ? u"1"_s : u"0"_s, QDate(begin.year(), begin.month(), 1 + 7 * random.bounded(4)),
                                  ends ? QVariant(begin.addYears(3)) : QVariant(), ends ? u"1"_s : u"0"_s,
                                  1 + random.bounded(5), frequencies.at(random.bounded(frequencies.size()))};
        }
        file.connection()->ExecuteMany(u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, "
                                       "HasEnd, GroupID, FrequencyID) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                       items);
        WriteStartingBalance(file.connection(), {true, M("1000"), QDate(2015, 1, 1)});
        TestBook server;
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        BookCopy::Copy(file.connection(), server.connection());
        for (Connection *c : {file.connection(), server.connection()})
            c->Execute(u"update xt_td_Payment set Description = Description || ' (changed)' where IncID % 3 = 0"_s);

        QStringList rows[2];
        int i = 0;
        for (Connection *c : {file.connection(), server.connection()}) {
            DueList due;
            due.PeriodBegin = QDate(2015, 1, 1);
            due.PeriodEnd = QDate(2024, 12, 31);
            due.RefreshDueList(c);
            rows[i++] = Rows(due);
        }
        QVERIFY(rows[0].size() > 10000);
        QCOMPARE(rows[1], rows[0]);
    }
};

QTEST_GUILESS_MAIN(TestDueBook)
#include "tst_duebook.moc"
