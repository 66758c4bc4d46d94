#pragma once

#include "core/due/DueListModel.h"

#include <QDate>
#include <QList>

// The due list model's rows summed per date, as the balance chart draws them.
struct BalancePoint
{
    QDate date;
    // The running balance of the date's last row, as the grid shows it.
    Money balance;
    // Charge and Payment of the date's counted rows.
    Money income;
    Money expense;
    // The same for the rows marked "Ignore".
    Money ignoredIncome;
    Money ignoredExpense;
    // How many of the date's rows are recorded as paid.
    int paid = 0;
    // The starting balance, dated inside the period, takes effect on this date.
    bool starting = false;
};

// One point per date that has rows, in date order, and one on the date of a
// starting balance inside the period. Ignoring a row moves its amount to the
// ignored sums and leaves the balances as the grid shows them.
QList<BalancePoint> BalancePoints(const DueSnapshot &due);

// Where the balance line starts: the period's first day with its opening balance.
BalancePoint OpeningBalancePoint(const DueSnapshot &due);
