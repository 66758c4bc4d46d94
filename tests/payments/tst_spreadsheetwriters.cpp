/*
 * Tests the XLSX and CSV writers by writing into temporary folders and checking the results. XLSX
 * files are read back through read_sheet.py with ReadBackJson. CSV files are checked byte for byte
 * and also read back. The tests also cover the translation of grid number patterns into Excel
 * formats, and failing writes, which must leave the folder exactly as it was. initTestCase must
 * run first, because readBack depends on the script and interpreter paths it sets.
 */
#include "core/writers/CsvWriter.h"
#include "core/values/Money.h"
#include "TestLayout.h"
#include "core/writers/XlsxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Rows = QList<QVector<QVariant>>;

// Files are read back by independent readers (openpyxl, Python's csv module)
// through read_sheet.py.
class TestSpreadsheetWriters : public QObject
{
    Q_OBJECT

private:
    // Interpreter path from PythonWith; readBack only warns when it is empty and still attempts
    // the read.
    QString m_python;
    // Path of read_sheet.py found by QFINDTESTDATA; initTestCase fails the run if it is empty.
    QString m_script;

    // Runs the script on one file and fills out with its JSON; the result is whatever ReadBackJson
    // reports.
    bool readBack(const QString &file, QJsonObject *out);
    // Wraps parsed decimal text as a Money variant, so cells carry the Money type rather than a
    // double and the writers format them as amounts.
    static QVariant money(const char *text) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(text))); }

private Q_SLOTS:
    void initTestCase();
    void excelNumberFormat_data();
    void excelNumberFormat();
    void xlsxRoundTrip();
    void xlsxFailureLeavesNothingBehind_data();
    void xlsxFailureLeavesNothingBehind();
    void csvRoundTrip();
    void csvTextLikeAFormula_data();
    void csvTextLikeAFormula();
};

void TestSpreadsheetWriters::initTestCase()
{
    m_script = QFINDTESTDATA("read_sheet.py");
    QVERIFY2(!m_script.isEmpty(), "read_sheet.py not found beside the test source");
    // May yield an empty path; that is reported per test in readBack rather than failing here.
    m_python = PythonWith(u"openpyxl"_s);
}

bool TestSpreadsheetWriters::readBack(const QString &file, QJsonObject *out)
{
    // Only a warning, so the calling QVERIFY fails with this hint already printed.
    if (m_python.isEmpty())
        qWarning("python3 with the openpyxl module is needed to read the files back (Debian package python3-openpyxl)");
    return ReadBackJson(m_python, m_script, {file}, out);
}

// Each row gives a grid pattern, whether the column holds Money, and the Excel format expected.
void TestSpreadsheetWriters::excelNumberFormat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("expected");

    // Optional decimals "##" become fixed "00", the integer part gets a forced 0, and an empty
    // zero section is appended, which Excel shows as a blank cell.
    QTest::newRow("due amounts") << u"#,###.##"_s << true << u"#,##0.00;-#,##0.00;"_s;
    QTest::newRow("totals") << u"#,###.00"_s << true << u"#,##0.00"_s;
    QTest::newRow("plain amount") << u"#.##"_s << true << u"0.00;-0.00;"_s;
    QTest::newRow("pattern on a double") << u"#,###.##"_s << false << u"#,##0.00;-#,##0.00;"_s;
    // Without a pattern, Money gets grouped two decimals while a plain number gets General.
    QTest::newRow("money without pattern") << QString() << true << u"#,##0.00"_s;
    QTest::newRow("number without pattern") << QString() << false << u"General"_s;
    QTest::newRow("no decimals") << u"#,###"_s << false << u"#,##0;-#,##0;"_s;
    QTest::newRow("four decimals") << u"0.0000"_s << true << u"0.0000"_s;
    QTest::newRow("leading zeros") << u"000"_s << false << u"000"_s;
    QTest::newRow("grouped leading zeros") << u"#,#00.0"_s << false << u"#,#00.0"_s;
    QTest::newRow("text after") << u"#,##0.00 \"CNY\""_s << true << u"#,##0.00 \"CNY\""_s;
    // Single-quoted literal text is rewritten with double quotes, as Excel expects.
    QTest::newRow("single-quoted text") << u"'¥'#,###.00"_s << true << u"\"¥\"#,##0.00"_s;
    // A double quote inside the literal ends the quoted run and is written backslash-escaped.
    QTest::newRow("quote inside text") << u"#.## 'in\"'"_s << false
                                       << u"0.00 \"in\"\\\"\"\";-0.00 \"in\"\\\"\"\";"_s;
    // A bare % would make Excel scale by 100, so it is quoted as literal text.
    QTest::newRow("characters Excel interprets") << u"0%"_s << false << u"0\"%\""_s;
    QTest::newRow("negatives in brackets") << u"#,###.00;(#,###.00)"_s << true << u"#,##0.00;(#,##0.00)"_s;
    // An empty negative section is filled with the positive section prefixed by a minus sign.
    QTest::newRow("empty negative section")
        << u"#,###.00;;\"nil\""_s << true << u"#,##0.00;-#,##0.00;\"nil\""_s;
    // Here a trailing empty zero section is dropped instead of kept.
    QTest::newRow("empty zero section") << u"#,###.00;-#,###.00;"_s << true << u"#,##0.00;-#,##0.00"_s;
    // A semicolon inside quotes is not a section separator.
    QTest::newRow("semicolon in quotes") << u"0.0 'a;b'"_s << false << u"0.0 \"a;b\""_s;
    // A pattern that is not numeric yields General.
    QTest::newRow("a date's pattern") << u"short date"_s << false << u"General"_s;
}

void TestSpreadsheetWriters::excelNumberFormat()
{
    QFETCH(QString, pattern);
    QFETCH(bool, money);
    QFETCH(QString, expected);
    QCOMPARE(XlsxWriter::ExcelNumberFormat(pattern, money), expected);
}

void TestSpreadsheetWriters::xlsxRoundTrip()
{
    // Dates take the grid's short format of the program's locale.
    const QLocale before;
    // The German short format gives the "dd.mm.yy" formats expected below; the guard restores the
    // previous default so later tests are unaffected.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    const QList<SheetColumn> columns{
        {u"Date"_s, QString()},         {u"Description"_s, QString()}, {u"Income"_s, u"#,###.##"_s},
        {u"Balance"_s, u"#,###.00"_s}, {u"Rate"_s, u"#.##"_s},         {u"Count"_s, QString()},
        {u"Paid"_s, QString()},         {u"收支 时间"_s, QString()},
    };
    // The format of a number cell per column; dates have their own, text and booleans none.
    const QStringList numberFormats{u"-"_s, u"-"_s, u"#,##0.00;-#,##0.00;"_s, u"#,##0.00"_s, u"0.00;-0.00;"_s, u"General"_s,
                                    u"-"_s, u"-"_s};
    // 40000 characters is over Excel's 32767-character cell limit, so the cell is truncated, and
    // it pushes the column width to its 60 cap.
    const QString longText = QString(40000, u'x');
    // isNull() is true for this variant, so the cell is expected to be empty.
    const QVariant dbNull(QMetaType::fromType<double>()); // what a NULL column gives
    const Rows rows{
        {QDate(2024, 3, 15), u"房租 March"_s, money("1234.5678"), money("-42.1"), 0.125, 42, true,
         QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30))},
        {QDate(1900, 2, 28), longText, money("0"), QVariant(), dbNull, -7, false, QDate(1899, 12, 31)},
        {QVariant(), u"Total income"_s, money("1234.5678")},
        {QVariant(), u"Total expense"_s, QVariant(), money("-42.1")},
    };
    // What each written cell reads back as: kind, value and number format; null for empty.
    auto expected = [&](int r, int c) -> QJsonValue {
        // value() returns an invalid variant past a short row's end, so rows 3 and 4 expect empty
        // trailing cells.
        const QVariant v = rows.at(r).value(c);
        if (v.isNull())
            return QJsonValue();
        // Money is a custom type, so it is checked before the switch over built-in type ids; it
        // reads back as its double value.
        if (v.typeId() == qMetaTypeId<Money>())
            return QJsonObject{{u"t"_s, u"number"_s}, {u"v"_s, v.value<Money>().toDouble()}, {u"fmt"_s, numberFormats.at(c)}};
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Double:
            return QJsonObject{{u"t"_s, u"number"_s}, {u"v"_s, v.toDouble()}, {u"fmt"_s, numberFormats.at(c)}};
        case QMetaType::Bool:
            return QJsonObject{{u"t"_s, u"bool"_s}, {u"v"_s, v.toBool()}, {u"fmt"_s, u"General"_s}};
        case QMetaType::QDateTime:
            // Only one QDateTime appears in rows, so its value is spelled out here.
            return QJsonObject{{u"t"_s, u"date"_s}, {u"v"_s, u"2024-03-15T13:45:30"_s}, {u"fmt"_s, u"dd.mm.yy hh:mm"_s}};
        case QMetaType::QDate:
            // 1899-12-31 becomes text, while 1900-02-28 is still written as a date.
            if (v.toDate().year() < 1900) // before Excel's calendar: kept as text
                return QJsonObject{{u"t"_s, u"text"_s}, {u"v"_s, u"1899-12-31"_s}, {u"fmt"_s, u"General"_s}};
            return QJsonObject{{u"t"_s, u"date"_s}, {u"v"_s, v.toDate().toString(Qt::ISODate)}, {u"fmt"_s, u"dd.mm.yy"_s}};
        default:
            // 32767 is Excel's per-cell character limit.
            return QJsonObject{{u"t"_s, u"text"_s}, {u"v"_s, v.toString().left(32767)}, {u"fmt"_s, u"General"_s}};
        }
    };

    QTemporaryDir dir;
    const QString file = dir.filePath(u"due.xlsx"_s);
    // A pre-existing file checks that Write replaces it rather than refusing or appending.
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old contents") > 0);
    old.close();
    // Starting from a non-empty error proves that a successful Write clears it.
    QString error = u"stale"_s;
    QVERIFY2(XlsxWriter::Write(file, u"Due: 2024/03"_s, columns, rows, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    // The old file is replaced; no temporary file of ours or of the library is left.
    QCOMPARE(FilesBelow(dir.path()), QStringList{u"due.xlsx"_s});

    QJsonObject book;
    QVERIFY(readBack(file, &book));
    const QJsonArray sheets = book.value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets.at(0).toObject();
    // ':' and '/' are not allowed in Excel sheet names; each becomes '_', so "Due: 2024/03" reads
    // back as "Due_ 2024_03".
    QCOMPARE(sheet.value(u"name"_s).toString(), u"Due_ 2024_03"_s);
    // The header row is frozen.
    QCOMPARE(sheet.value(u"freeze_panes"_s).toString(), u"A2"_s);

    const QJsonArray read = sheet.value(u"rows"_s).toArray();
    // The read-back has one extra row for the captions.
    QCOMPARE(read.size(), rows.size() + 1);
    const QJsonArray header = read.at(0).toArray();
    QCOMPARE(header.size(), columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const QJsonObject cell = header.at(c).toObject();
        QCOMPARE(cell.value(u"v"_s).toString(), columns.at(c).caption);
        QVERIFY2(cell.value(u"bold"_s).toBool(), qPrintable(columns.at(c).caption));
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = read.at(r + 1).toArray();
        for (int c = 0; c < columns.size(); ++c) {
            QJsonValue got = cells.at(c);
            // Empty cells read back as null rather than objects; for written cells the bold flag
            // is removed so the rest compares equal to expected().
            if (got.isObject()) {
                QJsonObject o = got.toObject();
                QVERIFY2(!o.take(u"bold"_s).toBool(), qPrintable(u"row %1 column %2 is bold"_s.arg(r).arg(c)));
                got = o;
            }
            // The message is cut to 200 characters because the 40000-character cell would flood
            // the log.
            QVERIFY2(got == expected(r, c),
                     qPrintable(u"row %1 column %2: read %3"_s.arg(r).arg(c).arg(QString::fromUtf8(
                         QJsonDocument(QJsonArray{got}).toJson(QJsonDocument::Compact)).left(200))));
        }
    }

    // Widths: about 1.1 characters per character shown, within 8 and 60; the
    // library adds less than one for the cell's padding.
    const QJsonArray widths = sheet.value(u"widths"_s).toArray();
    QCOMPARE(widths.size(), columns.size());
    // Accepts [w, w+1) to allow for the library's padding.
    auto near = [&](int c, double w) { return widths.at(c).toDouble() >= w && widths.at(c).toDouble() < w + 1; };
    // 10 characters × 1.1 = 11.
    QVERIFY2(near(0, 11), "a date: 10 characters");
    QVERIFY2(near(1, 60), "a long text: at most 60");
    // 8 × 1.1 = 8.8, so the width falls in the band starting at 9.
    QVERIFY2(near(2, 9), "1,234.57 in the column's pattern: 8 characters");
    QVERIFY2(near(5, 8), "short contents: at least 8");
    // 19 × 1.1 = 20.9, so the width falls in the band starting at 21.
    QVERIFY2(near(7, 21), "a date and time: 19 characters");
}

// Rows give a target relative to the temporary folder, the sheet size, and text the error must
// contain; an empty reason matches any error.
void TestSpreadsheetWriters::xlsxFailureLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder does not exist") << u"no/such/x.xlsx"_s << 1 << 3 << QString();
    QTest::newRow("parent is a file") << u"plain.txt/x.xlsx"_s << 1 << 3 << QString();
    QTest::newRow("read-only folder") << u"locked/x.xlsx"_s << 1 << 3 << QString();
    // Fails only when the finished workbook is to replace the target.
    QTest::newRow("target is a folder") << u"folder.xlsx"_s << 1 << 3 << QString();
    // One data row over the limit; the error must name the 1048575-row limit.
    QTest::newRow("more rows than a sheet has")
        << u"existing.xlsx"_s << int(XlsxWriter::MaxDataRows) + 1 << 3 << u"1048575 rows"_s;
    // One column past Excel's 16384-column limit.
    QTest::newRow("more columns than a sheet has")
        << u"existing.xlsx"_s << 1 << XlsxWriter::MaxColumns + 1 << u"16384 columns"_s;
}

void TestSpreadsheetWriters::xlsxFailureLeavesNothingBehind()
{
    QFETCH(QString, target);
    QFETCH(int, rowCount);
    QFETCH(int, columnCount);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    auto makeFile = [&](const QString &name) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    };
    makeFile(u"plain.txt"_s);
    makeFile(u"existing.xlsx"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"folder.xlsx"_s));
    const QString locked = dir.filePath(u"locked"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
    // Owner read and execute without write, so nothing can be created inside.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Restores write permission so QTemporaryDir can remove the folder afterwards.
    auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    // root ignores permission bits; if the probe can be created, the read-only case cannot be
    // tested and is skipped.
    if (target.startsWith(u"locked/"_s)) {
        QFile probe(locked + u"/probe"_s);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("the folder stays writable (running as root)");
        }
    }
    // Snapshot taken after setup, compared once the failed write returns.
    const QStringList before = FilesBelow(dir.path());

    QList<SheetColumn> columns;
    QVector<QVariant> row;
    // Every column gets a money pattern and every cell a Money value, so only the size triggers
    // the limits.
    for (int c = 0; c < columnCount; ++c) {
        columns.append({u"C%1"_s.arg(c), u"#,###.00"_s});
        row << QVariant::fromValue(Money::fromUnits(c));
    }
    // rowCount copies of the same row.
    const Rows rows(rowCount, row);
    const QString file = dir.filePath(target);
    QString error;
    QVERIFY(!XlsxWriter::Write(file, u"Due"_s, columns, rows, &error));
    // The error names the target in native separators, so users see their own path.
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(FilesBelow(dir.path()), before);
    // The pre-existing workbook must be untouched byte for byte.
    QCOMPARE(ReadFileBytes(dir.filePath(u"existing.xlsx"_s)), QByteArray("old contents"));
}

void TestSpreadsheetWriters::csvRoundTrip()
{
    const QStringList captions{u"Date"_s, u"Description"_s, u"Amount"_s, u"Rate"_s, u"Paid"_s, u"Count, total"_s};
    // The second row is one cell short, and its missing Count is written as an empty field.
    const Rows rows{
        {QDate(2024, 3, 15), u"He said \"hi\", then left"_s, money("-1234.5"), 0.1 + 0.2, true, 42},
        {QVariant(), u"line one\r\nline two\nthree\rfour"_s, money("1234567.89"), 1e-7, false},
        {QDate(2024, 12, 1), u"房租, 三月"_s, QVariant(), QVariant(QMetaType::fromType<double>()), QVariant(), -7},
    };
    // 0.1 + 0.2 is written as 0.3 and 1e-7 as 1e-07, the shortest forms printf's %g gives;
    // booleans become TRUE and FALSE and dates become ISO.
    const QList<QStringList> expectedRows{
        captions,
        {u"2024-03-15"_s, u"He said \"hi\", then left"_s, u"-1234.5"_s, u"0.3"_s, u"TRUE"_s, u"42"_s},
        {QString(), u"line one\r\nline two\nthree\rfour"_s, u"1234567.89"_s, u"1e-07"_s, u"FALSE"_s, QString()},
        {u"2024-12-01"_s, u"房租, 三月"_s, QString(), QString(), QString(), u"-7"_s},
    };
    // The file starts with a UTF-8 BOM and each record ends in CRLF. Fields with a comma, quote or
    // line break are quoted and inner quotes doubled, with line breaks kept verbatim inside
    // quotes.
    const QByteArray expectedBytes = "\xEF\xBB\xBF"
                                     "Date,Description,Amount,Rate,Paid,\"Count, total\"\r\n"
                                     "2024-03-15,\"He said \"\"hi\"\", then left\",-1234.5,0.3,TRUE,42\r\n"
                                     ",\"line one\r\nline two\nthree\rfour\",1234567.89,1e-07,FALSE,\r\n"
                                     "2024-12-01,\"房租, 三月\",,,,-7\r\n";

    QTemporaryDir dir;
    const QString file = dir.filePath(u"due.csv"_s);
    // Starting from a non-empty error proves that success clears it.
    QString error = u"stale"_s;
    QVERIFY2(CsvWriter::Write(file, captions, rows, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(ReadFileBytes(file), expectedBytes);

    QJsonObject csv;
    QVERIFY(readBack(file, &csv));
    QVERIFY(csv.value(u"bom"_s).toBool());
    const QJsonArray read = csv.value(u"rows"_s).toArray();
    QCOMPARE(read.size(), expectedRows.size());
    for (int r = 0; r < expectedRows.size(); ++r) {
        QStringList got;
        for (const QJsonValue &v : read.at(r).toArray())
            got << v.toString();
        QCOMPARE(got, expectedRows.at(r));
    }

    // A missing parent folder must fail and name the path, as for XLSX.
    const QString missing = dir.filePath(u"no/such/due.csv"_s);
    QVERIFY(!CsvWriter::Write(missing, captions, rows, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(missing)), qPrintable(error));
}

void TestSpreadsheetWriters::csvTextLikeAFormula_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QByteArray>("written");
    // The leading = gets a ' prefix; the embedded quotes then force the whole field to be quoted,
    // with quotes doubled.
    QTest::newRow("equals") << QVariant(u"=HYPERLINK(\"x\")"_s) << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
    QTest::newRow("plus") << QVariant(u"+1"_s) << QByteArray("'+1");
    QTest::newRow("minus") << QVariant(u"-2+3"_s) << QByteArray("'-2+3");
    QTest::newRow("at") << QVariant(u"@SUM(A1)"_s) << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << QVariant(u"\tx"_s) << QByteArray("'\tx");
    // The ' is added before the carriage return, and the line break forces quoting.
    QTest::newRow("carriage return") << QVariant(u"\rx"_s) << QByteArray("\"'\rx\"");
    // Only the first character decides; = later in the text is left alone.
    QTest::newRow("inside only") << QVariant(u"a=b"_s) << QByteArray("a=b");
    // Negative Money and int values are numbers, so their leading minus gets no prefix.
    QTest::newRow("negative amount") << QVariant::fromValue(money("-5")) << QByteArray("-5");
    QTest::newRow("negative number") << QVariant(-7) << QByteArray("-7");
}

// A text cell a spreadsheet would read as a formula is kept as text; numbers stay numbers.
void TestSpreadsheetWriters::csvTextLikeAFormula()
{
    QFETCH(QVariant, cell);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"cells.csv"_s);
    QString error;
    QVERIFY2(CsvWriter::Write(file, {u"Cell"_s}, {{cell}}, &error), qPrintable(error));
    QCOMPARE(ReadFileBytes(file), QByteArray("\xEF\xBB\xBF" "Cell\r\n") + written + "\r\n");
}

QTEST_GUILESS_MAIN(TestSpreadsheetWriters)
#include "tst_spreadsheetwriters.moc"
