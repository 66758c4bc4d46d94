// The data layer on the engine the test runs on (TestOnServer): the same
// statements, values and results from a file book and from a server book.
#include "TestEngine.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/values/Money.h"

#include <QtTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

QVariant money(qint64 units)
{
    return QVariant::fromValue(Money::fromUnits(units));
}

// What a book gives back for an amount it was given: a server's numeric(19,4)
// keeps every amount Money holds; a file's REAL column fifteen significant digits.
QVariant keptAmount(Money m)
{
    if (TestOnServer())
        return QVariant::fromValue(m);
    bool ok = false;
    const Money real = Money::fromReal(m.toDouble(), &ok);
    return ok ? QVariant::fromValue(real) : QVariant();
}

// Appends an item through the query and posts it; gives its new key.
qlonglong appendPayment(Query &q, const QString &description, const QVariant &amount, const QDate &begin,
                        const QString &hasEnd = u"0"_s, const QDate &end = QDate())
{
    q.Append();
    q.setValue(u"Description"_s, description);
    q.setValue(u"Amount"_s, amount);
    q.setValue(u"Type"_s, u"1"_s);
    q.setValue(u"DateBegin"_s, begin);
    if (end.isValid())
        q.setValue(u"DateEnd"_s, end);
    q.setValue(u"HasEnd"_s, hasEnd);
    q.setValue(u"FrequencyID"_s, u"05"_s);
    q.Post();
    return q.value(u"IncID"_s).toLongLong();
}

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qInfo() << "engine:" << (TestOnServer() ? "server" : "file"); }

    // Posting an item (insert gives the numbered key, update by key) and reading
    // it back from the table and the view, every value in its type.
    void postsAndReadsTypedValues()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Query q(book.connection());
        q.setSql(u"select * from xt_td_Payment"_s);
        q.Open();
        QVERIFY(q.IsEmpty());
        const qlonglong first = appendPayment(q, u"Rent"_s, money(12345678), QDate(2024, 1, 31));
        const qlonglong second =
            appendPayment(q, u"Salary"_s, money(-5), QDate(2024, 2, 29), u"1"_s, QDate(2025, 12, 31));
        QVERIFY(first > 0);
        QCOMPARE(second, first + 1);

        q.Locate(u"IncID"_s, first);
        q.Edit();
        q.setValue(u"Description"_s, u"Rent, flat"_s);
        q.setValue(u"Amount"_s, money(-99990000));
        q.Post();

        Query view(book.connection());
        view.setSql(u"select * from xt_vd_Payment order by IncID"_s);
        view.Open();
        QCOMPARE(view.RecordCount(), 2);
        QCOMPARE(view.value(0, view.fieldIndex(u"IncID"_s)), QVariant(first));
        QCOMPARE(view.value(0, view.fieldIndex(u"Description"_s)), QVariant(u"Rent, flat"_s));
        QCOMPARE(view.value(0, view.fieldIndex(u"Amount"_s)), money(-99990000));
        QCOMPARE(view.value(1, view.fieldIndex(u"Amount"_s)), money(-5));
        QCOMPARE(view.value(0, view.fieldIndex(u"DateBegin"_s)), QVariant(QDate(2024, 1, 31)));
        QCOMPARE(view.value(0, view.fieldIndex(u"DateEnd"_s)), QVariant());
        QCOMPARE(view.value(0, view.fieldIndex(u"HasEnd"_s)), QVariant(u"0"_s));
        QCOMPARE(view.value(0, view.fieldIndex(u"Frequency"_s)), QVariant(u"Monthly"_s));
        QCOMPARE(view.value(0, view.fieldIndex(u"Kind"_s)), QVariant(u"Income"_s));
        // A computed column mixing dates and words gives each as what it is.
        QCOMPARE(view.value(0, view.fieldIndex(u"Ends"_s)), QVariant(u"no end"_s));
        QCOMPARE(view.value(1, view.fieldIndex(u"Ends"_s)), QVariant(QDate(2025, 12, 31)));
        QCOMPARE(view.field(view.fieldIndex(u"Amount"_s)).type, FieldType::Money);
        QCOMPARE(view.field(view.fieldIndex(u"DateBegin"_s)).type, FieldType::Date);
        QCOMPARE(view.field(view.fieldIndex(u"IncID"_s)).type, FieldType::Integer);
        QCOMPARE(FieldTextLength(view.field(view.fieldIndex(u"Description"_s))), 255);
    }

    // An amount posted and read back: exact in a server book everywhere Money
    // reaches, as a REAL keeps it in a file; a stored value Money cannot hold reads as missing.
    void amountsKeepTheirValue_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::newRow("smallest unit") << qint64(1);
        QTest::newRow("negative four decimals") << qint64(-12345678);
        QTest::newRow("fifteen digits") << qint64(999999999999999LL * 10);
        QTest::newRow("eighteen digits") << qint64(99999999999999LL * Money::Scale + 9999);
        QTest::newRow("largest Money") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest Money") << std::numeric_limits<qint64>::min();
    }

    void amountsKeepTheirValue()
    {
        QFETCH(qint64, units);
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Query q(book.connection());
        q.setSql(u"select * from xt_td_Payment"_s);
        q.Open();
        const Money m = Money::fromUnits(units);
        appendPayment(q, u"Amount"_s, QVariant::fromValue(m), QDate(2024, 1, 1));
        q.Requery();
        QCOMPARE(q.value(u"Amount"_s), keptAmount(m));
    }

    void amountBeyondMoneyReadsAsMissing()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        book.connection()->Execute(u"insert into xt_td_Payment (Description, Amount) values ('big', 999999999999999.9999)"_s);
        book.connection()->Execute(u"insert into xt_td_Payment (Description, Amount) values ('small', -999999999999999.9999)"_s);
        Query q(book.connection());
        q.setSql(u"select Description, Amount from xt_td_Payment order by IncID"_s);
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        QCOMPARE(q.value(0, 1), QVariant());
        QCOMPARE(q.value(1, 1), QVariant());
    }

    // A statement, with the server's words beside it where they differ, gives the same rows on both engines.
    void statementsGiveTheSameRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("server");

        // Where the engines need other words, the server's text is written beside (as the statement layer does).
        QTest::newRow("like ignores case") << u"select * from xt_tc_Group where GroupName like '%HOUS%' order by GroupID"_s
                                           << u"GroupName"_s << QStringList{u"Household"_s, u"Housing"_s}
                                           << u"select * from xt_tc_Group where GroupName ILIKE '%HOUS%' order by GroupID"_s;
        QTest::newRow("not like") << u"select GroupName from xt_tc_Group where GroupName not like '%o%' order by GroupID"_s
                                  << u"GroupName"_s << QStringList{u"Salary"_s}
                                  << u"select GroupName from xt_tc_Group where GroupName not ILIKE '%o%' order by GroupID"_s;
        QTest::newRow("column named Offset") << u"select * from xt_tc_Due where [Offset] = 12"_s << u"Frequency"_s
                                             << QStringList{u"Yearly"_s} << QString();
        QTest::newRow("Offset in brackets") << u"select [Frequency], [Offset] from xt_tc_Due where [DaysType] = 'W' order by [Offset] desc"_s
                                            << u"offset"_s << QStringList{u"4"_s, u"2"_s, u"1"_s} << QString();
        QTest::newRow("mixed case table name") << u"select *   from xt_tc_due where FrequencyID='02'"_s << u"DueName"_s
                                               << QStringList{u"Weekly"_s} << QString();
        QTest::newRow("literal text untouched") << u"select GroupName from xt_tc_Group where GroupName = 'Other' or GroupName like '[Offset] like %'"_s
                                                << u"GroupName"_s << QStringList{u"Other"_s} << QString();
        QTest::newRow("Chinese names") << u"select 计量单位 from units where 计量单位 like '%克%'"_s << u"计量单位"_s
                                       << QStringList{u"千克"_s} << QString();
        QTest::newRow("count") << u"select count(*) as n from xt_tc_Due where LoopTime = '0'"_s << u"N"_s
                               << QStringList{u"9"_s} << QString();
        QTest::newRow("coalesce") << u"select coalesce(DaysType, 'x') as t from xt_tc_Due where FrequencyID = '10'"_s << u"t"_s
                                  << QStringList{u"M"_s} << QString();
    }

    void statementsGiveTheSameRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        QFETCH(QString, server);
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Query q(book.connection());
        q.setSql(SqlClause{sql, {}, server});
        q.Open();
        const int column = q.fieldIndex(field);
        QVERIFY(column >= 0);
        QStringList got;
        for (int r = 0; r < q.RecordCount(); ++r)
            got << q.value(r, column).toString();
        QCOMPARE(got, values);
    }

    // The names of a result are the program's on both engines: lists show
    // them as headers and the column settings are kept under them.
    void resultNamesAreTheProgramsSpelling_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("the item view") << u"select * from xt_vd_Payment where 1=1  order by IncID"_s
                                       << QStringList{u"IncID"_s,     u"Description"_s, u"Amount"_s,    u"Type"_s,
                                                      u"DateBegin"_s, u"DateEnd"_s,     u"HasEnd"_s,    u"GroupID"_s,
                                                      u"GroupName"_s, u"FrequencyID"_s, u"Frequency"_s, u"AccountID"_s,
                                                      u"Kind"_s,      u"Ends"_s};
        // The view spells middle and last as its aliases do, the table as its columns.
        QTest::newRow("a view's aliases") << u"select ContactID, Middle, Last, [E-mail] from xt_vd_Contact"_s
                                          << QStringList{u"ContactID"_s, u"Middle"_s, u"Last"_s, u"E-mail"_s};
        QTest::newRow("a table's columns") << u"select * from xt_td_Contact where 1=2"_s
                                           << QStringList{u"ContactID"_s, u"first"_s, u"middle"_s, u"last"_s,
                                                          u"title"_s, u"display"_s, u"nickName"_s, u"E-mail"_s};
        QTest::newRow("a column added by an upgrade") << u"select IncID, DayRule, ShiftRule from xt_Td_payment"_s
                                                      << QStringList{u"IncID"_s, u"DayRule"_s, u"ShiftRule"_s};
        QTest::newRow("an alias") << u"select count(*) as Total, max(GroupID) AS Highest from xt_tc_Group"_s
                                  << QStringList{u"Total"_s, u"Highest"_s};
        QTest::newRow("Chinese names") << u"select * from product"_s
                                       << QStringList{u"产品编码"_s, u"产品名称"_s, u"型号"_s, u"计量单位"_s};
    }

    void resultNamesAreTheProgramsSpelling()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Query q(book.connection());
        q.setSql(sql);
        q.Open();
        QStringList got;
        for (const Field &f : q.fields())
            got << f.name;
        QCOMPARE(got.mid(0, names.size()), names);
    }

    // Names written in brackets or quotes (the address book) post and read back.
    void bracketedNamesPost()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Query q(book.connection());
        q.setSql(u"select * from xt_td_Contact"_s);
        q.Open();
        q.Append();
        q.setValue(u"first"_s, u"Ann"_s);
        q.setValue(u"E-mail"_s, u"ann@example.org"_s);
        q.Post();
        q.Edit();
        q.setValue(u"last"_s, u"Lee"_s);
        q.Post();
        Query read(book.connection());
        read.setSql(u"select [first], [last], [E-mail] from xt_vd_Contact"_s);
        read.Open();
        QCOMPARE(read.RecordCount(), 1);
        QCOMPARE(read.value(u"First"_s), QVariant(u"Ann"_s));
        QCOMPARE(read.value(u"Last"_s), QVariant(u"Lee"_s));
        QCOMPARE(read.value(u"E-mail"_s), QVariant(u"ann@example.org"_s));
    }

    // The client-side sort orders amounts and dates by value on both engines.
    void sortsByValue()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Query q(book.connection());
        q.setSql(u"select * from xt_td_Payment"_s);
        q.Open();
        appendPayment(q, u"a"_s, money(100000), QDate(2024, 3, 1));
        appendPayment(q, u"b"_s, money(-20000), QDate(2023, 12, 31));
        appendPayment(q, u"c"_s, money(90000000), QDate(2024, 1, 15));
        q.Requery();
        auto order = [&q] {
            QString s;
            for (int r = 0; r < q.RecordCount(); ++r)
                s += q.value(r, q.fieldIndex(u"Description"_s)).toString();
            return s;
        };
        q.setSort(u"Amount DESC"_s);
        QCOMPARE(order(), u"cab"_s);
        q.setSort(u"DateBegin ASC"_s);
        QCOMPARE(order(), u"bca"_s);
    }

    // A statement the database refuses says why and leaves the query as it was.
    void refusedStatementThrows()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Query q(book.connection());
        q.setSql(u"select * from xt_tc_Group"_s);
        q.Open();
        const int rows = q.RecordCount();
        q.setSql(u"select * from no_such_table"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, q.Requery());
        QCOMPARE(q.RecordCount(), rows);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
