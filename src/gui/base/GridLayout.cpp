/*
 * Ties a DataGrid to a Query and to two ini files under the program directory. Customer.ini lists
 * which columns show and Width.ini holds their widths, both in a section keyed by view name and
 * form name. OpenGridQuery runs the statement and then sets up the grid in a fixed order: columns,
 * visibility, widths, then sort marks from the query's sort. GetGridSortText turns header clicks
 * into a sort text that WireListGrid hands to the query, and width changes are saved and read
 * back.
 */
#include "gui/base/GridLayout.h"

#include "core/base/IniFile.h"
#include "core/base/ProgramDir.h"
#include "core/data/Query.h"
#include "gui/base/ColumnSettingForm.h"
#include "gui/base/DataGrid.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

QString GridLayoutKey(const QString &viewName, const QString &formName)
{
    // No separator: view "Orders" and form "Main" give "OrdersMain".
    return viewName + formName;
}

QString CustomerIniFile()
{
    return ProgramDir() + u"ini/Customer.ini"_s;
}

QString WidthIniFile()
{
    return ProgramDir() + u"ini/Width.ini"_s;
}

void OpenGridQuery(const QString &formName, const QString &viewName, Query *query, DataGrid *grid,
                   const SqlClause &statement)
{
    query->Close();
    // Automatic columns are turned off before the query opens, so the columns are those built and
    // set up below.
    grid->setAutoColumns(false);
    query->setSql(statement);
    {
        WaitCursor wait;
        query->Open();
        BuildGridColumns(grid);
        ApplyVisibleColumns(grid, viewName, formName);
        LoadColumnWidths(viewName, grid, formName);
        ShowSortState(grid, query->sort());
    }
}

void ShowSortState(DataGrid *grid, const QString &sortText)
{
    grid->clearSortStates();
    // Example: "Name DESC, Code" marks Name descending and Code ascending. Any second word other
    // than DESC counts as ascending, and a field without a column is skipped.
    const QStringList parts = sortText.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(u' ');
        const int column = grid->columnByField(words.value(0));
        if (column < 0)
            continue;
        const bool descending = words.value(1).compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
        grid->setSortState(column, descending ? GridSortOrder::Descending : GridSortOrder::Ascending);
    }
}

void BuildGridColumns(DataGrid *grid)
{
    grid->clearColumns();
    // Without a data set the grid is left with no columns and a message is shown.
    if (!grid->dataSet()) {
        ShowMessageBox(nullptr, u"不存在与dxDBGrid连接的数据源!"_s, 1);
        return;
    }
    grid->buildColumns();
}

void ApplyVisibleColumns(DataGrid *grid, const QString &viewName, const QString &formName)
{
    const QStringList keys = IniFile(CustomerIniFile()).ReadSection(GridLayoutKey(viewName, formName));
    // A missing or empty section leaves every column as built; otherwise only the listed fields
    // show.
    if (keys.isEmpty())
        return;
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnVisible(c, false);
    for (const QString &key : keys) {
        const int c = grid->columnByField(key);
        if (c >= 0)
            grid->setColumnVisible(c, true);
    }
}

void LoadColumnWidths(const QString &viewName, DataGrid *grid, const QString &formName)
{
    const IniFile ini(WidthIniFile());
    const QString section = GridLayoutKey(viewName, formName);
    const QStringList keys = ini.ReadSection(section);
    for (const QString &key : keys) {
        bool ok = false;
        // A width that is not an integer, or a field with no column, is skipped.
        const int width = ini.ReadString(section, key, u"100"_s).trimmed().toInt(&ok);
        const int c = grid->columnByField(key);
        if (ok && c >= 0)
            grid->setColumnWidth(c, width);
    }
}

void SaveColumnWidths(const QString &viewName, DataGrid *grid, const QString &formName)
{
    IniFile ini(WidthIniFile());
    QList<std::pair<QString, QString>> widths;
    for (int c = 0; c < grid->columnCount(); ++c)
        widths.append({grid->column(c).fieldName, QString::number(grid->columnWidth(c))});
    // One write: a failure part way must not leave the section with some columns only.
    if (!ini.WriteSection(GridLayoutKey(viewName, formName), widths))
        ShowPlainMessage(grid, ini.errorString(), u"Message"_s, QMessageBox::Warning);
}

void ShowColumnSetting(DataGrid *grid, const QString &viewName, const QString &formName)
{
    {
        TfrmColumnSettingForm form(nullptr);
        form.ViewName = viewName;
        form.OwnerName = formName;
        QWidget *over = QApplication::activeWindow();
        QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        const QRect area = over ? over->frameGeometry() : available;
        // The dialog is centred on the active window, or on the screen without one. Example:
        // screen 0 to 1919, form 400 wide, centred x 1700: min(1700, 1920 − 400) gives 1520.
        if (area.isValid()) {
            QPoint at = area.center() - form.rect().center();
            // Over a window that reaches past the screen's edge the dialog stays on the
            // screen, its title bar included.
            if (available.isValid()) {
                const int title = form.style()->pixelMetric(QStyle::PM_TitleBarHeight);
                at.setX(qMax(available.left(), qMin(at.x(), available.right() + 1 - form.width())));
                at.setY(qMax(available.top(), qMin(at.y(), available.bottom() + 1 - form.height() - title)));
            }
            form.move(at);
        }
        form.exec();
    }
    // After the dialog closes, visibility is read again from the ini file, but only for a grid
    // that has columns.
    if (grid->columnCount() > 0)
        ApplyVisibleColumns(grid, viewName, formName);
}

QString GetGridSortText(DataGrid *grid, int column)
{
    return GetGridSortText(grid, column, QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
}

QString GetGridSortText(DataGrid *grid, int column, bool shift)
{
    if (column < 0 || column >= grid->columnCount())
        return QString();
    // A click toggles: ascending becomes descending and anything else ascending; without Shift,
    // other columns lose their sort.
    const GridSortOrder was = grid->sortState(column);
    if (!shift)
        grid->clearSortStates();
    grid->setSortState(column, was == GridSortOrder::Ascending ? GridSortOrder::Descending : GridSortOrder::Ascending);
    QString text;
    const QList<int> sorted = grid->sortedColumns();
    for (int c : sorted) {
        text += grid->column(c).fieldName;
        // Example: Name descending then Code ascending build "Name DESC ,Code ASC,"; the chop
        // removes the last comma, and no sorted column gives an empty text.
        text += grid->sortState(c) == GridSortOrder::Descending ? u" DESC "_s : u" ASC"_s;
        text += u',';
    }
    text.chop(1);
    return text;
}

void WireListGrid(DataGrid *grid, Query *query, const QString &viewName, const QString &formName)
{
    grid->setDataSet(query);
    QObject::connect(grid, &DataGrid::ColumnClick, query, [grid, query](int column) {
        query->setSort(QString());
        query->setSort(GetGridSortText(grid, column));
    });
    QObject::connect(grid, &DataGrid::ChangedColumnsWidth, grid, [grid, viewName, formName] {
        // Reading back right after saving shows the grid the widths as stored.
        SaveColumnWidths(viewName, grid, formName);
        LoadColumnWidths(viewName, grid, formName);
    });
}
