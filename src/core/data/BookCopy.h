#pragma once

#include "core/values/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;

// Copies every table of an open book into another book of the same layout,
// either engine to either: the target's own rows (a new book's frequencies,
// groups and units) are replaced. One transaction on the target: it commits
// only after each table read back from the target has the source's row count,
// sums and contents, so a failed or cancelled copy leaves the target as it was.
namespace BookCopy {

// The tables of a book, in the order they are copied.
const QStringList &Tables();

// What a table holds, as the check compares it.
struct TableFigures
{
    QString table;
    qint64 rows = 0;
    // The sum of each amount column, in the order of the table's columns.
    QList<Money> sums;
    // A digest of every row's values, independent of the rows' order.
    QByteArray digest;

    friend bool operator==(const TableFigures &, const TableFigures &) = default;
};
TableFigures FiguresOf(Connection *connection, const QString &table);

// progress(rows done, rows in all) after each part; false cancels, and the
// copy throws DbError with CancelledText(). Throws DbError when a statement
// fails or the check finds a difference (naming the table).
void Copy(Connection *source, Connection *target, const std::function<bool(qint64, qint64)> &progress = {});
QString CancelledText();

} // namespace BookCopy
