/*
 * Holds the cell and sheet rules used by both workbook writers: clipping text, estimating width,
 * working out 1900-system date serials and cleaning sheet names. SheetName builds on
 * cleanSheetName.
 */
#include "core/writers/SheetCells.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString cleanSheetName(const QString &name)
{
    QString n = name;
    for (QChar &c : n)
        if (c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' || c == u'/' || c == u'\\'
            || c.unicode() < 0x20)
            c = u'_';
    // Leading apostrophes are stripped.
    while (n.startsWith(u'\''))
        n.remove(0, 1);
    return n.trimmed().isEmpty() ? u"Sheet"_s : n;
}

} // namespace

namespace SheetCells {

QString ClippedText(QString text)
{
    if (text.size() > MaxTextLength) {
        qsizetype n = MaxTextLength;
        // If the cut would leave a lone high surrogate at the end, that surrogate is dropped too,
        // giving 32766 characters.
        if (text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
    }
    return text;
}

int DisplayWidth(const QString &text, int cap)
{
    int w = 0;
    for (QChar c : text) {
        // Every code unit from U+1100 up counts as 2. The loop stops once w passes cap, so the
        // result is at most cap+2.
        w += c.unicode() >= 0x1100 ? 2 : 1;
        if (w > cap)
            break;
    }
    return w;
}

bool DateSerial(const QDate &date, double *serial)
{
    // The system counts a 29 February 1900 that never was: dates from March
    // 1900 on count from 30 December 1899.
    if (!date.isValid() || date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        return false;
    // 1 January 1900 counts from 31 December 1899 and gives 1. 1 March 1900 counts from 30
    // December 1899 and gives 61.
    const QDate epoch = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    *serial = double(epoch.daysTo(date));
    return true;
}

QString SheetName(const QString &name, const QString &suffix)
{
    // With the suffix " (2)", the name keeps 27 characters, so the result has at most 31.
    QString n = cleanSheetName(name).left(31 - suffix.size());
    if (n.at(n.size() - 1).isHighSurrogate())
        n.chop(1);
    // Trailing apostrophes are removed after the cut. If nothing is left, the name falls back to
    // "Sheet".
    while (n.endsWith(u'\''))
        n.chop(1);
    if (n.isEmpty())
        n = u"Sheet"_s;
    return n + suffix;
}

} // namespace SheetCells
