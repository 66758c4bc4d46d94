#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A money amount in fixed point with four decimals, like a currency field.
// Amounts are summed in this type, never in double.
class Money
{
public:
    static constexpr qint64 Scale = 10000;
    // An amount of an item stays below this in magnitude, so that the book's
    // REAL column (fifteen significant digits) gives it back exactly.
    static constexpr qint64 AmountLimitUnits = 100000000000000LL * Scale;
    static constexpr int AmountDigits = 15;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { Money m; m.m_units = units; return m; }
    // Through the shortest decimal that gives the double back, rounded to four
    // decimals, so the double of any Money gives that Money. Not finite or
    // beyond the range of Money: ok is false and the result zero.
    static Money fromDouble(double value, bool *ok = nullptr);
    // A REAL read from a book: through the double's fifteen-significant-digit
    // decimal, as the column keeps it; 5803808737757.87 gives 5803808737757.8700.
    static Money fromReal(double value, bool *ok = nullptr);
    // Accepts "1234", "-12.5", "1,234.5678" (separators only between groups of three digits);
    // more than four decimals round half away from zero.
    static Money fromString(const QString &text, bool *ok = nullptr);
    // An amount as the user types it: a plain number (no exponent) with at most
    // four decimals that isAmount(). False for anything else, out untouched.
    static bool parseAmount(const QString &text, Money *out);

    // Below AmountLimitUnits in magnitude with at most AmountDigits significant digits.
    bool isAmount() const;

    // Sums that would leave the range of Money give false and leave result untouched.
    static bool addChecked(Money a, Money b, Money *result);
    static bool subtractChecked(Money a, Money b, Money *result);
    // The exact product rounded half away from zero to 0..4 decimals, as an
    // invoice takes 21.845 to 21.85; false when it leaves the range of Money.
    static bool multiplyChecked(Money a, Money b, int decimals, Money *result);

    constexpr qint64 units() const { return m_units; }
    // The nearest double to the amount.
    double toDouble() const;
    // Plain text with the decimals that are needed: "1234.5", "-0.25", "0".
    QString toString() const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    qint64 m_units = 0;
};

// Kept inside a QVariant, not on the heap: a list holds one per row.
Q_DECLARE_TYPEINFO(Money, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(Money)
