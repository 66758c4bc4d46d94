#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Writes a table as an Excel 97-2003 workbook: BIFF8 records in the "Workbook"
// stream of a compound file. Cells by value type: QString as text, Money, double
// and integers as numbers, QDate/QDateTime as dates, bool as a boolean; a null
// value leaves the cell empty. Other types are written as their text.
class XlsWriter
{
public:
    // A BIFF8 sheet holds 65,536 rows; one of them is the header.
    static constexpr qsizetype MaxSheetRows = 65536;
    static constexpr qsizetype DataRowsPerSheet = MaxSheetRows - 1;
    static constexpr int MaxColumns = 256;
    // Excel keeps at most this many characters in a cell.
    static constexpr int MaxTextLength = 32767;

    // Writes the captions as a header row, then every row. Rows that do not fit on
    // one sheet continue on "name (2)", "name (3)", ... each with the header repeated.
    // The file is replaced atomically; on failure it is left as it was and
    // errorText says why.
    // Heading lines, when given, fill the first column above the header on every
    // sheet, followed by one empty row. Numbers of a column with a display
    // pattern (as the grid's, "#,###.##") take its Excel format as the .xlsx does.
    static bool Write(const QString &fileName, const QString &sheetName, const QStringList &captions,
                      const QList<QVector<QVariant>> &rows, QString *errorText = nullptr,
                      const QStringList &headings = {}, const QStringList &displayFormats = {});

    // Whether a value of this meta type is written as a number (Money aside).
    static bool IsNumberType(int metaTypeId);
    // A cell's text cut to MaxTextLength at a character boundary; both workbook writers use it.
    static QString ClippedText(QString text);
    // Approximate display width in characters, East Asian characters counting
    // double, counted no further than cap.
    static int DisplayWidth(const QString &text, int cap);

    // The names of the sheets that Write gives rowCount data rows.
    static QStringList SheetNames(const QString &sheetName, qsizetype rowCount, qsizetype headingLines = 0);
    // The data rows one sheet holds below its heading lines and header.
    static qsizetype DataRowsPerSheetWith(qsizetype headingLines);
};
