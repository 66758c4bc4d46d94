/*
 * Writes a table to a one-sheet .xlsx workbook through libxlsxwriter, into a part file beside the
 * target that SafeFile::Replace then moves over it. Write checks the column and row limits, opens
 * the book and hands the sheet to a SheetWriter. SheetWriter must be called in order: setup, then
 * writeHeader, then writeRow for each row. setup builds the cell formats that writeRow uses,
 * including per-column number formats made from the column's display pattern by ExcelNumberFormat.
 * Cells are written by the kind StoredValue::cellKind gives them, and anything Excel cannot hold
 * as a number or date is written as text.
 */
#include "core/writers/XlsxWriter.h"

#include "core/base/PartFile.h"
#include "core/base/SafeFile.h"
#include "core/values/DisplayFormat.h"
#include "core/values/Money.h"
#include "core/values/StoredValue.h"
#include "core/writers/SheetCells.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QStringList>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

// These tie the class's public limits to the library's, so the checks in Write match what the
// library itself accepts.
static_assert(XlsxWriter::MaxDataRows == LXW_ROW_MAX - 1);
static_assert(XlsxWriter::MaxColumns == LXW_COL_MAX);

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The sections "positive;negative;zero" of a pattern; a ';' in quotes is text.
QStringList splitSections(const QString &pattern)
{
    // Starts with one empty section, so an empty pattern gives [""] rather than an empty list, and
    // callers may always read section 0.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections << QString();
            continue;
        }
        // Quote characters are kept in the section, so convertSection can still tell quoted text
        // from placeholders.
        sections.last() += c;
    }
    return sections;
}

QString quotedLiteral(const QString &text)
{
    QString inner = text;
    // Inside an Excel literal a double quote closes the literal, gives an escaped quote, and opens
    // the literal again: a"b becomes "a"\""b".
    inner.replace(u'"', u"\"\\\"\""_s);
    return u'"' + inner + u'"';
}

// One section in Excel's syntax; hasDigits says whether it shows a number at all.
QString convertSection(const QString &section, bool *hasDigits)
{
    bool point = false;
    bool thousands = false;
    bool zeroSeen = false;
    // Integer zeros are counted from the first '0' on, so "#0#" counts 2 and "###" counts 0, which
    // later becomes a single "0".
    int intZeros = 0;
    int decimals = 0;
    *hasDigits = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            *hasDigits = true;
            if (point) {
                ++decimals;
            } else {
                zeroSeen = zeroSeen || c == u'0';
                if (zeroSeen)
                    ++intZeros;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            thousands = true;
        }
    }

    // Worked example "#,###.##": intZeros 0 gives "0", grouping pads it to "###0" and inserts the
    // comma as "#,##0", and two decimals make "#,##0.00".
    QString number(std::max(1, intZeros), u'0');
    if (thousands) {
        if (number.size() < 4)
            number.prepend(QString(4 - number.size(), u'#'));
        number.insert(number.size() - 3, u',');
    }
    if (decimals > 0)
        number += u'.' + QString(decimals, u'0');

    // Excel shows these as they are; any other text goes in quotes, since
    // letters, '%' or '@' mean something there.
    static const QString plain = u"$-+/():!^&'~{}<>= "_s;
    QString out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            out += quotedLiteral(literal);
        literal.clear();
    };
    bool numberDone = false;
    quote = QChar();
    // Second pass: the whole number is emitted once, where the first placeholder, point or comma
    // stands, and later ones are dropped. Quoted and unrecognised text is collected and emitted as
    // one quoted literal, so "$#,##0 USD" gives $#,##0 "USD".
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            // In a section without digits, points and commas are dropped rather than emitted.
            if (!numberDone && *hasDigits) {
                flush();
                out += number;
                numberDone = true;
            }
        } else if (plain.contains(c)) {
            flush();
            out += c;
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

bool excelDate(const QDate &date)
{
    // Only success matters here; the serial is discarded, and this tells whether Excel can hold
    // the date as a date.
    double serial = 0;
    return SheetCells::DateSerial(date, &serial);
}

// The text a cell shows when its value is neither a number, a date Excel can
// hold nor a boolean.
QString cellText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return SheetCells::ClippedText(value.toString());
}

int cellWidth(const QVariant &value, const QString &pattern)
{
    // Estimates the shown width in characters for each kind. The fixed counts stand for "FALSE"
    // (5), a ten-character date and a nineteen-character date-time. Non-finite numbers and
    // out-of-range dates fall through and are measured as the text writeRow would write.
    switch (StoredValue::cellKind(value)) {
    case StoredValue::CellKind::Empty:
        return 0;
    case StoredValue::CellKind::Money:
        return int(FormatFloat(pattern.isEmpty() ? u"#,##0.00"_s : pattern, value.value<Money>()).size());
    case StoredValue::CellKind::Boolean:
        return 5;
    case StoredValue::CellKind::Number:
        if (std::isfinite(value.toDouble()))
            return int((pattern.isEmpty() ? QString::number(value.toDouble(), 'g', 11)
                                          : FormatFloat(pattern, value.toDouble()))
                           .size());
        break;
    case StoredValue::CellKind::Date:
        if (excelDate(value.toDate()))
            return 10;
        break;
    case StoredValue::CellKind::DateTime:
        if (excelDate(value.toDateTime().date()))
            return 19;
        break;
    case StoredValue::CellKind::Text:
        break;
    }
    return SheetCells::DisplayWidth(cellText(value), 100);
}

QByteArray libraryPath(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8(); // the library converts from UTF-8 on Windows
#else
    // Outside Windows the path is passed in the file system's local 8-bit encoding.
    return QFile::encodeName(path);
#endif
}

lxw_datetime toLxw(const QDate &date, const QTime &time = QTime(0, 0))
{
    // Milliseconds go into fractional seconds: 12:30:05.250 becomes second 5.25.
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}

class SheetWriter
{
public:
    SheetWriter(lxw_workbook *book, lxw_worksheet *sheet, const QList<SheetColumn> &columns, int columnCount,
                const QStringList &headings)
        : m_book(book), m_sheet(sheet), m_columns(columns), m_columnCount(columnCount), m_headings(headings),
          m_headerRow(lxw_row_t(headings.isEmpty() ? 0 : headings.size() + 1))
    {
    }

    lxw_error setup(const QList<QVector<QVariant>> &rows);
    lxw_error writeHeader();
    // The row of the header; the data rows follow it.
    lxw_row_t headerRow() const { return m_headerRow; }
    lxw_error writeRow(lxw_row_t row, const QVector<QVariant> &values);

private:
    lxw_format *numberFormat(const QString &excelFormat);
    QString pattern(int column) const { return column < m_columns.size() ? m_columns.at(column).displayFormat : QString(); }

    lxw_workbook *const m_book;
    lxw_worksheet *const m_sheet;
    // References to the caller's lists: they must outlive the writer, as Write's arguments do.
    const QList<SheetColumn> &m_columns;
    const int m_columnCount;
    const QStringList &m_headings;
    const lxw_row_t m_headerRow;

    lxw_format *m_header = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    QHash<QString, lxw_format *> m_formats;
    // Indexed by column for every column up to m_columnCount. writeRow reads them by column index,
    // so no row may be wider than m_columnCount.
    QList<lxw_format *> m_moneyFormats;
    QList<lxw_format *> m_numberFormats;
};

lxw_format *SheetWriter::numberFormat(const QString &excelFormat)
{
    // "General" is the library's default format, so a null format is enough.
    if (excelFormat == u"General"_s)
        return nullptr;
    // Cached by Excel format string, so columns with the same format share one workbook format. A
    // failed add leaves a null entry that the next call tries again, and a null format means the
    // cell keeps the default.
    lxw_format *&format = m_formats[excelFormat];
    if (!format) {
        format = workbook_add_format(m_book);
        if (format)
            format_set_num_format(format, excelFormat.toUtf8().constData());
    }
    return format;
}

lxw_error SheetWriter::setup(const QList<QVector<QVariant>> &rows)
{
    m_header = workbook_add_format(m_book);
    m_date = workbook_add_format(m_book);
    m_dateTime = workbook_add_format(m_book);
    if (!m_header || !m_date || !m_dateTime)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    format_set_bold(m_header);
    // The grid's short date of this locale, not the reader's.
    const QLocale locale;
    format_set_num_format(m_date, ExcelDateFormat(locale.dateFormat(QLocale::ShortFormat)).toUtf8().constData());
    format_set_num_format(m_dateTime,
                          ExcelDateFormat(locale.dateTimeFormat(QLocale::ShortFormat)).toUtf8().constData());

    // These lists must be filled before any writeRow call, because writeRow reads them with at(c).
    for (int c = 0; c < m_columnCount; ++c) {
        m_moneyFormats << numberFormat(XlsxWriter::ExcelNumberFormat(pattern(c), true));
        m_numberFormats << numberFormat(XlsxWriter::ExcelNumberFormat(pattern(c), false));
    }

    // Widths from the header and a sample of the rows: the first ones and the
    // totals at the end.
    constexpr qsizetype Head = 200;
    constexpr qsizetype Tail = 20;
    QList<int> widths(m_columnCount, 0);
    auto measure = [&](const QVector<QVariant> &row) {
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], cellWidth(row.at(c), pattern(c)));
    };
    for (int c = 0; c < m_columns.size(); ++c)
        widths[c] = SheetCells::DisplayWidth(m_columns.at(c).caption, 100);
    // The rows sampled for width are the first 200 and the last 20. The tail loop starts no
    // earlier than the head's end, so with 1000 rows it reads rows 0–199 and 980–999, and with 210
    // rows it reads rows 0–199 and 200–209, with no row read twice.
    const qsizetype head = std::min(rows.size(), Head);
    for (qsizetype r = 0; r < head; ++r)
        measure(rows.at(r));
    for (qsizetype r = std::max(head, rows.size() - Tail); r < rows.size(); ++r)
        measure(rows.at(r));
    for (int c = 0; c < m_columnCount; ++c) {
        // A 10% margin, rounded up and kept within 8 to 60: a width of 15 gives 17, 4 gives 8, and
        // 70 gives 60.
        const double width = std::clamp(std::ceil(widths.at(c) * 1.1), 8.0, 60.0);
        if (const lxw_error e = worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr))
            return e;
    }
    // Freezes every row down to and including the header, so the headings stay in view as well.
    worksheet_freeze_panes(m_sheet, m_headerRow + 1, 0);
    // Printed on A4 across, every column on the page, the header on each page.
    worksheet_set_landscape(m_sheet);
    worksheet_set_paper(m_sheet, 9);
    // A height of 0 lets the pages run on as long as needed, while all columns fit one page
    // across.
    worksheet_fit_to_pages(m_sheet, 1, 0);
    return worksheet_repeat_rows(m_sheet, m_headerRow, m_headerRow);
}

lxw_error SheetWriter::writeHeader()
{
    // Headings go into column 0 of rows 0 to n-1. Row n is left empty, and the header follows at
    // m_headerRow.
    for (qsizetype h = 0; h < m_headings.size(); ++h) {
        const QByteArray line = SheetCells::ClippedText(m_headings.at(h)).toUtf8();
        if (const lxw_error e = worksheet_write_string(m_sheet, lxw_row_t(h), 0, line.constData(), nullptr))
            return e;
    }
    for (int c = 0; c < m_columns.size(); ++c) {
        const QByteArray caption = SheetCells::ClippedText(m_columns.at(c).caption).toUtf8();
        if (const lxw_error e = worksheet_write_string(m_sheet, m_headerRow, lxw_col_t(c), caption.constData(), m_header))
            return e;
    }
    return LXW_NO_ERROR;
}

lxw_error SheetWriter::writeRow(lxw_row_t row, const QVector<QVariant> &values)
{
    for (int c = 0; c < values.size(); ++c) {
        const QVariant &value = values.at(c);
        const auto col = lxw_col_t(c);
        lxw_error e = LXW_NO_ERROR;
        bool asText = false;
        switch (StoredValue::cellKind(value)) {
        // No call is made here, so the cell stays blank.
        case StoredValue::CellKind::Empty: // also a database NULL of any type
            break;
        case StoredValue::CellKind::Money:
            e = worksheet_write_number(m_sheet, row, col, value.value<Money>().toDouble(), m_moneyFormats.at(c));
            break;
        case StoredValue::CellKind::Boolean:
            e = worksheet_write_boolean(m_sheet, row, col, value.toBool() ? 1 : 0, nullptr);
            break;
        case StoredValue::CellKind::Number:
            // An infinity or NaN cannot be stored as a number, so the value goes to the text
            // branch.
            asText = !std::isfinite(value.toDouble());
            if (!asText)
                e = worksheet_write_number(m_sheet, row, col, value.toDouble(), m_numberFormats.at(c));
            break;
        case StoredValue::CellKind::Date:
            asText = !excelDate(value.toDate());
            if (!asText) {
                lxw_datetime dt = toLxw(value.toDate());
                e = worksheet_write_datetime(m_sheet, row, col, &dt, m_date);
            }
            break;
        case StoredValue::CellKind::DateTime:
            asText = !excelDate(value.toDateTime().date());
            if (!asText) {
                const QDateTime v = value.toDateTime();
                lxw_datetime dt = toLxw(v.date(), v.time());
                e = worksheet_write_datetime(m_sheet, row, col, &dt, m_dateTime);
            }
            break;
        case StoredValue::CellKind::Text:
            asText = true;
            break;
        }
        if (asText) {
            // Texts, dates Excel cannot hold, numbers that are not finite, other types.
            const QByteArray text = cellText(value).toUtf8();
            // An empty text writes nothing, leaving the cell blank like a null value.
            if (!text.isEmpty())
                e = worksheet_write_string(m_sheet, row, col, text.constData(), nullptr);
        }
        // The first library error stops the row, and Write then stops the whole export.
        if (e != LXW_NO_ERROR)
            return e;
    }
    return LXW_NO_ERROR;
}

// The library's text, with the system's reason where it has one.
QString libraryError(lxw_error error, int systemError)
{
    QString text = QString::fromUtf8(lxw_strerror(error));
    // A system error of 0 means there is no reason to add, so only the library's text is returned.
    if (systemError != 0)
        text += u" ("_s + qt_error_string(systemError) + u')';
    return text;
}

} // namespace

QString XlsxWriter::ExcelNumberFormat(const QString &delphiPattern, bool money)
{
    // A pattern without digits falls back to these formats, and so does an empty pattern, whose
    // single section is empty.
    const QString fallback = money ? u"#,##0.00"_s : u"General"_s;
    const QStringList sections = splitSections(delphiPattern);
    bool hasDigits = false;
    const QString positive = convertSection(sections.at(0), &hasDigits);
    // A pattern without digits (a date's "short date") does not fit a number.
    if (!hasDigits)
        return fallback;
    // hasDigits is overwritten by these calls, but only the positive section's result has been
    // used.
    const QString negative = sections.size() > 1 ? convertSection(sections.at(1), &hasDigits) : QString();
    const QString zero = sections.size() > 2 ? convertSection(sections.at(2), &hasDigits) : QString();
    // An empty section means the positive one, with a minus for negatives; an
    // empty section in Excel hides the value instead.
    if (!zero.isEmpty())
        return positive + u';' + (negative.isEmpty() ? u'-' + positive : negative) + u';' + zero;
    if (!negative.isEmpty())
        return positive + u';' + negative;
    // A pattern of '#' placeholders only shows zero as empty text, as the grid does.
    QString digits = sections.at(0);
    // Quoted text is removed first, so a '0' inside quotes does not keep zero visible.
    digits.remove(QRegularExpression(uR"("[^"]*"|'[^']*')"_s));
    if (!digits.contains(u'0'))
        return positive + u";-"_s + positive + u';';
    return positive;
}

bool XlsxWriter::Write(const QString &fileName, const QString &sheetName, const QList<SheetColumn> &columns,
                       const QList<QVector<QVariant>> &rows, QString *errorText, const QStringList &headings)
{
    auto fail = [&](const QString &reason) {
        if (errorText)
            *errorText = SafeFile::WriteErrorText(fileName, reason);
        return false;
    };

    // The column count is the wider of the captions and the widest row, so SheetWriter's
    // per-column format lists cover every cell of every row.
    qsizetype columnCount = columns.size();
    for (const QVector<QVariant> &row : rows)
        columnCount = std::max(columnCount, row.size());
    if (columnCount > MaxColumns)
        return fail(u"a sheet holds at most %1 columns; the list has %2"_s.arg(MaxColumns).arg(columnCount));
    // Heading lines and their blank row take rows from the data. With two headings, 1048575 − 3 =
    // 1048572 rows fit.
    const qsizetype maxRows = MaxDataRows - (headings.isEmpty() ? 0 : headings.size() + 1);
    if (rows.size() > maxRows)
        return fail(u"a sheet holds at most %1 rows below its header; the list has %2"_s.arg(maxRows).arg(rows.size()));

    // Leftovers of an export that was killed go before this one makes its own.
    RemoveStalePartFiles();
    // The library writes to a path of its own: a part file beside the target,
    // made here so that a folder that is missing or not writable fails with the
    // system's reason. The library writes it anew when it closes the book.
    const QFileInfo target(fileName);
    const PartFile part(fileName);
    if (part.fileName().isEmpty())
        return fail(part.errorString());
    const QString tempName = part.fileName();

    // Its own temporary files go beside the target too: not into a /tmp that may be small.
    QByteArray tempDir = libraryPath(target.absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // The library keeps this pointer, and tempDir lives until the function returns, after the book
    // is closed or freed.
    options.tmpdir = tempDir.data();
    lxw_workbook *book = workbook_new_opt(libraryPath(tempName).constData(), &options);
    if (!book)
        return fail(libraryError(LXW_ERROR_MEMORY_MALLOC_FAILED, 0));

    const QByteArray name = SheetCells::SheetName(sheetName).toUtf8();
    lxw_error error = workbook_validate_sheet_name(book, name.constData());
    // An invalid name returns its own error, and no sheet is added.
    lxw_worksheet *sheet = error ? nullptr : workbook_add_worksheet(book, name.constData());
    if (sheet) {
        SheetWriter writer(book, sheet, columns, int(columnCount), headings);
        error = writer.setup(rows);
        if (!error)
            error = writer.writeHeader();
        // Data row r goes right below the header: with no headings, row 0 of the data is sheet row
        // 1.
        for (qsizetype r = 0; r < rows.size() && !error; ++r)
            error = writer.writeRow(writer.headerRow() + lxw_row_t(r + 1), rows.at(r));
    } else if (!error) {
        error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    }
    if (error) {
        // The book is freed without being closed, so the library does not write the workbook out.
        lxw_workbook_free(book);
        return fail(libraryError(error, 0));
    }

    // Cleared so that only an errno set during the close is reported as the system's reason.
    errno = 0;
    error = workbook_close(book);
    if (error) {
        const int systemError = errno;
        // The partly written part file is removed, so the target is left as it was.
        QFile::remove(tempName);
        return fail(libraryError(error, systemError));
    }
    return SafeFile::Replace(fileName, tempName, errorText);
}
