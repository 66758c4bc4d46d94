/*
 * Presents a DueList as a Qt table model and copies it into a DueSnapshot value for the outputs.
 * The model owns one DueList: rebuild() wraps any change of it in one model reset and empties it
 * with the error's text when the change throws, while toggleIgnore() flips one row and signals
 * only that row's Status cell. data() reads a row's field by column through valueOf, giving Money
 * as text for display and as the typed value for editing. headerData() takes each column's name
 * and field type from one static table indexed by the Column enum.
 */
#include "core/due/DueListModel.h"

#include "core/data/DbError.h"
#include "core/data/Query.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One column's header name and field type, as headerData() hands them out for the display role,
// FieldNameRole and FieldTypeRole.
struct ColumnInfo
{
    QString name;
    FieldType type;
};

// The table is indexed by the Column enum, so its entries must stay in the enum's order; the
// caller keeps column within [0, ColumnCount), as headerData() checks before calling.
const ColumnInfo &columnInfo(int column)
{
    static const ColumnInfo columns[DueListModel::ColumnCount] = {
        {u"Date"_s, FieldType::Date},       {u"Description"_s, FieldType::Text}, {u"Charge"_s, FieldType::Money},
        {u"Payment"_s, FieldType::Money},   {u"Balance"_s, FieldType::Money},    {u"Status"_s, FieldType::Text},
        {u"PK"_s, FieldType::Text},         {u"PaymentIncID"_s, FieldType::Text},
    };
    return columns[column];
}

// The typed value of one field. Money is wrapped with QVariant::fromValue so data() can recognise
// it by its meta type, and a column outside the enum gives an invalid QVariant.
QVariant valueOf(const DueRow &row, int column)
{
    switch (column) {
    case DueListModel::Date:
        return row.Date;
    case DueListModel::Description:
        return row.Description;
    case DueListModel::Charge:
        return QVariant::fromValue(row.Charge);
    case DueListModel::Payment:
        return QVariant::fromValue(row.Payment);
    case DueListModel::Balance:
        return QVariant::fromValue(row.Balance);
    case DueListModel::Status:
        return row.Status;
    case DueListModel::PK:
        return row.PKText();
    case DueListModel::PaymentIncID:
        return row.PaymentIncID;
    default:
        return QVariant();
    }
}

} // namespace

// Copies every value the outputs read at one moment, so a print or export keeps what was shown
// even if the model is rebuilt meanwhile.
DueSnapshot SnapshotOf(const DueList &list)
{
    DueSnapshot s;
    s.rows = list.rows();
    s.from = list.PeriodBegin;
    s.to = list.PeriodEnd;
    s.hasOpening = list.HasOpeningBalance();
    s.opening = list.OpeningBalance();
    s.income = list.Income();
    s.expense = list.Expense();
    s.ending = list.EndingBalance();
    s.openingLabel = list.OpeningBalanceLabel();
    s.startsInside = list.StartsInside();
    // The starting date and amount are copied only for a starting balance dated inside the period;
    // otherwise they keep their defaults.
    if (s.startsInside) {
        s.startingDate = list.Start.date;
        s.starting = list.Start.amount;
    }
    s.openingLine = list.OpeningLineOf();
    s.groupIds = list.GroupIds;
    s.groupWords = list.GroupWords();
    return s;
}

DueListModel::DueListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DueListModel::rebuild(const std::function<void(DueList &)> &change)
{
    // Ends the reset in its destructor, so endResetModel() runs both on a normal return and when
    // change throws, and views always see begin and end paired.
    struct ResetGuard
    {
        DueListModel *model;
        ~ResetGuard() { model->endResetModel(); }
    };
    // The reset begins before the list changes, so attached views drop the old rows first.
    beginResetModel();
    const ResetGuard guard{this};
    try {
        change(m_list);
    } catch (const DbError &e) {
        m_list.Discard(e.text());
        throw;
    } catch (const std::exception &e) {
        m_list.Discard(QString::fromLocal8Bit(e.what()));
        throw;
    }
}

void DueListModel::toggleIgnore(int row)
{
    // A row outside the list is ignored instead of reaching DueList::ToggleIgnore.
    if (row < 0 || row >= m_list.RecordCount())
        return;
    m_list.ToggleIgnore(row);
    const QModelIndex status = index(row, Status);
    Q_EMIT dataChanged(status, status);
}

int DueListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root index has rows.
    return parent.isValid() ? 0 : m_list.RecordCount();
}

int DueListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DueListModel::data(const QModelIndex &index, int role) const
{
    // Only the display and edit roles carry values; checkIndex rejects an index that is out of
    // range or belongs to another model.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || !checkIndex(index))
        return QVariant();
    const QVariant value = valueOf(m_list.rows().at(index.row()), index.column());
    // Display turns Money into its text, while EditRole returns the Money value itself for callers
    // that compute with it.
    if (role == Qt::DisplayRole && value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    return value;
}

QVariant DueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
    case FieldNameRole:
        return columnInfo(section).name;
    case FieldTypeRole:
        return int(columnInfo(section).type);
    default:
        return QVariant();
    }
}

Qt::ItemFlags DueListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    // No ItemIsEditable flag: the rows change only through rebuild() and toggleIgnore().
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
