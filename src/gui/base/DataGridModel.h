#pragma once

#include "core/data/FieldRole.h"
#include "core/data/Query.h"
#include "gui/base/DataGridColumn.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QStringList>

// The model a DataGrid's view shows: the rows of any table model, in the
// source's order, under the grid's own columns. A column finds its source
// column by field name (FieldNameRole, else the header text; an exact name
// first, then one that differs in case only) and its type by FieldTypeRole.
// Cells are formatted on demand from the source's typed value (Qt::EditRole),
// so only the visible cells cost anything however many rows the source holds.
class DataGridModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit DataGridModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // With automatic columns, a source that resets with other fields gets one
    // column per field at once. Off, columns change only through the calls below.
    void setAutoColumns(bool on) { m_autoColumns = on; }
    bool autoColumns() const { return m_autoColumns; }

    const QList<DataGridColumn> &columns() const { return m_columns; }
    const DataGridColumn &column(int column) const { return m_columns.at(column); }
    void setColumns(const QList<DataGridColumn> &columns);
    // One column per source column, in source order, captioned with the field
    // name; integer, float and money fields get a sum.
    void makeColumns();
    // Caption and sort order show in the header, the format in the cells.
    void setColumn(int column, const DataGridColumn &description);
    // Sorted columns in the order they were sorted.
    QList<int> sortedColumns() const { return m_sortedColumns; }

    // The source column a column shows; -1 when the source lacks its field.
    int sourceColumn(int column) const { return m_sourceColumns.value(column, -1); }
    FieldType fieldType(int column) const { return m_types.value(column, FieldType::Unknown); }
    // A cell's typed value as the source holds it.
    QVariant value(int row, int column) const;
    // The source's field names in source column order.
    QStringList sourceFieldNames() const { return m_sourceFields; }

    // Columns of these fields are edited in place through the source's setData
    // where the source allows it; all others are read-only.
    void setEditableFields(const QStringList &fieldNames);
    QStringList editableFields() const { return m_editable; }

    // A value as the grid shows it. Numbers take a pattern such as "#,###.##";
    // "short date" gives dates in the locale's short format. Without a pattern
    // amounts show two decimals with thousand separators.
    static QString displayText(const QVariant &value, FieldType type, const QString &format,
                               const QLocale &locale = QLocale());

private:
    void readSourceFields();
    void resolve();
    void adoptSource();
    QList<DataGridColumn> columnsFromSource() const;
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void sourceHeaderChanged(Qt::Orientation orientation);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();
    void sourceDestroyed();

    QList<DataGridColumn> m_columns;
    QList<int> m_sourceColumns;
    QList<FieldType> m_types;
    QList<int> m_sortedColumns;
    QStringList m_sourceFields;
    QList<FieldType> m_sourceTypes;
    QStringList m_editable;
    QList<QMetaObject::Connection> m_connections;
    QModelIndexList m_layoutProxyIndexes;
    QList<QPersistentModelIndex> m_layoutSourceIndexes;
    bool m_autoColumns = true;
};
