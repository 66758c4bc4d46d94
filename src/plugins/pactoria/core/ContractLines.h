#pragma once

#include "core/values/Money.h"

#include <QList>
#include <QString>

#include <optional>

// The product lines of a contract as values, and their arithmetic: each line's
// 金额 (quantity × price) and 税金 (金额 × rate) taken to the fen half away
// from zero as an invoice does, and the sums the capitals must be able to say.
// ContractLinesModel keeps the lines the window shows; this reads what was typed.
class ContractLines
{
public:
    // A value as typed: text that is no finite number counts as 0; a finite
    // number past the range of Money is past range and counts as 0.
    struct Value
    {
        Money money;
        bool pastRange = false;
    };
    static Value read(const QString &text);

    struct Line
    {
        QString productCode;
        QString productName;
        QString model;
        QString unit;
        Value quantity;
        Value price;
        Value amount;
        Value tax;
    };

    // A line's figures; refusal says why the line cannot be taken (a
    // negative value, or one the capitals cannot say), and the figures are 0.
    struct Figures
    {
        Money amount;
        Money tax;
        QString refusal;
    };
    static Figures compute(const Value &quantity, const Value &price, const Value &rate);
    static Figures compute(const QString &quantity, const QString &price, const QString &rate)
    {
        return compute(read(quantity), read(price), read(rate));
    }

    struct Sums
    {
        Money amount;
        Money tax;
        Money total;
    };

    // Whether the capitals can say the value (0 to 9,999,999,999,999.99).
    static bool sayable(Money value);
    // How a line shows its 金额 and 税金: the plain number, no grouping.
    static QString figureText(Money value);
    static const QString &pastRangeRefusal();

    int count() const { return int(m_lines.size()); }
    const Line &at(int line) const { return m_lines.at(line); }
    void append(const Line &line) { m_lines.append(line); }
    void setFigures(int line, Money amount, Money tax);

    // The sums over the lines as they stand; none when one of them is past
    // what the capitals can say.
    std::optional<Sums> sums() const;

private:
    QList<Line> m_lines;
};
