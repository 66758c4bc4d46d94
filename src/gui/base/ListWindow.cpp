/*
 * Builds one list window from a ListWindowDescription and runs its toolbar. The constructor
 * renames and fills the form, adds the member's extra buttons and the status bar panels, wires the
 * grid and buttons, and ends by loading the rows. LoadList is the one path to the data: it runs
 * the rows statement with the current filter through OpenGridQuery and then refreshes the count
 * and filter panels. The New, Edit and Search handlers check a right built by RightCode, show a
 * dialog through m_runner, then call RowsChanged, reload and put the query back on the row they
 * acted on. Handlers that run statements are connected through Guarded, so a DbError they throw
 * ends in the guard's error box.
 */
#include "gui/base/ListWindow.h"
#include "ui_ListWindow.h"

#include "core/statements/ListStatements.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/SqlText.h"
#include "core/data/Tdm.h"
#include "gui/base/DataGrid.h"
#include "gui/base/GridLayout.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/base/QueryForm.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pictures of "New" and "Delete": the style's own file and bin are too pale
// to tell apart on the toolbar.
enum class ToolPicture { New, Delete };

// Paints the same picture at sides 16, 24 and 32 into one icon, so the icon holds a pixmap for
// each of those sizes.
QIcon toolIcon(ToolPicture picture)
{
    // Each pixmap has twice its logical side in pixels: side 24 gives a 48 by 48 pixmap whose
    // ratio of 2 makes it report 24 by 24.
    const qreal dpr = 2.0;
    QIcon icon;
    for (const int side : {16, 24, 32}) {
        QPixmap pixmap(QSize(side, side) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // All drawing below is in a 16-unit square; for side 32 this scales every coordinate by 2,
        // so one drawing serves all three sizes.
        p.scale(side / 16.0, side / 16.0);
        if (picture == ToolPicture::New) {
            // A sheet with a folded corner and a green plus.
            QPainterPath sheet;
            // Half-unit coordinates put the 1-wide outline on pixel centres at side 16, so the
            // antialiased edges stay sharp.
            sheet.moveTo(2.5, 1.5);
            sheet.lineTo(9.5, 1.5);
            sheet.lineTo(12.5, 4.5);
            sheet.lineTo(12.5, 14.5);
            sheet.lineTo(2.5, 14.5);
            sheet.closeSubpath();
            p.setPen(QPen(QColor(29, 53, 87), 1.0));
            p.setBrush(Qt::white);
            p.drawPath(sheet);
            p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
            p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(34, 139, 34));
            // The circle, centred at 11.5 with radius 4.5, reaches the picture's right and bottom
            // edges and covers the sheet's lower right corner; both white bars are centred on
            // 11.5.
            p.drawEllipse(QPointF(11.5, 11.5), 4.5, 4.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9.0, 10.75, 5.0, 1.5));
            p.drawRect(QRectF(10.75, 9.0, 1.5, 5.0));
        } else {
            // A red cross.
            p.setPen(QPen(QColor(200, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
            p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        }
        // The painter is ended before the pixmap is handed to the icon, so the copy holds the
        // finished picture.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// ViewName, TableName and KeyField read description before it is moved into m_description; the
// class declares them ahead of m_description, so they are initialised first. Without dm the query
// gets no connection.
TListWindow::TListWindow(QWidget *owner, const QString &mode, ListWindowDescription description)
    : TTBas(owner),
      ViewName(description.source.view),
      TableName(description.source.table),
      KeyField(description.source.keyField),
      Mode(mode),
      m_description(std::move(description)),
      m_ui(std::make_unique<Ui::frmListWindow>()),
      m_aqData(new Query(dm ? dm->adc : nullptr, this))
{
    // From here on only the member is read: the parameter has been moved from.
    const ListWindowDescription &d = m_description;
    m_ui->setupUi(this);
    // Taken right after setupUi, so it is the form's designed height that resizeEvent compares
    // against.
    m_designHeight = height();
    setObjectName(d.componentName);
    setWindowTitle(d.caption);
    SetFreeOnClose(true);
    // An empty runner makes SetDialogRunner install the default, which runs the dialog with
    // exec().
    SetDialogRunner({});
    m_aqData->setObjectName(u"aq_Data"_s);

    // An empty name in the description keeps the form's own object name.
    auto rename = [](QObject *component, const QString &name) {
        if (!name.isEmpty())
            component->setObjectName(name);
    };
    rename(m_ui->Label3, d.titleName);
    rename(m_ui->Label1, d.subtitleName);
    rename(m_ui->Image1, d.pictureName);
    rename(m_ui->RzPageControl1, d.pageControlName);
    rename(m_ui->TabSheet1, d.pageName);
    // Moves the picture to index 0 of the header layout, to the left of the title.
    if (d.pictureFirst) {
        m_ui->layHeader->removeWidget(m_ui->Image1);
        m_ui->layHeader->insertWidget(0, m_ui->Image1);
    }
    setHeader(d.title, d.subtitle);
    m_ui->Image1->setPixmap(style()->standardIcon(d.picture).pixmap(40, 40));
    m_ui->RzPageControl1->setTabText(0, d.pageCaption);

    // New and Delete get pictures of their own; the style's are too faint.
    const QIcon icons[] = {
        toolIcon(ToolPicture::New),
        style()->standardIcon(QStyle::SP_FileDialogDetailedView),
        toolIcon(ToolPicture::Delete),
        style()->standardIcon(QStyle::SP_FileDialogContentsView),
        style()->standardIcon(QStyle::SP_FileDialogListView),
        style()->standardIcon(QStyle::SP_DialogHelpButton),
        style()->standardIcon(QStyle::SP_DialogCloseButton)};
    // icons[b] belongs to ListButton(b), so the array must list its seven pictures in the enum's
    // order, New through Close.
    for (int b = 0; b <= int(ListButton::Close); ++b) {
        const auto which = ListButton(b);
        QToolButton *button = toolButton(which);
        button->setIcon(icons[b]);
        // Any button missing from visibleButtons is hidden; a caption is changed only where the
        // description gives one.
        button->setVisible(d.visibleButtons.contains(which));
        if (d.buttonCaptions.contains(which))
            button->setText(d.buttonCaptions.value(which));
    }
    QToolButton *close = toolButton(ListButton::Close);
    // Each extra button copies Close's size and look and is inserted at Close's current index, so
    // several extras keep their listed order, all before Close.
    for (const ListExtraButton &extra : d.extraButtons) {
        auto *button = new QToolButton(close->parentWidget());
        button->setObjectName(extra.objectName);
        button->setText(extra.caption);
        button->setToolTip(extra.toolTip);
        button->setIcon(style()->standardIcon(extra.picture));
        button->setIconSize(close->iconSize());
        button->setMinimumSize(close->minimumSize());
        button->setMaximumSize(close->maximumSize());
        button->setToolButtonStyle(close->toolButtonStyle());
        button->setAutoRaise(close->autoRaise());
        m_ui->layToolbar->insertWidget(m_ui->layToolbar->indexOf(close), button);
        // Tab reaches it where it stands: just before Close.
        setTabOrder(close->previousInFocusChain(), button);
        // The handler is copied into the lambda; an exception it throws ends in the guard's box
        // rather than in Qt's dispatch.
        connect(button, &QToolButton::clicked, this,
                GuardedCall([this, handler = extra.handler] { handler(this); }));
    }

    // Three parts in the status bar: the count text, the filter text, which takes the spare width,
    // and the button that drops the filter.
    m_statusPanel = new QLabel(m_ui->sBar);
    m_statusPanel->setObjectName(u"sBarPanel0"_s);
    m_statusPanel->setMinimumWidth(200);
    m_filterPanel = new QLabel(m_ui->sBar);
    m_filterPanel->setObjectName(u"sBarPanel1"_s);
    m_filterPanel->setMinimumWidth(50);
    m_clearFilter = new QToolButton(m_ui->sBar);
    m_clearFilter->setObjectName(u"btnClearFilter"_s);
    m_clearFilter->setText(u"Show all"_s);
    m_clearFilter->setToolTip(u"Clear the search filter and list every row"_s);
    m_clearFilter->setAutoRaise(true);
    // Stays hidden until LoadList finds a filter in force.
    m_clearFilter->hide();
    m_ui->sBar->addWidget(m_statusPanel);
    m_ui->sBar->addWidget(m_filterPanel, 1);
    m_ui->sBar->addWidget(m_clearFilter);

    DataGrid *grid = m_ui->grdData;
    // Must follow setObjectName above: the grid layout key is the view name followed by this
    // object name.
    WireListGrid(grid, m_aqData, ViewName, objectName());
    grid->setMultiSelect(true);
    grid->setSelectionColour(DataGrid::SelectedRowColour());

    connect(m_ui->SBAdd, &QToolButton::clicked, this, Guarded(this, &TListWindow::SBAddClick));
    connect(m_ui->SBEdit, &QToolButton::clicked, this, Guarded(this, &TListWindow::SBEditClick));
    connect(m_ui->RzToolButton2, &QToolButton::clicked, this, Guarded(this, &TListWindow::deleteSelectedRows));
    connect(m_ui->SBPrint, &QToolButton::clicked, this, Guarded(this, &TListWindow::SBPrintClick));
    connect(m_ui->BtnBullets, &QToolButton::clicked, this, Guarded(this, &TListWindow::BtnBulletsClick));
    // Close runs no statements, so it is connected without the guard.
    connect(m_ui->RzToolButton3, &QToolButton::clicked, this, &TListWindow::SBExitClick);
    connect(m_clearFilter, &QToolButton::clicked, this, Guarded(this, &TListWindow::ClearFilter));
    connect(grid, &DataGrid::DblClick, this, Guarded(this, &TListWindow::grdDataDblClick));
    // Every move of the current row rewrites the status text from scrollText.
    connect(m_aqData, &Query::currentRowChanged, this, &TListWindow::aq_DataAfterScroll);

    // The rows have the focus when the window opens, so the arrow keys work at once.
    grid->view()->setFocus();
    // Ctrl+Tab belongs to the main window's frame (it cycles its windows), so
    // the pages turn with Ctrl+PgDown and Ctrl+PgUp.
    QTabWidget *pages = m_ui->RzPageControl1;
    // Adding count before the modulo keeps the index non-negative: with 3 pages on page 0, turning
    // back gives (0 - 1 + 3) % 3 = 2, the last page.
    const auto turn = [pages](int by) {
        if (pages->count() > 1)
            pages->setCurrentIndex((pages->currentIndex() + by + pages->count()) % pages->count());
    };
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    // The shortcuts fire only while the focus is in this window or one of its children.
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [turn] { turn(1); });
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, [turn] { turn(-1); });
    // A failure here travels to the creator: the window does not stay open.
    LoadList();
}

TListWindow::~TListWindow() = default;

DataGrid *TListWindow::grdData() const
{
    return m_ui->grdData;
}

QTabWidget *TListWindow::pageControl() const
{
    return m_ui->RzPageControl1;
}

QStatusBar *TListWindow::sBar() const
{
    return m_ui->sBar;
}

// Close, and any value not listed, gives RzToolButton3.
QToolButton *TListWindow::toolButton(ListButton button) const
{
    switch (button) {
    case ListButton::New:
        return m_ui->SBAdd;
    case ListButton::Edit:
        return m_ui->SBEdit;
    case ListButton::Delete:
        return m_ui->RzToolButton2;
    case ListButton::Search:
        return m_ui->SBPrint;
    case ListButton::Custom:
        return m_ui->BtnBullets;
    case ListButton::Help:
        return m_ui->SBHelp;
    case ListButton::Close:
        break;
    }
    return m_ui->RzToolButton3;
}

QString TListWindow::StatusText() const
{
    return m_statusPanel->text();
}

QString TListWindow::HeaderTitle() const
{
    return m_ui->Label3->text();
}

QString TListWindow::HeaderSubtitle() const
{
    return m_ui->Label1->text();
}

void TListWindow::setHeader(const QString &title, const QString &subtitle)
{
    m_ui->Label3->setText(title);
    m_ui->Label1->setText(subtitle);
}

void TListWindow::setStatus(const QString &text)
{
    m_statusPanel->setText(text);
}

// Fills the pattern from the query: with pattern "%N rows" and 12 rows the result is "12 rows"; %K
// becomes RecNo().
QString TListWindow::countText(const QString &pattern) const
{
    QString text = pattern;
    return text.replace(u"%N"_s, QString::number(m_aqData->RecordCount()))
        .replace(u"%K"_s, QString::number(m_aqData->RecNo()));
}

void TListWindow::SetDialogRunner(DialogRunner runner)
{
    m_runner = runner ? std::move(runner) : DialogRunner([](QDialog *dialog) { return dialog->exec(); });
}

int TListWindow::RunDialog(QDialog *dialog)
{
    return m_runner(dialog);
}

// The "Hint" property followed by the operation code; with no "Hint" set, the code alone.
QString TListWindow::RightCode(const char *operation) const
{
    return property("Hint").toString() + QLatin1String(operation);
}

void TListWindow::LoadList()
{
    // A failing statement throws DbError here, before the panels below change.
    OpenGridQuery(objectName(), ViewName, m_aqData, m_ui->grdData,
                  ListStatements::Rows(ViewName, WhereText, m_description.source.order, KeyField));
    // Replaces the text the scroll handler wrote while the query opened.
    setStatus(countText(m_description.recordCountText));
    // A filter in force is seen in words, never as its SQL, with a way back to every row.
    const bool filtered = !WhereText.isEmpty();
    // The second panel shows WhereWords, or "a search" when a filter was set without words.
    m_filterPanel->setText(!filtered ? QString()
                                     : u"Filter: "_s + (WhereWords.isEmpty() ? u"a search"_s : WhereWords));
    m_clearFilter->setVisible(filtered);
}

void TListWindow::ClearFilter()
{
    // Both halves of the filter are cleared before the reload, so the panel and button go with it.
    WhereText.clear();
    WhereWords.clear();
    LoadList();
}

QString TListWindow::FilterText() const
{
    return m_filterPanel->text();
}

void TListWindow::aq_DataAfterScroll()
{
    setStatus(countText(m_description.scrollText));
}

void TListWindow::SBAddClick()
{
    if (!PermissionCheck(RightCode("01")))
        return;
    // The current row's key goes to the editor even in new mode; an empty list gives an empty key.
    const QString key = m_aqData->IsEmpty() ? QString() : m_aqData->text(KeyField);
    const std::unique_ptr<QDialog> editor = m_description.editor(this, 1, key);
    // Taken before the dialog runs, since the editor may save the new row before it closes.
    const QSet<QString> before = keys();
    if (RunDialog(editor.get()) != QDialog::Accepted)
        return;
    RowsChanged();
    LoadList();
    // The new row is the one whose key was not there before; in a sorted list
    // it need not be the last.
    const int keyColumn = m_aqData->fieldIndex(KeyField);
    // Searches from the bottom; if every key was already there, for example when the filter hides
    // the new row, the query goes to the last row.
    for (int row = m_aqData->RecordCount() - 1; row >= 0; --row) {
        if (!before.contains(m_aqData->value(row, keyColumn).toString())) {
            m_aqData->setRow(row);
            return;
        }
    }
    m_aqData->Last();
}

QSet<QString> TListWindow::keys() const
{
    QSet<QString> result;
    // A key field missing from the query gives index -1, which ends the loop at once: an empty
    // set.
    const int keyColumn = m_aqData->fieldIndex(KeyField);
    for (int row = 0; keyColumn >= 0 && row < m_aqData->RecordCount(); ++row)
        result.insert(m_aqData->value(row, keyColumn).toString());
    return result;
}

void TListWindow::SBEditClick()
{
    if (!PermissionCheck(RightCode("02")))
        return;
    if (m_aqData->IsEmpty()) {
        ShowPlainMessage(this, m_description.noData.text, m_description.noData.caption, QMessageBox::Information);
        return;
    }
    // The row shown selected, which the query then follows.
    const int row = m_ui->grdData->rowToActOn();
    if (row >= 0)
        m_aqData->setRow(row);
    const QString key = m_aqData->text(KeyField);
    const std::unique_ptr<QDialog> editor = m_description.editor(this, 0, key);
    if (RunDialog(editor.get()) != QDialog::Accepted)
        return;
    RowsChanged();
    LoadList();
    // The key was read before editing, so the reloaded query returns to the edited row if it is
    // still listed.
    m_aqData->Locate(KeyField, key, Qt::CaseSensitive);
}

void TListWindow::SBPrintClick()
{
    // A member without queryDialog does nothing here, and no right is checked.
    if (!m_description.queryDialog || !PermissionCheck(RightCode("04")))
        return;
    const std::unique_ptr<TQueryForm> dialog = m_description.queryDialog(this);
    if (RunDialog(dialog.get()) != QDialog::Accepted)
        return;
    // A filter the database refuses is not kept: the list goes back to the last one that worked.
    const SqlClause previous = WhereText;
    const QString previousWords = WhereWords;
    // The dialog's filter is set before LoadList because LoadList builds the statement from these
    // members.
    WhereText = dialog->WhereText;
    WhereWords = dialog->WhereWords;
    try {
        LoadList();
    } catch (const DbError &e) {
        WhereText = previous;
        WhereWords = previousWords;
        // Reloads with the restored filter; if that fails too, its error is the one thrown
        // instead.
        LoadList();
        // The database's own words about its limits mean nothing to the user.
        if (IsTooComplexForDatabase(e.sqlState(), e.text()))
            throw DbError(u"The search is too complex; shorten it"_s);
        throw;
    }
}

void TListWindow::BtnBulletsClick()
{
    ShowColumnSetting(m_ui->grdData, ViewName, objectName());
}

void TListWindow::SBExitClick()
{
    close();
}

void TListWindow::grdDataDblClick(int row)
{
    // A negative row is a double click outside the rows and opens no editor.
    if (row >= 0)
        SBEditClick();
}

QVariant TListWindow::keyValue(const QString &key) const
{
    return m_description.source.key(key);
}

// Without an in-use statement every row may be deleted. Otherwise any row the statement returns
// means in use: the message is shown and true keeps the row.
bool TListWindow::rowInUse(const QString &key)
{
    if (!m_description.source.inUse)
        return false;
    Query inUse(dm->adc);
    dm->RunSql(&inUse, m_description.source.inUse(keyValue(key)), 1);
    if (inUse.IsEmpty())
        return false;
    ShowPlainMessage(this, m_description.inUse.text, m_description.inUse.caption, QMessageBox::Information);
    return true;
}

void TListWindow::deleteRow(const QString &key, const std::optional<QVariant> &version)
{
    const SqlClause statement = ListStatements::DeleteRow(TableName, KeyField, keyValue(key));
    // With nothing to delete alongside and no version to check, the single statement runs without
    // a transaction.
    if (!m_description.deleteAlso && !version) {
        dm->adc->Execute(statement);
        return;
    }
    // The row is held from the check to the delete, so nobody changes it in between.
    WriteTransaction transaction(dm->adc);
    // Each step may throw; commit is reached only after the check, the rows that go with it and
    // the delete itself have all succeeded.
    if (version)
        RowVersion::CheckRowVersion(dm->adc, TableName, KeyField, keyValue(key), *version);
    if (m_description.deleteAlso)
        m_description.deleteAlso(key);
    dm->adc->Execute(statement);
    transaction.commit();
}

QString TListWindow::deleteQuestionText(QList<int> rows) const
{
    const DataGrid *grid = m_ui->grdData;
    const QString text = m_description.deleteQuestion.text;
    // A grid never shown has no sight to leave.
    if (!grid->isVisible() || grid->rowsOutOfView().isEmpty())
        return text;
    // A row is named by what the grid shows of it: its first few filled cells.
    // Every selected row is listed; a list taller than the screen is read in
    // the box's details.
    constexpr int CellsPerName = 3;
    // Sorted so the names follow the grid's order, not the order of selection.
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (int row : std::as_const(rows)) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount() && cells.size() < CellsPerName; ++c) {
            // Hidden and blank cells are skipped; a row whose shown cells are all blank is listed
            // as "- " alone.
            const QString cell = grid->columnVisible(c) ? grid->cellText(row, c).simplified() : QString();
            if (!cell.isEmpty())
                cells << cell;
        }
        names << u"- "_s + cells.join(u" | "_s);
    }
    // A blank line separates the names from the question unless the text already ends with a line
    // break, in which case the names follow it directly.
    const bool endsWithBreak = text.endsWith(u'\r') || text.endsWith(u'\n');
    return text + (endsWithBreak ? QString() : u"\n\n"_s) + names.join(u'\n');
}

void TListWindow::deleteSelectedRows()
{
    if (!PermissionCheck(RightCode("03")))
        return;
    if (m_aqData->IsEmpty())
        return;
    DataGrid *grid = m_ui->grdData;
    const QList<int> rows = grid->selectedRows();
    if (rows.isEmpty()) {
        ShowPlainMessage(this, m_description.noSelection.text, m_description.noSelection.caption,
                         QMessageBox::Information);
        return;
    }
    // The rows to go are in sight while the question is asked; those that do
    // not fit are named in it.
    grid->revealSelection();
    // The row number is kept, not the key: after the reload the same position is selected, or the
    // query's own row if that position is gone.
    const int current = m_aqData->row();
    const int keyColumn = m_aqData->fieldIndex(KeyField);
    // The versions the list read: a row someone changed since is not deleted unseen.
    const int versionColumn = m_aqData->fieldIndex(RowVersion::Field);
    QStringList keys;
    QList<std::optional<QVariant>> versions;
    for (int row : rows) {
        keys << m_aqData->value(row, keyColumn).toString();
        // Without a version column every entry is nullopt and deleteRow checks no version.
        versions << (versionColumn < 0 ? std::nullopt : std::optional(m_aqData->value(row, versionColumn)));
    }
    QString question = deleteQuestionText(rows);
    // A non-empty note is added below the question after a blank line.
    if (m_description.deleteNote)
        if (const QString note = m_description.deleteNote(keys); !note.isEmpty())
            question += u"\n\n"_s + note;
    if (ShowPlainMessage(this, question, m_description.deleteQuestion.caption, QMessageBox::Information,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;

    // Rows deleted before a failing statement stay deleted, so the list is
    // reloaded in any case before the error goes on to the guard.
    auto reload = [this, grid, current] {
        LoadList();
        grid->clearSelection();
        if (current >= 0 && current < m_aqData->RecordCount())
            m_aqData->setRow(current);
        grid->selectRow(m_aqData->row());
    };
    bool deleted = false;
    // A row someone else changed or deleted is kept as it is; the others go,
    // and the first refusal is told once the list shows what is stored.
    std::optional<RowConflict> refused;
    try {
        for (int i = 0; i < keys.size(); ++i) {
            // A row in use has already shown its own message and is skipped; the rest of the loop
            // goes on.
            if (rowInUse(keys.at(i)))
                continue;
            try {
                deleteRow(keys.at(i), versions.at(i));
                deleted = true;
            } catch (const RowConflict &conflict) {
                if (!refused)
                    refused = conflict;
            }
        }
    } catch (const DbError &) {
        // RowsChanged runs only when at least one row was deleted, before the reload, as on the
        // normal path.
        if (deleted)
            RowsChanged();
        reload();
        throw;
    }
    if (deleted)
        RowsChanged();
    reload();
    // Thrown after the reload so the guard's box appears over the rows as now stored.
    if (refused)
        throw *refused;
}

void TListWindow::resizeEvent(QResizeEvent *event)
{
    TTBas::resizeEvent(event);
    // Compact while the window is shorter than the height its form was designed with.
    const bool compact = height() < m_designHeight;
    // Nothing changes when the header already matches, so most resizes do no relayout.
    if (m_ui->Label1->isHidden() == compact)
        return;
    m_ui->Label1->setVisible(!compact);
    m_ui->Image1->setVisible(!compact);
    const QMargins margins = m_ui->layHeader->contentsMargins();
    // In compact form the header panel is as high as the title line plus the layout's top and
    // bottom margins; otherwise it goes back to its fixed height of 57.
    m_ui->Panel2->setFixedHeight(compact ? m_ui->Label3->sizeHint().height() + margins.top() + margins.bottom() : 57);
}
