/*
 * Orders stored query rows for display without moving their cells. MakeSortKey turns a cell into a
 * SortKey that ranks null, then numbers, then text, and CompareSortKeys compares two such keys.
 * SortedOrder parses the sort text into columns and directions and builds every key once, folding
 * texts so later compares are plain unit compares. It also packs the first eight units of the
 * first column's text into two integers, so most comparisons in the stable sort never touch the
 * strings, and returns row indexes in display order.
 */
#include "core/data/QuerySort.h"

#include "core/values/Money.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

SortKey MakeSortKey(const QVariant &v)
{
    SortKey k;
    if (!v.isValid() || v.isNull())
        return k;
    if (v.metaType() == QMetaType::fromType<Money>()) {
        k.kind = 1;
        k.exact = true;
        // Integers below are multiplied by Money::Scale, so Money units and plain integers share
        // one exact scale.
        k.integer = v.value<Money>().units();
        return k;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        k.kind = 1;
        // An integer beyond the range of Money compares as a real, not wrapped.
        k.exact = !__builtin_mul_overflow(v.toLongLong(), Money::Scale, &k.integer);
        // On overflow the key keeps the unscaled value as a real, and CompareSortKeys then
        // compares it through doubles.
        if (!k.exact)
            k.number = double(v.toLongLong());
        return k;
    case QMetaType::Double:
        k.kind = 1;
        k.number = v.toDouble();
        return k;
    case QMetaType::Bool:
        k.kind = 1;
        k.exact = true;
        k.integer = v.toBool() ? 1 : 0;
        return k;
    case QMetaType::QDate:
        k.kind = 1;
        k.exact = true;
        k.integer = v.toDate().toJulianDay();
        return k;
    case QMetaType::QDateTime:
        k.kind = 1;
        k.exact = true;
        k.integer = v.toDateTime().toMSecsSinceEpoch();
        return k;
    // Every other type, strings included, ranks as text through toString.
    default:
        k.kind = 2;
        k.text = v.toString();
        return k;
    }
}

int CompareSortKeys(const SortKey &a, const SortKey &b)
{
    // Kinds order 0 null, 1 number, 2 text, so an empty cell comes first in an ascending sort.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1) {
        if (a.exact && b.exact)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        // An exact key is divided back by Money::Scale so that it meets an inexact real in the
        // same units.
        const double x = a.exact ? double(a.integer) / Money::Scale : a.number;
        const double y = b.exact ? double(b.integer) / Money::Scale : b.number;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind == 2)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    // Two nulls are equal.
    return 0;
}

namespace {

// The text folded unit by unit exactly as the case-insensitive compare folds
// it, so that a sort folds each cell once and then compares plain units.
QString foldedText(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    char32_t last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = in[i];
        // ASCII fast path: only A to Z change, by adding 32.
        if (ch < 0x80) {
            o[i] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
            last = ch;
            continue;
        }
        char32_t ucs4 = ch;
        if (QChar::isLowSurrogate(ucs4) && QChar::isHighSurrogate(last))
            ucs4 = QChar::surrogateToUcs4(char16_t(last), ch);
        last = ch;
        const char32_t folded = QChar::toCaseFolded(ucs4);
        // Each output unit stays at its input index, so lengths match. For a surrogate pair only
        // the low unit is rewritten from the folded code point; the high unit was written on the
        // step before.
        o[i] = QChar::requiresSurrogates(ucs4) ? QChar::lowSurrogate(folded) : char16_t(folded);
    }
    return out;
}

// compareKeys for keys whose texts went through foldedText.
int compareFoldedKeys(const SortKey &a, const SortKey &b)
{
    if (a.kind == 2 && b.kind == 2) {
        // Cells are short: a plain loop beats the library's vectorised set-up.
        const QChar *x = a.text.constData();
        const QChar *y = b.text.constData();
        const qsizetype n = std::min(a.text.size(), b.text.size());
        for (qsizetype i = 0; i < n; ++i)
            if (x[i] != y[i])
                return x[i].unicode() < y[i].unicode() ? -1 : 1;
        // With equal units up to the shorter length, the shorter text orders first, so "ab" sorts
        // before "abc".
        return a.text.size() < b.text.size() ? -1 : (a.text.size() > b.text.size() ? 1 : 0);
    }
    return CompareSortKeys(a, b);
}

} // namespace

QList<int> SortedOrder(const QList<Field> &fields, const QList<QVariant> &cells, int rows, const QString &sortText)
{
    // Starts as load order, which is returned untouched when no piece names a field.
    QList<int> order(rows);
    for (int i = 0; i < rows; ++i)
        order[i] = i;
    auto fieldIndex = [&fields](const QString &name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    auto stored = [&](int row, int column) -> const QVariant & {
        return cells.at(qsizetype(row) * fields.size() + column);
    };
    struct Part {
        int column;
        bool descending;
    };
    QList<Part> parts;
    // For example, "[Due date] DESC, name" gives the piece "[Due date] DESC", whose last word DESC
    // sets descending; the rest is chopped to "[Due date]" and unbracketed to "Due date". A piece
    // naming no field is dropped.
    const auto pieces = sortText.split(u',', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QStringList words = piece.simplified().split(u' ');
        if (words.isEmpty())
            continue;
        bool descending = false;
        QString name = piece.trimmed();
        if (words.size() >= 2) {
            const QString dir = words.last();
            if (dir.compare(u"DESC"_s, Qt::CaseInsensitive) == 0
                || dir.compare(u"ASC"_s, Qt::CaseInsensitive) == 0) {
                descending = dir.compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
                name = piece.trimmed();
                name.chop(dir.size());
                name = name.trimmed();
            }
        }
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        // Names match without case; with duplicate names the first field wins.
        const int c = fieldIndex(name);
        if (c >= 0)
            parts << Part{c, descending};
    }
    if (parts.isEmpty())
        return order;
    // Keys are extracted once so that a large sort compares plain values.
    QList<QVector<SortKey>> keys(parts.size());
    for (int p = 0; p < parts.size(); ++p) {
        keys[p].resize(rows);
        for (int i = 0; i < rows; ++i) {
            SortKey k = MakeSortKey(stored(i, parts.at(p).column));
            // Folding here, once per cell, is what lets compareFoldedKeys compare raw units.
            if (k.kind == 2)
                k.text = foldedText(k.text);
            keys[p][i] = std::move(k);
        }
    }
    // The first part's texts also go as their first units packed into two
    // integers beside the row, so most comparisons touch one small record.
    struct Entry
    {
        int kind;
        int row;
        quint64 head[2];
    };
    std::vector<Entry> entries(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const SortKey &k = keys.at(0).at(i);
        Entry &e = entries[size_t(i)];
        e.kind = k.kind;
        e.row = i;
        e.head[0] = e.head[1] = 0;
        if (k.kind == 2) {
            const qsizetype n = std::min<qsizetype>(k.text.size(), 8);
            for (qsizetype u = 0; u < n; ++u)
                e.head[u / 4] |= quint64(k.text.at(u).unicode()) << (48 - 16 * (u % 4));
        }
    }
    const bool firstDescending = parts.at(0).descending;
    // A merge sort: it stays in bounds even where mixed exact and inexact
    // numbers do not order strictly.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        int c = 0;
        if (a.kind != b.kind)
            c = a.kind < b.kind ? -1 : 1;
        else if (a.kind == 2 && a.head[0] != b.head[0])
            c = a.head[0] < b.head[0] ? -1 : 1;
        else if (a.kind == 2 && a.head[1] != b.head[1])
            c = a.head[1] < b.head[1] ? -1 : 1;
        else
            c = compareFoldedKeys(keys.at(0).at(a.row), keys.at(0).at(b.row));
        // Descending flips the sign of the comparison rather than the sort.
        if (c != 0)
            return firstDescending ? c > 0 : c < 0;
        for (int p = 1; p < parts.size(); ++p) {
            c = compareFoldedKeys(keys.at(p).at(a.row), keys.at(p).at(b.row));
            if (c != 0)
                return parts.at(p).descending ? c > 0 : c < 0;
        }
        // Rows equal in every part compare false both ways, so stable_sort keeps their load order.
        return false;
    });
    // Position i in display shows stored row order[i].
    for (int i = 0; i < rows; ++i)
        order[i] = entries[size_t(i)].row;
    return order;
}

