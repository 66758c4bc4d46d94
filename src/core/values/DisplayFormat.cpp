/*
 * Formats numbers with sectioned patterns (positive;negative;zero) and turns Qt date formats into
 * spreadsheet date codes. Each FormatFloat overload turns its value into a Decimal of digits and a
 * point position. formatDecimal then picks a section, scan measures its placeholders, roundTo
 * rounds to the section's decimal places, and formatSection writes the digits, sign, commas and
 * quoted literals into the section's text. An empty first section falls back to the value's plain
 * text.
 */
#include "core/values/DisplayFormat.h"

#include <QByteArray>
#include <QStringList>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A non-negative decimal number: the digits, of which the first `point` lie
// left of the decimal point (point may be negative or beyond the digits).
struct Decimal
{
    QByteArray digits;
    int point = 0;
};

struct Rounded
{
    QByteArray intDigits; // no leading zeros; empty for a zero integer part
    QByteArray fracDigits; // exactly as many as the pattern asks for

    bool isZero() const
    {
        if (!intDigits.isEmpty())
            return false;
        for (char c : fracDigits)
            if (c != '0')
                return false;
        return true;
    }
};

struct Layout
{
    int intPlaceholders = 0;
    int fracPlaceholders = 0;
    int firstIntZero = -1; // placeholder index of the first '0' left of the point
    int lastFracZero = -1; // placeholder index of the last '0' right of the point
    bool thousands = false;
    bool hasPoint = false;
};

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Splits at ';' only outside quotes, and the quote characters stay in the section text. "a;;b"
// gives an empty middle section.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// Example: "#,##0.0#" gives 4 integer placeholders with firstIntZero 3, 2 fraction placeholders
// with lastFracZero 0, and thousands set.
Layout scan(const QString &section)
{
    Layout l;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (isQuote(c)) {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (l.hasPoint) {
                if (c == u'0')
                    l.lastFracZero = l.fracPlaceholders;
                ++l.fracPlaceholders;
            } else {
                if (c == u'0' && l.firstIntZero < 0)
                    l.firstIntZero = l.intPlaceholders;
                ++l.intPlaceholders;
            }
        } else if (c == u'.') {
            l.hasPoint = true;
        } else if (c == u',') {
            l.thousands = true;
        }
    }
    return l;
}

// Rounds half away from zero on the decimal digits, so 0.125 becomes 0.13
// with two places however the value was stored.
Rounded roundTo(const Decimal &d, int decimals)
{
    QByteArray s = d.digits;
    int point = d.point;
    if (point < 0) {
        s.prepend(QByteArray(-point, '0'));
        point = 0;
    }
    if (point > s.size())
        s.append(QByteArray(point - s.size(), '0'));
    // keep counts the digits up to the last wanted decimal, and the digit after them decides the
    // rounding. Example: digits "995" with point 0 at two places round "99" up through all nines
    // to "100" with point 1, which is 1.00.
    const int keep = point + decimals;
    if (s.size() > keep) {
        const bool up = s.at(keep) >= '5';
        s.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && s.at(i) == '9')
                s[i--] = '0';
            if (i < 0) {
                s.prepend('1');
                ++point;
            } else {
                s[i] = char(s.at(i) + 1);
            }
        }
    } else {
        s.append(QByteArray(keep - s.size(), '0'));
    }
    Rounded r;
    r.intDigits = s.left(point);
    qsizetype lead = 0;
    while (lead < r.intDigits.size() && r.intDigits.at(lead) == '0')
        ++lead;
    r.intDigits.remove(0, lead);
    r.fracDigits = s.mid(point);
    return r;
}

QString formatSection(const QString &section, const Layout &l, const Rounded &r, bool minus)
{
    QByteArray intDigits = r.intDigits;
    // minInt counts the placeholders from the first '0' to the point. So "#0.00" shows 0.5 as
    // "0.50", while "#.00" shows ".50".
    const int minInt = l.firstIntZero >= 0 ? l.intPlaceholders - l.firstIntZero : 0;
    if (intDigits.size() < minInt)
        intDigits.prepend(QByteArray(minInt - intDigits.size(), '0'));
    // Fraction places up to the last '0' placeholder always show, and '#' places only up to the
    // last non-zero digit. So "0.0#" gives "1.5" and "1.25".
    int shownFrac = l.lastFracZero + 1;
    for (int i = int(r.fracDigits.size()) - 1; i >= shownFrac; --i) {
        if (r.fracDigits.at(i) != '0') {
            shownFrac = i + 1;
            break;
        }
    }

    QString out;
    out.reserve(section.size() + intDigits.size() + intDigits.size() / 3 + 2);
    if (minus)
        out += u'-';
    const int n = int(intDigits.size());
    // Writes a comma before digit k when a multiple of three digits follows it: seven digits give
    // 1,234,567.
    auto emitInt = [&](int k) {
        if (l.thousands && k > 0 && (n - k) % 3 == 0)
            out += u',';
        out += QLatin1Char(intDigits.at(k));
    };

    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (isQuote(c)) {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                if (fracIndex < shownFrac)
                    out += QLatin1Char(r.fracDigits.at(fracIndex));
                ++fracIndex;
            } else {
                // The first placeholder also takes the digits the pattern has no room for.
                const int j = n - l.intPlaceholders + intIndex;
                // j is the index of the digit that lines up with this placeholder. Example: 12345
                // with "#,##0" gives n 5, so the first placeholder writes "12" and the others
                // write indices 2 to 4, which makes "12,345".
                if (intIndex == 0) {
                    for (int k = 0; k <= j; ++k)
                        emitInt(k);
                } else if (j >= 0) {
                    emitInt(j);
                }
                ++intIndex;
            }
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                if (l.intPlaceholders == 0)
                    for (int k = 0; k < n; ++k)
                        emitInt(k);
                // The point is left out when no fraction digit follows, so "0.##" shows 3 as "3".
                if (shownFrac > 0)
                    out += u'.';
            }
        } else if (c != u',') {
            out += c;
        }
    }
    return out;
}

QString formatDecimal(const QString &pattern, const Decimal &d, bool negative, bool zero)
{
    const QStringList sections = splitSections(pattern);
    int index = 0;
    // The zero section needs an exact zero. An empty chosen section falls back to the first one,
    // and only that section adds a '-' itself.
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty())
        index = 2;
    else if (negative && !zero && sections.size() >= 2 && !sections.at(1).isEmpty())
        index = 1;
    const QString &section = sections.at(index);
    const Layout l = scan(section);
    const Rounded r = roundTo(d, l.fracPlaceholders);
    // A value that rounds to zero shows no sign.
    const bool minus = negative && index == 0 && !r.isZero();
    return formatSection(section, l, r, minus);
}

} // namespace

QString FormatFloat(const QString &pattern, Money value)
{
    if (splitSections(pattern).constFirst().isEmpty())
        return value.toString();
    const qint64 units = value.units();
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    // The units carry four decimal places: 12345 units give point 1, which is 1.2345, and 5 units
    // give point -3, which is 0.0005.
    Decimal d;
    d.digits = QByteArray::number(magnitude);
    d.point = int(d.digits.size()) - 4;
    return formatDecimal(pattern, d, units < 0, units == 0);
}

QString FormatFloat(const QString &pattern, double value)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    if (splitSections(pattern).constFirst().isEmpty())
        return QString::number(value, 'g', 15);
    Decimal d;
    if (value == 0) {
        d.digits = "0";
        d.point = 1;
    } else {
        // "d.dddddddddddddde+XX": fifteen significant digits and the exponent.
        const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14);
        const qsizetype ePos = e.indexOf('e');
        d.digits = e.left(1) + e.mid(2, ePos - 2);
        d.point = e.mid(ePos + 1).toInt() + 1;
    }
    return formatDecimal(pattern, d, value < 0, value == 0);
}

QString PickerDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Example: "dd.MM.yy" becomes "d.M.yyyy".
    if (!format.contains(u"yyyy"_s))
        format.replace(u"yy"_s, u"yyyy"_s);
    // Day and month are typed and shown without leading zeros: "3" is the third.
    format.replace(u"dd"_s, u"d"_s).replace(u"MM"_s, u"M"_s);
    return format;
}

QString ExcelDateFormat(const QString &qtFormat)
{
    QString out;
    auto literal = [&out](const QString &text) {
        if (!text.isEmpty())
            out += u'"' + QString(text).remove(u'"') + u'"';
    };
    for (qsizetype i = 0; i < qtFormat.size();) {
        const QChar c = qtFormat.at(i);
        qsizetype n = 1;
        while (i + n < qtFormat.size() && qtFormat.at(i + n) == c)
            ++n;
        if (c == u'\'') {
            const qsizetype end = qtFormat.indexOf(u'\'', i + 1);
            // An unclosed quote takes the rest of the format as literal text, and a doubled quote
            // becomes a literal quote.
            const QString text = qtFormat.mid(i + 1, (end < 0 ? qtFormat.size() : end) - i - 1);
            literal(text.isEmpty() ? u"'"_s : text);
            i = end < 0 ? qtFormat.size() : end + 1;
            continue;
        }
        if ((c == u'A' || c == u'a') && i + 1 < qtFormat.size() && qtFormat.at(i + 1).toLower() == u'p') {
            out += c == u'A' ? u"AM/PM"_s : u"am/pm"_s;
            i += 2;
            continue;
        }
        const QString run(n, c);
        if (c == u'd' || c == u'y' || c == u's')
            out += run;
        else if (c == u'M')
            out += run.toLower();
        else if (c == u'm')
            out += n > 1 ? u"mm"_s : u"m"_s;
        else if (c == u'h' || c == u'H')
            out += n > 1 ? u"hh"_s : u"h"_s;
        else if (c == u'z' || c == u't')
            ; // milliseconds and time zone: Excel has no such part of a date
        else if (c.isLetter())
            literal(run);
        else if (c == u'/' || c == u'-' || c == u'.' || c == u':' || c == u' ' || c == u',')
            out += run;
        else
            literal(run);
        i += n;
    }
    return out;
}
