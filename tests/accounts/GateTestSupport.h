#pragma once

#include "gui/accounts/OpenOrNewAccountForm.h"
#include "AccountTestSupport.h"

#include <QTableWidget>
#include <QTest>

#include <memory>

// The open/new dialog of the program's start, shown as the program shows it.
inline std::unique_ptr<TfrmOpenOrNewAccountForm> ShowGate()
{
    auto form = std::make_unique<TfrmOpenOrNewAccountForm>();
    form->show();
    return form;
}

// Makes the book of that name the gate's current row; fails the test when the
// list has none.
inline void SelectGateRow(TfrmOpenOrNewAccountForm *gate, const QString &name)
{
    QTableWidget *grid = Child<QTableWidget>(gate, "grdData");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->text() == name) {
            grid->setCurrentCell(r, 1);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row ") + name));
}
