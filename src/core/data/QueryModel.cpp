/*
 * Adapts a Query to Qt's table model. Cells are read straight from the query by display row. Edits
 * are converted to the field's type and written into the query's stored rows without posting. The
 * query's reset, rowChanged and currentRowChanged signals drive the model's resets, its
 * dataChanged and its own currentRowChanged. Row and column counts are cached at each reset, so
 * the model's shape changes only between beginResetModel and endResetModel.
 */
#include "core/data/QueryModel.h"

#include "core/data/Query.h"
#include "core/values/Money.h"
#include "core/values/StoredValue.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace {

// A value as the field's type holds it; invalid when it does not convert.
QVariant toFieldType(FieldType type, const QVariant &value)
{
    // An invalid result here is what setData stores to clear a cell.
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    const bool isMoney = value.metaType() == QMetaType::fromType<Money>();
    bool ok = true;
    switch (type) {
    case FieldType::Money: {
        const Money m = StoredValue::toMoney(value, &ok);
        return ok ? QVariant::fromValue(m) : QVariant();
    }
    case FieldType::Integer: {
        // An amount is refused as an integer rather than cut to whole units.
        if (isMoney)
            return QVariant();
        // Text is trimmed first, so " 42 " gives 42, while "4.2" fails and gives an invalid value.
        const qlonglong n = isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case FieldType::Float: {
        const double d = isMoney ? value.value<Money>().toDouble()
                                 : (isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok));
        return ok ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean:
        return value.canConvert<bool>() ? QVariant(value.toBool()) : QVariant();
    case FieldType::Date: {
        // A QDateTime keeps only its date part.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return value.toDate().isValid() ? QVariant(value.toDate()) : QVariant();
        const QDate d = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        // A bare date becomes the start of that day, local midnight.
        if (value.typeId() == QMetaType::QDate)
            return QVariant(value.toDate().startOfDay());
        const QDateTime dt = value.typeId() == QMetaType::QDateTime
                                 ? value.toDateTime()
                                 : QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Text:
        return isMoney ? QVariant(value.value<Money>().toString()) : QVariant(value.toString());
    case FieldType::Unknown:
        break;
    }
    // A field of unknown type takes the value unconverted.
    return value;
}

} // namespace

QueryModel::QueryModel(Query *query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
    if (!m_query)
        return;
    connect(m_query, &Query::reset, this, &QueryModel::queryReset);
    connect(m_query, &Query::rowChanged, this, &QueryModel::queryRowChanged);
    connect(m_query, &Query::currentRowChanged, this, &QueryModel::currentRowChanged);
    connect(m_query, &QObject::destroyed, this, &QueryModel::queryDestroyed);
    // An inactive query shows no rows even when it already has fields.
    m_rowCount = m_query->Active() ? m_query->RecordCount() : 0;
    m_columnCount = m_query->fieldCount();
}

QueryModel *QueryModel::forQuery(Query *query)
{
    if (!query)
        return nullptr;
    // Only a direct child counts as the query's model; a new one is parented to the query, so it
    // is destroyed with it.
    auto *model = query->findChild<QueryModel *>(QString(), Qt::FindDirectChildrenOnly);
    return model ? model : new QueryModel(query, query);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    // The field count is checked as well, since the query's fields can change before the reset
    // that updates m_columnCount.
    if (!m_query || !index.isValid() || !checkIndex(index) || index.column() >= m_query->fieldCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = m_query->value(index.row(), index.column());
        // Display shows an amount as its text; EditRole below keeps the Money value for editors.
        if (v.metaType() == QMetaType::fromType<Money>())
            return v.value<Money>().toString();
        return v;
    }
    case Qt::EditRole:
        return m_query->value(index.row(), index.column());
    default:
        return QVariant();
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_query || section < 0 || section >= m_columnCount
        || section >= m_query->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field &f = m_query->field(section);
    switch (role) {
    case Qt::DisplayRole:
    case FieldNameRole:
        return f.name;
    case FieldTypeRole:
        return int(f.type);
    case FieldLengthRole:
        return FieldTextLength(f);
    default:
        return QVariant();
    }
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_query || !index.isValid() || !checkIndex(index)
        || index.column() >= m_query->fieldCount())
        return false;
    const QVariant typed = toFieldType(m_query->field(index.column()).type, value);
    // Refused only when a real value failed to convert: "abc" for an Integer field returns false,
    // while null, or blank text such as "  ", stores a null value.
    if (!typed.isValid() && value.isValid() && !value.isNull()
        && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return false;
    // The query announces the change itself (rowChanged), which the model passes on.
    m_query->setStoredValue(index.row(), index.column(), typed);
    return true;
}

int QueryModel::currentRow() const
{
    return m_query && m_query->Active() ? m_query->row() : -1;
}

void QueryModel::setCurrentRow(int row)
{
    // Checked against the count of the last reset, not the query's live count.
    if (m_query && row >= 0 && row < m_rowCount)
        m_query->setRow(row);
}

void QueryModel::queryReset()
{
    beginResetModel();
    m_rowCount = m_query->Active() ? m_query->RecordCount() : 0;
    m_columnCount = m_query->fieldCount();
    endResetModel();
}

void QueryModel::queryRowChanged(int row)
{
    // Rows the query added after the last reset are not in the model yet, so their changes are not
    // announced.
    if (row < 0 || row >= m_rowCount || m_columnCount == 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, m_columnCount - 1));
}

void QueryModel::queryDestroyed()
{
    // m_query is a QPointer and is already null here, so the model empties itself rather than read
    // from a destroyed query.
    beginResetModel();
    m_rowCount = 0;
    m_columnCount = 0;
    endResetModel();
}
