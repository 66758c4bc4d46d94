/*
 * A table widget over a proxy model, with a footer of per-column sums, kept in step with a Query's
 * current row. DataGridModel holds the column list (visibility, width, caption, format, summary,
 * sort order), and the header is driven again from it after each reset. A custom delegate paints
 * through the selection colour and a style hook, and it edits through line edits. The m_syncing
 * flag breaks the loop between moves of the view's current row and the query's. Sums are computed
 * lazily after being invalidated, and an edit the model refuses can be reopened on the same row,
 * found by its key.
 */
#include "gui/base/DataGrid.h"

#include "core/data/Query.h"
#include "core/data/QueryModel.h"
#include "core/values/Money.h"
#include "gui/base/DataGridModel.h"
#include "gui/base/FieldLimit.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// The row of sums below the table. It draws one cell under each visible
// column at the column's on-screen position, so it follows resizing and
// horizontal scrolling of the table.
class DataGridFooter : public QWidget
{
public:
    explicit DataGridFooter(DataGrid *grid)
        : QWidget(grid), m_grid(grid)
    {
        // One text line tall plus 8 pixels of padding for the drawn boxes.
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QWidget *viewport = m_grid->view()->viewport();
        // Clips to the table viewport's horizontal extent, translated into footer coordinates, so
        // cells scrolled under the frame are not drawn.
        p.setClipRect(QRect(m_grid->view()->x() + viewport->x() - x(), 0, viewport->width(), height()));
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QRect cell = m_grid->footerCellRect(c);
            // Hidden columns give an empty rect; these and cells wholly outside the clip are
            // skipped before any sum is asked for.
            if (cell.isEmpty() || !cell.intersects(p.clipBoundingRect().toRect()))
                continue;
            if (m_grid->column(c).summary == GridSummary::None)
                continue;
            // The box is inset 1 pixel left, 2 top, 2 right and 3 bottom inside the section; the
            // text gets 3 more pixels on each side and is right-aligned.
            const QRect box = cell.adjusted(1, 2, -2, -3);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(box);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, m_grid->footerText(c));
        }
    }

private:
    DataGrid *m_grid;
};

// Paints each cell with the grid's colours (the selection colour first, then
// the hook) and edits the cells of editable columns.
class DataGrid::CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(DataGrid *grid)
        : QStyledItemDelegate(grid), m_grid(grid)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Boolean, date and date-time columns keep Qt's default editors; every other type gets a
        // frameless line edit aligned like the cell.
        switch (m_grid->columnType(index.column())) {
        case FieldType::Boolean:
        case FieldType::Date:
        case FieldType::DateTime:
            return QStyledItemDelegate::createEditor(parent, option, index);
        default: {
            // Amounts and numbers are typed as text: the model converts them
            // exactly, where a spin box would go through double and a range.
            auto *editor = new QLineEdit(parent);
            editor->setFrame(false);
            editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
            // The length limit comes from the header's FieldLengthRole; zero or a missing value
            // means no limit.
            if (const int length = index.model()->headerData(index.column(), Qt::Horizontal, FieldLengthRole).toInt();
                length > 0)
                LimitFieldLength(editor, length);
            return editor;
        }
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const QVariant v = index.data(Qt::EditRole);
            // Money goes through its toString and doubles through up to 15 significant digits, so
            // 0.1 shows as 0.1 rather than a longer binary expansion.
            if (v.metaType() == QMetaType::fromType<Money>())
                line->setText(v.value<Money>().toString());
            else if (v.typeId() == QMetaType::Double)
                line->setText(QString::number(v.toDouble(), 'g', 15));
            else
                line->setText(v.toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The property Qt marks as the editor's user property (text for a QLineEdit) carries what
        // was typed.
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (m_grid->m_keepRefusedEdits && !property.isEmpty()) {
            // Noted before the model is asked: a refusal may reload the rows
            // and take the editor away meanwhile.
            const RefusedEdit edit = m_grid->noteEdit(index, editor->property(property));
            // A false return means the model refused the value; the record is captured by value in
            // the queued call, so it outlives the editor.
            if (!model->setData(index, edit.typed, Qt::EditRole))
                // The view closes the editor after this; it opens again after that.
                QMetaObject::invokeMethod(
                    m_grid, [grid = m_grid, edit] { grid->reopenRefusedEdit(edit); }, Qt::QueuedConnection);
            return;
        }
        // Without keeping refusals, a line edit's text goes to the model as a string for the model
        // to convert.
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor background;
        QColor text;
        // Colours left invalid by cellColours keep the style's own defaults.
        m_grid->cellColours(index.row(), index.column(), background, text);
        if (background.isValid()) {
            option->backgroundBrush = background;
            // The style would paint its highlight over our background.
            option->state &= ~QStyle::State_Selected;
        }
        if (text.isValid()) {
            // Both text roles get the colour, so a selected row uses it too.
            option->palette.setColor(QPalette::Text, text);
            option->palette.setColor(QPalette::HighlightedText, text);
        }
    }

private:
    DataGrid *m_grid;
};

namespace {

// The rows of a grid: a keyboard move without Shift takes the selection with
// it, also with Ctrl (Ctrl+End, Ctrl+Home), so the row framed as current is
// always the row shown selected, and the row Edit and Delete act on.
class GridView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override
    {
        if (event && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<const QKeyEvent *>(event);
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // Plain navigation keys, and Shift moves outside extended selection, select the
                // whole new row and clear the rest; Shift moves in extended mode fall through and
                // extend the selection.
                if (!(key->modifiers() & Qt::ShiftModifier) || selectionMode() != ExtendedSelection)
                    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
                break;
            default:
                break;
            }
        }
        return QTableView::selectionCommand(index, event);
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
{
    // View and model are children of the grid. Event filters on both header and row viewports and
    // on the view feed eventFilter for header presses, double clicks and the space key.
    m_view = new GridView(this);
    m_view->setObjectName(u"view"_s);
    m_model = new DataGridModel(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CellDelegate(this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts off; setEditableColumns turns the triggers on.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSortingEnabled(false);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the list; arrows move within it.
    m_view->setTabKeyNavigation(false);

    QHeaderView *vertical = m_view->verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at line height plus 6 pixels and cannot be dragged to another height.
    vertical->setDefaultSectionSize(fontMetrics().height() + 6);
    vertical->hide();

    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultSectionSize(DefaultColumnWidth);
    header->setSortIndicatorShown(false);
    m_headerViewport = header->viewport();
    m_rowsViewport = m_view->viewport();
    m_headerViewport->installEventFilter(this);
    m_rowsViewport->installEventFilter(this);
    m_view->installEventFilter(this);

    m_footer = new DataGridFooter(this);
    m_footer->setObjectName(u"footer"_s);
    m_footer->setVisible(m_footerVisible);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::modelAboutToBeReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::modelReset);
    // Sums are dropped on value changes; an empty role list means any role may have changed.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // A new display format changes no value.
                if (roles.isEmpty() || roles.contains(Qt::EditRole))
                    invalidateSums();
            });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateSums);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateSums);
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::ColumnClick);
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::sectionResized);
    // The footer repaints on any change of header geometry or horizontal scroll, which keeps its
    // cells under their columns.
    connect(header, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Moves of the view's current row go to viewCurrentChanged, which moves the query unless the
    // grid itself caused the move.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewCurrentChanged(current.isValid() ? current.row() : -1); });
}

DataGrid::~DataGrid()
{
    // Tearing the view down must not move the data set, and the view paints
    // through the grid's colours while it goes: it goes while the grid is whole.
    disconnect(m_view->selectionModel(), nullptr, this, nullptr);
    disconnect(m_model, nullptr, this, nullptr);
    m_headerViewport->removeEventFilter(this);
    m_rowsViewport->removeEventFilter(this);
    // The view goes first, while the model it shows still exists.
    delete m_view;
    delete m_model;
}

void DataGrid::setSourceModel(QAbstractItemModel *model)
{
    // Setting the same model again does nothing; otherwise the old query model's signals are
    // dropped before the new one is tracked.
    if (model == m_model->sourceModel())
        return;
    if (m_queryModel)
        disconnect(m_queryModel, nullptr, this, nullptr);
    // A plain model leaves m_queryModel and m_query null, which turns off current-row syncing with
    // a data set.
    m_queryModel = qobject_cast<QueryModel *>(model);
    m_query = m_queryModel ? m_queryModel->query() : nullptr;
    if (m_queryModel)
        connect(m_queryModel, &QueryModel::currentRowChanged, this, &DataGrid::queryCurrentChanged);
    m_model->setSourceModel(model);
}

QAbstractItemModel *DataGrid::sourceModel() const
{
    return m_model->sourceModel();
}

void DataGrid::setDataSet(Query *query)
{
    setSourceModel(QueryModel::forQuery(query));
}

Query *DataGrid::dataSet() const
{
    return m_query;
}

void DataGrid::setAutoColumns(bool on)
{
    m_model->setAutoColumns(on);
}

bool DataGrid::autoColumns() const
{
    return m_model->autoColumns();
}

void DataGrid::clearColumns()
{
    m_model->setColumns({});
}

// The width of a sample description in the view's font, plus 24 pixels of margin.
int DataGrid::DescriptionWidth() const
{
    return m_view->fontMetrics().horizontalAdvance(u"Car insurance, yearly premium"_s) + 24;
}

// Lets the model make the columns, then widens each column named Description (compared without
// case) to at least DescriptionWidth, keeping a wider stored width.
void DataGrid::buildColumns()
{
    m_model->makeColumns();
    // A typical description reads whole until the user sets a width.
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).fieldName.compare(u"Description"_s, Qt::CaseInsensitive) == 0)
            setColumnWidth(c, std::max(column(c).width, DescriptionWidth()));
}

void DataGrid::setColumns(const QList<DataGridColumn> &columns)
{
    m_model->setColumns(columns);
}

int DataGrid::columnCount() const
{
    return m_model->columnCount();
}

const DataGridColumn &DataGrid::column(int index) const
{
    return m_model->column(index);
}

int DataGrid::columnByField(const QString &fieldName) const
{
    // Linear search by exact field name; the first match wins, and -1 means none.
    const QList<DataGridColumn> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).fieldName == fieldName)
            return i;
    return -1;
}

int DataGrid::fieldOfColumn(int column) const
{
    return m_model->sourceColumn(column);
}

FieldType DataGrid::columnType(int column) const
{
    return m_model->fieldType(column);
}

// The column is copied out, changed and written back whole, so every setter below goes through
// DataGridModel::setColumn.
void DataGrid::updateColumn(int column, const std::function<void(DataGridColumn &)> &change)
{
    DataGridColumn c = m_model->column(column);
    change(c);
    m_model->setColumn(column, c);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    // Out-of-range columns are ignored, as in the other column setters.
    if (column < 0 || column >= columnCount())
        return;
    updateColumn(column, [visible](DataGridColumn &c) { c.visible = visible; });
    QHeaderView *header = m_view->horizontalHeader();
    if (visible) {
        header->showSection(column);
        // Showing also sets the section to the column's stored width.
        header->resizeSection(column, columnWidth(column));
    } else {
        header->hideSection(column);
    }
    // Also on showing: a layout hides every column before it shows its own.
    keepCurrentOnAVisibleColumn();
    m_footer->update();
}

int DataGrid::firstVisibleColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (columnVisible(c))
            return c;
    // With no visible column this falls back to column 0.
    return 0;
}

void DataGrid::keepCurrentOnAVisibleColumn()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || columnVisible(current.column()))
        return;
    // Saved and restored rather than cleared, so a call made during syncing leaves that state as
    // it was; NoUpdate moves the current cell without touching the selection.
    const bool syncing = m_syncing;
    m_syncing = true;
    m_view->selectionModel()->setCurrentIndex(m_model->index(current.row(), firstVisibleColumn()),
                                              QItemSelectionModel::NoUpdate);
    m_syncing = syncing;
}

bool DataGrid::columnVisible(int column) const
{
    return column >= 0 && column < columnCount() && m_model->column(column).visible;
}

void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    // Clamped to the header's minimum section size before storing, so the stored and shown widths
    // agree.
    width = qMax(width, m_view->horizontalHeader()->minimumSectionSize());
    updateColumn(column, [width](DataGridColumn &c) { c.width = width; });
    // A hidden column stores the width and gets it when shown.
    if (columnVisible(column))
        m_view->horizontalHeader()->resizeSection(column, width);
}

int DataGrid::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? m_model->column(column).width : 0;
}

void DataGrid::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= columnCount())
        return;
    updateColumn(column, [&caption](DataGridColumn &c) { c.caption = caption; });
}

void DataGrid::setColumnFormat(int column, const QString &format)
{
    if (column < 0 || column >= columnCount())
        return;
    updateColumn(column, [&format](DataGridColumn &c) { c.displayFormat = format; });
    m_footer->update();
}

void DataGrid::setColumnSummary(int column, GridSummary summary)
{
    if (column < 0 || column >= columnCount())
        return;
    updateColumn(column, [summary](DataGridColumn &c) { c.summary = summary; });
    // A new summary kind needs fresh sums.
    invalidateSums();
}

GridSortOrder DataGrid::sortState(int column) const
{
    return column >= 0 && column < columnCount() ? m_model->column(column).sortOrder : GridSortOrder::None;
}

void DataGrid::setSortState(int column, GridSortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    updateColumn(column, [order](DataGridColumn &c) { c.sortOrder = order; });
}

void DataGrid::clearSortStates()
{
    const QList<int> sorted = m_model->sortedColumns();
    for (int c : sorted)
        setSortState(c, GridSortOrder::None);
}

QList<int> DataGrid::sortedColumns() const
{
    return m_model->sortedColumns();
}

void DataGrid::setMultiSelect(bool on)
{
    if (m_multiSelect == on)
        return;
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Switching the mode drops the old selection; the current row stays selected.
    syncViewToDataSet();
}

QList<int> DataGrid::selectedRows() const
{
    // Rows in selection-range order, each listed once even when several ranges span it.
    QList<int> rows;
    QSet<int> seen;
    const QItemSelection selection = m_view->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (!seen.contains(r)) {
                seen.insert(r);
                rows << r;
            }
    }
    return rows;
}

bool DataGrid::isRowSelected(int row) const
{
    return m_view->selectionModel()->rowIntersectsSelection(row, QModelIndex());
}

void DataGrid::selectRow(int row, bool add)
{
    // Nothing happens for a bad row or a grid without columns; add only extends the selection when
    // multi-select is on, else the row replaces the selection.
    if (row < 0 || row >= m_model->rowCount() || columnCount() == 0)
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    flags |= add && m_multiSelect ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, firstVisibleColumn()), flags);
}

void DataGrid::selectAll()
{
    if (m_multiSelect)
        m_view->selectAll();
}

void DataGrid::clearSelection()
{
    m_view->selectionModel()->clearSelection();
}

// Prefers the current row when it is selected. Otherwise the last selected row becomes current
// (the selection is unchanged) and is scrolled into view. Otherwise the current row alone is
// selected. Returns -1 when there is no current row and nothing is selected.
int DataGrid::rowToActOn()
{
    const int current = currentRow();
    if (current >= 0 && isRowSelected(current))
        return current;
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty()) {
        m_view->selectionModel()->setCurrentIndex(m_model->index(rows.last(), firstVisibleColumn()),
                                                  QItemSelectionModel::NoUpdate);
        m_view->scrollTo(m_view->currentIndex());
        return rows.last();
    }
    if (current >= 0)
        selectRow(current);
    return current;
}

void DataGrid::revealSelection()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // With rows 5 and 40 selected, the view scrolls to 40 and then to 5, so row 5 is visible even
    // if 40 no longer is.
    const auto [first, last] = std::minmax_element(rows.cbegin(), rows.cend());
    // The last first, so that the first selected row ends up in view whatever fits below it.
    m_view->scrollTo(m_model->index(*last, firstVisibleColumn()));
    m_view->scrollTo(m_model->index(*first, firstVisibleColumn()));
}

QList<int> DataGrid::rowsOutOfView() const
{
    QList<int> hidden;
    const QRect area = m_view->viewport()->rect();
    const QList<int> rows = selectedRows();
    for (int row : rows) {
        const QRect r = m_view->visualRect(m_model->index(row, firstVisibleColumn()));
        // A row is out of view unless its whole height lies inside the viewport; the strip one
        // pixel wide tests only the vertical extent.
        if (!area.contains(QRect(area.left(), r.top(), 1, r.height())))
            hidden << row;
    }
    return hidden;
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
}

// Only marks the sums stale and repaints; the footer's next paint recomputes them through
// footerValue.
void DataGrid::invalidateSums()
{
    m_sumsValid = false;
    m_footer->update();
}

// Const, yet it fills the cache m_sums, which must therefore be mutable. Columns without Sum or
// without a source field keep invalid entries, which the footer leaves empty.
void DataGrid::computeSums() const
{
    const int columns = columnCount();
    const int rows = m_model->rowCount();
    m_sums = QList<QVariant>(columns);
    // Over a query the cells are read in place; a copy per cell of 100,000 rows shows.
    const Query *query = m_queryModel && m_model->sourceModel() == m_queryModel ? m_query.data() : nullptr;
    // Reading in place needs the grid's model to sit directly on the query model. Otherwise each
    // cell is converted into copy, which every call to value overwrites, and value returns a
    // reference to it.
    QVariant copy;
    for (int c = 0; c < columns; ++c) {
        if (m_model->column(c).summary != GridSummary::Sum || m_model->sourceColumn(c) < 0)
            continue;
        const int source = m_model->sourceColumn(c);
        auto value = [&](int r) -> const QVariant & {
            if (query)
                return query->cell(r, source);
            copy = m_model->value(r, c);
            return copy;
        };
        switch (m_model->fieldType(c)) {
        case FieldType::Integer: {
            qlonglong sum = 0;
            bool inRange = true;
            // Stops at the first overflow, so a column holding INT64_MAX and 1 shows the
            // out-of-range text and not a wrapped number.
            for (int r = 0; r < rows && inRange; ++r)
                inRange = !qAddOverflow(sum, qlonglong(value(r).toLongLong()), &sum);
            m_sums[c] = inRange ? QVariant(sum) : QVariant(OutOfRangeText());
            break;
        }
        case FieldType::Money: {
            Money sum;
            bool inRange = true;
            for (int r = 0; r < rows && inRange; ++r) {
                const QVariant &v = value(r);
                // Money is read from the variant's storage without a copy; other non-null values
                // go through double, and nulls add nothing.
                if (v.metaType() == QMetaType::fromType<Money>())
                    inRange = Money::addChecked(sum, *static_cast<const Money *>(v.constData()), &sum);
                else if (!v.isNull())
                    inRange = Money::addChecked(sum, Money::fromDouble(v.toDouble()), &sum);
            }
            m_sums[c] = inRange ? QVariant::fromValue(sum) : QVariant(OutOfRangeText());
            break;
        }
        // Doubles are not range-checked; a null cell adds 0.
        case FieldType::Float: {
            double sum = 0;
            for (int r = 0; r < rows; ++r)
                sum += value(r).toDouble();
            m_sums[c] = sum;
            break;
        }
        default:
            break;
        }
    }
    m_sumsValid = true;
}

QVariant DataGrid::footerValue(int column) const
{
    if (column < 0 || column >= columnCount())
        return QVariant();
    if (!m_sumsValid)
        computeSums();
    // value() gives an invalid QVariant for a column the cache lacks.
    return m_sums.value(column);
}

QRect DataGrid::footerCellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= columnCount() || header->isSectionHidden(column))
        return QRect();
    // The offset from the footer's left edge to the table viewport's, both in grid coordinates;
    // sectionViewportPosition already includes the horizontal scroll.
    const int left = m_view->x() + m_view->viewport()->x() - m_footer->x();
    return QRect(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), m_footer->height());
}

QString DataGrid::OutOfRangeText()
{
    return u"sum out of range"_s;
}

QString DataGrid::footerText(int column) const
{
    const QVariant v = footerValue(column);
    if (!v.isValid())
        return QString();
    // A string here is the out-of-range text, shown as it is; numbers go through the column's
    // display format.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return DataGridModel::displayText(v, m_model->fieldType(column), m_model->column(column).displayFormat);
}

void DataGrid::setCellStyleHook(CellStyleHook hook)
{
    m_cellStyleHook = std::move(hook);
    m_view->viewport()->update();
}

void DataGrid::cellColours(int row, int column, QColor &background, QColor &text) const
{
    background = QColor();
    text = QColor();
    // The selection colour applies only when it is set and the cell is selected, with black text;
    // the hook runs last and may override either colour.
    if (m_selectionColour.isValid() && m_view->selectionModel()->isSelected(m_model->index(row, column))) {
        background = m_selectionColour;
        text = Qt::black;
    }
    if (m_cellStyleHook)
        m_cellStyleHook(row, column, background, text);
}

QString DataGrid::cellText(int row, int column) const
{
    return m_model->index(row, column).data(Qt::DisplayRole).toString();
}

QVariant DataGrid::cellValue(int row, int column) const
{
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= columnCount())
        return QVariant();
    return m_model->value(row, column);
}

// Walks up from the focused widget to the viewport's direct child, which is the editor, then has
// the current index's delegate commit and close it. Nothing happens when the focus is outside the
// viewport.
void DataGrid::commitEdit()
{
    QWidget *editor = QApplication::focusWidget();
    if (!editor || !m_view->viewport()->isAncestorOf(editor))
        return;
    while (editor->parentWidget() != m_view->viewport())
        editor = editor->parentWidget();
    QAbstractItemDelegate *delegate = m_view->itemDelegateForIndex(m_view->currentIndex());
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QVariant DataGrid::rowKey(int row) const
{
    const QAbstractItemModel *source = m_model->sourceModel();
    // The key field is looked up among the source model's field names; an empty or unknown key
    // field gives an invalid key.
    const int keyColumn = m_model->sourceFieldNames().indexOf(m_rowKeyField);
    if (!source || m_rowKeyField.isEmpty() || keyColumn < 0)
        return QVariant();
    // The same row number is used on the source model, without mapping through the proxy.
    return source->index(row, keyColumn).data(Qt::EditRole);
}

DataGrid::RefusedEdit DataGrid::noteEdit(const QModelIndex &index, const QVariant &typed) const
{
    // Records the cell, the field name, the row key and the typed value, so the edit can be found
    // again after a reload.
    return RefusedEdit{index, m_model->column(index.column()).fieldName, rowKey(index.row()), typed};
}

namespace {

// Below its editor (above it on the last row), following it as the view
// scrolls; out of sight while the editor is.
class StoredNowNote : public QLabel
{
public:
    // A sibling of the editor inside the viewport, following the editor's moves through an event
    // filter.
    StoredNowNote(const QString &text, QWidget *editor)
        : QLabel(text, editor->parentWidget())
        , m_editor(editor)
    {
        setObjectName(u"storedNow"_s);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setFrameShape(QFrame::Box);
        setMargin(2);
        adjustSize();
        place();
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // A scroll moves the editor and this note alike, one after the
            // other: placed once both have moved, it is not moved twice.
            if (watched == m_editor && !m_placing) {
                // m_placing folds several events into a single queued place().
                m_placing = true;
                QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    void place()
    {
        m_placing = false;
        const QRect cell = m_editor->geometry();
        // Below the cell when the note fits inside the viewport: a cell bottom of 279, a note 20
        // tall and a viewport 300 tall give 280 + 20 <= 300. Otherwise it goes above the cell.
        const bool fitsBelow = cell.bottom() + 1 + height() <= parentWidget()->height();
        move(cell.left(), fitsBelow ? cell.bottom() + 1 : cell.top() - height());
        // Hidden while the editor is, or once the cell has scrolled out of the viewport.
        setVisible(m_editor->isVisible() && parentWidget()->rect().intersects(cell));
    }

    QWidget *m_editor;
    bool m_placing = false;
};

} // namespace

void DataGrid::reopenRefusedEdit(const RefusedEdit &edit)
{
    // A hidden view reopens no editor.
    if (!m_view->isVisible())
        return;
    // The row the value was typed for, wherever it went; a row that only
    // took its place gets nothing.
    int row = edit.cell.isValid() ? edit.cell.row() : -1;
    // With a key, the old row is kept only if it still holds that key; otherwise the first row
    // holding the key is searched for. Without a key the old row number is used.
    if (edit.key.isValid() && (row < 0 || rowKey(row) != edit.key)) {
        row = -1;
        for (int r = 0; r < m_model->rowCount() && row < 0; ++r)
            if (rowKey(r) == edit.key)
                row = r;
    }
    const int column = columnByField(edit.field);
    // The field must still be a visible column, and the cell must be editable.
    if (row < 0 || !columnVisible(column))
        return;
    const QModelIndex index = m_model->index(row, column);
    if (!(m_model->flags(index) & Qt::ItemIsEditable))
        return;
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    m_view->edit(index);
    // The editor that edit() opened is found as the index widget; none means no editor came up.
    QWidget *editor = m_view->indexWidget(index);
    if (!editor)
        return;
    // The typed value goes back into the editor's user property, replacing the stored value the
    // editor was loaded with.
    editor->setProperty(editor->metaObject()->userProperty().name(), edit.typed);
    editor->setFocus(Qt::OtherFocusReason);
    // The editor covers the cell: what is stored there now stays in sight
    // below it, beside what was typed, as long as the editor is open.
    const QString stored = StoredNowText(index.data(Qt::DisplayRole).toString());
    // Added to any existing tooltip on a new line.
    editor->setToolTip(editor->toolTip().isEmpty() ? stored : editor->toolTip() + u'\n' + stored);
    auto *note = new StoredNowNote(stored, editor);
    // The note is deleted, deferred, when the editor is destroyed.
    connect(editor, &QWidget::destroyed, note, &QObject::deleteLater);
}

QString DataGrid::StoredNowText(const QString &cellText)
{
    return u"Stored now: "_s + cellText;
}

void DataGrid::setEditableColumns(const QStringList &fieldNames)
{
    m_model->setEditableFields(fieldNames);
    // An empty field list turns editing off entirely; otherwise a double click, the edit key or
    // any typed key opens an editor.
    m_view->setEditTriggers(fieldNames.isEmpty() ? QAbstractItemView::NoEditTriggers
                                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                       | QAbstractItemView::AnyKeyPressed);
}

QStringList DataGrid::editableColumns() const
{
    return m_model->editableFields();
}

void DataGrid::modelAboutToBeReset()
{
    // The view drops its current index on a reset; that is no move of the data set.
    m_syncing = true;
}

void DataGrid::modelReset()
{
    m_syncing = false;
    // A reset that only brings a new sort order leaves the sums as they were.
    const QString sort = m_query ? m_query->sort() : QString();
    // The count is -1 for an inactive or absent query.
    const int count = m_query && m_query->Active() ? m_query->RecordCount() : -1;
    const QStringList fields = m_model->sourceFieldNames();
    // Re-sorted means the same row count and fields but another sort string: a sort moving from
    // name to amount over 50 rows keeps the sums. The baseline is updated on every reset.
    const bool resorted = m_query && sort != m_lastSort && count == m_lastCount && fields == m_lastFields;
    m_lastSort = sort;
    m_lastCount = count;
    m_lastFields = fields;
    if (!resorted)
        invalidateSums();
    // Header first, then the selection: syncing starts on the first visible column, which
    // applyHeaderState settles.
    applyHeaderState();
    syncViewToDataSet();
}

void DataGrid::queryCurrentChanged(int)
{
    // Ignored while the grid is moving the query itself.
    if (!m_syncing)
        syncViewToDataSet();
}

void DataGrid::syncViewToDataSet()
{
    // A model without a current row of its own starts on its first row.
    int row = m_queryModel ? m_queryModel->currentRow() : currentRow();
    // A query model's -1 is left as it is and clears the selection below.
    if (!m_queryModel && row < 0 && m_model->rowCount() > 0)
        row = 0;
    QItemSelectionModel *selection = m_view->selectionModel();
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount() || columnCount() == 0) {
        selection->clear();
    } else {
        const QModelIndex index = m_model->index(row, firstVisibleColumn());
        // Walking the data set over the selected rows (as a delete loop does)
        // keeps the selection; a move anywhere else selects just that row.
        const bool keep = m_multiSelect && isRowSelected(row);
        selection->setCurrentIndex(index, keep ? QItemSelectionModel::NoUpdate
                                               : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    m_syncing = false;
    m_view->viewport()->update();
}

void DataGrid::viewCurrentChanged(int row)
{
    // Only a query model takes the move, and not while the grid itself is setting the view.
    if (m_syncing || !m_queryModel || row < 0)
        return;
    m_syncing = true;
    m_queryModel->setCurrentRow(row);
    m_syncing = false;
}

void DataGrid::applyHeaderState()
{
    // A model reset gives the header fresh sections; the columns hold the truth.
    for (int c = 0; c < columnCount(); ++c)
        setColumnVisible(c, columnVisible(c));
    m_footer->update();
}

void DataGrid::sectionResized(int logical, int, int newSize)
{
    // Only user drags count: m_headerPressed is set by the header filter, so resizes made by code
    // or by a reset leave the stored widths alone.
    if (logical >= 0 && logical < columnCount() && m_headerPressed && columnVisible(logical) && newSize > 0) {
        updateColumn(logical, [newSize](DataGridColumn &c) { c.width = newSize; });
        m_widthChanged = true;
    }
    m_footer->update();
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Focus given to the grid goes straight on to the table.
    m_view->setFocus(event->reason());
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_headerViewport) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press and a double click both mark a drag as under way.
            m_headerPressed = true;
            break;
        case QEvent::MouseButtonRelease:
            // The width is reported once, when the user lets go.
            if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
                m_headerPressed = false;
                if (m_widthChanged) {
                    m_widthChanged = false;
                    Q_EMIT ChangedColumnsWidth();
                }
            }
            break;
        default:
            break;
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress && m_spaceChoosesRow) {
        // An open cell editor has the focus, so its keys do not come here.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Plain Space on a current row acts as a double click and is consumed; with modifiers, or
        // with no current row, it passes on.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && currentRow() >= 0) {
            Q_EMIT DblClick(currentRow());
            return true;
        }
    } else if (watched == m_rowsViewport && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
            // A double click on the blank area below the rows reports -1.
            Q_EMIT DblClick(index.isValid() ? index.row() : -1);
        }
    }
    return QWidget::eventFilter(watched, event);
}
