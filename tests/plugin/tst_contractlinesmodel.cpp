/*
 * Drives ContractLinesModel the way the window's table does, through insertRows, setData,
 * removeRows, setProduct and setLines. It checks the cell texts, the Money sums, the formatted sum
 * texts and the refused signal. Each test builds its own model and sets a tax rate before adding
 * lines. addLine's price edit computes each line at the rate in force. Refusals are checked by
 * their exact text and by the absence of dataChanged. Sums are compared as Money, so they must
 * hold to the last unit and not only to the fen shown.
 */
#include "pactoria/core/ContractLinesModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using M = ContractLinesModel;

// Today's texts, written out: the window shows them as they are.
const QString Negative = u"数量、单价和税率不能为负数!"_s;
// The past-range refusal names the largest sayable figure with thousands separators.
const QString PastRange = u"金额超出范围: 数量、单价和合计最多为 9,999,999,999,999.99!"_s;

// Expected sums are parsed from plain numbers, so texts with separators have their commas removed
// first.
Money m(const QString &text)
{
    return Money::fromString(text);
}

// A line of quantity × price at the model's rate, as typed into the table.
bool addLine(ContractLinesModel &model, const QString &quantity, const QString &price)
{
    // The line goes at rowCount, the one position past the end that insertRows accepts. The &&
    // chain stops at the first failed step, so a refused price returns false with the row already
    // inserted.
    const int line = model.rowCount();
    return model.insertRows(line, 1) && model.setData(model.index(line, M::Quantity), quantity)
        && model.setData(model.index(line, M::Price), price);
}

} // namespace

// The contract's lines as the window's table edits them: each edit computes
// its line or is refused whole, and the sums are kept to the fen exactly.
class tst_ContractLinesModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editsACell_data();
    void editsACell();
    void textPutBackUnchangedKeepsTheFigures();
    void sumsAreExact_data();
    void sumsAreExact();
    void refusesALineThatTakesTheTotalPastTheCapitals();
    void insertingAndRemovingLinesKeepsTheSums();
    void aPickedProductWaitsForTheNextEdit();
    void linesPastTheCapitalsHaveNoSums();
};

void tst_ContractLinesModel::editsACell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("tax");
    // The line before each edit: 2 at 3, 6 and 1.02 at 0.17.
    QTest::newRow("number") << int(M::LineNumber) << u"7"_s << u"0.17"_s << QString() << u"7"_s << u"6"_s
                            << u"1.02"_s;
    QTest::newRow("name") << int(M::ProductName) << u"人体工学办公椅"_s << u"0.17"_s << QString()
                          << u"人体工学办公椅"_s << u"6"_s << u"1.02"_s;
    QTest::newRow("model") << int(M::Model) << u"YZ-08"_s << u"0.17"_s << QString() << u"YZ-08"_s << u"6"_s
                           << u"1.02"_s;
    QTest::newRow("unit") << int(M::Unit) << u"把"_s << u"0.17"_s << QString() << u"把"_s << u"6"_s << u"1.02"_s;
    // Editing a text column still computes the line at the rate in force, so here only the rate
    // changes the tax: 6 × 0.1 = 0.6.
    QTest::newRow("name at a new rate") << int(M::ProductName) << u"椅"_s << u"0.1"_s << QString() << u"椅"_s
                                        << u"6"_s << u"0.6"_s;
    // A negative rate refuses even an edit to the name, which keeps its old text and the figures 6
    // and 1.02.
    QTest::newRow("name at a negative rate") << int(M::ProductName) << u"椅"_s << u"-0.1"_s << Negative
                                             << QString() << u"6"_s << u"1.02"_s;
    // 2.5 × 3 = 7.5, and 7.5 × 0.17 = 1.275 rounds to 1.28.
    QTest::newRow("quantity") << int(M::Quantity) << u"2.5"_s << u"0.17"_s << QString() << u"2.5"_s << u"7.5"_s
                              << u"1.28"_s;
    // Unreadable quantities are kept as typed but count 0, unlike a negative one, which is
    // refused.
    QTest::newRow("quantity in words counts 0") << int(M::Quantity) << u"zwei"_s << u"0.17"_s << QString()
                                                << u"zwei"_s << u"0"_s << u"0"_s;
    QTest::newRow("quantity NaN counts 0") << int(M::Quantity) << u"NaN"_s << u"0.17"_s << QString() << u"NaN"_s
                                           << u"0"_s << u"0"_s;
    QTest::newRow("empty quantity") << int(M::Quantity) << QString() << u"0.17"_s << QString() << QString()
                                    << u"0"_s << u"0"_s;
    // For refused rows the shown column holds the text from before the edit, though only the
    // accepted branch reads it.
    QTest::newRow("negative quantity") << int(M::Quantity) << u"-1"_s << u"0.17"_s << Negative << u"2"_s << u"6"_s
                                       << u"1.02"_s;
    QTest::newRow("quantity past the capitals") << int(M::Quantity) << u"1e15"_s << u"0.17"_s << PastRange << u"2"_s
                                                << u"6"_s << u"1.02"_s;
    QTest::newRow("quantity past Money") << int(M::Quantity) << u"1e20"_s << u"0.17"_s << PastRange << u"2"_s
                                         << u"6"_s << u"1.02"_s;
    // The price is shown as typed, 128.50, while the amount 2 × 128.50 = 257 and the tax 43.69
    // show as plain numbers.
    QTest::newRow("price as typed") << int(M::Price) << u"128.50"_s << u"0.17"_s << QString() << u"128.50"_s
                                    << u"257"_s << u"43.69"_s;
    // 2 × 1.3375 = 2.675, half a fen, goes up to 2.68.
    QTest::newRow("half a fen of amount goes up") << int(M::Price) << u"1.3375"_s << u"0"_s << QString()
                                                  << u"1.3375"_s << u"2.68"_s << u"0"_s;
    QTest::newRow("negative price") << int(M::Price) << u"-3"_s << u"0.17"_s << Negative << u"3"_s << u"6"_s
                                    << u"1.02"_s;
    // 2 × 5,000,000,000,000 passes the capitals as an amount. In the next row 2 ×
    // 4,000,000,000,000 stays in range, but its tax of 4,000,000,000,000 takes amount plus tax to
    // 12,000,000,000,000.
    QTest::newRow("amount past the capitals") << int(M::Price) << u"5000000000000"_s << u"0"_s << PastRange
                                              << u"3"_s << u"6"_s << u"1.02"_s;
    QTest::newRow("tax past the capitals") << int(M::Price) << u"4000000000000"_s << u"0.5"_s << PastRange
                                           << u"3"_s << u"6"_s << u"1.02"_s;
    // A typed amount or tax is overwritten by the computed figure: the amount stays 6, and the tax
    // follows the new rate to 0.6.
    QTest::newRow("typed amount gives way") << int(M::Amount) << u"99"_s << u"0.17"_s << QString() << u"6"_s
                                            << u"6"_s << u"1.02"_s;
    QTest::newRow("typed tax gives way to the new rate") << int(M::Tax) << u"5"_s << u"0.1"_s << QString()
                                                         << u"0.6"_s << u"6"_s << u"0.6"_s;
}

void tst_ContractLinesModel::editsACell()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, rate);
    QFETCH(QString, refusal);
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    ContractLinesModel model;
    // The line is first computed at 0.17, so each row starts from 6 and 1.02. The row's own rate
    // is set only afterwards and takes effect at the edit under test.
    model.setTaxRate(u"0.17"_s);
    QVERIFY(addLine(model, u"2"_s, u"3"_s));
    const QString before = model.text(0, column);
    const std::optional<ContractLines::Sums> sumsBefore = model.sums();
    QVERIFY(sumsBefore);

    model.setTaxRate(rate);
    // The spies are made after setup, so they count only the edit under test.
    QSignalSpy refused(&model, &ContractLinesModel::refused);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // setData answers true exactly when the edit is not refused.
    QCOMPARE(model.setData(model.index(0, column), typed), refusal.isEmpty());
    if (refusal.isEmpty()) {
        QVERIFY(refused.isEmpty());
        // An accepted edit emits dataChanged exactly once.
        QCOMPARE(changed.count(), 1);
        QTEST(model.text(0, column), "shown");
        // The edit role gives the same text as text(), so an editor opens on what the cell shows.
        QCOMPARE(model.data(model.index(0, column), Qt::EditRole).toString(), model.text(0, column));
    } else {
        // Refused whole: nothing on the line changes, and it is said once.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), refusal);
        QVERIFY(changed.isEmpty());
        QCOMPARE(model.text(0, column), before);
    }
    // Refused or not, the line's figures and the sums must agree, so a refused edit leaves the
    // sums as they were.
    QCOMPARE(model.text(0, M::Amount), amount);
    QCOMPARE(model.text(0, M::Tax), tax);
    QCOMPARE(model.sums()->amount, m(amount));
    QCOMPARE(model.sums()->tax, m(tax));
}

// A new rate leaves a computed line alone until it is edited; an editor
// closed on the same text is no edit.
void tst_ContractLinesModel::textPutBackUnchangedKeepsTheFigures()
{
    ContractLinesModel model;
    model.setTaxRate(u"0.17"_s);
    QVERIFY(addLine(model, u"2"_s, u"3.5"_s));
    // The rate changes after the line is computed at 0.17, and that alone leaves the tax at 1.19.
    model.setTaxRate(u"0.1"_s);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Putting back the same texts, 3.5 for the price and 7 for the computed amount, is accepted
    // but is no edit: there is no dataChanged and no recompute at 0.1.
    QVERIFY(model.setData(model.index(0, M::Price), u"3.5"_s));
    QVERIFY(model.setData(model.index(0, M::Amount), u"7"_s));
    QVERIFY(changed.isEmpty());
    QCOMPARE(model.text(0, M::Tax), u"1.19"_s);
    // Texts are compared, not values: 3.50 differs from 3.5, so the line is computed anew, and 7 ×
    // 0.1 gives 0.7.
    QVERIFY(model.setData(model.index(0, M::Price), u"3.50"_s));
    QCOMPARE(model.text(0, M::Tax), u"0.7"_s);
}

void tst_ContractLinesModel::sumsAreExact_data()
{
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("capitals");
    // Added up in double, 0.1 three times is 0.30000000000000004 and ten
    // times 0.9999999999999999.
    QTest::newRow("0.1 on three lines") << QStringList(3, u"0.1"_s) << u"0"_s << u"0.30"_s << u"0.00"_s << u"0.30"_s
                                        << u"叁角"_s;
    // Each line's tax, 0.1 × 0.17 = 0.017, rounds to 0.02 before summing. Ten lines therefore give
    // 0.20, not the 0.17 that taxing the summed 1.00 would give.
    QTest::newRow("0.1 on ten lines with tax")
        << QStringList(10, u"0.1"_s) << u"0.17"_s << u"1.00"_s << u"0.20"_s << u"1.20"_s << u"壹元贰角"_s;
    QTest::newRow("a fen on a thousand lines")
        << QStringList(1000, u"0.01"_s) << u"0"_s << u"10.00"_s << u"0.00"_s << u"10.00"_s << u"壹拾元整"_s;
    // In double these come to …370.979 and …987.191: a fen short.
    QTest::newRow("fen beside trillions")
        << (QStringList{u"4503599627370.49"_s} + QStringList(50, u"0.01"_s)) << u"0"_s << u"4,503,599,627,370.99"_s
        << u"0.00"_s << u"4,503,599,627,370.99"_s << u"肆万伍仟零叁拾伍亿玖仟玖佰陆拾贰万柒仟叁佰柒拾元玖角玖分"_s;
    // 80 × 123,456,789,012.34 = 9,876,543,120,987.20, within the capitals.
    QTest::newRow("eighty large lines")
        << QStringList(80, u"123456789012.34"_s) << u"0"_s << u"9,876,543,120,987.20"_s << u"0.00"_s
        << u"9,876,543,120,987.20"_s << u"玖万捌仟柒佰陆拾伍亿肆仟叁佰壹拾贰万零玖佰捌拾柒元贰角"_s;
    QTest::newRow("to the capitals' end")
        << QStringList{u"9000000000000"_s, u"999999999999.99"_s} << u"0"_s << u"9,999,999,999,999.99"_s << u"0.00"_s
        << u"9,999,999,999,999.99"_s << u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s;
    // 8,547,008,547,008.54 × 0.17 = 1,452,991,452,991.4518 rounds to 1,452,991,452,991.45, and the
    // total lands exactly on 9,999,999,999,999.99.
    QTest::newRow("tax to the capitals' end")
        << QStringList{u"8547008547008.54"_s} << u"0.17"_s << u"8,547,008,547,008.54"_s << u"1,452,991,452,991.45"_s
        << u"9,999,999,999,999.99"_s << u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s;
}

void tst_ContractLinesModel::sumsAreExact()
{
    QFETCH(QStringList, prices);
    QFETCH(QString, rate);
    ContractLinesModel model;
    model.setTaxRate(rate);
    // Each price goes on its own line at quantity 1, so each line's amount is its price.
    for (const QString &price : prices)
        QVERIFY(addLine(model, u"1"_s, price));
    // To the last unit Money keeps, not only to the fen shown.
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    QCOMPARE(model.sums()->amount, m(QString(amount).remove(u',')));
    QCOMPARE(model.sums()->tax, m(QString(tax).remove(u',')));
    // sumTexts formats with two decimals and thousands separators and gives the total in capitals
    // as well.
    const ContractLinesModel::SumTexts sums = model.sumTexts();
    QTEST(sums.amount, "amount");
    QTEST(sums.tax, "tax");
    QTEST(sums.total, "total");
    QTEST(sums.capitals, "capitals");
    // The total is exactly amount plus tax in Money, with no rounding in between.
    QCOMPARE(model.sums()->total, model.sums()->amount + model.sums()->tax);
}

// Lines each in range may not add up past the capitals: the line that would
// is refused and the sums stay as they were.
void tst_ContractLinesModel::refusesALineThatTakesTheTotalPastTheCapitals()
{
    ContractLinesModel model;
    model.setTaxRate(u"0"_s);
    // The first line takes 6,000,000,000,000. The second has quantity 1 and no price yet, so it
    // counts 0.
    QVERIFY(addLine(model, u"1"_s, u"6000000000000"_s));
    model.insertRows(1, 1);
    QVERIFY(model.setData(model.index(1, M::Quantity), u"1"_s));
    QSignalSpy refused(&model, &ContractLinesModel::refused);
    // 4,000,000,000,000 is in range for one line but would bring the total to 10,000,000,000,000,
    // one fen past the capitals.
    QVERIFY(!model.setData(model.index(1, M::Price), u"4000000000000"_s));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().toString(), PastRange);
    // The refused price is not stored, so the cell stays empty and the sums still say
    // 6,000,000,000,000.
    QVERIFY(model.text(1, M::Price).isEmpty());
    QCOMPARE(model.sumTexts().total, u"6,000,000,000,000.00"_s);
    QCOMPARE(model.sumTexts().capitals, u"陆万亿元整"_s);
    // Up to the end is still taken.
    QVERIFY(model.setData(model.index(1, M::Price), u"3999999999999.99"_s));
    QCOMPARE(model.sums()->total, m(u"9999999999999.99"_s));
}

void tst_ContractLinesModel::insertingAndRemovingLinesKeepsTheSums()
{
    ContractLinesModel model;
    model.setTaxRate(u"0.17"_s);
    // 1 + 10 + 2 × 100.5 = 212, and the taxes 0.17 + 1.7 + 34.17 = 36.04.
    QVERIFY(addLine(model, u"1"_s, u"1"_s));
    QVERIFY(addLine(model, u"1"_s, u"10"_s));
    QVERIFY(addLine(model, u"2"_s, u"100.5"_s));
    QCOMPARE(model.sums()->amount, m(u"212"_s));
    QCOMPARE(model.sums()->tax, m(u"36.04"_s));
    const auto numbers = [&model] {
        QStringList n;
        for (int line = 0; line < model.rowCount(); ++line)
            n.append(model.text(line, M::LineNumber));
        return n;
    };

    // Two empty lines inserted at row 1 renumber every line by position and add nothing to the
    // sums; the 10 line moves to row 3.
    QVERIFY(model.insertRows(1, 2));
    QCOMPARE(numbers(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    QVERIFY(model.text(1, M::Amount).isEmpty());
    QCOMPARE(model.text(3, M::Price), u"10"_s);
    QCOMPARE(model.sums()->amount, m(u"212"_s));
    QCOMPARE(model.sums()->tax, m(u"36.04"_s));

    // A typed line number does not survive a removal. After the 10 line is removed, row 0 is
    // numbered 1 again, and the removed line's 10 and 1.7 leave the sums.
    QVERIFY(model.setData(model.index(0, M::LineNumber), u"A"_s));
    QVERIFY(model.removeRows(3, 1));
    QCOMPARE(numbers(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QCOMPARE(model.text(3, M::Price), u"100.5"_s);
    QCOMPARE(model.sums()->amount, m(u"202"_s));
    QCOMPARE(model.sums()->tax, m(u"34.34"_s));

    // Rows that are not there change nothing.
    QVERIFY(!model.removeRows(3, 2));
    QVERIFY(!model.removeRows(-1, 1));
    // With 4 rows, inserting at 5 is past the end and is refused like the removals above.
    QVERIFY(!model.insertRows(5, 1));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.sums()->amount, m(u"202"_s));

    // With every line removed, the total text is 0.00 and the capitals text is empty.
    QVERIFY(model.removeRows(0, 4));
    QCOMPARE(model.sumTexts().total, u"0.00"_s);
    QVERIFY(model.sumTexts().capitals.isEmpty());
}

// The catalogue fills the line and sets a quantity of 1; the price typed next
// computes it.
void tst_ContractLinesModel::aPickedProductWaitsForTheNextEdit()
{
    ContractLinesModel model;
    model.setTaxRate(u"0.17"_s);
    QVERIFY(addLine(model, u"5"_s, u"2"_s));
    // setProduct fills name, model and unit and sets the quantity to 1 without computing, so the
    // amount stays 5 × 2 = 10.
    model.setProduct(0, u"人体工学办公椅"_s, u"YZ-08"_s, u"把"_s);
    QCOMPARE(model.text(0, M::ProductName), u"人体工学办公椅"_s);
    QCOMPARE(model.text(0, M::Model), u"YZ-08"_s);
    QCOMPARE(model.text(0, M::Unit), u"把"_s);
    QCOMPARE(model.text(0, M::Quantity), u"1"_s);
    QCOMPARE(model.text(0, M::Amount), u"10"_s);
    // The next edit computes from quantity 1: 128.50 gives 128.5 and a tax of 21.85.
    QVERIFY(model.setData(model.index(0, M::Price), u"128.50"_s));
    QCOMPARE(model.text(0, M::Amount), u"128.5"_s);
    QCOMPARE(model.text(0, M::Tax), u"21.85"_s);
}

// Lines taken as they come may be past the capitals: no sums until a line
// is computed anew from its quantity and price.
void tst_ContractLinesModel::linesPastTheCapitalsHaveNoSums()
{
    ContractLines lines;
    ContractLines::Line line;
    // Each of the two lines has an amount of 9,000,000,000,000, in range alone but
    // 18,000,000,000,000 together.
    line.amount = ContractLines::read(u"9000000000000"_s);
    lines.append(line);
    lines.append(line);
    ContractLinesModel model;
    model.setTaxRate(u"0"_s);
    // setLines takes the lines without computing them and numbers them by position.
    model.setLines(lines);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.text(1, M::LineNumber), u"2"_s);
    QCOMPARE(model.text(1, M::Amount), u"9000000000000"_s);
    // Past the capitals there are no sums, and every sum text is empty rather than a wrong figure.
    QVERIFY(!model.sums());
    const ContractLinesModel::SumTexts texts = model.sumTexts();
    QVERIFY(texts.amount.isEmpty() && texts.tax.isEmpty() && texts.total.isEmpty() && texts.capitals.isEmpty());
    // Any accepted edit computes its line from quantity and price. Both are empty here, so the
    // amount becomes 0 and the total falls back to 9,000,000,000,000.
    QVERIFY(model.setData(model.index(0, M::ProductName), u"椅"_s));
    QCOMPARE(model.text(0, M::Amount), u"0"_s);
    QCOMPARE(model.sums()->total, m(u"9000000000000"_s));
}

QTEST_GUILESS_MAIN(tst_ContractLinesModel)
#include "tst_contractlinesmodel.moc"
