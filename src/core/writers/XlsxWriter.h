#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct SheetColumn
{
    QString caption;
    // A Delphi-style pattern such as "#,###.##" for the numbers of the column.
    QString displayFormat;
};

// Writes a table as an Excel workbook (.xlsx) of one sheet. Cells by value type:
// QString as text, Money, double and integers as numbers in the column's
// format, QDate/QDateTime as dates, bool as a boolean; a null value leaves the
// cell empty. Other types are written as their text. The header row is bold
// and stays in view while scrolling.
class XlsxWriter
{
public:
    // A sheet holds 1,048,576 rows; one of them is the header.
    static constexpr qsizetype MaxDataRows = 1048575;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxTextLength = 32767;

    // Heading lines, when given, fill the first column above the table, then one
    // empty row; the header row follows. The file is replaced atomically; on
    // failure it is left as it was and errorText says why.
    static bool Write(const QString &fileName, const QString &sheetName, const QList<SheetColumn> &columns,
                      const QList<QVector<QVariant>> &rows, QString *errorText = nullptr,
                      const QStringList &headings = {});

    // The Excel number format for a display pattern: the same grouping and number
    // of decimals, always at least one integer digit ("#.##" gives "0.00"),
    // decimals kept as zeros since Excel cannot drop trailing zeros alone.
    // Without a pattern: "#,##0.00" for money, else "General". A pattern of '#'
    // placeholders only hides zero ("#,###.##" gives "#,##0.00;-#,##0.00;").
    static QString ExcelNumberFormat(const QString &delphiPattern, bool money);
};
