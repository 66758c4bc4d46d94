/*
 * Turns typed text into Money values and works out a line's amount and tax and the sums over the
 * lines. Any result the capitals cannot spell is refused. read gives the values that compute
 * takes. compute checks the signs first and then the range of each input and product. sums adds
 * the lines with checked additions and checks that each result can be spelled.
 */
#include "pactoria/core/ContractLines.h"

#include "pactoria/core/AmountInCapitals.h"

#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

ContractLines::Value ContractLines::read(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // "NaN" and "inf" read as numbers, but they are none.
    if (!ok || !std::isfinite(value))
        return {};
    bool inRange = false;
    const Money money = Money::fromDouble(value, &inRange);
    return inRange ? Value{money, false} : Value{Money(), true};
}

// Range is tested by spelling the value, so it follows AmountInCapitals exactly.
bool ContractLines::sayable(Money value)
{
    bool ok = false;
    AmountInCapitals(value, &ok);
    return ok;
}

QString ContractLines::figureText(Money value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits cover the thirteen whole and two decimal places of the sayable
    // range; 1234.5 shows as 1234.5.
    return locale.toString(value.toDouble(), 'g', 15);
}

const QString &ContractLines::pastRangeRefusal()
{
    static const QString text = u"金额超出范围: 数量、单价和合计最多为 9,999,999,999,999.99!"_s;
    return text;
}

ContractLines::Figures ContractLines::compute(const Value &quantity, const Value &price, const Value &rate)
{
    Figures figures;
    // The sign is checked first, so a negative value past range gets the sign message.
    if (quantity.money.isNegative() || price.money.isNegative() || rate.money.isNegative()) {
        figures.refusal = u"数量、单价和税率不能为负数!"_s;
        return figures;
    }
    // Each product is rounded to two decimals in turn. Quantity 3 at price 0.335 gives 1.005,
    // which rounds to 1.01, and a rate of 0.13 on that gives 0.1313, which rounds to 0.13.
    if (quantity.pastRange || price.pastRange || rate.pastRange || !sayable(quantity.money) || !sayable(price.money)
        || !Money::multiplyChecked(quantity.money, price.money, 2, &figures.amount)
        || !Money::multiplyChecked(figures.amount, rate.money, 2, &figures.tax) || !sayable(figures.amount)
        || !sayable(figures.tax)) {
        // Reset so a refusal leaves amount and tax at 0 even when the first multiplication had
        // already succeeded.
        figures = Figures();
        figures.refusal = pastRangeRefusal();
    }
    return figures;
}

void ContractLines::setFigures(int line, Money amount, Money tax)
{
    m_lines[line].amount = Value{amount, false};
    m_lines[line].tax = Value{tax, false};
}

std::optional<ContractLines::Sums> ContractLines::sums() const
{
    Sums s;
    for (const Line &line : m_lines) {
        // The total is built line by line from both amount and tax, with each addition checked for
        // overflow.
        if (line.amount.pastRange || line.tax.pastRange || !Money::addChecked(s.amount, line.amount.money, &s.amount)
            || !Money::addChecked(s.tax, line.tax.money, &s.tax) || !Money::addChecked(s.total, line.amount.money, &s.total)
            || !Money::addChecked(s.total, line.tax.money, &s.total))
            return std::nullopt;
    }
    if (!sayable(s.amount) || !sayable(s.tax) || !sayable(s.total))
        return std::nullopt;
    return s;
}
