#pragma once

#include <QString>

enum class GridSortOrder { None, Ascending, Descending };
enum class GridSummary { None, Sum };

// One column of a DataGrid, bound to a column of the shown model by field name.
struct DataGridColumn
{
    QString fieldName;
    QString caption;
    bool visible = true;
    int width = 100;
    // "#,###.##" and the like for numbers, "short date" for dates; empty: the default display.
    QString displayFormat;
    GridSummary summary = GridSummary::None;
    GridSortOrder sortOrder = GridSortOrder::None;
};
