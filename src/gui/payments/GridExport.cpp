#include "gui/payments/GridExport.h"

#include "core/writers/CsvWriter.h"
#include "core/writers/XlsWriter.h"
#include "core/writers/XlsxWriter.h"
#include "gui/base/DataGrid.h"
#include "gui/base/DataGridModel.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ExportType
{
    QString filter;
    QString extension;
};

const QList<ExportType> &Types()
{
    static const QList<ExportType> types = {
        {u"Excel(*.xls)"_s, u".xls"_s},
        {u"Excel workbook(*.xlsx)"_s, u".xlsx"_s},
        {u"CSV UTF-8(*.csv)"_s, u".csv"_s},
    };
    return types;
}

QList<int> VisibleColumns(const DataGrid *grid)
{
    QList<int> columns;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnVisible(c) && grid->fieldOfColumn(c) >= 0)
            columns << c;
    return columns;
}

} // namespace

QString ExportFileFilter()
{
    QStringList filters;
    for (const ExportType &t : Types())
        filters << t.filter;
    return filters.join(u";;"_s);
}

QString ExportFileName(const QString &chosen, const QString &selectedFilter)
{
    QString extension = Types().first().extension;
    for (const ExportType &t : Types())
        if (t.filter == selectedFilter)
            extension = t.extension;
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

QStringList ExportCaptions(const DataGrid *grid)
{
    QStringList captions;
    for (int c : VisibleColumns(grid))
        captions << grid->column(c).caption;
    return captions;
}

bool ExportGrid(const DataGrid *grid, const QString &fileName, const QString &sheetName,
                const QList<QVector<QVariant>> &extraRows, QString *errorText, const QStringList &headings)
{
    const QList<int> columns = VisibleColumns(grid);
    const int count = grid->model()->rowCount();
    QList<QVector<QVariant>> rows;
    rows.reserve(count + extraRows.size());
    for (int r = 0; r < count; ++r) {
        QVector<QVariant> values;
        values.reserve(columns.size());
        for (int c : columns)
            values << grid->cellValue(r, c);
        rows << values;
    }
    rows << extraRows;

    if (fileName.endsWith(u".xlsx"_s, Qt::CaseInsensitive)) {
        QList<SheetColumn> sheetColumns;
        for (int c : columns)
            sheetColumns << SheetColumn{grid->column(c).caption, grid->column(c).displayFormat};
        return XlsxWriter::Write(fileName, sheetName, sheetColumns, rows, errorText, headings);
    }
    if (fileName.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return CsvWriter::Write(fileName, ExportCaptions(grid), rows, errorText, headings);
    QStringList displayFormats;
    for (int c : columns)
        displayFormats << grid->column(c).displayFormat;
    return XlsWriter::Write(fileName, sheetName, ExportCaptions(grid), rows, errorText, headings, displayFormats);
}
