#include "core/values/Money.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The one value of qint64 without a negation is left out of the range.
constexpr qint64 Lowest = std::numeric_limits<qint64>::min();

void fail(bool *ok)
{
    if (ok)
        *ok = false;
}

// The amount of a decimal in scientific notation, "-d.ddde+XX", rounded half
// away from zero to four decimals.
Money fromScientific(const QByteArray &text, bool *ok)
{
    const qsizetype e = text.indexOf('e');
    qint64 digits = 0;
    int decimals = -1;
    for (qsizetype i = 0; i < e; ++i) {
        const char c = text.at(i);
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.') {
            decimals = 0;
        }
    }
    int shift = text.mid(e + 1).toInt() - std::max(decimals, 0) + 4;
    qint64 units = digits;
    if (shift >= 0) {
        for (; shift > 0; --shift)
            if (__builtin_mul_overflow(units, qint64(10), &units)) {
                fail(ok);
                return {};
            }
    } else if (shift < -18) {
        units = 0;
    } else {
        qint64 divisor = 1;
        for (; shift < 0; ++shift)
            divisor *= 10;
        units = digits / divisor + (digits % divisor >= divisor - digits % divisor ? 1 : 0);
    }
    if (ok)
        *ok = true;
    return Money::fromUnits(text.startsWith('-') ? -units : units);
}

} // namespace

Money Money::fromDouble(double value, bool *ok)
{
    if (!std::isfinite(value)) {
        fail(ok);
        return {};
    }
    return fromScientific(QByteArray::number(value, 'e', QLocale::FloatingPointShortest), ok);
}

Money Money::fromReal(double value, bool *ok)
{
    if (!std::isfinite(value)) {
        fail(ok);
        return {};
    }
    // Most stored amounts are the nearest double of a four-decimal amount of at
    // most AmountDigits digits: that amount is what the decimal text rounds
    // to, so it is taken without writing the text.
    const double scaled = value * double(Scale);
    if (std::fabs(scaled) < 1e15) {
        const qint64 units = std::llround(scaled);
        if (double(units) / double(Scale) == value) {
            if (ok)
                *ok = true;
            return fromUnits(units);
        }
        // A sum or product in SQL leaves an amount a few ulps off
        // (-126.55000000000001). When the amount lies well within half a step
        // of the fifteenth digit from the double, the text would give it too.
        // The step is taken one decade finer than the double's, in case
        // log10 is off by one at a power of ten.
        const double magnitude = std::fabs(value);
        if (magnitude >= 1e-3 && magnitude < 1e10) {
            const double decade = std::floor(std::log10(magnitude));
            const double halfStep = 0.5 * std::pow(10.0, decade - 1 - (AmountDigits - 1) + 4);
            if (std::fabs(std::fma(value, double(Scale), -double(units))) < halfStep) {
                if (ok)
                    *ok = true;
                return fromUnits(units);
            }
        }
    }
    return fromScientific(QByteArray::number(value, 'e', AmountDigits - 1), ok);
}

double Money::toDouble() const
{
    // Below 2^53 both operands are exact and the one division rounds correctly;
    // above, the decimal text is read back to the nearest double.
    constexpr qint64 exact = qint64(1) << 53;
    if (m_units > -exact && m_units < exact)
        return double(m_units) / Scale;
    return toString().toDouble();
}

bool Money::parseAmount(const QString &text, Money *out)
{
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0 && t.size() - dot - 1 > 4)
        return false;
    bool ok = false;
    const Money m = fromString(t, &ok);
    if (!ok || !m.isAmount())
        return false;
    *out = m;
    return true;
}

bool Money::isAmount() const
{
    if (m_units == Lowest)
        return false;
    qint64 a = m_units < 0 ? -m_units : m_units;
    if (a >= AmountLimitUnits)
        return false;
    while (a != 0 && a % 10 == 0)
        a /= 10;
    int digits = 0;
    for (; a != 0; a /= 10)
        ++digits;
    return digits <= AmountDigits;
}

bool Money::addChecked(Money a, Money b, Money *result)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a.m_units, b.m_units, &sum) || sum == Lowest)
        return false;
    result->m_units = sum;
    return true;
}

bool Money::subtractChecked(Money a, Money b, Money *result)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a.m_units, b.m_units, &difference) || difference == Lowest)
        return false;
    result->m_units = difference;
    return true;
}

bool Money::multiplyChecked(Money a, Money b, int decimals, Money *result)
{
    if (decimals < 0 || decimals > 4)
        return false;
    // Both amounts carry four decimals: the exact product carries eight.
    const __int128 product = static_cast<__int128>(a.m_units) * b.m_units;
    __int128 step = 1;
    for (int i = decimals; i < 8; ++i)
        step *= 10;
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 rounded = (magnitude / step + (magnitude % step * 2 >= step ? 1 : 0)) * (step / Scale);
    if (product < 0)
        rounded = -rounded;
    if (rounded <= Lowest || rounded > std::numeric_limits<qint64>::max())
        return false;
    result->m_units = static_cast<qint64>(rounded);
    return true;
}

Money Money::fromString(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(u'.');
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // Thousands separators only between groups of three digits: "12,345,678".
    bool grouped = true;
    if (whole.contains(u',')) {
        const QStringList groups = whole.split(u',');
        grouped = !groups.first().isEmpty() && groups.first().size() <= 3;
        for (qsizetype i = 1; i < groups.size(); ++i)
            grouped = grouped && groups.at(i).size() == 3;
        whole.remove(u',');
    }
    auto digitsOnly = [](const QString &s) {
        for (QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    if ((whole.isEmpty() && frac.isEmpty()) || !grouped || !digitsOnly(whole) || !digitsOnly(frac) || whole.size() > 14) {
        if (ok)
            *ok = false;
        return {};
    }
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    bool roundUp = false;
    if (frac.size() > 4) {
        roundUp = frac.at(4) >= u'5';
        frac.truncate(4);
    }
    while (frac.size() < 4)
        frac += u'0';
    units += frac.toLongLong() + (roundUp ? 1 : 0);
    if (ok)
        *ok = true;
    return fromUnits(negative ? -units : units);
}

QString Money::toString() const
{
    // Through unsigned, so the smallest amount keeps its digits.
    const quint64 a = m_units < 0 ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString s = QString::number(a / Scale);
    const quint64 frac = a % Scale;
    if (frac) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return m_units < 0 ? u'-' + s : s;
}
