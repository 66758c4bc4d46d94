#include "pactoria/core/AmountInCapitals.h"

#include <QStringView>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Places = 15;
constexpr qint64 MaxFen = 999999999999999LL;

constexpr QStringView Digits = u"零壹贰叁肆伍陆柒捌玖";
// The unit of each of the fifteen places of fen, from the left.
constexpr QStringView Units = u"万仟佰拾亿仟佰拾万仟佰拾元角分";

// Every digit is first written with its unit; these collapse the zeros. The
// order matters: the last four catch pairs that the collapsed runs of 零 leave.
const std::array<std::pair<QString, QString>, 13> Collapse = {{
    {u"零元"_s, u"元"_s},
    {u"零拾"_s, u"零"_s},
    {u"零佰"_s, u"零"_s},
    {u"零仟"_s, u"零"_s},
    {u"零万"_s, u"万"_s},
    {u"零亿"_s, u"亿"_s},
    {u"亿万"_s, u"亿"_s},
    {u"零零零"_s, u"零"_s},
    {u"零零"_s, u"零"_s},
    {u"零万"_s, u"万"_s},
    {u"零亿"_s, u"亿"_s},
    {u"亿万"_s, u"亿"_s},
    {u"零元"_s, u"元"_s},
}};

// Rounded half to even without depending on the floating-point environment.
long double roundHalfEven(long double value)
{
    long double whole = std::floor(value);
    const long double rest = value - whole;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0))
        whole += 1;
    return whole;
}

QString SpellFen(qint64 fen, bool *ok)
{
    if (fen < 0 || fen > MaxFen) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;

    const QString digits = QString::number(fen);
    const int first = Places - int(digits.size());
    QString text;
    for (int i = 0; i < digits.size(); ++i) {
        text += Digits.at(digits.at(i).digitValue());
        text += Units.at(first + i);
    }

    for (const auto &[find, replacement] : Collapse)
        text.replace(find, replacement);
    // No fen: a zero jiao ends the text as 整; with fen it is spoken as 零.
    text.replace(u"零角"_s, text.contains(u"零分"_s) ? u"整"_s : u"零"_s);
    text.remove(u"零分"_s);
    return text;
}

} // namespace

QString AmountInCapitals(double amount, bool *ok)
{
    // The product in extended precision: 8.19 is slightly below 8.19 as a
    // double, and must still give 819 fen.
    const long double exactFen = static_cast<long double>(amount) * 100.0L;
    const long double roundedFen = std::isfinite(exactFen) ? roundHalfEven(exactFen) : -1;
    if (!(roundedFen >= 0 && roundedFen <= MaxFen))
        return SpellFen(-1, ok);
    return SpellFen(static_cast<qint64>(roundedFen), ok);
}

QString AmountInCapitals(Money amount, bool *ok)
{
    // Taken to two decimals, the amount's units are whole fen times Scale / 100.
    Money rounded;
    if (!Money::multiplyChecked(amount, Money::fromUnits(Money::Scale), 2, &rounded))
        return SpellFen(-1, ok);
    return SpellFen(rounded.units() / (Money::Scale / 100), ok);
}
