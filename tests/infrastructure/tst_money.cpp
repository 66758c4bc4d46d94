#include "core/values/Money.h"

#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Largest unit count a Money holds. The rows treat -MaxUnits as the lowest, so the usable range is
// symmetric about zero.
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();

} // namespace

class tst_Money : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromDouble_data();
    void fromDouble();
    void storedDoubleReadsBack_data();
    void storedDoubleReadsBack();
    void parseAmount_data();
    void parseAmount();
    void addChecked_data();
    void addChecked();
    void multiplyChecked_data();
    void multiplyChecked();
    void text_data();
    void text();
};

void tst_Money::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<qint64>("realUnits");

    // The double nearest 5803808737757.87 carries binary digits past the fourth decimal, and both
    // conversions must still land on exactly 58038087377578700 units.
    QTest::newRow("fifteen digits, not the binary tail")
        << 5803808737757.87 << true << qint64(58038087377578700) << qint64(58038087377578700);
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << true << qint64(3000) << qint64(3000);
    // 1.005 is held a little off itself as a double, which matters only at two decimals; at four
    // decimals it is 10050 units either way.
    QTest::newRow("binary half below") << 1.005 << true << qint64(10050) << qint64(10050);
    QTest::newRow("negative") << -1234.56 << true << qint64(-12345600) << qint64(-12345600);
    // 0.00005 is exactly half a unit and rounds up to 1.
    QTest::newRow("fifth decimal rounds") << 0.00005 << true << qint64(1) << qint64(1);
    // Results of arithmetic in SQL: a few ulps beside the amount, or at half a unit.
    QTest::newRow("difference off by ulps") << (123.45 - 250) << true << qint64(-1265500) << qint64(-1265500);
    QTest::newRow("sum off by ulps") << (0.1 + 0.2) << true << qint64(3000) << qint64(3000);
    QTest::newRow("product off by ulps") << (1.1 * 1.1) << true << qint64(12100) << qint64(12100);
    // Half a unit as written rounds up, whichever side of it the nearest double falls: 1.00005
    // gives 10001 units.
    QTest::newRow("half a unit below") << 1.00005 << true << qint64(10001) << qint64(10001);
    QTest::newRow("half a unit, large") << 12345678.00005 << true << qint64(123456780001) << qint64(123456780001);
    // 2.0000499999 stays below half a unit, so it rounds down to 20000.
    QTest::newRow("just below half a unit") << 2.0000499999 << true << qint64(20000) << qint64(20000);
    // Here the two conversions part: fromDouble rounds 0.12344999… down to 1234 units, while
    // fromReal's fifteen digits give 0.123450000000000, which then rounds half up to 1235.
    QTest::newRow("fifteen digits round up to half") << 0.1234499999999999 << true << qint64(1234) << qint64(1235);
    QTest::newRow("far below a unit") << 1e-300 << true << qint64(0) << qint64(0);
    QTest::newRow("zero") << 0.0 << true << qint64(0) << qint64(0);
    // A REAL keeps fifteen digits; the double of a longer Money gives that Money back.
    QTest::newRow("sixteen digits") << 123456789012.3456 << true << qint64(1234567890123456)
                                    << qint64(1234567890123460);
    // fromReal keeps fifteen significant digits. 123456789012.3456 becomes 123456789012.346
    // (1234567890123460 units), and 12345678901234.5678 becomes 12345678901234.6
    // (123456789012346000 units).
    QTest::newRow("eighteen digits") << 12345678901234.5678 << true << qint64(123456789012345680)
                                     << qint64(123456789012346000);
    QTest::newRow("largest whole amount") << 99999999999999.0 << true << qint64(999999999999990000)
                                          << qint64(999999999999990000);
    // 922337203685477 is the largest whole amount whose units, 9223372036854770000, stay below
    // MaxUnits. 1e15 lies past it, and both conversions refuse it.
    QTest::newRow("just inside Money") << 922337203685477.0 << true << qint64(9223372036854770000)
                                       << qint64(9223372036854770000);
    QTest::newRow("1e15 is beyond Money") << 1e15 << false << qint64(0) << qint64(0);
    QTest::newRow("-1e15 is beyond Money") << -1e15 << false << qint64(0) << qint64(0);
    QTest::newRow("huge") << 1e300 << false << qint64(0) << qint64(0);
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << qint64(0) << qint64(0);
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0) << qint64(0);
}

void tst_Money::fromDouble()
{
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    QFETCH(qint64, realUnits);
    // Starting the flag at the opposite of the expected outcome proves both functions write it,
    // whichever way it turns out.
    bool converted = !ok;
    QCOMPARE(Money::fromDouble(value, &converted).units(), units);
    QCOMPARE(converted, ok);
    converted = !ok;
    QCOMPARE(Money::fromReal(value, &converted).units(), realUnits);
    QCOMPARE(converted, ok);
}

// Every amount of the range goes to a double (as the book stores it) and comes
// back unchanged.
void tst_Money::storedDoubleReadsBack_data()
{
    QTest::addColumn<QString>("amount");

    QTest::newRow("largest with a decimal") << u"99999999999999.9"_s;
    QTest::newRow("largest whole") << u"99999999999999"_s;
    QTest::newRow("fifteen digits, four decimals") << u"12345678901.2345"_s;
    QTest::newRow("thirteen and two") << u"5803808737757.87"_s;
    QTest::newRow("one unit") << u"0.0001"_s;
    QTest::newRow("negative") << u"-98765432109.8765"_s;
}

void tst_Money::storedDoubleReadsBack()
{
    QFETCH(QString, amount);
    Money m;
    QVERIFY(Money::parseAmount(amount, &m));
    bool ok = false;
    // fromReal, not fromDouble, is the reading that must give the same Money back from its stored
    // double.
    QCOMPARE(Money::fromReal(m.toDouble(), &ok), m);
    QVERIFY(ok);
    // The text must also round-trip exactly, so these amounts are written without trailing zeros.
    QCOMPARE(m.toString(), amount);
}

void tst_Money::parseAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");

    QTest::newRow("plain") << u"1450"_s << true << qint64(14500000);
    QTest::newRow("four decimals") << u"1234.5678"_s << true << qint64(12345678);
    QTest::newRow("grouped") << u"1,234.5"_s << true << qint64(12345000);
    // 99999999999999.9 is the largest accepted; the "at the limit" row shows 100000000000000 is
    // refused, as is any amount with sixteen significant digits.
    QTest::newRow("fifteen digits") << u"99999999999999.9"_s << true << qint64(999999999999999000);
    // Zeros at the end of the decimals are not counted as significant digits, so eighteen written
    // digits still pass here.
    QTest::newRow("trailing zeros are no digits") << u"12345678901234.5000"_s << true << qint64(123456789012345000);
    QTest::newRow("negative parses, the editor refuses it") << u"-12.5"_s << true << qint64(-125000);
    QTest::newRow("exponent") << u"1e15"_s << false << qint64(0);
    QTest::newRow("upper-case exponent") << u"1E3"_s << false << qint64(0);
    QTest::newRow("sixteen digits") << u"1234567890123456"_s << false << qint64(0);
    QTest::newRow("eighteen digits") << u"12345678901234.5678"_s << false << qint64(0);
    QTest::newRow("sixteen digits with decimals") << u"99999999999999.99"_s << false << qint64(0);
    QTest::newRow("at the limit") << u"100000000000000"_s << false << qint64(0);
    QTest::newRow("five decimals") << u"1.23456"_s << false << qint64(0);
    // More than four decimals is refused even when the extra digit is zero.
    QTest::newRow("fifth decimal zero") << u"1.00000"_s << false << qint64(0);
    QTest::newRow("letters") << u"12a"_s << false << qint64(0);
    QTest::newRow("infinity") << u"inf"_s << false << qint64(0);
    QTest::newRow("hexadecimal") << u"0x10"_s << false << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
}

void tst_Money::parseAmount()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // A non-zero start value shows that a refused parse leaves the target as it was.
    const Money before = Money::fromUnits(77);
    Money m = before;
    QCOMPARE(Money::parseAmount(text, &m), ok);
    QCOMPARE(m.units(), ok ? units : before.units());
}

void tst_Money::addChecked_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("subtract");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");

    QTest::newRow("plain sum") << qint64(15000) << qint64(-2500) << false << true << qint64(12500);
    QTest::newRow("at the top") << MaxUnits - 1 << qint64(1) << false << true << MaxUnits;
    QTest::newRow("past the top") << MaxUnits << qint64(1) << false << false << qint64(0);
    QTest::newRow("two large amounts") << MaxUnits / 2 + 1 << MaxUnits / 2 + 1 << false << false << qint64(0);
    QTest::newRow("at the bottom") << -MaxUnits + 1 << qint64(-1) << false << true << -MaxUnits;
    // The lowest qint64 has no negation, so it is outside the range.
    QTest::newRow("past the bottom") << -MaxUnits << qint64(-1) << false << false << qint64(0);
    // 0 - MaxUnits is exactly -MaxUnits. From -1 the difference would reach the lowest qint64,
    // which lies outside the range.
    QTest::newRow("difference at the bottom") << qint64(0) << MaxUnits << true << true << -MaxUnits;
    QTest::newRow("difference past the bottom") << qint64(-1) << MaxUnits << true << false << qint64(0);
    QTest::newRow("difference past the top") << MaxUnits << qint64(-1) << true << false << qint64(0);
}

void tst_Money::addChecked()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(bool, subtract);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // Preset to 77 units so that a refused operation can be seen to leave the result unwritten.
    Money result = Money::fromUnits(77);
    const bool done = subtract ? Money::subtractChecked(Money::fromUnits(a), Money::fromUnits(b), &result)
                               : Money::addChecked(Money::fromUnits(a), Money::fromUnits(b), &result);
    QCOMPARE(done, ok);
    QCOMPARE(result.units(), ok ? units : qint64(77));
}

// The plain text of an amount, at the ends of the range too.
void tst_Money::text_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("trailing zeros dropped") << qint64(12500) << u"1.25"_s;
    // The sign is kept even when the whole part is zero: -1 unit prints as -0.0001.
    QTest::newRow("smallest unit below zero") << qint64(-1) << u"-0.0001"_s;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"922337203685477.5807"_s;
    // The lowest qint64 is outside the arithmetic range, yet toString still prints it in full.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << u"-922337203685477.5808"_s;
}

void tst_Money::text()
{
    QFETCH(qint64, units);
    QFETCH(QString, text);
    QCOMPARE(Money::fromUnits(units).toString(), text);
}

void tst_Money::multiplyChecked_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("product");

    // 21.845 is below itself as a double; the fixed-point product is exact.
    QTest::newRow("half a fen goes up") << u"128.5"_s << u"0.17"_s << 2 << true << u"21.85"_s;
    // The product -21.845 rounds away from zero, to -21.85.
    QTest::newRow("negative half a fen goes down") << u"-128.5"_s << u"0.17"_s << 2 << true << u"-21.85"_s;
    QTest::newRow("below half a fen") << u"0.0249"_s << u"1"_s << 2 << true << u"0.02"_s;
    // 0.0001 × 0.5 = 0.00005 exactly, which rounds half up to one unit at four decimals.
    QTest::newRow("eight decimals to four") << u"0.0001"_s << u"0.5"_s << 4 << true << u"0.0001"_s;
    // With zero decimals, 2.5 rounds up to 3.
    QTest::newRow("to whole yuan") << u"2.5"_s << u"1"_s << 0 << true << u"3"_s;
    QTest::newRow("largest sayable total") << u"9999999999999.99"_s << u"1"_s << 2 << true << u"9999999999999.99"_s;
    // A fourteen-digit amount times another overflows the range and is refused.
    QTest::newRow("past the range") << u"99999999999999"_s << u"99999999999999"_s << 2 << false << QString();
    // Rounding to more decimals than a unit holds (four) is refused.
    QTest::newRow("more decimals than Money") << u"1"_s << u"1"_s << 5 << false << QString();
}

void tst_Money::multiplyChecked()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, decimals);
    QFETCH(bool, ok);
    QFETCH(QString, product);
    Money result = Money::fromUnits(77);
    QCOMPARE(Money::multiplyChecked(Money::fromString(a), Money::fromString(b), decimals, &result), ok);
    QCOMPARE(ok ? result.toString() : QString(), product);
    // On refusal, result must still hold the preset 77 units.
    if (!ok)
        QCOMPARE(result.units(), qint64(77));
}

QTEST_GUILESS_MAIN(tst_Money)
#include "tst_money.moc"
