/*
 * Table model for the window's product lines. Each Row keeps a ContractLines::Line, the typed
 * texts of quantity and price, its shown number, and whether its figures were worked out. Edits go
 * through setData: edited builds the changed row, recomputes the line at m_rate, and checks the
 * sums of all lines with the change before anything is stored. A refused edit leaves the row as it
 * was and emits refused. setLines replaces every row, while lines(), sums() and sumTexts() give
 * the values and totals back.
 */
#include "pactoria/core/ContractLinesModel.h"

#include "core/values/DisplayFormat.h"
#include "pactoria/core/AmountInCapitals.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A figure past range shows nothing rather than the 0 it counts as.
QString shown(const ContractLines::Value &value)
{
    return value.pastRange ? QString() : ContractLines::figureText(value.money);
}

} // namespace

ContractLinesModel::ContractLinesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ContractLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ContractLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ContractLinesModel::text(int line, int column) const
{
    // Out-of-range lines and columns give empty text.
    if (line < 0 || line >= m_rows.size())
        return QString();
    const Row &row = m_rows.at(line);
    switch (column) {
    case LineNumber:
        return row.number;
    case ProductCode:
        return row.line.productCode;
    case ProductName:
        return row.line.productName;
    case Model:
        return row.line.model;
    case Unit:
        return row.line.unit;
    case Quantity:
        return row.quantityText;
    case Price:
        return row.priceText;
    case Amount:
        // A row not yet figured, such as a newly inserted one, shows no amount or tax rather than
        // 0.
        return row.figured ? shown(row.line.amount) : QString();
    case Tax:
        return row.figured ? shown(row.line.tax) : QString();
    default:
        return QString();
    }
}

QVariant ContractLinesModel::data(const QModelIndex &index, int role) const
{
    // Only display and edit roles carry text; the editor starts from the text shown.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return text(index.row(), index.column());
}

QVariant ContractLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions{u"序号"_s, u"产品编码"_s, u"产品名称"_s, u"型号"_s, u"单位"_s,
                                      u"数量"_s, u"单价"_s,     u"金额"_s,     u"税金"_s};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return captions.at(section);
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ContractLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell is editable, amount and tax too. An edit there changes nothing itself but still
    // recomputes the line.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QString ContractLinesModel::edited(int line, int column, const QString &text, Row *row) const
{
    *row = m_rows.at(line);
    switch (column) {
    case LineNumber:
        row->number = text;
        break;
    case ProductCode:
        row->line.productCode = text;
        break;
    case ProductName:
        row->line.productName = text;
        break;
    case Model:
        row->line.model = text;
        break;
    case Unit:
        row->line.unit = text;
        break;
    case Quantity:
        row->quantityText = text;
        row->line.quantity = ContractLines::read(text);
        break;
    case Price:
        row->priceText = text;
        row->line.price = ContractLines::read(text);
        break;
    default:
        // 金额 and 税金 are what quantity, price and rate make them.
        break;
    }
    // Every edit, even of a name, recomputes the line at m_rate. Any edit can therefore be refused
    // while the line's figures are out of range.
    const ContractLines::Figures figures = ContractLines::compute(row->line.quantity, row->line.price, m_rate);
    if (!figures.refusal.isEmpty())
        return figures.refusal;
    row->line.amount = ContractLines::Value{figures.amount, false};
    row->line.tax = ContractLines::Value{figures.tax, false};
    row->figured = true;
    // The sums must stay sayable with the line as it would become.
    ContractLines after = lines();
    after.setFigures(line, figures.amount, figures.tax);
    return after.sums() ? QString() : ContractLines::pastRangeRefusal();
}

bool ContractLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const QString typed = value.toString();
    // Text put back unchanged is no edit: the line keeps its figures.
    if (typed == text(index.row(), index.column()))
        return true;
    Row row;
    const QString refusal = edited(index.row(), index.column(), typed, &row);
    if (!refusal.isEmpty()) {
        Q_EMIT refused(refusal);
        return false;
    }
    m_rows[index.row()] = row;
    // The whole row is announced, because amount and tax change with quantity and price.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1),
                       {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// Sets the product texts and a quantity of 1. Amount and tax are not recomputed here: the row
// keeps the figures it had, or shows none if it was never figured.
void ContractLinesModel::setProduct(int line, const QString &name, const QString &model, const QString &unit)
{
    if (line < 0 || line >= m_rows.size())
        return;
    Row &row = m_rows[line];
    row.line.productName = name;
    row.line.model = model;
    row.line.unit = unit;
    row.quantityText = u"1"_s;
    row.line.quantity = ContractLines::read(row.quantityText);
    Q_EMIT dataChanged(index(line, ProductName), index(line, Quantity), {Qt::DisplayRole, Qt::EditRole});
}

// Rows are numbered from 1 and their texts are taken from the values. They are marked figured, so
// the stored amounts and taxes show.
void ContractLinesModel::setLines(const ContractLines &lines)
{
    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < lines.count(); ++i) {
        Row row;
        row.number = QString::number(i + 1);
        row.line = lines.at(i);
        row.quantityText = shown(row.line.quantity);
        row.priceText = shown(row.line.price);
        row.figured = true;
        m_rows.append(row);
    }
    endResetModel();
}

bool ContractLinesModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal the row count, which appends at the end.
    if (parent.isValid() || row < 0 || row > m_rows.size() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    m_rows.insert(row, count, Row());
    // New rows are empty and not figured, and are numbered by their place; the rows after them are
    // renumbered below.
    for (int i = row; i < row + count; ++i)
        m_rows[i].number = QString::number(i + 1);
    endInsertRows();
    renumberFrom(row + count);
    return true;
}

bool ContractLinesModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    // All lines are numbered again, numbers typed over too.
    renumberFrom(0);
    return true;
}

void ContractLinesModel::renumberFrom(int line)
{
    // Nothing follows the changed place, as after appending at the end, so there is nothing to
    // announce.
    if (line >= m_rows.size())
        return;
    for (int i = line; i < m_rows.size(); ++i)
        m_rows[i].number = QString::number(i + 1);
    Q_EMIT dataChanged(index(line, LineNumber), index(int(m_rows.size()) - 1, LineNumber),
                       {Qt::DisplayRole, Qt::EditRole});
}

ContractLines ContractLinesModel::lines() const
{
    ContractLines lines;
    for (const Row &row : m_rows)
        lines.append(row.line);
    return lines;
}

std::optional<ContractLines::Sums> ContractLinesModel::sums() const
{
    return lines().sums();
}

ContractLinesModel::SumTexts ContractLinesModel::sumTexts() const
{
    const std::optional<ContractLines::Sums> s = sums();
    // Without sums every text of SumTexts stays empty.
    if (!s)
        return {};
    // A leading 0 before the point: a tax of 0.17 does not read as 17.
    const QString pattern = u"#,##0.00"_s;
    return {FormatFloat(pattern, s->amount), FormatFloat(pattern, s->tax), FormatFloat(pattern, s->total),
            AmountInCapitals(s->total)};
}
