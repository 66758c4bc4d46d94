/*
 * Writes workbooks with XlsWriter into temporary folders, reads them back as JSON through
 * read_xls.py, and compares what was written with what the reader found. initTestCase finds the
 * script and an interpreter, and each test that reads a file back skips when no interpreter was
 * found. roundTrip checks every cell, its kind and its boldness through sameCell. The splitting
 * test checks only a per-sheet summary. SheetNames is checked directly, and the failure cases
 * check that a refused write leaves the folder and an existing file exactly as they were.
 */
#include "core/values/Money.h"
#include "TestLayout.h"
#include "core/writers/XlsWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

using Rows = QList<QVector<QVariant>>;

// Files are read back by xlrd, an independent reader, through read_xls.py.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private:
    // Set in initTestCase; the tests that read a file back skip when it is empty.
    QString m_python;
    QString m_script;

    // The plain form gives every row of every sheet; with summary it passes --summary, and
    // splitsRowsAcrossSheets then reads per-sheet fields such as first, last, sum0 and page
    // instead of all rows.
    bool readBack(const QString &file, bool summary, QJsonObject *out);
    // Builds failure messages: the value's text followed by its type name in brackets, or "null"
    // for an invalid variant.
    static QString describe(const QVariant &v) { return v.isValid() ? v.toString() + u" ("_s + QString::fromLatin1(v.typeName()) + u')' : u"null"_s; }
    static bool sameCell(const QVariant &written, const QJsonValue &read, bool header);

private Q_SLOTS:
    void initTestCase();
    void roundTrip();
    void emptyList();
    void splitsRowsAcrossSheets_data();
    void splitsRowsAcrossSheets();
    void sheetNames_data();
    void sheetNames();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
};

void TestXlsWriter::initTestCase()
{
    // QFINDTESTDATA gives an empty string when the file is not found, and the failed check then
    // stops the whole test case.
    m_script = QFINDTESTDATA("read_xls.py");
    QVERIFY2(!m_script.isEmpty(), "read_xls.py not found beside the test source");
    m_python = PythonWith(u"xlrd"_s);
}

bool TestXlsWriter::readBack(const QString &file, bool summary, QJsonObject *out)
{
    return ReadBackJson(m_python, m_script, summary ? QStringList{file, u"--summary"_s} : QStringList{file}, out);
}

// The expected JSON cell follows the written type: header cells must be bold and body cells not,
// and the kind must be "number", "text", "bool", "date" or "error" to match.
bool TestXlsWriter::sameCell(const QVariant &written, const QJsonValue &read, bool header)
{
    // Invalid variants, null variants (such as a null double from a NULL column) and empty strings
    // all count as a blank cell, so no kind or boldness is checked for them.
    if (!written.isValid() || written.isNull() || (written.typeId() == QMetaType::QString && written.toString().isEmpty()))
        return read.isNull();
    const QJsonObject cell = read.toObject();
    if (cell.value(u"bold"_s).toBool() != header)
        return false;
    const QString kind = cell.value(u"t"_s).toString();
    const QJsonValue value = cell.value(u"v"_s);
    // Money is compared as Money after converting the read double back, not as a double.
    if (written.typeId() == qMetaTypeId<Money>())
        return kind == u"number"_s && Money::fromDouble(value.toDouble()) == written.value<Money>();
    switch (written.typeId()) {
    case QMetaType::QString:
        return kind == u"text"_s && value.toString() == written.toString();
    case QMetaType::Bool:
        return kind == u"bool"_s && value.toBool() == written.toBool();
    case QMetaType::QDate: {
        // xlrd will not convert serials before March 1900 (Excel counts a 29 February 1900);
        // Excel shows serial 1 as 1 January 1900.
        const QDate date = written.toDate();
        // Worked examples: 1 January 1900 is 0 days in, giving serial 1; 28 February 1900 is 58
        // days in, giving serial 59.
        if (date < QDate(1900, 3, 1))
            return kind == u"date"_s && cell.value(u"serial"_s).toDouble() == QDate(1900, 1, 1).daysTo(date) + 1;
        return kind == u"date"_s && value.toString() == date.toString(Qt::ISODate);
    }
    case QMetaType::QDateTime:
        // Date-times are compared to the second, with no zone and no milliseconds.
        return kind == u"date"_s && value.toString() == written.toDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    case QMetaType::Double:
        // NaN and the infinities must come back as a #NUM! error cell. -1e300 is finite and is
        // expected as a plain number.
        if (!std::isfinite(written.toDouble()))
            return kind == u"error"_s && value.toString() == u"#NUM!"_s;
        return kind == u"number"_s && value.toDouble() == written.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Integers are compared through double, so values up to 2^40, as used in roundTrip,
        // compare exactly.
        return kind == u"number"_s && value.toDouble() == written.toDouble();
    default: // any other type is kept as its text
        // For example, the QTime(8, 30) in the first row must come back as the text
        // QTime::toString gives.
        return kind == u"text"_s && value.toString() == written.toString();
    }
}

void TestXlsWriter::roundTrip()
{
    if (m_python.isEmpty())
        QSKIP("python3 with the xlrd module is needed to read the file back (Debian package python3-xlrd)");

    // The eighth caption is empty, so sameCell expects a blank cell at the head of that column.
    const QStringList captions{u"Date"_s, u"Description"_s, u"Income"_s, u"Expense"_s, u"Count"_s,
                               u"Flag"_s, u"房租"_s, QString()};
    // 304 Latin-1 characters. longWide is also 304 characters, 300 of them Chinese.
    const QString longText = QString(300, u'x') + u"-end"_s;
    const QString longWide = u"房租"_s.repeated(150) + u"-end"_s;
    const QVariant noValue;
    const QVariant dbNull(QMetaType::fromType<double>()); // what a NULL column gives
    // Builds a Money cell from its decimal text.
    auto m = [](const char *text) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(text))); };

    // Rows shorter than the captions leave their trailing cells blank, and the final empty row
    // still counts in nrows.
    Rows rows{
        {QDate(2024, 3, 15), u"房租"_s, m("1234.5678"), m("-42.1"), 42, true, u"Ünïcödé ok"_s, QTime(8, 30)},
        {QDate(2099, 12, 31), longText, m("-0.0001"), m("0"), -7, false, longWide},
        {QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)), noValue, m("123456789012.3456"), dbNull,
         536870911, QString(), 0.5},
        {QDate(1900, 3, 1), u"count"_s, m("99.99"), m("-1234567.89"), 536870912, -536870912, 1.0 / 3},
        {QDate(1900, 1, 1), u"count"_s, 12.34, -0.05, qlonglong(1) << 40, -1e300,
         std::numeric_limits<double>::quiet_NaN()},
        {QDate(1900, 2, 28), u"Ignore"_s},
        {},
    };
    // Long distinct strings, Latin-1 and Chinese, spill the shared string table
    // over several CONTINUE records, splitting strings at the record boundaries.
    for (int i = 0; i < 60; ++i) {
        // Odd i gives 240 Chinese characters and even i gives 230 repeated letters. The appended
        // number makes every string distinct, so none is shared in the table.
        const QString text = (i % 2 ? u"收支明细"_s.repeated(60) : QString(230, QChar(u'a' + i % 26)))
            + QString::number(i);
        // Money values run from -99999 units at i = 0 to positive from i = 9 (9 × 12345 − 99999 =
        // 11106).
        rows.append({QDate(2024, 1, 1).addDays(i), text, QVariant::fromValue(Money::fromUnits(i * 12345 - 99999))});
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(u"march.xls"_s);
    // The stale text proves Write clears the error on success.
    QString error = u"stale"_s;
    QVERIFY(XlsWriter::Write(file, u"Due 收支"_s, captions, rows, &error));
    QVERIFY(error.isEmpty());

    QJsonObject book;
    QVERIFY(readBack(file, false, &book));
    QVERIFY2(book.value(u"sst_continues"_s).toInt() >= 2, "the test strings should fill several CONTINUE records");
    const QJsonArray sheets = book.value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets.at(0).toObject();
    QCOMPARE(sheet.value(u"name"_s).toString(), u"Due 收支"_s);
    // 67 data rows plus the header row give 68.
    QCOMPARE(sheet.value(u"nrows"_s).toInt(), rows.size() + 1);
    QCOMPARE(sheet.value(u"ncols"_s).toInt(), captions.size());

    const QJsonArray read = sheet.value(u"rows"_s).toArray();
    // Captions are checked with header set, so each must be bold.
    for (int c = 0; c < captions.size(); ++c)
        QVERIFY2(sameCell(captions.at(c), read.at(0).toArray().at(c), true), qPrintable(u"caption %1"_s.arg(c)));
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = read.at(r + 1).toArray();
        for (int c = 0; c < captions.size(); ++c) {
            // Columns past a short row's end are expected blank.
            const QVariant written = c < rows.at(r).size() ? rows.at(r).at(c) : QVariant();
            QVERIFY2(sameCell(written, cells.at(c), false),
                     qPrintable(u"row %1 column %2: wrote %3, read %4"_s.arg(r).arg(c).arg(
                         describe(written), QString::fromUtf8(QJsonDocument(QJsonArray{cells.at(c)}).toJson(QJsonDocument::Compact)))));
        }
    }
}

// The export of an empty due list: a small workbook with the header alone.
void TestXlsWriter::emptyList()
{
    if (m_python.isEmpty())
        QSKIP("python3 with the xlrd module is needed to read the file back (Debian package python3-xlrd)");
    QTemporaryDir dir;
    const QString file = dir.filePath(u"empty.xls"_s);
    QString error;
    // No data rows at all; the write must still succeed.
    QVERIFY2(XlsWriter::Write(file, u"Due"_s, {u"Date"_s, u"Description"_s}, Rows(), &error), qPrintable(error));
    QJsonObject book;
    QVERIFY(readBack(file, false, &book));
    const QJsonArray sheets = book.value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonArray rows = sheets.at(0).toObject().value(u"rows"_s).toArray();
    // Only the header row is present.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).toArray().at(1).toObject().value(u"v"_s).toString(), u"Description"_s);
}

// Per row: data rows written, extra double columns, expected nrows of each sheet (header and
// heading rows included), whether DIFAT sectors are expected, and the heading lines. For three
// sheets, 140000 − 2 × 65535 = 8930 rows plus a header gives 8931.
void TestXlsWriter::splitsRowsAcrossSheets_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("fractionColumns");
    QTest::addColumn<QList<int>>("sheetRows");
    QTest::addColumn<bool>("needsDifat");
    QTest::addColumn<QStringList>("headings");

    // 65535 data rows plus the header make exactly 65536.
    QTest::newRow("fills one sheet") << 65535 << 0 << QList<int>{65536} << false << QStringList();
    // The first sheet holds 65535 data rows; the second holds a header and the one row left over.
    QTest::newRow("one row over") << 65536 << 0 << QList<int>{65536, 2} << false << QStringList();
    // Enough 8-byte numbers for more than 109 FAT sectors.
    QTest::newRow("three sheets, large file") << 140000 << 3 << QList<int>{65536, 65536, 8931} << true << QStringList();
    // Heading lines and their empty row stand above the header of every sheet and take its rows.
    const QStringList lines{u"Book: Home"_s, u"Period: 3/1/30 to 3/31/30"_s, u"Groups: all"_s};
    // Three heading lines, an empty row and the header take 5 rows, and 65531 + 5 = 65536.
    QTest::newRow("headings fill one sheet") << 65531 << 0 << QList<int>{65536} << false << lines;
    // The second sheet repeats the 5 rows above its single data row, giving 6.
    QTest::newRow("headings, one row over") << 65532 << 0 << QList<int>{65536, 6} << false << lines;
}

void TestXlsWriter::splitsRowsAcrossSheets()
{
    QFETCH(int, rowCount);
    QFETCH(int, fractionColumns);
    QFETCH(QList<int>, sheetRows);
    QFETCH(bool, needsDifat);
    QFETCH(QStringList, headings);
    if (m_python.isEmpty())
        QSKIP("python3 with the xlrd module is needed to read the file back (Debian package python3-xlrd)");

    QStringList captions{u"No"_s};
    for (int c = 1; c <= fractionColumns; ++c)
        captions << u"Part %1"_s.arg(c);
    // Each value tells its row and column. For example, row 10 column 2 is 10.666…, and column 0
    // is the row number itself.
    auto cell = [](int row, int col) { return col == 0 ? double(row) : row + col / 3.0; };
    Rows rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < captions.size(); ++c)
            row << (c == 0 ? QVariant(r) : QVariant(cell(r, c)));
        rows << row;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(u"big.xls"_s);
    QString error;
    QVERIFY2(XlsWriter::Write(file, u"Due"_s, captions, rows, &error, headings), qPrintable(error));

    QJsonObject book;
    // The summary form is used because listing every row of 140000 would be large.
    QVERIFY(readBack(file, true, &book));
    // Only the large case is expected to need DIFAT sectors.
    QCOMPARE(book.value(u"difat_sectors"_s).toInt() > 0, needsDifat);
    const QJsonArray sheets = book.value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), sheetRows.size());
    int first = 0;
    for (int s = 0; s < sheets.size(); ++s) {
        const QJsonObject sheet = sheets.at(s).toObject();
        QCOMPARE(sheet.value(u"name"_s).toString(), s == 0 ? u"Due"_s : u"Due (%1)"_s.arg(s + 1));
        QCOMPARE(sheet.value(u"nrows"_s).toInt(), sheetRows.at(s));
        QCOMPARE(sheet.value(u"headings"_s).toVariant().toStringList(), headings);
        // Each sheet prints its own header row on every page, A4 across, one page wide.
        const int headerRow = int(headings.isEmpty() ? 0 : headings.size() + 1);
        const QJsonObject page = sheet.value(u"page"_s).toObject();
        QCOMPARE(page.value(u"title_rows"_s).toArray(), QJsonArray({headerRow, headerRow}));
        QCOMPARE(page.value(u"paper"_s).toInt(), 9);
        QVERIFY(page.value(u"landscape"_s).toBool() && page.value(u"fit_to_page"_s).toBool());
        const QJsonArray header = sheet.value(u"header"_s).toArray();
        QCOMPARE(header.size(), captions.size());
        for (int c = 0; c < captions.size(); ++c)
            QCOMPARE(header.at(c).toObject().value(u"v"_s).toString(), captions.at(c));

        // The last data row index: nrows minus the header and the heading rows, minus one. For
        // "one row over", sheet 1 ends at 65536 − 2 = 65534 and sheet 2 at 65535 + 2 − 2 = 65535.
        const int last = first + sheetRows.at(s) - 2 - int(headings.isEmpty() ? 0 : headings.size() + 1);
        const QJsonArray firstRow = sheet.value(u"first"_s).toArray();
        const QJsonArray lastRow = sheet.value(u"last"_s).toArray();
        for (int c = 0; c < captions.size(); ++c) {
            QCOMPARE(firstRow.at(c).toObject().value(u"v"_s).toDouble(), cell(first, c));
            QCOMPARE(lastRow.at(c).toObject().value(u"v"_s).toDouble(), cell(last, c));
        }
        // Every row in between is there once: the row numbers add up.
        QCOMPARE(sheet.value(u"sum0"_s).toDouble(), (double(first) + last) * (last - first + 1) / 2);
        // The next sheet starts right after this one, so no row is skipped or repeated.
        first = last + 1;
    }
    // The sheets together hold all written rows.
    QCOMPARE(first, rowCount);
}

// rowCount is the number of data rows; expected lists the names of every sheet needed.
void TestXlsWriter::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qlonglong>("rowCount");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no rows") << u"Due"_s << 0LL << QStringList{u"Due"_s};
    // 131070 is exactly two sheets of 65535 data rows.
    QTest::newRow("two full sheets") << u"Due"_s << 131070LL << QStringList{u"Due"_s, u"Due (2)"_s};
    QTest::newRow("one row more") << u"Due"_s << 131071LL << QStringList{u"Due"_s, u"Due (2)"_s, u"Due (3)"_s};
    QTest::newRow("characters Excel forbids") << u"a/b:c[1]*?\\"_s << 1LL << QStringList{u"a_b_c_1____"_s};
    QTest::newRow("apostrophes at the ends") << u"'Due'"_s << 1LL << QStringList{u"Due"_s};
    // An empty name falls back to "Sheet".
    QTest::newRow("empty") << QString() << 1LL << QStringList{u"Sheet"_s};
    // Names are cut to 31 characters, and the first one is cut to 27 so that " (2)" still fits
    // within 31.
    QTest::newRow("long name leaves room for the number")
        << QString(40, u'x') << 70000LL << QStringList{QString(31, u'x'), QString(27, u'x') + u" (2)"_s};
}

void TestXlsWriter::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(qlonglong, rowCount);
    QFETCH(QStringList, expected);
    // Pure name computation; no file is written.
    QCOMPARE(XlsWriter::SheetNames(name, rowCount), expected);
}

// target is relative to a temporary folder set up with plain.txt, existing.xls and a folder named
// folder.xls. The last row aims at the existing file with one column too many.
void TestXlsWriter::failureLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("columns");

    QTest::newRow("folder does not exist") << u"no/such/folder/x.xls"_s << 3;
    QTest::newRow("parent is a file") << u"plain.txt/x.xls"_s << 3;
    QTest::newRow("target is a folder") << u"folder.xls"_s << 3;
    QTest::newRow("more columns than a sheet has") << u"existing.xls"_s << XlsWriter::MaxColumns + 1;
}

void TestXlsWriter::failureLeavesNothingBehind()
{
    QFETCH(QString, target);
    QFETCH(int, columns);

    QTemporaryDir dir;
    // Creates a file holding "old contents", so a later overwrite would show.
    auto makeFile = [&](const QString &name) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    };
    makeFile(u"plain.txt"_s);
    makeFile(u"existing.xls"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"folder.xls"_s));
    // A listing taken before the write, so a stray temporary or partial file would show.
    const QStringList before = FilesBelow(dir.path());

    QStringList captions;
    QVector<QVariant> row;
    for (int c = 0; c < columns; ++c) {
        captions << u"C%1"_s.arg(c);
        // One Money cell per column in a single data row.
        row << QVariant::fromValue(Money::fromUnits(c));
    }
    QString error;
    QVERIFY(!XlsWriter::Write(dir.filePath(target), u"Due"_s, captions, Rows{row}, &error));
    QVERIFY(!error.isEmpty());
    // The failed write must add and remove nothing in the folder.
    QCOMPARE(FilesBelow(dir.path()), before);
    QFile existing(dir.filePath(u"existing.xls"_s));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // The existing file must keep its old bytes.
    QCOMPARE(existing.readAll(), QByteArray("old contents"));
}

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
