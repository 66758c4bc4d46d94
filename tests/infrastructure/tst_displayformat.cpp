/*
 * Tests the display-format helpers: ExcelDateFormat turns a Qt date pattern into spreadsheet form,
 * PickerDateFormat derives a picker pattern from a locale's short date format, FormatFloat renders
 * Money or double values through a number pattern, and Money::fromString parses grouped decimal
 * text into whole units. Every check is data-driven: each x_data slot declares columns and rows,
 * and QTest runs the matching slot x once per row. That slot fetches the columns by name and type,
 * so the two must agree.
 */
#include "core/values/DisplayFormat.h"
#include "core/values/Money.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class tst_DisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Exported dates read as the grid shows them.
    void excelDateFormat_data()
    {
        // Each row pairs a Qt date pattern with the spreadsheet pattern expected for it.
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("excel");
        QTest::newRow("US short date") << u"M/d/yy"_s << u"m/d/yy"_s;
        QTest::newRow("dotted with zeros") << u"dd.MM.yyyy"_s << u"dd.mm.yyyy"_s;
        // Qt's single-quoted literal text comes out in double quotes, and Qt's month M becomes m.
        QTest::newRow("quoted Chinese") << u"yyyy'年'M'月'd'日'"_s << u"yyyy\"年\"m\"月\"d\"日\""_s;
        // Qt's AP marker becomes the spreadsheet's AM/PM.
        QTest::newRow("12-hour time") << u"M/d/yy h:mm AP"_s << u"m/d/yy h:mm AM/PM"_s;
        // Qt tells months (MM) from minutes (mm) by case. The spreadsheet form writes both as mm
        // and tells them apart by their place after an hour, so hh:mm stays minutes.
        QTest::newRow("24-hour time, minutes apart from months") << u"dd/MM/yyyy HH:mm:ss"_s << u"dd/mm/yyyy hh:mm:ss"_s;
        // Qt's doubled apostrophe is one literal apostrophe, so it comes out as a quoted single
        // quote.
        QTest::newRow("quoted apostrophe") << u"d''M"_s << u"d\"'\"m"_s;
        // The zone letter t is dropped but the space before it stays, giving a trailing space.
        QTest::newRow("zone left out") << u"HH:mm t"_s << u"hh:mm "_s;
    }

    void excelDateFormat()
    {
        QFETCH(QString, qt);
        QFETCH(QString, excel);
        QCOMPARE(ExcelDateFormat(qt), excel);
    }

    void pickerDateFormat_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The expected pattern keeps the locale's order and separators but writes the year with
        // four digits.
        QTest::newRow("two-digit year") << u"en_US"_s << u"M/d/yyyy"_s;
        QTest::newRow("dotted, without leading zeros") << u"de_DE"_s << u"d.M.yyyy"_s;
        // The expected value is the locale's own short format unchanged, read from QLocale at run
        // time.
        QTest::newRow("four digits already") << u"zh_CN"_s << QLocale(u"zh_CN"_s).dateFormat(QLocale::ShortFormat);
    }

    void pickerDateFormat()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QLocale l(locale);
        QCOMPARE(PickerDateFormat(l), expected);
        // The same date reads the same in a picker and, but for the year's digits, in a grid.
        const QDate day(2026, 12, 12);
        // The day and month are both 12, so padded and unpadded fields print alike. Removing every
        // "20" turns a four-digit year into its last two digits, so the only difference allowed is
        // the year's width.
        QCOMPARE(l.toString(day, PickerDateFormat(l)).remove(u"20"_s),
                 l.toString(day, QLocale::ShortFormat).remove(u"20"_s));
    }

    void money_data();
    void money();
    void fromDouble_data();
    void fromDouble();
    void moneyFromText_data();
    void moneyFromText();
};

void tst_DisplayFormat::money_data()
{
    // Each row gives a pattern, a decimal value parsed as Money, and the expected text; a null
    // QString means an empty result.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // # places are optional. Zero prints empty, a whole number drops the point, and trailing
    // decimal zeros drop. Values round half away from zero to two places.
    const QString grid = u"#,###.##"_s;
    QTest::newRow("grid zero is empty") << grid << u"0"_s << QString();
    QTest::newRow("grid one decimal") << grid << u"1234.5"_s << u"1,234.5"_s;
    // The integer # is optional too, so 0.5 prints with no leading zero.
    QTest::newRow("grid below one") << grid << u"0.5"_s << u".5"_s;
    QTest::newRow("grid negative") << grid << u"-1234.56"_s << u"-1,234.56"_s;
    QTest::newRow("grid whole") << grid << u"1000"_s << u"1,000"_s;
    QTest::newRow("grid below a thousand") << grid << u"999"_s << u"999"_s;
    QTest::newRow("grid millions") << grid << u"1234567.891"_s << u"1,234,567.89"_s;
    QTest::newRow("grid half rounds up") << grid << u"0.005"_s << u".01"_s;
    QTest::newRow("grid negative half rounds away") << grid << u"-0.005"_s << u"-.01"_s;
    QTest::newRow("grid below half is empty") << grid << u"0.0049"_s << QString();
    // -0.0049 rounds to zero, and the minus sign goes with it, leaving an empty string.
    QTest::newRow("grid tiny negative has no sign") << grid << u"-0.0049"_s << QString();
    // 999.995 rounds up to 1000.00; the optional places drop the .00 and grouping adds the comma.
    QTest::newRow("grid rounding carries") << grid << u"999.995"_s << u"1,000"_s;
    QTest::newRow("grid trailing zero dropped") << grid << u"12.10"_s << u"12.1"_s;

    // .00 places are required: zero still shows ".00" and 1234.5 is padded to two places.
    const QString box = u"#,###.00"_s;
    QTest::newRow("box zero") << box << u"0"_s << u".00"_s;
    QTest::newRow("box pads decimals") << box << u"1234.5"_s << u"1,234.50"_s;
    QTest::newRow("box negative below one") << box << u"-0.5"_s << u"-.50"_s;
    QTest::newRow("box million") << box << u"1000000"_s << u"1,000,000.00"_s;
    QTest::newRow("box half rounds up") << box << u"2.345"_s << u"2.35"_s;

    // There is no comma in the pattern, so no grouping separators appear.
    const QString editor = u"#.##"_s;
    QTest::newRow("editor zero is empty") << editor << u"0"_s << QString();
    QTest::newRow("editor no separators") << editor << u"1234.5"_s << u"1234.5"_s;
    QTest::newRow("editor rounds") << editor << u"12.345"_s << u"12.35"_s;
    // 12.3449 rounds once, straight to two places, giving 12.34. Rounding digit by digit would
    // first give 12.345 and then 12.35.
    QTest::newRow("editor just below half") << editor << u"12.3449"_s << u"12.34"_s;
    QTest::newRow("editor whole") << editor << u"500"_s << u"500"_s;

    QTest::newRow("zeros keep places") << u"0.00"_s << u"0"_s << u"0.00"_s;
    QTest::newRow("zeros negative") << u"0.00"_s << u"-1.005"_s << u"-1.01"_s;
    QTest::newRow("leading zeros") << u"000"_s << u"7"_s << u"007"_s;
    // Required zeros set a minimum width only; 1234 is not cut to three digits.
    QTest::newRow("more digits than places") << u"000"_s << u"1234"_s << u"1234"_s;
    // A pattern with no point rounds to a whole number: 2.5 gives 3.
    QTest::newRow("no point rounds to whole") << u"#,##0"_s << u"2.5"_s << u"3"_s;
    QTest::newRow("separator with zero") << u"#,##0"_s << u"0"_s << u"0"_s;
    // One required place and three optional ones: 1.5 keeps one place, and 1.2346 shows all four.
    QTest::newRow("optional places after required") << u"0.0###"_s << u"1.5"_s << u"1.5"_s;
    QTest::newRow("all four places") << u"0.0###"_s << u"1.2346"_s << u"1.2346"_s;
    // Places beyond what Money stores are padded with zeros.
    QTest::newRow("more places than stored") << u"0.000000"_s << u"1.5"_s << u"1.500000"_s;
    QTest::newRow("literal prefix") << u"$#,##0.00"_s << u"1234.5"_s << u"$1,234.50"_s;
    QTest::newRow("quoted literal") << u"\"Total: \"0"_s << u"42"_s << u"Total: 42"_s;
    // Inside single quotes, the point and comma are literal characters, not the decimal point or
    // grouping.
    QTest::newRow("quoted separators are literal") << u"0'.,'"_s << u"3"_s << u"3.,"_s;
    // Sections are positive;negative;zero. The negative section's parentheses replace the minus
    // sign, and the zero section can be plain text.
    QTest::newRow("sections positive") << u"#,##0.00;(#,##0.00);nil"_s << u"5"_s << u"5.00"_s;
    QTest::newRow("sections negative has no minus") << u"#,##0.00;(#,##0.00);nil"_s << u"-1234"_s << u"(1,234.00)"_s;
    QTest::newRow("sections zero") << u"#,##0.00;(#,##0.00);nil"_s << u"0"_s << u"nil"_s;
    // An empty negative section falls back to the first section, which then prints the minus
    // itself.
    QTest::newRow("empty negative section uses first") << u"0.0;;z"_s << u"-2"_s << u"-2.0"_s;
    QTest::newRow("empty pattern gives plain number") << QString() << u"-12.25"_s << u"-12.25"_s;
}

void tst_DisplayFormat::money()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    bool ok = false;
    // The value is parsed first and must parse, so a failing row points at the formatting rather
    // than the input.
    const Money m = Money::fromString(value, &ok);
    QVERIFY(ok);
    QCOMPARE(FormatFloat(pattern, m), expected);
}

void tst_DisplayFormat::fromDouble_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // 1.005 and 2.675 lie just below the half in binary; fifteen digits put them on it.
    QTest::newRow("binary half below") << u"0.00"_s << 1.005 << u"1.01"_s;
    QTest::newRow("binary half below 2") << u"#,###.##"_s << 2.675 << u"2.68"_s;
    // 123456789.5 is exactly representable, so this row checks grouping and padding without any
    // rounding effect.
    QTest::newRow("large") << u"#,###.00"_s << 123456789.5 << u"123,456,789.50"_s;
    // 0.00001 rounds to zero at four optional places; the required integer 0 still prints.
    QTest::newRow("small") << u"0.####"_s << 0.00001 << u"0"_s;
    // A double zero under the grid pattern is empty, just as Money zero is.
    QTest::newRow("zero") << u"#,###.##"_s << 0.0 << QString();
    QTest::newRow("negative") << u"#,###.##"_s << -1234.56 << u"-1,234.56"_s;
}

void tst_DisplayFormat::fromDouble()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(pattern, value), expected);
}

void tst_DisplayFormat::moneyFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // units are ten-thousandths: "1234" gives 12340000 and "12,345,678.5" gives 123456785000.
    QTest::addColumn<qint64>("units");

    QTest::newRow("plain") << u"1234"_s << true << qint64(12340000);
    QTest::newRow("one group") << u"1,234"_s << true << qint64(12340000);
    QTest::newRow("groups and decimals") << u"12,345,678.5"_s << true << qint64(123456785000);
    QTest::newRow("negative grouped") << u"-1,000.25"_s << true << qint64(-10002500);
    // 0.00005 is half of one unit and rounds up to 1.
    QTest::newRow("rounds the fifth decimal") << u"0.00005"_s << true << qint64(1);
    QTest::newRow("no whole part") << u".5"_s << true << qint64(5000);
    // Each rejected row breaks a grouping rule. The first group has one to three digits, each
    // later group exactly three, no separator starts, ends or doubles, and none follows the point.
    QTest::newRow("groups of one") << u"1,2,3"_s << false << qint64(0);
    QTest::newRow("group of two") << u"1,23"_s << false << qint64(0);
    QTest::newRow("leading separator") << u",123"_s << false << qint64(0);
    QTest::newRow("doubled separator") << u"1,,234"_s << false << qint64(0);
    QTest::newRow("first group of four") << u"1234,567"_s << false << qint64(0);
    QTest::newRow("trailing separator") << u"1,"_s << false << qint64(0);
    QTest::newRow("separator in decimals") << u"1.234,5"_s << false << qint64(0);
    QTest::newRow("letters") << u"12a"_s << false << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
}

void tst_DisplayFormat::moneyFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // parsed starts as the opposite of the expected flag, so the comparison passes only if
    // fromString writes the flag.
    bool parsed = !ok;
    const Money m = Money::fromString(text, &parsed);
    QCOMPARE(parsed, ok);
    // units are checked only for text that parsed; a failed parse's value is not compared.
    if (ok)
        QCOMPARE(m.units(), units);
}

// No widgets are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_DisplayFormat)
#include "tst_displayformat.moc"
