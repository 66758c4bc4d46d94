#pragma once

#include "core/data/FieldRole.h"
#include "core/due/DueSchedule.h"

#include <QAbstractTableModel>

#include <functional>

// A due list as a table model, one row per due row in the list's order. The
// columns are the fields of a due row: Date, Description, Charge, Payment,
// Balance (Money), Status, PK and PaymentIncID, named and typed through
// FieldNameRole and FieldTypeRole, with the typed value for Qt::EditRole.
// The model holds the list, and its rows change only through rebuild() and
// toggleIgnore(), so every view of it and the totals agree.
class DueListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Description, Charge, Payment, Balance, Status, PK, PaymentIncID, ColumnCount };

    explicit DueListModel(QObject *parent = nullptr);

    const DueList &dueList() const { return m_list; }
    const DueRow &dueRow(int row) const { return m_list.rows().at(row); }

    // Runs a change of the list (a new period, a refresh) as one reset of the
    // model. When the change throws, the list is emptied with the error's text
    // as its Failure() and the error goes on; the reset ends either way.
    void rebuild(const std::function<void(DueList &)> &change);
    // Flips the row between "count" and "Ignore"; the ending balance follows.
    void toggleIgnore(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    DueList m_list;
};
