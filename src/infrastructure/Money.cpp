/*
 * Converts amounts between doubles, text and the fixed-point unit count, where one unit is
 * 1/10000.
 */
#include "Money.h"

#include <QStringList>

#include <cmath>

Money Money::fromDouble(double value)
{
    // 2.5 units round to 3 and -2.5 units to -3, because llround rounds halves away from zero.
    return fromUnits(qint64(std::llround(value * Scale)));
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
    // The 14-digit limit keeps whole * Scale within qint64.
    if ((whole.isEmpty() && frac.isEmpty()) || !grouped || !digitsOnly(whole) || !digitsOnly(frac) || whole.size() > 14) {
        if (ok)
            *ok = false;
        return {};
    }
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    bool roundUp = false;
    if (frac.size() > 4) {
        // Rounding works on the magnitude before the sign is applied: "-1.23456" keeps 2345, adds
        // 1 for the 6, and gives -12346 units.
        roundUp = frac.at(4) >= u'5';
        frac.truncate(4);
    }
    while (frac.size() < 4)
        frac += u'0';
    // A carry passes into the whole part on its own: "0.99995" gives 9999 + 1 = 10000 units, which
    // is exactly 1.
    units += frac.toLongLong() + (roundUp ? 1 : 0);
    if (ok)
        *ok = true;
    return fromUnits(negative ? -units : units);
}

QString Money::toString() const
{
    const qint64 a = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(a / Scale);
    qint64 frac = a % Scale;
    if (frac) {
        // Padding keeps the leading zeros: 5 units give "0005", which is trimmed to "0.0005".
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return m_units < 0 ? u'-' + s : s;
}
