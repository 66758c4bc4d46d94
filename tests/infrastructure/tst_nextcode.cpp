/*
 * Checks the next-code routine. NextCodeAfter adds one to the largest existing code and left-pads
 * the result with zeros to the given width. GetNextCode reads that largest code from a table
 * column, optionally narrowed by a condition with bound values, in a book opened inside a
 * temporary program folder. A code that is not a non-negative integer with a successor raises
 * DbError, as does an unknown table.
 */
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/NextCode.h"
#include "core/data/Tdm.h"
#include "TestLayout.h"

#include <QtTest>

class TestNextCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void after_data()
    {
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty, width 4") << QString() << 4 << u"0001"_s;
        QTest::newRow("empty, width 1") << QString() << 1 << u"1"_s;
        // A width of 0 or 1 adds no padding.
        QTest::newRow("empty, width 0") << QString() << 0 << u"1"_s;
        QTest::newRow("padded") << u"0009"_s << 4 << u"0010"_s;
        QTest::newRow("number") << u"41"_s << 4 << u"0042"_s;
        // A successor wider than the width is kept whole, not cut.
        QTest::newRow("full width") << u"9999"_s << 4 << u"10000"_s;
        QTest::newRow("wider") << u"123456"_s << 4 << u"123457"_s;
    }

    void after()
    {
        QFETCH(QString, maximum);
        QFETCH(int, width);
        QFETCH(QString, next);
        QCOMPARE(NextCodeAfter(maximum, width), next);
    }

    void notAnInteger_data()
    {
        QTest::addColumn<QString>("maximum");
        QTest::newRow("letters") << u"A12"_s;
        QTest::newRow("decimal") << u"9.5"_s;
        QTest::newRow("negative") << u"-3"_s;
        // The largest qint64 has no successor, so it is refused like a non-number.
        QTest::newRow("largest") << u"9223372036854775807"_s;
    }

    void notAnInteger()
    {
        QFETCH(QString, maximum);
        QVERIFY_THROWS_EXCEPTION(DbError, NextCodeAfter(maximum, 4));
    }

    // The accounts of a book: none, then the sample's four, then a condition.
    void fromTheBook()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
        // The blank book has no accounts yet, so numbering starts at 0001.
        QCOMPARE(GetNextCode(u"xt_tc_account"_s, u"AccountID"_s, 4, {}), u"0001"_s);
        dm->adc->Execute(u"insert into xt_tc_Account (AccountID, AccountName) values ('0009', 'A'), ('0041', 'B')"_s);
        QCOMPARE(GetNextCode(u"xt_tc_account"_s, u"AccountID"_s, 4, {}), u"0042"_s);
        // The condition text begins with " and" and carries its bound value. Only account A, code
        // 0009, then counts, so the next code is 0010.
        QCOMPARE(GetNextCode(u"xt_tc_account"_s, u"AccountID"_s, 4, {u" and AccountName=?"_s, {u"A"_s}}), u"0010"_s);
        // One code that is not a number is enough to make the column unusable, and the next call
        // throws.
        dm->adc->Execute(u"insert into xt_tc_Account (AccountID, AccountName) values ('x9', 'C')"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, GetNextCode(u"xt_tc_account"_s, u"AccountID"_s, 4, {}));
        QVERIFY_THROWS_EXCEPTION(DbError, GetNextCode(u"no_such_table"_s, u"AccountID"_s, 4, {}));
        CloseSession();
    }
};

QTEST_GUILESS_MAIN(TestNextCode)
#include "tst_nextcode.moc"
