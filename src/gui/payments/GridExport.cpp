/*
 * Builds export files from a table model's rows. A grid's visible, field-bound columns give the
 * fields and captions. Each row's values are read with the edit role, falling back to the display
 * role. Extra rows such as totals are appended, and the file name's extension picks the xlsx, csv
 * or xls writer. The due list adds labelled total rows under its description column, and
 * ExportToChosenFile and ExportAndTell wrap a write with a save dialog, a wait cursor and a result
 * message.
 */
#include "gui/payments/GridExport.h"

#include "core/base/AppSettings.h"
#include "core/due/DueListModel.h"
#include "core/writers/CsvWriter.h"
#include "core/writers/XlsWriter.h"
#include "core/writers/XlsxWriter.h"
#include "gui/base/DataGrid.h"
#include "gui/base/DataGridModel.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ExportType
{
    QString filter;
    QString extension;
};

// The order matters: the first entry's extension is the default that ExportFileName falls back to
// when no filter matches.
const QList<ExportType> &Types()
{
    static const QList<ExportType> types = {
        {u"Excel(*.xls)"_s, u".xls"_s},
        {u"Excel workbook(*.xlsx)"_s, u".xlsx"_s},
        {u"CSV UTF-8(*.csv)"_s, u".csv"_s},
    };
    return types;
}

// A column counts only when it is shown and bound to a model field; a negative field means no
// field, so such columns are left out of both captions and values.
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

// Example: "list" with the filter "CSV UTF-8(*.csv)" gives "list.csv", "list.CSV" stays as it is,
// and an unknown filter appends ".xls".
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

QList<ExportColumn> ExportColumns(const DataGrid *grid)
{
    QList<ExportColumn> columns;
    for (int c : VisibleColumns(grid))
        columns << ExportColumn{grid->fieldOfColumn(c), grid->column(c).caption, grid->column(c).displayFormat};
    return columns;
}

bool ExportGrid(const DataGrid *grid, const QString &fileName, const QString &sheetName,
                const QList<QVector<QVariant>> &extraRows, QString *errorText, const QStringList &headings)
{
    return ExportModel(grid->sourceModel(), ExportColumns(grid), fileName, sheetName, extraRows, errorText,
                       headings);
}

bool ExportModel(const QAbstractItemModel *model, const QList<ExportColumn> &columns, const QString &fileName,
                 const QString &sheetName, const QList<QVector<QVariant>> &extraRows, QString *errorText,
                 const QStringList &headings)
{
    // A null model yields no data rows, but the extra rows and the captions are still written.
    const int count = model ? model->rowCount() : 0;
    QList<QVector<QVariant>> rows;
    rows.reserve(count + extraRows.size());
    for (int r = 0; r < count; ++r) {
        QVector<QVariant> values;
        values.reserve(columns.size());
        for (const ExportColumn &c : columns) {
            const QModelIndex i = model->index(r, c.field);
            // Where a cell has no edit-role data, its display text is exported instead, so columns
            // without edit data still carry values.
            const QVariant v = model->data(i, Qt::EditRole);
            values << (v.isValid() ? v : model->data(i, Qt::DisplayRole));
        }
        rows << values;
    }
    rows << extraRows;

    QStringList captions;
    QStringList displayFormats;
    for (const ExportColumn &c : columns) {
        captions << c.caption;
        displayFormats << c.displayFormat;
    }
    // The writer is chosen by a case-insensitive extension; any name not ending in .xlsx or .csv
    // goes to the xls writer, and the CSV writer gets no display formats.
    if (fileName.endsWith(u".xlsx"_s, Qt::CaseInsensitive)) {
        QList<SheetColumn> sheetColumns;
        for (const ExportColumn &c : columns)
            sheetColumns << SheetColumn{c.caption, c.displayFormat};
        return XlsxWriter::Write(fileName, sheetName, sheetColumns, rows, errorText, headings);
    }
    if (fileName.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return CsvWriter::Write(fileName, captions, rows, errorText, headings);
    return XlsWriter::Write(fileName, sheetName, captions, rows, errorText, headings, displayFormats);
}

bool ExportDueModel(const DueListModel &model, const QList<ExportColumn> &columns, const QString &fileName,
                    const QString &book, QString *errorText)
{
    // Maps a model field to its position among the exported columns, or -1 when that field is not
    // exported.
    auto at = [&columns](int field) {
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).field == field)
                return c;
        return -1;
    };
    // The labels of the totals as the due tab shows them.
    QList<std::pair<QString, std::pair<int, Money>>> totals = {
        {u"income:"_s, {DueListModel::Charge, model.income()}},
        {u"expense:"_s, {DueListModel::Payment, model.expense()}},
        {u"Ending balance:"_s, {DueListModel::Balance, model.ending()}},
    };
    // The opening line, when shown, goes first, so the totals read opening, income, expense, then
    // ending balance.
    if (const DueList::OpeningLine line = model.openingLine(); line.shown)
        totals.prepend({line.label + u':', {DueListModel::Balance, line.amount}});
    QList<QVector<QVariant>> extra;
    const int labelAt = at(DueListModel::Description);
    // Without a Description column the labels have nowhere to go, so no total rows are written.
    // Otherwise a blank row separates the list from the totals, and a total whose amount column is
    // not exported keeps only its label.
    if (labelAt >= 0) {
        extra << QVector<QVariant>(columns.size());
        for (const auto &[label, amount] : std::as_const(totals)) {
            QVector<QVariant> row(columns.size());
            row[labelAt] = label;
            const int c = at(amount.first);
            if (c >= 0)
                row[c] = QVariant::fromValue(amount.second);
            extra << row;
        }
    }
    return ExportModel(&model, columns, fileName, u"Due list"_s, extra, errorText, model.headingLines(book));
}

ExportFileChooser SaveDialogChooser()
{
    return [](QWidget *parent, const QString &folder, const QString &filter, QString *selectedFilter) {
        return QFileDialog::getSaveFileName(parent, QString(), folder, filter, selectedFilter);
    };
}

void ExportToChosenFile(QWidget *parent, const ExportFileChooser &chooser,
                        const std::function<bool(const QString &fileName)> &write)
{
    QString type;
    const QString fileName = chooser(parent, StartFolder(ExportFolderSetting), ExportFileFilter(), &type);
    // An empty name means the dialog was cancelled, so nothing is written.
    if (fileName.isEmpty())
        return;
    const QString target = ExportFileName(fileName, type);
    // The folder is remembered only after a successful write, so a failed export leaves the start
    // folder unchanged.
    if (write(target))
        RememberFolder(ExportFolderSetting, target);
}

bool ExportAndTell(QWidget *parent, const QString &what, const QString &fileName,
                   const std::function<bool(QString *errorText)> &write)
{
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = write(&error);
    }
    const QString file = QDir::toNativeSeparators(fileName);
    if (!written)
        ShowPlainMessage(parent, what + u" could not be exported to "_s + file + u".\n"_s + error, u"Message"_s,
                         QMessageBox::Warning);
    else
        ShowPlainMessage(parent, what + u" was exported to "_s + file + u'.', u"Message"_s, QMessageBox::Information);
    return written;
}
