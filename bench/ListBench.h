#pragma once

// What the list benchmarks share: the item list of 100,000 varied rows and
// the grid that shows it as the income and expense window does.

#include "core/data/Connection.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/base/DataGrid.h"
#include "gui/base/GridLayout.h"

#include <QApplication>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// Replaces the open book's items by rows with varied descriptions, amounts and dates.
inline void FillItemList(int rows)
{
    Transaction t(dm->adc);
    dm->adc->Execute(u"delete from xt_td_Payment"_s);
    dm->adc->Execute(
        u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, GroupID, FrequencyID, AccountID) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "select 'Item ' || ((i * 7919) % %1), ((i * 37) % 100000) / 100.0 - 250, i % 2, "
        "date('2024-01-01', '+' || (i % 700) || ' days'), date('2026-01-01', '+' || (i % 300) || ' days'), "
        "i % 2, 1 + i % 6, printf('%02d', 1 + i % 10), 1 from n"_s.arg(rows));
    t.commit();
}

// A shown grid over the query, wired as a list window wires its grid.
inline std::unique_ptr<DataGrid> ShownListGrid(Query *query, const QString &view, const QString &form)
{
    auto grid = std::make_unique<DataGrid>();
    grid->resize(1000, 600);
    grid->setMultiSelect(true);
    grid->setFooterVisible(true);
    WireListGrid(grid.get(), query, view, form);
    grid->show();
    QApplication::processEvents();
    return grid;
}
