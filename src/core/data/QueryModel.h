#pragma once

#include "core/data/FieldRole.h"

#include <QAbstractTableModel>
#include <QPointer>

class Query;

// A Query as a table model: rows in the query's display (sorted) order,
// one column per field. Headers answer FieldNameRole and FieldTypeRole,
// cells give the stored value for Qt::EditRole. The model follows the
// query's resets, row changes and current row.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(Query *query, QObject *parent = nullptr);

    // The query's own model, made as its child on first use so that every
    // view of the query shares one.
    static QueryModel *forQuery(Query *query);

    Query *query() const { return m_query; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Changes the value the query holds for that row, converted to the
    // field's type; nothing is posted to a database. False when the value
    // does not convert.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The query's current row; -1 when it has none.
    int currentRow() const;
    void setCurrentRow(int row);

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    void queryReset();
    void queryRowChanged(int row);
    void queryDestroyed();

    QPointer<Query> m_query;
    // Counts as of the last reset: a query grows rows silently while it is
    // being filled, and a model must not change its shape unannounced.
    int m_rowCount = 0;
    int m_columnCount = 0;
};
