/*
 * Checks how StoredValue converts values, as a database hands them over, into the types the book
 * uses: money amounts, dates, texts and cell kinds. Each money case, and each date or text case of
 * a typed field, runs through the QVariant paths and again through a real SQLite value. OneValue
 * makes that value by binding the stored value to a one-row select, so both routes must agree.
 * Decimal texts from a server must parse within Money's range and round-trip through decimalText.
 * A Query must sort integers too large for Money by their value. Each data slot fills a table, and
 * its test slot compares one row at a time.
 */
#include "core/data/Query.h"
#include "core/values/Money.h"
#include "core/values/StoredValue.h"

#include <QDateTime>
#include <QtTest>

#include <sqlite3.h>

#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using StoredValue::CellKind;

// The largest whole number whose amount in units still fits a qint64. The rows below bear out a
// scale of 10000 units (-12 reads as -120000), so this is 922337203685477, and one more overflows
// when scaled.
constexpr qint64 MaxWhole = std::numeric_limits<qint64>::max() / Money::Scale;

// Builds the expected QVariant from a count of Money units, so 12345678 stands for 1,234.5678.
QVariant money(qint64 units)
{
    return QVariant::fromValue(Money::fromUnits(units));
}

// One row of "select ?" with the value bound as the book would have stored it.
class OneValue
{
public:
    // Opens an in-memory database and prepares the one-parameter select once, so every read reuses
    // the same statement.
    OneValue()
    {
        sqlite3_open(":memory:", &m_db);
        sqlite3_prepare_v2(m_db, "select ?", -1, &m_stmt, nullptr);
    }
    ~OneValue()
    {
        // The statement is finalized before the connection is closed, since sqlite3_close refuses
        // a connection that still has unfinalized statements.
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    // Binds the stored value by its Qt type and steps once, so SQLite reports the storage class it
    // gives that value. Any other type, a null QVariant included, binds as SQL NULL. The returned
    // value belongs to the statement and stays valid only until the next read or the object's
    // destruction.
    sqlite3_value *read(const QVariant &stored)
    {
        // Resetting first lets the same statement be bound and stepped again on a later call.
        sqlite3_reset(m_stmt);
        switch (stored.typeId()) {
        case QMetaType::LongLong:
            sqlite3_bind_int64(m_stmt, 1, stored.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_stmt, 1, stored.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray text = stored.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is
            // destroyed at the end of this block, before the step.
            sqlite3_bind_text(m_stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            sqlite3_bind_null(m_stmt, 1);
        }
        // A select of one parameter yields one row; anything else comes back as nullptr, which the
        // tests reject with QVERIFY.
        if (sqlite3_step(m_stmt) != SQLITE_ROW)
            return nullptr;
        return sqlite3_column_value(m_stmt, 0);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace

// QtTest finds these slots through the moc and runs each test slot once per row of the table
// filled by its _data slot.
class TestStoredValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored value, as the driver gives it and as the book holds it; the
    // amount read, or a null QVariant when it must be refused.
    void moneyIsReadOrRefused_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("amount");

        // Integers are whole amounts: -12 becomes -120000 units.
        QTest::newRow("whole number") << QVariant(qlonglong(-12)) << money(-120000);
        QTest::newRow("largest whole number") << QVariant(qlonglong(MaxWhole)) << money(MaxWhole * Money::Scale);
        // 922337203685478 × 10000 exceeds qint64's maximum, so the amount must be refused rather
        // than wrapped; the negative row below is the same case mirrored.
        QTest::newRow("whole number one beyond") << QVariant(qlonglong(MaxWhole + 1)) << QVariant();
        QTest::newRow("negative whole number beyond") << QVariant(qlonglong(-MaxWhole - 1)) << QVariant();
        QTest::newRow("largest integer") << QVariant(std::numeric_limits<qlonglong>::max()) << QVariant();
        QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qlonglong>::min()) << QVariant();
        // A real is scaled to units: 5803808737757.87 × 10000 gives the 58038087377578700 units
        // the test expects exactly.
        QTest::newRow("real") << QVariant(5803808737757.87) << money(58038087377578700);
        QTest::newRow("real beyond") << QVariant(1e300) << QVariant();
        // -1e19 already lies below qint64's minimum of about -9.22e18 before any scaling.
        QTest::newRow("negative real beyond") << QVariant(-1e19) << QVariant();
        QTest::newRow("infinite real") << QVariant(std::numeric_limits<double>::infinity()) << QVariant();
        // Text may carry a thousands separator: 1,234.5678 reads as 12345678 units.
        QTest::newRow("text") << QVariant(u"1,234.5678"_s) << money(12345678);
        QTest::newRow("text beyond") << QVariant(u"99999999999999999999"_s) << QVariant();
        QTest::newRow("words") << QVariant(u"abc"_s) << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
    }

    void moneyIsReadOrRefused()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, amount);

        // ok starts true, so a refused row passes only if toMoney clears it.
        bool ok = true;
        const Money m = StoredValue::toMoney(stored, &ok);
        QCOMPARE(ok, amount.isValid());
        // A refused read must return a default Money, not a partial amount.
        QCOMPARE(m, amount.isValid() ? amount.value<Money>() : Money());
        // fromStorage must give exactly the expected column: the amount, or a null QVariant when
        // refused.
        QCOMPARE(StoredValue::fromStorage(FieldType::Money, stored), amount);

        // The same value is read back as SQLite hands it over, a sqlite3_value with its own
        // storage class, and must convert the same way.
        OneValue column;
        sqlite3_value *v = column.read(stored);
        QVERIFY(v);
        QCOMPARE(StoredValue::fromSqlite(v, sqlite3_value_type(v), FieldType::Money), amount);
    }

    void datesAndTexts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("read");

        // The field types go into the table as int because the type column is declared int; the
        // test slot casts them back.
        const int date = int(FieldType::Date);
        const int text = int(FieldType::Text);
        const int unknown = int(FieldType::Unknown);
        QTest::newRow("date") << QVariant(u"2024-02-29"_s) << date << QVariant(QDate(2024, 2, 29));
        // Only the date part of a text with a time is kept.
        QTest::newRow("date with a time") << QVariant(u"2024-02-29 10:30:00"_s) << date
                                          << QVariant(QDate(2024, 2, 29));
        // 2023 is not a leap year, so 29 February must be refused.
        QTest::newRow("day the month lacks") << QVariant(u"2023-02-29"_s) << date << QVariant();
        QTest::newRow("year zero") << QVariant(u"0000-01-01"_s) << date << QVariant();
        QTest::newRow("not a date") << QVariant(u"soon"_s) << date << QVariant();
        QTest::newRow("empty date") << QVariant(u""_s) << date << QVariant();
        QTest::newRow("text") << QVariant(u"Rent, flat 2"_s) << text << QVariant(u"Rent, flat 2"_s);
        // A Text field reads an integer as its decimal text.
        QTest::newRow("text of a number") << QVariant(qlonglong(42)) << text << QVariant(u"42"_s);
        QTest::newRow("empty text") << QVariant(u""_s) << text << QVariant(u""_s);
        QTest::newRow("computed date") << QVariant(u"2030-12-31"_s) << unknown << QVariant(QDate(2030, 12, 31));
        QTest::newRow("computed words") << QVariant(u"no end"_s) << unknown << QVariant(u"no end"_s);
        // A computed column keeps a text that fails as a date, here month 13, instead of turning
        // it into a null.
        QTest::newRow("computed bad date") << QVariant(u"2030-13-01"_s) << unknown << QVariant(u"2030-13-01"_s);
    }

    // Unknown stands for a computed column: a valid date among its texts is a date.
    void datesAndTexts()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, type);
        QFETCH(QVariant, read);

        const auto field = FieldType(type);
        // A computed column has no field type for fromStorage, so isoDateOrText is called
        // directly, and only typed fields also go through SQLite.
        QVariant got = field == FieldType::Unknown ? StoredValue::isoDateOrText(stored)
                                                   : StoredValue::fromStorage(field, stored);
        QCOMPARE(got, read);
        if (field != FieldType::Unknown) {
            OneValue column;
            sqlite3_value *v = column.read(stored);
            QVERIFY(v);
            QCOMPARE(StoredValue::fromSqlite(v, sqlite3_value_type(v), field), read);
        }
        // toDate gives an invalid QDate where the read is refused, so a null expected value is
        // compared as QVariant(QDate()).
        if (field == FieldType::Date)
            QCOMPARE(QVariant(StoredValue::toDate(stored)), read.isValid() ? read : QVariant(QDate()));
    }

    void cellKinds_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<CellKind>("kind");

        QTest::newRow("null") << QVariant() << CellKind::Empty;
        // A QVariant that has a type but is null, as a driver gives for a NULL text column, still
        // counts as Empty.
        QTest::newRow("database null") << QVariant(QMetaType::fromType<QString>()) << CellKind::Empty;
        QTest::newRow("money") << money(-5) << CellKind::Money;
        QTest::newRow("integer") << QVariant(qlonglong(7)) << CellKind::Number;
        QTest::newRow("int") << QVariant(7) << CellKind::Number;
        QTest::newRow("real") << QVariant(0.5) << CellKind::Number;
        // NaN is classed as a number by its type, not treated as empty.
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << CellKind::Number;
        QTest::newRow("boolean") << QVariant(true) << CellKind::Boolean;
        QTest::newRow("date") << QVariant(QDate(1899, 1, 1)) << CellKind::Date;
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2030, 1, 2), QTime(3, 4))) << CellKind::DateTime;
        QTest::newRow("text") << QVariant(u"x"_s) << CellKind::Text;
        // Bytes fall under Text.
        QTest::newRow("bytes") << QVariant(QByteArray("x")) << CellKind::Text;
    }

    void cellKinds()
    {
        QFETCH(QVariant, value);
        QFETCH(CellKind, kind);
        QCOMPARE(StoredValue::cellKind(value), kind);
    }

    // A server's numeric text: exact over the whole range of Money, refused beyond it.
    void serverNumericText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("amount");
        QTest::newRow("four decimals") << u"-1234.5678"_s << money(-12345678);
        QTest::newRow("no decimals") << u"42"_s << money(420000);
        QTest::newRow("smallest unit") << u"0.0001"_s << money(1);
        QTest::newRow("eighteen digits") << u"99999999999999.9999"_s << money(999999999999999999);
        // 922337203685477.5807 is qint64's maximum in units, so the whole range can be reached;
        // one unit more on either side is refused.
        QTest::newRow("largest Money") << u"922337203685477.5807"_s << money(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest Money") << u"-922337203685477.5808"_s << money(std::numeric_limits<qint64>::min());
        QTest::newRow("one beyond") << u"922337203685477.5808"_s << QVariant();
        QTest::newRow("negative one beyond") << u"-922337203685477.5809"_s << QVariant();
        // numeric(19,4) holds more than Money can, so its largest value is refused.
        QTest::newRow("largest numeric(19,4)") << u"999999999999999.9999"_s << QVariant();
        // A fifth decimal would need a fraction of a unit, so the text is refused rather than
        // rounded.
        QTest::newRow("five decimals") << u"1.00001"_s << QVariant();
        // Exponent notation is not accepted.
        QTest::newRow("words") << u"1e5"_s << QVariant();
        QTest::newRow("sign only") << u"-"_s << QVariant();
    }

    void serverNumericText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, amount);
        bool ok = false;
        const Money m = StoredValue::moneyOfDecimalText(text, &ok);
        QCOMPARE(ok, amount.isValid());
        if (!ok)
            return;
        QCOMPARE(m, amount.value<Money>());
        // And back to the text a numeric column takes, the smallest Money too.
        bool back = false;
        // decimalText must produce text that parses back to the same amount, qint64's minimum
        // included, whose magnitude has no positive qint64.
        QCOMPARE(StoredValue::moneyOfDecimalText(StoredValue::decimalText(m), &back), m);
        QVERIFY(back);
        // toServer sends an amount as that same decimal text.
        QCOMPARE(StoredValue::toServer(amount), QVariant(StoredValue::decimalText(m)));
    }

    // Integers beyond an amount's range sort by their value, not wrapped.
    void integersBeyondMoneySortInOrder()
    {
        Query q;
        // A one-column dataset of Integer type; its records include qint64's maximum and MaxWhole
        // + 1, both of which would overflow if scaled to Money units.
        q.CreateDataSet({Field{u"n"_s, FieldType::Integer, u"INTEGER"_s}});
        const qlonglong big = std::numeric_limits<qlonglong>::max();
        q.SetRecords({{QVariant(big)}, {QVariant(qlonglong(-3))}, {QVariant(MaxWhole + 1)}, {QVariant(qlonglong(5))}});
        q.setSort(u"n ASC"_s);
        QList<qlonglong> order;
        // After setSort, value(r, 0) reads the rows in sorted order.
        for (int r = 0; r < q.RecordCount(); ++r)
            order << q.value(r, 0).toLongLong();
        QCOMPARE(order, (QList<qlonglong>{-3, 5, MaxWhole + 1, big}));
    }
};

QTEST_GUILESS_MAIN(TestStoredValue)
#include "tst_storedvalue.moc"
