/*
 * Presents a source table model through the grid's own list of columns, each bound to a source
 * column by field name. Field names and types are read from the source's horizontal header data
 * into m_sourceFields and m_sourceTypes, and resolve() maps every grid column to a source column
 * index and type. Top-level row inserts, removes and moves pass straight through. A source reset,
 * any column change, or a change of field names or types becomes a full reset here, which reads
 * the fields again and, with automatic columns, may rebuild the column list. Display text is
 * formatted per field type and column format, while EditRole gives the raw value.
 */
#include "gui/base/DataGridModel.h"

#include "core/data/RowVersion.h"
#include "core/values/DisplayFormat.h"
#include "core/values/Money.h"
#include "core/values/StoredValue.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QStyle>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pattern for Money cells whose column has no number pattern of its own. It is a
// function-local static, so it is built once, on first use.
const QString &amountPattern()
{
    static const QString pattern = u"#,##0.00"_s;
    return pattern;
}

// "short date" names a date display, not a number pattern, so displayText treats it like an empty
// format: numbers then fall back to their defaults.
bool isShortDate(const QString &format)
{
    return format.compare(u"short date"_s, Qt::CaseInsensitive) == 0;
}

// An amount shown as Money, exactly; one Money cannot hold is shown as its real.
QString formatAmount(const QString &format, const QVariant &value)
{
    bool ok = false;
    const Money m = StoredValue::toMoney(value, &ok);
    return ok ? FormatFloat(format, m) : FormatFloat(format, value.toDouble());
}

// The types that are right-aligned in cells and get a Sum in automatically built columns.
bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Money;
}

} // namespace

DataGridModel::DataGridModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void DataGridModel::setSourceModel(QAbstractItemModel *source)
{
    // Setting the same source again does nothing and signals no reset.
    if (source == sourceModel())
        return;
    // The reset spans the whole switch: the old connections go, the new source is set, and the
    // columns are bound again before endResetModel lets views query.
    beginResetModel();
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        m_connections = {
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &DataGridModel::sourceAboutToBeReset),
            connect(source, &QAbstractItemModel::modelReset, this, &DataGridModel::sourceReset),
            connect(source, &QAbstractItemModel::dataChanged, this, &DataGridModel::sourceDataChanged),
            connect(source, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation orientation, int, int) { sourceHeaderChanged(orientation); }),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        // Only top-level rows are forwarded, because this model is flat. The begin
                        // and end handlers test the parent the same way, so every begin is matched
                        // by an end.
                        if (!parent.isValid())
                            beginInsertRows(QModelIndex(), first, last);
                    }),
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &parent) {
                        if (!parent.isValid())
                            endInsertRows();
                    }),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        if (!parent.isValid())
                            beginRemoveRows(QModelIndex(), first, last);
                    }),
            connect(source, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex &parent) {
                        if (!parent.isValid())
                            endRemoveRows();
                    }),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                    [this](const QModelIndex &from, int first, int last, const QModelIndex &to, int row) {
                        // A move is forwarded only when it stays within the top level; a move into
                        // or out of a child row is skipped at both begin and end.
                        if (!from.isValid() && !to.isValid())
                            beginMoveRows(QModelIndex(), first, last, QModelIndex(), row);
                    }),
            connect(source, &QAbstractItemModel::rowsMoved, this,
                    [this](const QModelIndex &from, int, int, const QModelIndex &to) {
                        if (!from.isValid() && !to.isValid())
                            endMoveRows();
                    }),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    &DataGridModel::sourceLayoutAboutToBeChanged),
            connect(source, &QAbstractItemModel::layoutChanged, this, &DataGridModel::sourceLayoutChanged),
            // Columns of the source come and go by name: a new set of fields is a new table.
            connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, &DataGridModel::sourceAboutToBeReset),
            connect(source, &QAbstractItemModel::columnsInserted, this, &DataGridModel::sourceReset),
            connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, &DataGridModel::sourceAboutToBeReset),
            connect(source, &QAbstractItemModel::columnsRemoved, this, &DataGridModel::sourceReset),
            connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, &DataGridModel::sourceAboutToBeReset),
            connect(source, &QAbstractItemModel::columnsMoved, this, &DataGridModel::sourceReset),
            // After the base class has let go of the source.
            connect(source, &QObject::destroyed, this, &DataGridModel::sourceDestroyed),
        };
    }
    // Fields are read and columns resolved against the new source, or cleared when it is null,
    // before the reset ends.
    adoptSource();
    endResetModel();
}

QModelIndex DataGridModel::index(int row, int column, const QModelIndex &parent) const
{
    // Indexes exist only for top-level cells inside the grid's columns; the rows are the source's
    // rows, one for one.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DataGridModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex DataGridModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    const QAbstractItemModel *source = sourceModel();
    // Without a source the model has no rows, though its columns may remain.
    return parent.isValid() || !source ? 0 : source->rowCount();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    // The column count is the grid's own column list, not the source's. A column bound to a
    // missing field still exists, and its cells are empty.
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool DataGridModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex DataGridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    const QAbstractItemModel *source = sourceModel();
    // Indexes of another model map to nothing.
    if (!source || !proxyIndex.isValid() || proxyIndex.model() != this)
        return QModelIndex();
    const int c = sourceColumn(proxyIndex.column());
    // A grid column whose field was not found (-1) maps to no source cell.
    return c < 0 ? QModelIndex() : source->index(proxyIndex.row(), c);
}

QModelIndex DataGridModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A source column that no grid column shows maps to nothing. A source column shown twice maps
    // to the first grid column showing it, because indexOf finds the first.
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() || sourceIndex.parent().isValid())
        return QModelIndex();
    const int c = int(m_sourceColumns.indexOf(sourceIndex.column()));
    return c < 0 ? QModelIndex() : index(sourceIndex.row(), c);
}

QVariant DataGridModel::value(int row, int column) const
{
    const QAbstractItemModel *source = sourceModel();
    const int c = sourceColumn(column);
    if (!source || c < 0)
        return QVariant();
    const QModelIndex i = source->index(row, c);
    const QVariant v = source->data(i, Qt::EditRole);
    // EditRole comes first, for the typed value. A source that answers only DisplayRole still
    // gives its text.
    return v.isValid() ? v : source->data(i, Qt::DisplayRole);
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The tooltip carries the same formatted text as the cell.
        return displayText(value(index.row(), c), fieldType(c), m_columns.at(c).displayFormat);
    case Qt::EditRole:
        return value(index.row(), c);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(fieldType(c)) ? Qt::AlignRight : Qt::AlignLeft));
    default: {
        // Other roles, such as colours or fonts, come from the source cell; an unbound column
        // gives none.
        const QModelIndex source = mapToSource(index);
        return source.isValid() ? source.data(role) : QVariant();
    }
    }
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only cells that flags() marks editable reach the source. The source's result is returned, so
    // a refusal shows up as false.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return sourceModel()->setData(mapToSource(index), value, Qt::EditRole);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Both must hold: the field is in the editable list (an exact, case-sensitive name) and the
    // source cell itself is editable.
    if (m_editable.contains(m_columns.at(index.column()).fieldName)) {
        const QModelIndex source = mapToSource(index);
        if (source.isValid() && (source.flags() & Qt::ItemIsEditable))
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the column list get the base class's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractItemModel::headerData(section, orientation, role);
    const DataGridColumn &c = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return c.caption;
    case Qt::DecorationRole:
        // The decoration is the sort arrow of the column's sort order; an unsorted column has
        // none.
        if (c.sortOrder == GridSortOrder::Ascending)
            return QApplication::style()->standardIcon(QStyle::SP_ArrowUp);
        if (c.sortOrder == GridSortOrder::Descending)
            return QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
        return QVariant();
    case FieldNameRole:
        return c.fieldName;
    case FieldTypeRole:
        return int(fieldType(section));
    case FieldLengthRole: {
        const QAbstractItemModel *source = sourceModel();
        // value(section, -1) lets an unbound column or an out-of-range section give no length.
        const int from = m_sourceColumns.value(section, -1);
        return source && from >= 0 ? source->headerData(from, Qt::Horizontal, FieldLengthRole) : QVariant();
    }
    default:
        return QVariant();
    }
}

void DataGridModel::setColumns(const QList<DataGridColumn> &columns)
{
    // Replacing the columns resets the view, because the column count and bindings may change.
    beginResetModel();
    m_columns = columns;
    // The sorted list is rebuilt in column position order. Any earlier order in which columns were
    // sorted is lost.
    m_sortedColumns.clear();
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).sortOrder != GridSortOrder::None)
            m_sortedColumns << c;
    resolve();
    endResetModel();
}

void DataGridModel::makeColumns()
{
    setColumns(columnsFromSource());
}

QList<DataGridColumn> DataGridModel::columnsFromSource() const
{
    QList<DataGridColumn> columns;
    for (int i = 0; i < m_sourceFields.size(); ++i) {
        // The row version is the book's own bookkeeping, never the user's data.
        if (RowVersion::IsField(m_sourceFields.at(i)))
            continue;
        DataGridColumn c;
        c.fieldName = m_sourceFields.at(i);
        c.caption = c.fieldName;
        // For example, an Integer field "Qty" gets a Sum, while a text field gets none.
        c.summary = isNumeric(m_sourceTypes.at(i)) ? GridSummary::Sum : GridSummary::None;
        columns << c;
    }
    return columns;
}

void DataGridModel::setColumn(int column, const DataGridColumn &description)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // The old description is kept so that each change below is signalled only when something
    // actually differs.
    const DataGridColumn was = std::exchange(m_columns[column], description);
    // A column that becomes sorted is appended to the sorted list, one turned to None leaves it,
    // and one switching between Ascending and Descending keeps its place.
    if (description.sortOrder != was.sortOrder) {
        if (description.sortOrder == GridSortOrder::None)
            m_sortedColumns.removeAll(column);
        else if (!m_sortedColumns.contains(column))
            m_sortedColumns << column;
    }
    // The header is repainted only for a new caption or sort arrow. Width and visibility are not
    // served by this model.
    if (description.caption != was.caption || description.sortOrder != was.sortOrder)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // A new field name rebinds all columns, because resolve() recomputes the whole mapping.
    if (description.fieldName != was.fieldName)
        resolve();
    // The column's cells change when they read another field or use another format. With no rows
    // nothing is signalled, since there is no valid range.
    if ((description.fieldName != was.fieldName || description.displayFormat != was.displayFormat) && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void DataGridModel::setEditableFields(const QStringList &fieldNames)
{
    m_editable = fieldNames;
    // Duplicates are dropped; flags() only asks whether a name is present.
    m_editable.removeDuplicates();
}

void DataGridModel::readSourceFields()
{
    m_sourceFields.clear();
    m_sourceTypes.clear();
    const QAbstractItemModel *source = sourceModel();
    const int n = source ? source->columnCount() : 0;
    for (int i = 0; i < n; ++i) {
        // The name comes from FieldNameRole, else from the header text. Without FieldTypeRole the
        // type is Unknown.
        QVariant name = source->headerData(i, Qt::Horizontal, FieldNameRole);
        if (!name.isValid())
            name = source->headerData(i, Qt::Horizontal, Qt::DisplayRole);
        const QVariant type = source->headerData(i, Qt::Horizontal, FieldTypeRole);
        m_sourceFields << name.toString();
        m_sourceTypes << (type.isValid() ? FieldType(type.toInt()) : FieldType::Unknown);
    }
}

void DataGridModel::resolve()
{
    m_sourceColumns.clear();
    m_types.clear();
    for (const DataGridColumn &c : std::as_const(m_columns)) {
        // An exact name first; a database ignores case.
        int i = int(m_sourceFields.indexOf(c.fieldName));
        for (int j = 0; j < m_sourceFields.size() && i < 0; ++j)
            if (m_sourceFields.at(j).compare(c.fieldName, Qt::CaseInsensitive) == 0)
                i = j;
        m_sourceColumns << i;
        // An unbound column is typed Unknown, so it shows its value as plain text.
        m_types << (i < 0 ? FieldType::Unknown : m_sourceTypes.at(i));
    }
}

void DataGridModel::adoptSource()
{
    readSourceFields();
    QStringList names;
    for (const DataGridColumn &c : std::as_const(m_columns))
        names << c.fieldName;
    // Automatic columns are rebuilt only when the grid's field names, in order, differ from the
    // source's full field list. Otherwise the existing columns keep their captions, widths,
    // formats and sort orders.
    if (m_autoColumns && names != m_sourceFields) {
        m_columns = columnsFromSource();
        // Rebuilt columns carry no sort order, so the sorted list is emptied with them.
        m_sortedColumns.clear();
    }
    resolve();
}

void DataGridModel::sourceAboutToBeReset()
{
    // Paired with sourceReset. Column inserts, removals and moves in the source use this same
    // pair, so they reach the view as a full reset.
    beginResetModel();
}

void DataGridModel::sourceReset()
{
    adoptSource();
    endResetModel();
}

void DataGridModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QList<int> &roles)
{
    // Changes to child rows are ignored, and with no columns there is nothing to repaint.
    if (topLeft.parent().isValid() || m_columns.isEmpty())
        return;
    int first = -1;
    int last = -1;
    // Finds the first and last grid columns bound inside the changed source span. For example,
    // grid columns bound to source columns [5,3,2] with source columns 2 to 4 changed give first 1
    // and last 2; grid columns lying between them are included in the span.
    for (int c = 0; c < m_sourceColumns.size(); ++c) {
        const int s = m_sourceColumns.at(c);
        if (s < topLeft.column() || s > bottomRight.column())
            continue;
        if (first < 0)
            first = c;
        last = c;
    }
    if (first < 0)
        return;
    // A changed value changes the text shown for it.
    QList<int> shown = roles;
    // An empty role list means every role and is passed on unchanged. A change to the edit or
    // display value also changes the text and tooltip derived from it, so those roles are added.
    if (!roles.isEmpty() && (roles.contains(Qt::EditRole) || roles.contains(Qt::DisplayRole)))
        shown << Qt::DisplayRole << Qt::EditRole << Qt::ToolTipRole;
    Q_EMIT dataChanged(index(topLeft.row(), first), index(bottomRight.row(), last), shown);
}

void DataGridModel::sourceHeaderChanged(Qt::Orientation orientation)
{
    if (orientation != Qt::Horizontal)
        return;
    // Copies are taken so the newly read header can be compared with the old one.
    const QStringList fields = m_sourceFields;
    const QList<FieldType> types = m_sourceTypes;
    readSourceFields();
    // Header changes that leave names and types as they were, such as new header text under a
    // FieldNameRole, cause no reset.
    if (fields == m_sourceFields && types == m_sourceTypes)
        return;
    // Renamed or retyped fields bind columns anew: a new table to the view.
    beginResetModel();
    adoptSource();
    endResetModel();
}

void DataGridModel::sourceLayoutAboutToBeChanged()
{
    Q_EMIT layoutAboutToBeChanged();
    // Before the source reorders, each persistent proxy index is paired with a persistent source
    // index on its row (column 0). The source's own layout change then carries the pairs to the
    // rows' new positions.
    m_layoutProxyIndexes = persistentIndexList();
    m_layoutSourceIndexes.clear();
    const QAbstractItemModel *source = sourceModel();
    for (const QModelIndex &i : std::as_const(m_layoutProxyIndexes))
        m_layoutSourceIndexes << QPersistentModelIndex(source->index(i.row(), 0));
}

void DataGridModel::sourceLayoutChanged()
{
    QModelIndexList moved;
    moved.reserve(m_layoutProxyIndexes.size());
    for (int i = 0; i < m_layoutProxyIndexes.size(); ++i) {
        const QPersistentModelIndex &s = m_layoutSourceIndexes.at(i);
        // Each index follows its row to the row's new position and keeps its grid column; a row
        // that is gone becomes invalid.
        moved << (s.isValid() ? index(s.row(), m_layoutProxyIndexes.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(m_layoutProxyIndexes, moved);
    m_layoutProxyIndexes.clear();
    m_layoutSourceIndexes.clear();
    Q_EMIT layoutChanged();
}

void DataGridModel::sourceDestroyed()
{
    // Adopting with no source gives no fields. Automatic columns then become empty, and fixed
    // columns stay but are all unbound.
    beginResetModel();
    m_connections.clear();
    adoptSource();
    endResetModel();
}

QString DataGridModel::displayText(const QVariant &value, FieldType type, const QString &format,
                                   const QLocale &locale)
{
    // Null values, such as empty database fields, show as empty text rather than 0 or False.
    if (!value.isValid() || value.isNull())
        return QString();
    // A pattern is any format other than empty or "short date".
    const bool pattern = !format.isEmpty() && !isShortDate(format);
    switch (type) {
    case FieldType::Money:
        // Money without a pattern uses "#,##0.00".
        return formatAmount(pattern ? format : amountPattern(), value);
    case FieldType::Integer:
        // Without a pattern, a whole number is shown in full as a 64-bit integer, with no
        // grouping.
        if (!pattern)
            return QString::number(value.toLongLong());
        // Whole numbers stay exact as amounts unless they are beyond an amount's range.
        return formatAmount(format, value);
    case FieldType::Float:
        // With an empty format, FormatFloat uses its own default display.
        return FormatFloat(pattern ? format : QString(), value.toDouble());
    case FieldType::Boolean:
        return value.toBool() ? u"True"_s : u"False"_s;
    case FieldType::Date:
        // A Date field shows only the date, in the locale's short format. Values of other types
        // fall through to the generic handling below.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return locale.toString(value.toDate(), QLocale::ShortFormat);
        break;
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return locale.toString(value.toDate(), QLocale::ShortFormat);
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            // A date-time at exactly midnight is shown as a date alone.
            if (dt.time() == QTime(0, 0))
                return locale.toString(dt.date(), QLocale::ShortFormat);
            return locale.toString(dt, QLocale::ShortFormat);
        }
        break;
    default:
        break;
    }
    // Money values in columns of other types still use the amount pattern, or the column's own
    // pattern when it has one.
    if (value.metaType() == QMetaType::fromType<Money>())
        return FormatFloat(pattern ? format : amountPattern(), value.value<Money>());
    // A date in a column of mixed values (a view's "date or 'no end'").
    if (value.typeId() == QMetaType::QDate)
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    // Everything else, such as text or a Date field holding a string, is shown as QVariant's
    // string conversion.
    return value.toString();
}
