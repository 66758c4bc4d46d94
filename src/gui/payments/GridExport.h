#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DataGrid;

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
