/*
 * Checks ContractLines through data-driven QTest cases. read turns typed text into a Value holding
 * money and a pastRange flag. compute turns quantity, price and rate texts into rounded amount and
 * tax figures or a refusal text, and figureText prints a figure. sums adds the appended lines into
 * amount, tax and total, or gives nothing when the total cannot be said. Expected figures are
 * written as text and parsed to Money by m, so every comparison is exact. The sums test then
 * changes one line with setFigures to show that the sums follow the current figures.
 */
#include "pactoria/core/ContractLines.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The refusal for a negative quantity, price or rate, written out so that a changed text fails the
// rows that expect it.
const QString Negative = u"数量、单价和税率不能为负数!"_s;

// Expected figures are parsed by Money itself, so the tests compare Money values rather than
// texts.
Money m(const QString &text)
{
    return Money::fromString(text);
}

// Builds a line from the typed amount and tax through read, so an empty or unreadable text counts
// 0 in the sums, as the "an empty line counts 0" row relies on.
ContractLines::Line lineOf(const QString &amount, const QString &tax)
{
    ContractLines::Line line;
    line.amount = ContractLines::read(amount);
    line.tax = ContractLines::read(tax);
    return line;
}

} // namespace

// The arithmetic of the contract's lines: each figure to the fen, half away
// from zero, in decimal (a double would round 2.675 down), and the sums only
// while the capitals can say them.
class tst_ContractLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTypedValues_data();
    void readsTypedValues();
    void computesALine_data();
    void computesALine();
    void sumsTheLines_data();
    void sumsTheLines();
};

void tst_ContractLines::readsTypedValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("money");
    QTest::addColumn<bool>("pastRange");
    // Readable text keeps its value with trailing zeros dropped and surrounding spaces trimmed.
    // Empty text, words, NaN and inf all read as 0 without the pastRange flag.
    QTest::newRow("plain") << u"128.50"_s << u"128.5"_s << false;
    QTest::newRow("spaces around") << u" 3.5 "_s << u"3.5"_s << false;
    QTest::newRow("empty") << QString() << u"0"_s << false;
    QTest::newRow("words") << u"zwei"_s << u"0"_s << false;
    QTest::newRow("NaN") << u"NaN"_s << u"0"_s << false;
    QTest::newRow("inf") << u"inf"_s << u"0"_s << false;
    // A negative value is read as it stands; refusing it is left to compute.
    QTest::newRow("negative") << u"-2"_s << u"-2"_s << false;
    // Only a value Money cannot hold sets pastRange, and its money is then 0.
    QTest::newRow("past Money") << u"1e20"_s << u"0"_s << true;
}

void tst_ContractLines::readsTypedValues()
{
    QFETCH(QString, text);
    QFETCH(QString, money);
    const ContractLines::Value value = ContractLines::read(text);
    QCOMPARE(value.money, m(money));
    QTEST(value.pastRange, "pastRange");
}

void tst_ContractLines::computesALine_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("refusal");
    // The past-range text is taken from ContractLines, so these rows follow whatever text it
    // gives.
    const QString past = ContractLines::pastRangeRefusal();
    // 128.50 × 0.17 = 21.845, which half away from zero gives 21.85; 2 × 3.5 = 7 and 7 × 0.17 =
    // 1.19.
    QTest::newRow("half a fen of tax goes up") << u"1"_s << u"128.50"_s << u"0.17"_s << u"128.5"_s << u"21.85"_s
                                               << QString();
    QTest::newRow("2 at 3.5") << u"2"_s << u"3.5"_s << u"0.17"_s << u"7"_s << u"1.19"_s << QString();
    QTest::newRow("half a fen of amount goes up") << u"1"_s << u"2.675"_s << u"0"_s << u"2.68"_s << u"0"_s
                                                  << QString();
    // 3 × 0.0016 = 0.0048, under half a fen, so the amount is 0.
    QTest::newRow("below half a fen goes down") << u"3"_s << u"0.0016"_s << u"0"_s << u"0"_s << u"0"_s
                                                << QString();
    // The amount 0.005 rounds to 0.01 first, and 0.01 × 0.5 = 0.005 rounds to a tax of 0.01.
    // Taxing the unrounded 0.005 would give 0.0025 and a tax of 0.
    QTest::newRow("amount rounded before the tax") << u"1"_s << u"0.005"_s << u"0.5"_s << u"0.01"_s << u"0.01"_s
                                                   << QString();
    QTest::newRow("thousands") << u"3"_s << u"411.5"_s << u"0"_s << u"1234.5"_s << u"0"_s << QString();
    // An empty price and a NaN rate read as 0, so they zero only the figures they feed, with no
    // refusal.
    QTest::newRow("empty price") << u"2"_s << QString() << u"0.17"_s << u"0"_s << u"0"_s << QString();
    QTest::newRow("NaN rate") << u"2"_s << u"3"_s << u"NaN"_s << u"6"_s << u"0"_s << QString();
    QTest::newRow("largest the capitals say") << u"1"_s << u"9999999999999.99"_s << u"0"_s << u"9999999999999.99"_s
                                              << u"0"_s << QString();
    // A refused line has figures of 0 whichever input was negative.
    QTest::newRow("negative quantity") << u"-2"_s << u"3"_s << u"0.17"_s << u"0"_s << u"0"_s << Negative;
    QTest::newRow("negative rate") << u"2"_s << u"3"_s << u"-0.17"_s << u"0"_s << u"0"_s << Negative;
    QTest::newRow("quantity past Money") << u"1e20"_s << u"1"_s << u"0"_s << u"0"_s << u"0"_s << past;
    // 1e15 fits in Money, but the amount passes 9,999,999,999,999.99, the largest the capitals
    // say. Likewise 2 × 5,000,000,000,000 = 10,000,000,000,000.
    QTest::newRow("quantity past the capitals") << u"1e15"_s << u"1"_s << u"0"_s << u"0"_s << u"0"_s << past;
    QTest::newRow("amount past the capitals") << u"2"_s << u"5000000000000"_s << u"0"_s << u"0"_s << u"0"_s << past;
    // The amount 9,000,000,000,000 is in range, and only the tax of 18,000,000,000,000 at a rate
    // of 2 passes the capitals. That still refuses the whole line.
    QTest::newRow("tax past the capitals") << u"1"_s << u"9000000000000"_s << u"2"_s << u"0"_s << u"0"_s << past;
}

void tst_ContractLines::computesALine()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    const ContractLines::Figures figures = ContractLines::compute(quantity, price, rate);
    QCOMPARE(figures.amount, m(amount));
    QCOMPARE(figures.tax, m(tax));
    QTEST(figures.refusal, "refusal");
    // The line shows the figure as the plain number it is.
    QCOMPARE(ContractLines::figureText(figures.amount), amount);
    // figureText drops trailing zeros, so 128.50 shows as 128.5 and zero as 0.
    QCOMPARE(ContractLines::figureText(figures.tax), tax);
}

void tst_ContractLines::sumsTheLines_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("taxes");
    QTest::addColumn<bool>("sayable");
    QTest::addColumn<QString>("sumAmount");
    QTest::addColumn<QString>("sumTax");
    QTest::addColumn<QString>("total");
    // With no lines the sums exist and are all 0.
    QTest::newRow("no lines") << QStringList() << QStringList() << true << u"0"_s << u"0"_s << u"0"_s;
    // 128.5 + 7 = 135.5 and 21.85 + 1.19 = 23.04, for a total of 158.54.
    QTest::newRow("two lines") << QStringList{u"128.5"_s, u"7"_s} << QStringList{u"21.85"_s, u"1.19"_s} << true
                               << u"135.5"_s << u"23.04"_s << u"158.54"_s;
    QTest::newRow("an empty line counts 0") << QStringList{u"7"_s, QString()} << QStringList{u"1.19"_s, QString()}
                                            << true << u"7"_s << u"1.19"_s << u"8.19"_s;
    // 9,000,000,000,000 + 999,999,999,999.99 lands exactly on the largest sayable total. One more
    // fen of tax, in the next row, leaves no sums at all.
    QTest::newRow("total at the capitals' end")
        << QStringList{u"9000000000000"_s, u"999999999999.99"_s} << QStringList{u"0"_s, u"0"_s} << true
        << u"9999999999999.99"_s << u"0"_s << u"9999999999999.99"_s;
    QTest::newRow("total one fen past")
        << QStringList{u"9000000000000"_s, u"999999999999.99"_s} << QStringList{u"0"_s, u"0.01"_s} << false
        << QString() << QString() << QString();
    // A value past Money makes the sums unsayable too.
    QTest::newRow("an amount past Money") << QStringList{u"1e20"_s} << QStringList{u"0"_s} << false << QString()
                                          << QString() << QString();
}

void tst_ContractLines::sumsTheLines()
{
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, taxes);
    QFETCH(bool, sayable);
    ContractLines lines;
    // Both lists are read at the same index, so each row gives as many taxes as amounts.
    for (int i = 0; i < amounts.size(); ++i)
        lines.append(lineOf(amounts.at(i), taxes.at(i)));
    const std::optional<ContractLines::Sums> sums = lines.sums();
    QCOMPARE(sums.has_value(), sayable);
    // Without sums there is nothing to compare, and those rows leave the sum columns empty.
    if (!sayable)
        return;
    QFETCH(QString, sumAmount);
    QFETCH(QString, sumTax);
    QFETCH(QString, total);
    QCOMPARE(sums->amount, m(sumAmount));
    QCOMPARE(sums->tax, m(sumTax));
    QCOMPARE(sums->total, m(total));
    // A line computed anew counts with its new figures.
    if (lines.count() > 0) {
        lines.setFigures(0, Money(), Money());
        QCOMPARE(lines.sums()->total, m(total) - m(amounts.first()) - m(taxes.first()));
    }
}

QTEST_GUILESS_MAIN(tst_ContractLines)
#include "tst_contractlines.moc"
