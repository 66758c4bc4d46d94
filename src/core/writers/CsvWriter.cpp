/*
 * Turns a table into CSV bytes and hands them to SafeFile::Write, which replaces the file. Write
 * first finds the widest record, so every record gets that many fields. The inner record lambda
 * builds one line from a per-column text callback: appendField quotes the special characters, and
 * fieldText turns a stored value into text. Lines gather in a buffer that is flushed in chunks.
 * The order of output is: heading lines, a blank record, captions, then the data rows.
 */
#include "core/writers/CsvWriter.h"

#include "core/base/SafeFile.h"
#include "core/values/Money.h"
#include "core/values/StoredValue.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString fieldText(const QVariant &value)
{
    switch (StoredValue::cellKind(value)) {
    case StoredValue::CellKind::Empty:
        return QString();
    case StoredValue::CellKind::Money:
        return value.value<Money>().toString();
    case StoredValue::CellKind::Boolean:
        return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
    case StoredValue::CellKind::Number:
        // Integers keep every digit; reals as many as a double holds.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case StoredValue::CellKind::Date:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case StoredValue::CellKind::DateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case StoredValue::CellKind::Text:
        break;
    }
    // A spreadsheet would run a text that begins like a formula: it is kept
    // as text by a leading apostrophe. Numbers are written as numbers above.
    const QString text = value.toString();
    // Only the first character is checked, so "a=b" stays as it is while "=SUM(A1)" becomes
    // "'=SUM(A1)".
    static const QString formulaStarts = u"=+-@\t\r"_s;
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

void appendField(QString &line, const QString &text)
{
    static const QString special = u",\"\r\n"_s;
    // A field with no comma, quote, CR or LF is written bare. For example, a"b becomes "a""b" and
    // x,y becomes "x,y".
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); })) {
        line += text;
        return;
    }
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    line += u'"' + quoted + u'"';
}

} // namespace

bool CsvWriter::Write(const QString &fileName, const QStringList &captions, const QList<QVector<QVariant>> &rows,
                      QString *errorText, const QStringList &headings)
{
    // Every record gets as many fields as the widest one.
    qsizetype columns = captions.size();
    for (const QVector<QVariant> &row : rows)
        columns = std::max(columns, row.size());

    return SafeFile::Write(
        fileName,
        [&](QIODevice &out) {
            // The byte-order mark goes at the start of the buffer, so it comes before the first
            // record in the file.
            QByteArray buffer("\xEF\xBB\xBF");
            QString line;
            // field maps a column index to its text. A row or caption list shorter than columns
            // yields empty fields, through the value() defaults.
            auto record = [&](auto field) {
                line.clear();
                for (qsizetype c = 0; c < columns; ++c) {
                    if (c > 0)
                        line += u',';
                    appendField(line, field(c));
                }
                line += u"\r\n"_s;
                buffer += line.toUtf8();
                // Output is held until it reaches 64 KiB, then written in one call. A short write
                // returns false, which stops every loop below.
                if (buffer.size() < 64 * 1024)
                    return true;
                const bool written = out.write(buffer) == buffer.size();
                buffer.clear();
                return written;
            };
            for (const QString &heading : headings)
                if (!record([&](qsizetype c) { return c == 0 ? heading : QString(); }))
                    return false;
            if (!headings.isEmpty() && !record([](qsizetype) { return QString(); }))
                return false;
            if (!record([&](qsizetype c) { return captions.value(c); }))
                return false;
            for (const QVector<QVariant> &row : rows)
                if (!record([&](qsizetype c) { return fieldText(row.value(c)); }))
                    return false;
            // The final write flushes whatever is left under 64 KiB, which may be the whole file.
            return out.write(buffer) == buffer.size();
        },
        errorText);
}
