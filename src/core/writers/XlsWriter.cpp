#include "core/writers/XlsWriter.h"
#include "core/values/DisplayFormat.h"

#include "core/base/SafeFile.h"
#include "core/values/Money.h"
#include "core/values/StoredValue.h"
#include "core/writers/CompoundFile.h"
#include "core/writers/SheetCells.h"
#include "core/writers/XlsxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// BIFF8 record types.
constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecCodepage = 0x0042;
constexpr quint16 RecWindow1 = 0x003D;
constexpr quint16 RecDateMode = 0x0022;
constexpr quint16 RecFont = 0x0031;
constexpr quint16 RecFormat = 0x041E;
constexpr quint16 RecXf = 0x00E0;
constexpr quint16 RecStyle = 0x0293;
constexpr quint16 RecBoundSheet = 0x0085;
constexpr quint16 RecSst = 0x00FC;
constexpr quint16 RecContinue = 0x003C;
constexpr quint16 RecExtSst = 0x00FF;
constexpr quint16 RecColInfo = 0x007D;
constexpr quint16 RecDimensions = 0x0200;
constexpr quint16 RecWindow2 = 0x023E;
constexpr quint16 RecLabelSst = 0x00FD;
constexpr quint16 RecNumber = 0x0203;
constexpr quint16 RecRk = 0x027E;
constexpr quint16 RecBoolErr = 0x0205;
constexpr quint16 RecWsBool = 0x0081;
constexpr quint16 RecSetup = 0x00A1;
constexpr quint16 RecSupBook = 0x01AE;
constexpr quint16 RecExternSheet = 0x0017;
constexpr quint16 RecName = 0x0018;

constexpr int MaxRecordData = 8224;

// Cell formats (indexes into the XF table). 0..14 are the style XFs Excel expects,
// 15 the default cell format.
constexpr quint16 XfStyleCount = 15;
constexpr quint16 XfDefault = 15;
constexpr quint16 XfHeader = 16;
constexpr quint16 XfDate = 17;
constexpr quint16 XfDateTime = 18;
constexpr quint16 XfMoney = 19;

constexpr quint16 FontBold = 5; // the fifth FONT record: index 4 does not exist
constexpr quint16 FormatDate = 165; // the grid's short date, a custom format
constexpr quint16 FormatMoney = 4; // built-in "#,##0.00"
constexpr quint16 FormatDateTime = 164; // first custom format

inline void put16(char *p, quint16 v) { qToLittleEndian(v, p); }
inline void put32(char *p, quint32 v) { qToLittleEndian(v, p); }
inline void putDouble(char *p, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, p);
}

class Buffer
{
public:
    QByteArray data;

    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) { char b[2]; put16(b, v); data.append(b, 2); }
    void u32(quint32 v) { char b[4]; put32(b, v); data.append(b, 4); }
    void f64(double v) { char b[8]; putDouble(b, v); data.append(b, 8); }
    void zeros(qsizetype n) { data.append(n, '\0'); }
    qsizetype size() const { return data.size(); }

    // Starts a record whose length is filled in by endRecord.
    qsizetype beginRecord(quint16 type)
    {
        u16(type);
        u16(0);
        return data.size();
    }
    void endRecord(qsizetype start)
    {
        put16(data.data() + start - 2, quint16(data.size() - start));
    }
    void emptyRecord(quint16 type) { endRecord(beginRecord(type)); }

    // UTF-16 code units as stored: one byte each when compressed, else two.
    void chars(const QChar *text, qsizetype n, bool wide)
    {
        const qsizetype at = data.size();
        data.resize(at + n * (wide ? 2 : 1));
        char *p = data.data() + at;
        if (wide) {
            for (qsizetype i = 0; i < n; ++i, p += 2)
                put16(p, text[i].unicode());
        } else {
            for (qsizetype i = 0; i < n; ++i)
                *p++ = char(text[i].unicode());
        }
    }
};

bool needsWide(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}

// Text of at most 255 characters with a one-byte length (font and sheet names).
void shortString(Buffer &b, const QString &text)
{
    const bool wide = needsWide(text);
    b.u8(quint8(text.size()));
    b.u8(wide ? 1 : 0);
    b.chars(text.constData(), text.size(), wide);
}

// Text with a two-byte length (number formats).
void longString(Buffer &b, const QString &text)
{
    const bool wide = needsWide(text);
    b.u16(quint16(text.size()));
    b.u8(wide ? 1 : 0);
    b.chars(text.constData(), text.size(), wide);
}

void bof(Buffer &b, quint16 kind)
{
    const qsizetype r = b.beginRecord(RecBof);
    b.u16(0x0600); // BIFF8
    b.u16(kind);
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0); // file history
    b.u32(0x06); // lowest BIFF version that can read it
    b.endRecord(r);
}

// The 30-bit compact form of a number, when it holds the value exactly.
bool encodeRk(double v, quint32 *rk)
{
    // Minus zero keeps its sign through the raw form below.
    if (v >= -536870912.0 && v <= 536870911.0 && v == std::floor(v) && !(v == 0.0 && std::signbit(v))) {
        *rk = (quint32(qint32(v)) << 2) | 2;
        return true;
    }
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        *rk = quint32(bits >> 32);
        return true;
    }
    const double hundredths = std::nearbyint(v * 100.0);
    if (hundredths >= -536870912.0 && hundredths <= 536870911.0 && hundredths / 100.0 == v) {
        *rk = (quint32(qint32(hundredths)) << 2) | 3;
        return true;
    }
    return false;
}

int integerDigits(double v)
{
    const double a = std::fabs(v);
    return a < 10.0 ? 1 : int(std::floor(std::log10(a))) + 1;
}

class WorkbookBuilder
{
public:
    WorkbookBuilder(const QStringList &captions, const QList<QVector<QVariant>> &rows, int columns,
                    const QStringList &headings, const QStringList &displayFormats);

    void buildSheet(qsizetype first, qsizetype last, bool selected);
    void buildGlobals(const QStringList &sheetNames);
    // The whole stream in pieces: globals then every sheet.
    QList<QByteArray> pieces() const;

private:
    struct Cell
    {
        quint16 xf = XfDefault;
        enum Kind { Empty, Number, Text, Boolean, Error } kind = Empty;
        double number = 0;
        QString text;
        bool boolean = false;
        int width = 0;
    };

    Cell classify(const QVariant &value) const;
    quint32 stringIndex(const QString &text);
    void writeCell(Buffer &b, quint16 row, quint16 col, const Cell &cell);
    void writeSst(Buffer &b);

    const QStringList &m_captions;
    const QList<QVector<QVariant>> &m_rows;
    const int m_columns;
    const QStringList &m_headings;
    const quint16 m_headerRow;

    QHash<QString, quint32> m_stringIndex;
    QList<QString> m_strings;
    quint32 m_stringUses = 0;

    Buffer m_globals;
    QList<qsizetype> m_sheetOffsetAt;
    QList<QByteArray> m_sheets;

    // The number formats of the columns' display patterns: the custom formats
    // in order from FirstColumnFormat, and each column's XF for money and for
    // other numbers.
    QStringList m_customFormats;
    QList<quint16> m_moneyXf;
    QList<quint16> m_numberXf;
};

constexpr quint16 FirstColumnFormat = 166;
constexpr quint16 FirstColumnXf = XfMoney + 1;

WorkbookBuilder::WorkbookBuilder(const QStringList &captions, const QList<QVector<QVariant>> &rows, int columns,
                                 const QStringList &headings, const QStringList &displayFormats)
    : m_captions(captions), m_rows(rows), m_columns(columns), m_headings(headings),
      m_headerRow(quint16(headings.isEmpty() ? 0 : headings.size() + 1))
{
    // The same formats as the .xlsx writer, so both show a column as the grid does.
    auto xfOf = [this](const QString &format) {
        if (format == u"General"_s)
            return XfDefault;
        if (format == u"#,##0.00"_s)
            return XfMoney;
        qsizetype i = m_customFormats.indexOf(format);
        if (i < 0) {
            i = m_customFormats.size();
            m_customFormats << format;
        }
        return quint16(FirstColumnXf + i);
    };
    for (int c = 0; c < columns; ++c) {
        const QString pattern = displayFormats.value(c);
        m_moneyXf << xfOf(XlsxWriter::ExcelNumberFormat(pattern, true));
        m_numberXf << xfOf(XlsxWriter::ExcelNumberFormat(pattern, false));
    }
}

WorkbookBuilder::Cell WorkbookBuilder::classify(const QVariant &value) const
{
    Cell c;
    switch (StoredValue::cellKind(value)) {
    case StoredValue::CellKind::Empty:
        return c;
    case StoredValue::CellKind::Money: {
        const Money m = value.value<Money>();
        c.kind = Cell::Number;
        c.number = m.toDouble();
        c.xf = XfMoney;
        const int digits = integerDigits(c.number);
        c.width = digits + (digits - 1) / 3 + 3 + (m.isNegative() ? 1 : 0);
        return c;
    }
    case StoredValue::CellKind::Number:
        c.number = value.toDouble();
        if (!std::isfinite(c.number)) {
            c.kind = Cell::Error;
            c.width = 5;
            return c;
        }
        c.kind = Cell::Number;
        c.width = std::min(11, integerDigits(c.number) + (c.number < 0 ? 1 : 0)
                                   + (c.number == std::floor(c.number) ? 0 : 4));
        return c;
    case StoredValue::CellKind::Boolean:
        c.kind = Cell::Boolean;
        c.boolean = value.toBool();
        c.width = 5;
        return c;
    case StoredValue::CellKind::Date:
        if (SheetCells::DateSerial(value.toDate(), &c.number)) {
            c.kind = Cell::Number;
            c.xf = XfDate;
            c.width = 10;
            return c;
        }
        break;
    case StoredValue::CellKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (SheetCells::DateSerial(dt.date(), &c.number)) {
            c.kind = Cell::Number;
            c.number += dt.time().msecsSinceStartOfDay() / 86400000.0;
            c.xf = XfDateTime;
            c.width = 19;
            return c;
        }
        break;
    }
    case StoredValue::CellKind::Text:
        break;
    }
    // Texts, dates Excel cannot hold and other types keep their text.
    c.text = SheetCells::ClippedText(value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                                       : value.toString());
    if (!c.text.isEmpty()) {
        c.kind = Cell::Text;
        c.width = SheetCells::DisplayWidth(c.text, 200);
    }
    return c;
}

quint32 WorkbookBuilder::stringIndex(const QString &text)
{
    ++m_stringUses;
    const auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.cend())
        return it.value();
    const quint32 index = quint32(m_strings.size());
    m_stringIndex.insert(text, index);
    m_strings.append(text);
    return index;
}

void WorkbookBuilder::writeCell(Buffer &b, quint16 row, quint16 col, const Cell &cell)
{
    char r[18];
    put16(r + 4, row);
    put16(r + 6, col);
    put16(r + 8, cell.xf);
    switch (cell.kind) {
    case Cell::Empty:
        return;
    case Cell::Text:
        put16(r, RecLabelSst);
        put16(r + 2, 10);
        put32(r + 10, stringIndex(cell.text));
        b.data.append(r, 14);
        return;
    case Cell::Number: {
        quint32 rk;
        if (encodeRk(cell.number, &rk)) {
            put16(r, RecRk);
            put16(r + 2, 10);
            put32(r + 10, rk);
            b.data.append(r, 14);
        } else {
            put16(r, RecNumber);
            put16(r + 2, 14);
            putDouble(r + 10, cell.number);
            b.data.append(r, 18);
        }
        return;
    }
    case Cell::Boolean:
    case Cell::Error:
        put16(r, RecBoolErr);
        put16(r + 2, 8);
        r[10] = cell.kind == Cell::Boolean ? char(cell.boolean ? 1 : 0) : char(0x24); // #NUM!
        r[11] = cell.kind == Cell::Boolean ? 0 : 1;
        b.data.append(r, 12);
        return;
    }
}

void WorkbookBuilder::buildSheet(qsizetype first, qsizetype last, bool selected)
{
    Buffer b;
    b.data.reserve((last - first + 1) * m_columns * 15 + 1024);
    bof(b, 0x0010);

    // Cells are classified once: for the column widths first, then written.
    QVector<Cell> header(m_columns);
    QVector<int> widths(m_columns, 8);
    for (int c = 0; c < m_columns; ++c) {
        if (c < m_captions.size())
            header[c] = classify(m_captions.at(c));
        header[c].xf = XfHeader;
        widths[c] = std::max(widths[c], header[c].width);
    }
    QVector<Cell> cells;
    cells.reserve((last - first) * m_columns);
    for (qsizetype r = first; r < last; ++r) {
        const QVector<QVariant> &row = m_rows.at(r);
        for (int c = 0; c < m_columns; ++c) {
            cells.append(c < row.size() ? classify(row.at(c)) : Cell());
            if (Cell &cell = cells.last(); cell.kind == Cell::Number && cell.xf == XfMoney)
                cell.xf = m_moneyXf.at(c);
            else if (cell.kind == Cell::Number && cell.xf == XfDefault)
                cell.xf = m_numberXf.at(c);
            widths[c] = std::max(widths[c], cells.last().width);
        }
    }

    // Page settings: fit to one page wide (WSBOOL's fit-to-page bit makes
    // Excel use SETUP's fit counts), A4 landscape.
    qsizetype page = b.beginRecord(RecWsBool);
    b.u16(0x05C1); // automatic page breaks, outline defaults, fit to page
    b.endRecord(page);
    page = b.beginRecord(RecSetup);
    b.u16(9); // A4
    b.u16(100); // scale, unused when fitting
    b.u16(1); // first page number
    b.u16(1); // pages wide
    b.u16(0); // pages tall: as many as needed
    b.u16(0x0000); // landscape; paper, scale and orientation valid
    b.u16(600);
    b.u16(600);
    b.f64(0.5); // header margin, inches
    b.f64(0.5); // footer margin
    b.u16(1); // copies
    b.endRecord(page);

    for (int c = 0; c < m_columns; ++c) {
        const qsizetype r = b.beginRecord(RecColInfo);
        b.u16(quint16(c));
        b.u16(quint16(c));
        b.u16(quint16(std::min(widths[c] + 2, 80) * 256));
        b.u16(XfDefault);
        b.u16(0);
        b.u16(0);
        b.endRecord(r);
    }

    const qsizetype dim = b.beginRecord(RecDimensions);
    b.u32(0);
    b.u32(quint32(m_headerRow + last - first + 1));
    b.u16(0);
    b.u16(quint16(m_columns));
    b.u16(0);
    b.endRecord(dim);

    for (qsizetype h = 0; h < m_headings.size(); ++h) {
        Cell line = classify(m_headings.at(h));
        writeCell(b, quint16(h), 0, line);
    }
    for (int c = 0; c < m_columns; ++c)
        writeCell(b, m_headerRow, quint16(c), header[c]);
    qsizetype i = 0;
    for (qsizetype r = first; r < last; ++r) {
        const quint16 row = quint16(m_headerRow + r - first + 1);
        for (int c = 0; c < m_columns; ++c)
            writeCell(b, row, quint16(c), cells.at(i++));
    }

    const qsizetype w2 = b.beginRecord(RecWindow2);
    // Grid lines, headings, zeros, automatic grid colour, outline symbols;
    // the first sheet is also the selected and active one.
    b.u16(selected ? 0x06B6 : 0x00B6);
    b.u16(0); // top row
    b.u16(0); // left column
    b.u16(0x40); // grid line colour
    b.u16(0);
    b.u16(0); // page break preview zoom
    b.u16(0); // normal zoom
    b.u32(0);
    b.endRecord(w2);
    b.emptyRecord(RecEof);
    m_sheets.append(b.data);
}

void WorkbookBuilder::writeSst(Buffer &b)
{
    // EXTSST indexes every dsst-th string by its place in the stream.
    const quint32 unique = quint32(m_strings.size());
    const quint16 bucket = quint16(std::max<quint32>(8, (unique + 127) / 128));
    struct Place
    {
        quint32 streamPos;
        quint16 recordOffset;
    };
    QList<Place> places;

    qsizetype record = b.beginRecord(RecSst);
    b.u32(m_stringUses);
    b.u32(unique);
    int room = MaxRecordData - 8;
    auto nextRecord = [&] {
        b.endRecord(record);
        record = b.beginRecord(RecContinue);
        room = MaxRecordData;
    };

    for (quint32 i = 0; i < unique; ++i) {
        const QString &s = m_strings.at(i);
        const bool wide = needsWide(s);
        const int charSize = wide ? 2 : 1;
        // The length and flags must share a record with at least the first character.
        if (room < 3 + charSize)
            nextRecord();
        if (i % bucket == 0)
            places.append({quint32(b.size()), quint16(b.size() - record + 4)});
        b.u16(quint16(s.size()));
        b.u8(wide ? 1 : 0);
        room -= 3;
        qsizetype done = 0;
        while (done < s.size()) {
            const qsizetype n = std::min<qsizetype>(s.size() - done, room / charSize);
            if (n == 0) {
                // A string carried into CONTINUE restates its character width.
                nextRecord();
                b.u8(wide ? 1 : 0);
                room -= 1;
                continue;
            }
            b.chars(s.constData() + done, n, wide);
            room -= int(n * charSize);
            done += n;
        }
    }
    b.endRecord(record);

    const qsizetype ext = b.beginRecord(RecExtSst);
    b.u16(bucket);
    for (const Place &p : places) {
        b.u32(p.streamPos);
        b.u16(p.recordOffset);
        b.u16(0);
    }
    b.endRecord(ext);
}

void WorkbookBuilder::buildGlobals(const QStringList &sheetNames)
{
    Buffer &b = m_globals;
    bof(b, 0x0005);

    qsizetype r = b.beginRecord(RecCodepage);
    b.u16(1200); // UTF-16
    b.endRecord(r);

    r = b.beginRecord(RecWindow1);
    b.u16(0x0168);
    b.u16(0x001E);
    b.u16(0x3A5C);
    b.u16(0x2328);
    b.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    b.u16(0); // active sheet
    b.u16(0); // first visible tab
    b.u16(1); // selected sheets
    b.u16(0x0258); // tab bar width ratio
    b.endRecord(r);

    r = b.beginRecord(RecDateMode);
    b.u16(0); // 1900 date system
    b.endRecord(r);

    for (int f = 0; f < 5; ++f) {
        const bool bold = f == 4;
        r = b.beginRecord(RecFont);
        b.u16(200); // 10 pt in twips
        b.u16(bold ? 0x0001 : 0); // the old bold bit, still read by some readers
        b.u16(0x7FFF); // automatic colour
        b.u16(bold ? 700 : 400);
        b.u16(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        shortString(b, u"Arial"_s);
        b.endRecord(r);
    }
    static_assert(FontBold == 5);

    // Dates as the grid shows them in this locale, not in the reader's.
    const QLocale locale;
    r = b.beginRecord(RecFormat);
    b.u16(FormatDateTime);
    longString(b, ExcelDateFormat(locale.dateTimeFormat(QLocale::ShortFormat)));
    b.endRecord(r);
    r = b.beginRecord(RecFormat);
    b.u16(FormatDate);
    longString(b, ExcelDateFormat(locale.dateFormat(QLocale::ShortFormat)));
    b.endRecord(r);
    for (qsizetype i = 0; i < m_customFormats.size(); ++i) {
        r = b.beginRecord(RecFormat);
        b.u16(quint16(FirstColumnFormat + i));
        longString(b, m_customFormats.at(i));
        b.endRecord(r);
    }

    auto xf = [&b](quint16 font, quint16 format, bool style, quint8 usedAttributes) {
        const qsizetype x = b.beginRecord(RecXf);
        b.u16(font);
        b.u16(format);
        b.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell format has style 0
        b.u8(0x20); // bottom aligned
        b.u8(0);
        b.u8(0);
        b.u8(usedAttributes);
        b.u32(0); // no borders
        b.u32(0);
        b.u16(0x20C0); // automatic pattern colours
        b.endRecord(x);
    };
    xf(0, 0, true, 0x00);
    for (int i = 1; i < XfStyleCount; ++i)
        xf(0, 0, true, 0xF4);
    xf(0, 0, false, 0x00); // XfDefault
    xf(FontBold, 0, false, 0x08); // XfHeader
    xf(0, FormatDate, false, 0x04); // XfDate
    xf(0, FormatDateTime, false, 0x04); // XfDateTime
    xf(0, FormatMoney, false, 0x04); // XfMoney
    for (qsizetype i = 0; i < m_customFormats.size(); ++i)
        xf(0, quint16(FirstColumnFormat + i), false, 0x04);

    r = b.beginRecord(RecStyle);
    b.u16(0x8000); // built-in style on XF 0
    b.u8(0); // "Normal"
    b.u8(0xFF);
    b.endRecord(r);

    for (const QString &name : sheetNames) {
        r = b.beginRecord(RecBoundSheet);
        m_sheetOffsetAt.append(b.size());
        b.u32(0); // filled in once the globals' size is known
        b.u8(0); // visible
        b.u8(0); // worksheet
        shortString(b, name);
        b.endRecord(r);
    }

    // Print_Titles of each sheet: its header row, repeated on every printed
    // page. A sheet-local built-in name refers through EXTERNSHEET to the
    // workbook's own sheets.
    const quint16 sheetCount = quint16(sheetNames.size());
    r = b.beginRecord(RecSupBook);
    b.u16(sheetCount);
    b.u16(0x0401); // this workbook
    b.endRecord(r);
    r = b.beginRecord(RecExternSheet);
    b.u16(sheetCount);
    for (quint16 i = 0; i < sheetCount; ++i) {
        b.u16(0); // the SUPBOOK above
        b.u16(i);
        b.u16(i);
    }
    b.endRecord(r);
    for (quint16 i = 0; i < sheetCount; ++i) {
        r = b.beginRecord(RecName);
        b.u16(0x0020); // built-in
        b.u8(0); // no key
        b.u8(1); // name length: the built-in's code
        b.u16(11); // formula size
        b.u16(0);
        b.u16(quint16(i + 1)); // local to sheet i
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0); // compressed characters
        b.u8(0x07); // Print_Titles
        b.u8(0x3B); // tArea3d
        b.u16(i); // EXTERNSHEET entry
        b.u16(m_headerRow);
        b.u16(m_headerRow);
        b.u16(0);
        b.u16(0x00FF); // every column: rows only
        b.endRecord(r);
    }

    writeSst(b);
    b.emptyRecord(RecEof);

    quint32 offset = quint32(b.size());
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        put32(b.data.data() + m_sheetOffsetAt.at(i), offset);
        offset += quint32(m_sheets.at(i).size());
    }
}

QList<QByteArray> WorkbookBuilder::pieces() const
{
    QList<QByteArray> all;
    all.append(m_globals.data);
    all.append(m_sheets);
    return all;
}

} // namespace

bool XlsWriter::IsNumberType(int metaTypeId)
{
    return StoredValue::isNumberType(metaTypeId);
}

QString XlsWriter::ClippedText(QString text)
{
    return SheetCells::ClippedText(std::move(text));
}

int XlsWriter::DisplayWidth(const QString &text, int cap)
{
    return SheetCells::DisplayWidth(text, cap);
}

qsizetype XlsWriter::DataRowsPerSheetWith(qsizetype headingLines)
{
    return DataRowsPerSheet - (headingLines > 0 ? headingLines + 1 : 0);
}

QStringList XlsWriter::SheetNames(const QString &sheetName, qsizetype rowCount, qsizetype headingLines)
{
    const qsizetype perSheet = DataRowsPerSheetWith(headingLines);
    const qsizetype count = std::max<qsizetype>(1, (rowCount + perSheet - 1) / perSheet);
    QStringList names;
    for (qsizetype i = 1; i <= count; ++i)
        names << SheetCells::SheetName(sheetName, i == 1 ? QString() : u" (%1)"_s.arg(i));
    return names;
}

bool XlsWriter::Write(const QString &fileName, const QString &sheetName, const QStringList &captions,
                      const QList<QVector<QVariant>> &rows, QString *errorText, const QStringList &headings,
                      const QStringList &displayFormats)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };

    qsizetype columns = captions.size();
    for (const QVector<QVariant> &row : rows)
        columns = std::max(columns, row.size());
    if (columns > MaxColumns)
        return fail(u"Cannot export %1 columns: an Excel sheet holds at most %2."_s.arg(columns).arg(MaxColumns));

    const QStringList names = SheetNames(sheetName, rows.size(), headings.size());
    const qsizetype perSheet = DataRowsPerSheetWith(headings.size());
    WorkbookBuilder builder(captions, rows, int(columns), headings, displayFormats);
    for (qsizetype s = 0; s < names.size(); ++s) {
        const qsizetype first = s * perSheet;
        builder.buildSheet(first, std::min(rows.size(), first + perSheet), s == 0);
    }
    builder.buildGlobals(names);
    const QList<QByteArray> pieces = builder.pieces();
    qint64 size = 0;
    for (const QByteArray &p : pieces)
        size += p.size();
    if (size > 0x7FFFFFFF)
        return fail(u"Cannot export: the workbook would exceed the size an Excel file can hold."_s);

    return SafeFile::Write(
        fileName, [&pieces](QIODevice &out) { return WriteCompoundFile(out, pieces); }, errorText);
}
