/*
 * Drives a floating picker panel over a window. open() places and shows it on a catalogue table,
 * refresh() reloads its rows through the shared Query, and search() swaps in a name filter and
 * reloads. Keys and mouse events of the name field, grid, title handle and close label all pass
 * through one event filter, which closes on Esc, searches on Enter, drags the panel within the
 * window and emits chosen() for Enter on a row. Cell edits go through CatalogueModel, which posts
 * each change at once and turns a row conflict into a reload plus a rethrown refusal. close()
 * hides the panel and hands the focus back to the widget that had it when open() ran.
 */
#include "pactoria/gui/CataloguePicker.h"

#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/QueryModel.h"
#include "core/data/SqlText.h"
#include "core/statements/CatalogueStatements.h"
#include "gui/base/DataGrid.h"
#include "gui/base/GridLayout.h"
#include "gui/base/HandlerGuard.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The picker's grid edits the catalogue in place: each changed cell is posted
// to its table at once.
class CatalogueModel : public QueryModel
{
public:
    using QueryModel::QueryModel;

    // Posts one edited cell. Other roles, invalid indexes and columns beyond the query's fields
    // are refused. The edit runs inside RunGuarded, and the result is true only if that run
    // reports success and no row conflict was met.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        Query *q = query();
        if (role != Qt::EditRole || !q || !index.isValid() || index.column() >= q->fieldCount())
            return false;
        // An unchanged value counts as accepted, so confirming an editor without changes writes
        // nothing to the table.
        if (q->value(index.row(), index.column()) == value)
            return true;
        bool refused = false;
        const bool posted = RunGuarded([&] {
            // The query's current row is moved to the edited one before Edit(), so that setValue
            // and Post act on that row.
            q->setRow(index.row());
            q->Edit();
            std::optional<RowConflict> conflict;
            try {
                q->setValue(q->field(index.column()).name, value);
                q->Post();
            } catch (const RowConflict &c) {
                // Cancel takes the query out of edit mode on any failure; exceptions other than a
                // conflict are rethrown unchanged after it.
                q->Cancel();
                conflict = c;
            } catch (...) {
                q->Cancel();
                throw;
            }
            // Without a conflict the post went through and the guarded run ends normally.
            if (!conflict)
                return;
            refused = true;
            // The refusal is told once the rows show what is stored now; the
            // grid keeps what was typed, to be saved over it or given up.
            try {
                q->Requery();
            } catch (const DbError &e) {
                // If the reload fails as well, both texts are joined into one DbError, so neither
                // message is lost.
                throw DbError(conflict->text() + u"\n\n"_s + e.text());
            }
            // The conflict is rethrown only after the reload; refused makes setData return false
            // whatever RunGuarded returns.
            throw *conflict;
        });
        return posted && !refused;
    }
};

} // namespace

CataloguePicker::CataloguePicker(QWidget *window, const Parts &parts, Query *data, const QString &formName)
    : QObject(window), m_window(window), m_parts(parts), m_data(data), m_formName(formName)
{
    // The panel starts hidden and raised above the window's other children. The filters on the
    // close label, the handle and the name field route their events to eventFilter.
    m_parts.panel->hide();
    m_parts.panel->raise();
    m_parts.closeButton->setPixmap(window->style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16));
    m_parts.closeButton->installEventFilter(this);
    m_parts.handle->installEventFilter(this);
    m_parts.name->installEventFilter(this);

    DataGrid *grid = m_parts.grid;
    // The model reads m_data, the same query that refresh() reopens, and is owned by the grid.
    grid->setSourceModel(new CatalogueModel(m_data, grid));
    // A refused cell edit keeps its text in the cell.
    grid->setKeepRefusedEdits(true);
    // Editing starts only by the edit key or a click on an already selected cell, so Enter and
    // Space stay free for choosing a row.
    grid->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    grid->view()->verticalHeader()->setVisible(true); // the record indicator
    grid->view()->installEventFilter(this);

    connect(m_parts.search, &QPushButton::clicked, this, Guarded(this, &CataloguePicker::search));
    connect(m_parts.name, &QLineEdit::returnPressed, this, Guarded(this, &CataloguePicker::search));
    grid->setSpaceChoosesRow(true);
    connect(grid, &DataGrid::DblClick, this, [this](int row) {
        // A negative row from the double-click chooses nothing.
        if (row >= 0)
            Q_EMIT chosen();
    });
    connect(grid, &DataGrid::ChangedColumnsWidth, this, Guarded(this, &CataloguePicker::saveColumnWidths));
    connect(grid, &DataGrid::ColumnClick, this, [this, grid](int column) {
        // The sort is first cleared, then set to the text that GetGridSortText builds for the
        // clicked column.
        m_data->setSort(QString());
        m_data->setSort(GetGridSortText(grid, column));
    });
    connect(m_data, &Query::currentRowChanged, this, [this] { showPosition(); });
    connect(m_data, &Query::reset, this, [this] {
        // A reload after a refused edit may leave fewer rows.
        showCount();
        showPosition();
    });
}

void CataloguePicker::open(const QString &table)
{
    // Each opening starts unfiltered with an empty name field and reloads before the panel is
    // placed.
    m_filter.clear();
    m_parts.name->clear();
    m_table = table;
    refresh();
    QWidget *panel = m_parts.panel;
    // Repeated open() calls without a close() keep the widget from the first opening as the one
    // that gets the focus back.
    if (!m_return)
        m_return = QApplication::focusWidget();
    // A point from openAt() is used once and then cleared. Without one, the cursor's position in
    // window coordinates is used. Example: a 400-wide panel in a 900-wide window with the mouse at
    // x 100 gives x = qBound(0, -100, 500) = 0.
    const QPoint mouse = m_at ? *std::exchange(m_at, std::nullopt) : m_window->mapFromGlobal(QCursor::pos());
    // Kept inside the window, so the panel cannot open out of reach.
    const int x = qBound(0, mouse.x() - panel->width() / 2, qMax(0, m_window->width() - panel->width()));
    const int y = qBound(0, mouse.y(), qMax(0, m_window->height() - panel->height()));
    panel->move(x, y);
    panel->show();
    panel->raise();
    m_parts.name->setFocus();
}

void CataloguePicker::refresh()
{
    OpenGridQuery(m_formName, m_table, m_data, m_parts.grid, CatalogueStatements::PickerRows(m_table, m_filter));
    // Every cell but the key can be corrected in place; rows are neither added nor deleted here.
    QStringList editable;
    // The first field is the row key and stays read-only. An empty query yields an empty key and
    // no editable columns.
    const QString key = m_data->fieldCount() > 0 ? m_data->field(0).name : QString();
    for (const Field &f : m_data->fields())
        if (f.name != key)
            editable.append(f.name);
    m_parts.grid->setEditableColumns(editable);
    m_parts.grid->setRowKeyField(key);
    showCount();
    showPosition();
}

void CataloguePicker::showCount()
{
    // An inactive query leaves the previous count on screen.
    if (m_data->Active())
        m_parts.count->setText(u"记录数:"_s + QString::number(m_data->RecordCount()));
}

void CataloguePicker::search()
{
    const QString text = m_parts.name->text();
    m_filter = CatalogueStatements::PickerSearch(m_table, text);
    refresh();
    m_parts.name->setFocus();
}

void CataloguePicker::showPosition()
{
    // An inactive query shows zero rows and position zero.
    m_parts.status->setText(u" 共【"_s + QString::number(m_data->Active() ? m_data->RecordCount() : 0)
                            + u"】条数据,第【"_s + QString::number(m_data->Active() ? m_data->RecNo() : 0)
                            + u"】条。"_s);
}

void CataloguePicker::close()
{
    QWidget *focus = QApplication::focusWidget();
    const bool focusInPicker = focus && m_parts.panel->isAncestorOf(focus);
    m_parts.panel->hide();
    // The focus goes back only when it sat inside the panel or nowhere, so a widget the user has
    // clicked meanwhile keeps it. m_return is cleared in every case.
    if ((focusInPicker || !focus) && m_return && m_return->isVisible())
        m_return->setFocus(Qt::OtherFocusReason);
    m_return = nullptr;
}

void CataloguePicker::saveColumnWidths()
{
    // The widths are read back right after saving, so the grid shows what was stored.
    SaveColumnWidths(m_table, m_parts.grid, m_formName);
    LoadColumnWidths(m_table, m_parts.grid, m_formName);
}

// Returns true when the key is handled and must not reach the watched widget.
bool CataloguePicker::key(QObject *watched, QKeyEvent *key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (watched == m_parts.name && enter) {
        RunGuarded([this] { search(); });
        return true;
    }
    // Down from the name field moves into the grid only when there are rows, selecting the first
    // row if none is current.
    if (watched == m_parts.name && key->key() == Qt::Key_Down && m_data->RecordCount() > 0) {
        m_parts.grid->view()->setFocus(Qt::TabFocusReason);
        if (!m_parts.grid->view()->currentIndex().isValid())
            m_parts.grid->selectRow(0);
        return true;
    }
    // Enter in a cell editor reaches the rows too: it saves the cell and chooses nothing.
    if (watched == m_parts.grid->view() && enter && QApplication::focusWidget() == watched) {
        Q_EMIT chosen();
        return true;
    }
    return false;
}

bool CataloguePicker::eventFilter(QObject *watched, QEvent *event)
{
    // Only the key presses of the name field and the grid view go to key(); the handle's and close
    // label's events are handled below.
    if (event->type() == QEvent::KeyPress && (watched == m_parts.name || watched == m_parts.grid->view()))
        return key(watched, static_cast<QKeyEvent *>(event));
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                            || event->type() == QEvent::MouseButtonRelease;
    if (watched == m_parts.handle && mouseEvent) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QWidget *panel = m_parts.panel;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // The offset from the grab point to the panel's corner keeps the same point of the
            // handle under the mouse while dragging.
            m_dragOffset = mouse->globalPosition().toPoint() - panel->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            const QPoint to = mouse->globalPosition().toPoint() - m_dragOffset;
            // The move is clamped like open(): qMax(0, ...) keeps the range valid when the panel
            // is larger than the window, pinning it at 0.
            panel->move(qBound(0, to.x(), qMax(0, m_window->width() - panel->width())),
                        qBound(0, to.y(), qMax(0, m_window->height() - panel->height())));
            return true;
        }
        // A release ends the drag for any button. A press with another button, or a move while not
        // dragging, falls through to the default handling.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
            return true;
        }
    } else if (watched == m_parts.closeButton
               && ((event->type() == QEvent::MouseButtonRelease
                    && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                   || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                       && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier))) {
        close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
