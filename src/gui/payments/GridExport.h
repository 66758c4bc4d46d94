#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class DataGrid;
class DueListModel;
class QAbstractItemModel;
class QWidget;

// One column of an export: the model column it reads (typed values), the
// caption it is given and the display format a workbook keeps for it.
struct ExportColumn
{
    int field = -1;
    QString caption;
    QString displayFormat;
};

// The file types a list exports to, as the save dialog offers them; the first
// is the Excel 97-2003 workbook of old.
QString ExportFileFilter();
// The chosen name with the extension of the chosen filter, unless it already
// ends in it (any case); an unknown filter gives .xls.
QString ExportFileName(const QString &chosen, const QString &selectedFilter);

// Writes the grid's visible columns and every row as the grid holds them
// (typed values), then the extra rows (cells by visible column), as the file
// type of the name's extension: .xlsx a workbook with the grid's display
// formats, .csv UTF-8 text, anything else Excel 97-2003. False and errorText
// on failure; nothing is left half-written.
// Heading lines, when given, stand above the table in every file type.
bool ExportGrid(const DataGrid *grid, const QString &fileName, const QString &sheetName,
                const QList<QVector<QVariant>> &extraRows, QString *errorText, const QStringList &headings = {});

// The visible columns' captions, in grid order, for laying out extra rows.
QStringList ExportCaptions(const DataGrid *grid);

// The grid's visible columns as it shows them: its order, captions and formats.
QList<ExportColumn> ExportColumns(const DataGrid *grid);

// Writes the columns of every row of the model, then the extra rows (cells by
// column), as ExportGrid does.
bool ExportModel(const QAbstractItemModel *model, const QList<ExportColumn> &columns, const QString &fileName,
                 const QString &sheetName, const QList<QVector<QVariant>> &extraRows, QString *errorText,
                 const QStringList &headings = {});

// The due list of the model in the columns given, below the heading lines of
// the book, and under the rows a blank row and the totals (the opening balance
// first when the period carries one): each label in the Description column,
// its amount in the column of the field it sums, where those are exported.
bool ExportDueModel(const DueListModel &model, const QList<ExportColumn> &columns, const QString &fileName,
                    const QString &book, QString *errorText);

// Asks for the file to export to, starting in folder, and gives the chosen
// filter; empty when cancelled.
using ExportFileChooser =
    std::function<QString(QWidget *parent, const QString &folder, const QString &filter, QString *selectedFilter)>;
// The save dialog.
ExportFileChooser SaveDialogChooser();
// Asks for the file in the export folder, gives it the chosen type's
// extension and writes it with write; the folder of a written file is where
// the next export starts.
void ExportToChosenFile(QWidget *parent, const ExportFileChooser &chooser,
                        const std::function<bool(const QString &fileName)> &write);
// Writes with write under the wait cursor and tells the user where the list
// went or why it did not; what names the list ("The due list"). Gives whether
// it was written.
bool ExportAndTell(QWidget *parent, const QString &what, const QString &fileName,
                   const std::function<bool(QString *errorText)> &write);
