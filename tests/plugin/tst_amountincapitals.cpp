/*
 * Checks AmountInCapitals, which spells an amount as Chinese capital numerals with yuan, jiao and
 * fen, for both doubles and Money. Each data row gives the amount, the expected text and whether
 * spelling succeeds. Zero and amounts that round to zero succeed with empty text. Negative,
 * non-finite and too-large amounts fail with empty text.
 */
#include "pactoria/core/AmountInCapitals.h"

#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

class tst_AmountInCapitals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void spell_data();
    void spell();
    void spellMoney_data();
    void spellMoney();
};

void tst_AmountInCapitals::spell_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::addColumn<bool>("ok");

    // Zero is not an error: empty text with ok true.
    QTest::newRow("zero") << 0.0 << QString() << true;
    QTest::newRow("one fen") << 0.01 << u"壹分"_s << true;
    QTest::newRow("one jiao") << 0.1 << u"壹角"_s << true;
    QTest::newRow("fen only") << 0.05 << u"伍分"_s << true;
    QTest::newRow("one yuan") << 1.0 << u"壹元整"_s << true;
    // The double lies slightly below 8.19 yet still gives 9 fen, so the amount is rounded to the
    // fen, not cut.
    QTest::newRow("double just below 8.19") << 8.19 << u"捌元壹角玖分"_s << true;
    QTest::newRow("ten with jiao") << 10.1 << u"壹拾元壹角"_s << true;
    QTest::newRow("hundred") << 100.0 << u"壹佰元整"_s << true;
    // A missing jiao before a fen is written as 零.
    QTest::newRow("zero jiao before fen") << 100.05 << u"壹佰元零伍分"_s << true;
    QTest::newRow("jiao without fen") << 100.5 << u"壹佰元伍角"_s << true;
    QTest::newRow("inner zeros") << 101.0 << u"壹佰零壹元整"_s << true;
    QTest::newRow("zero between tens") << 1010.0 << u"壹仟零壹拾元整"_s << true;
    // Three zero places in a row give a single 零.
    QTest::newRow("run of zeros") << 10001.0 << u"壹万零壹元整"_s << true;
    QTest::newRow("million") << 1000000.0 << u"壹佰万元整"_s << true;
    QTest::newRow("every place") << 1234567.89
                                 << u"壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"_s << true;
    QTest::newRow("yi and wan") << 100010000.0 << u"壹亿零壹万元整"_s << true;
    // The empty wan group after yi is left out entirely, and the missing jiao still gives 零 before
    // the fen.
    QTest::newRow("empty wan after yi") << 200000000.01 << u"贰亿元零壹分"_s << true;
    QTest::newRow("wan before yuan after collapse") << 20000.8 << u"贰万元捌角"_s << true;
    QTest::newRow("wan of yi") << 3000000000000.0 << u"叁万亿元整"_s << true;

    // 0.125 is exact in binary, so 12.5 fen goes to the even 12. 0.375 gives 37.5 fen, which goes
    // to 38.
    QTest::newRow("half fen down to even") << 0.125 << u"壹角贰分"_s << true;
    QTest::newRow("half fen up to even") << 0.375 << u"叁角捌分"_s << true;
    // Products rounded to double would land on the half and go to the other fen.
    QTest::newRow("binary just below a half fen") << 0.015 << u"壹分"_s << true;
    QTest::newRow("binary just above a half fen") << 0.025 << u"叁分"_s << true;
    // Less than half a fen rounds to zero: empty text, but success.
    QTest::newRow("below half a fen") << 0.004 << QString() << true;
    // Rounding to zero comes before the sign check, so this is not refused as negative.
    QTest::newRow("small negative rounds to zero") << -0.004 << QString() << true;
    QTest::newRow("largest") << 9999999999999.99
                             << u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s << true;
    // Rounds up to 10000000000000.00, which needs one integer place more than the largest amount
    // has.
    QTest::newRow("rounds past the places") << 9999999999999.996 << QString() << false;
    QTest::newRow("sixteen places") << 10000000000000.0 << QString() << false;
    QTest::newRow("beyond 64-bit fen") << 1e300 << QString() << false;
    QTest::newRow("negative") << -1.0 << QString() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QString() << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QString() << false;
}

void tst_AmountInCapitals::spell()
{
    QFETCH(double, amount);
    QFETCH(QString, capitals);
    QFETCH(bool, ok);

    // Preset to the opposite of the expected result, so the check proves the function sets it on
    // every path.
    bool spelled = !ok;
    QCOMPARE(AmountInCapitals(amount, &spelled), capitals);
    QCOMPARE(spelled, ok);
}

// An amount in Money goes to the fen half away from zero, as on an invoice,
// where the double's halves go to the even fen.
void tst_AmountInCapitals::spellMoney_data()
{
    // The amount is given as text so that Money parses it exactly.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::addColumn<bool>("ok");
    QTest::newRow("128.50 with tax 0.17") << u"150.35"_s << u"壹佰伍拾元叁角伍分"_s << true;
    // Money rounds half away from zero, so this gives 13 fen where the double row gives 12.
    QTest::newRow("half a fen") << u"0.125"_s << u"壹角叁分"_s << true;
    QTest::newRow("below half a fen") << u"0.0049"_s << QString() << true;
    QTest::newRow("largest") << u"9999999999999.99"_s
                             << u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s << true;
    // Half a fen up carries to 10000000000000.00 and fails.
    QTest::newRow("past the largest") << u"9999999999999.995"_s << QString() << false;
    QTest::newRow("negative") << u"-1"_s << QString() << false;
}

void tst_AmountInCapitals::spellMoney()
{
    QFETCH(QString, amount);
    QFETCH(QString, capitals);
    QFETCH(bool, ok);

    bool parsed = false;
    const Money money = Money::fromString(amount, &parsed);
    // Parsing must succeed, so that any failure comes from AmountInCapitals itself.
    QVERIFY(parsed);
    bool spelled = !ok;
    QCOMPARE(AmountInCapitals(money, &spelled), capitals);
    QCOMPARE(spelled, ok);
}

QTEST_GUILESS_MAIN(tst_AmountInCapitals)
#include "tst_amountincapitals.moc"
