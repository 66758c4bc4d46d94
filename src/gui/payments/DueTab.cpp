/*
 * Due-list page of the payment window: a DataGrid over a DueListModel, period pickers with five
 * step buttons and a span choice, a balance chart under the grid, totals boxes, a status bar, a
 * per-row occurrence menu, and print and export. Every change of period, groups or stored data
 * goes through recompute(). It rebuilds the model with a change to its DueList, shows status,
 * totals and period, reports problems and emits DueListRefreshed, while the chart follows the
 * model by itself. Handlers are wrapped in Guarded, dialogs run through the given DialogRunner,
 * and chart, split and span choices are kept in settings.
 */
#include "gui/payments/DueTab.h"
#include "ui_DueTab.h"

#include "core/base/AppSettings.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/data/Tdm.h"
#include "core/due/OccurrenceBook.h"
#include "core/values/DisplayFormat.h"
#include "gui/base/ArrowIcon.h"
#include "gui/base/DataGrid.h"
#include "gui/base/FlowLayout.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/payments/BalanceChart.h"
#include "gui/payments/OccurrenceForm.h"
#include "gui/payments/PaymentEditForm.h"
#include "gui/payments/Report.h"
#include "gui/payments/SelectGroupForm.h"
#include "gui/payments/StartingBalanceForm.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// FormatFloat patterns: totals always keep two decimals, grid amounts show decimals only as
// needed.
const QString TotalsFormat = u"#,###.00"_s;
const QString DueAmountFormat = u"#,###.##"_s;
// Red for non-zero income text and for the Ignore status cell.
const QColor AlertColour(255, 89, 89);

// Adds a named label to the status bar; DueStatusText, showDueList and the group filter find the
// panels again by these names.
QLabel *addPanel(QStatusBar *bar, const QString &name, int minimumWidth, int stretch)
{
    auto *panel = new QLabel(bar);
    panel->setObjectName(name);
    panel->setMinimumWidth(minimumWidth);
    bar->addWidget(panel, stretch);
    return panel;
}

} // namespace

DueTab::DueTab(QWidget *owner, DialogRunner runDialog)
    // Built without a parent, as the page it becomes: the grid measures its rows
    // with the font it is made with, and the list window's own font is larger.
    : QWidget(nullptr),
      m_ui(std::make_unique<Ui::frmPaymentListForm>()),
      m_dueModel(new DueListModel(this)),
      m_owner(owner),
      m_runDialog(std::move(runDialog))
{
    m_ui->setupUi(this);
    // The due bar wraps to a second row when the window is narrow, in the same order.
    FlowLayout::replace(m_ui->plDueTop);

    const QColor arrowColour(29, 53, 87);
    m_ui->btnYearPrior->setIcon(ArrowIcon(Arrow::DoubleLeft, arrowColour));
    m_ui->btnMonthPrior->setIcon(ArrowIcon(Arrow::Left, arrowColour));
    m_ui->btnThisMonth->setIcon(ArrowIcon(Arrow::Today, arrowColour));
    m_ui->btnMonthNext->setIcon(ArrowIcon(Arrow::Right, arrowColour));
    m_ui->btnYearNext->setIcon(ArrowIcon(Arrow::DoubleRight, arrowColour));
    // Names for screen readers and tips for the month span; showSpanTexts later sets the tips of
    // the chosen span.
    const std::pair<QToolButton *, QString> periodButtons[] = {
        {m_ui->btnYearPrior, u"Prior year"_s}, {m_ui->btnMonthPrior, u"Prior month"_s},
        {m_ui->btnThisMonth, u"This month"_s}, {m_ui->btnMonthNext, u"Next month"_s},
        {m_ui->btnYearNext, u"Next year"_s}};
    for (const auto &[button, name] : periodButtons) {
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    m_ui->dtpBegin->setDisplayFormat(PickerDateFormat());
    m_ui->dtpEnd->setDisplayFormat(PickerDateFormat());

    // Panel 0 shows the row count or the failure, panel 1 a fixed hint, panel 2 the group filter;
    // only panel 2 stretches.
    addPanel(m_ui->sDueBar, u"sDueBarPanel0"_s, 150, 0);
    addPanel(m_ui->sDueBar, u"sDueBarPanel1"_s, 200, 0)->setText(u"double click row set  ignore"_s);
    addPanel(m_ui->sDueBar, u"sDueBarPanel2"_s, 150, 1)->setText(u"no group selected"_s);

    // The grid is set up first: setupChartAndSpan moves it into the splitter, and
    // setupOccurrenceMenu hooks its view.
    setupDueGrid();
    setupChartAndSpan();
    setupOccurrenceMenu();

    connect(m_ui->btnYearPrior, &QToolButton::clicked, this, Guarded(this, &DueTab::btnYearPriorClick));
    connect(m_ui->btnMonthPrior, &QToolButton::clicked, this, Guarded(this, &DueTab::btnMonthPriorClick));
    connect(m_ui->btnThisMonth, &QToolButton::clicked, this, Guarded(this, &DueTab::btnThisMonthClick));
    connect(m_ui->btnMonthNext, &QToolButton::clicked, this, Guarded(this, &DueTab::btnMonthNextClick));
    connect(m_ui->btnYearNext, &QToolButton::clicked, this, Guarded(this, &DueTab::btnYearNextClick));
    connect(m_ui->dtpBegin, &QDateEdit::dateChanged, this, Guarded(this, &DueTab::dtpBeginChange));
    connect(m_ui->dtpEnd, &QDateEdit::dateChanged, this, Guarded(this, &DueTab::dtpEndChange));
    m_ui->grdDue->setSpaceChoosesRow(true);
    connect(m_ui->grdDue, &DataGrid::DblClick, this, Guarded(this, &DueTab::grdDueDblClick));
    connect(m_ui->btnEditItem, &QPushButton::clicked, this, Guarded(this, &DueTab::btnEditItemClick));
    connect(m_ui->btnFilterGroup, &QPushButton::clicked, this, Guarded(this, &DueTab::btnFilterGroupClick));
    connect(m_ui->btnPrint, &QPushButton::clicked, this, Guarded(this, &DueTab::btnPrintClick));
    connect(m_ui->btnExport, &QPushButton::clicked, this, Guarded(this, &DueTab::btnExportClick));
    connect(m_ui->btnStartingBalance, &QPushButton::clicked, this, Guarded(this, &DueTab::btnStartingBalanceClick));

    // An empty chooser installs the save dialog chooser.
    SetSaveFileChooser({});
    // Totals are shown for the empty model before any computation.
    showTotals();
}

DueTab::~DueTab() = default;

void DueTab::SetSaveFileChooser(ExportFileChooser chooser)
{
    m_saveFileChooser = chooser ? std::move(chooser) : SaveDialogChooser();
}

// Called when the page is shown. The first showing computes the current span around today; later
// ones recompute only while ItemsChanged is set, and the flag is cleared either way.
void DueTab::Shown()
{
    // A first computation already sees every change to the items.
    if (!m_dueComputed)
        btnThisMonthClick();
    else if (ItemsChanged)
        RefreshDueList();
    ItemsChanged = false;
}

void DueTab::setupDueGrid()
{
    const auto shown = [](const QString &field, const QString &caption, int width, const QString &format) {
        DataGridColumn c;
        c.fieldName = field;
        c.caption = caption;
        c.width = width;
        c.displayFormat = format;
        return c;
    };
    const auto hidden = [](const QString &field) {
        DataGridColumn c;
        c.fieldName = field;
        c.caption = field;
        c.visible = false;
        return c;
    };
    DataGrid *grid = m_ui->grdDue;
    grid->setAutoColumns(false);
    // Charge and Payment are shown as Income and Expense. PK and PaymentIncID stay hidden, with
    // their field names as captions.
    grid->setColumns({
        shown(u"Date"_s, u"Date"_s, 99, u"short date"_s),
        shown(u"Description"_s, u"Description"_s, 188, QString()),
        shown(u"Charge"_s, u"Income"_s, 100, DueAmountFormat),
        shown(u"Payment"_s, u"Expense"_s, 104, DueAmountFormat),
        shown(u"Balance"_s, u"Balance"_s, 133, DueAmountFormat),
        shown(u"Status"_s, u"Status"_s, 114, QString()),
        hidden(u"PK"_s),
        hidden(u"PaymentIncID"_s),
    });
    grid->setSourceModel(m_dueModel);
    // An Ignore mark moves the ending balance, whoever sets it.
    connect(m_dueModel, &QAbstractItemModel::dataChanged, this, &DueTab::showTotals);
    grid->setMultiSelect(false);
    grid->setSelectionColour(DataGrid::SelectedRowColour());
    // The grid asks colourDueCell for each cell as it paints it.
    grid->setCellStyleHook([this](int row, int column, QColor &background, QColor &text) {
        colourDueCell(row, column, background, text);
    });
}

DataGrid *DueTab::grdDue() const
{
    return m_ui->grdDue;
}

QDateEdit *DueTab::dtpBegin() const
{
    return m_ui->dtpBegin;
}

QDateEdit *DueTab::dtpEnd() const
{
    return m_ui->dtpEnd;
}

QLineEdit *DueTab::edtIncome() const
{
    return m_ui->edtIncome;
}

QLineEdit *DueTab::edtExpense() const
{
    return m_ui->edtExpense;
}

QLineEdit *DueTab::edtOpeningBalance() const
{
    return m_ui->edtOpeningBalance;
}

QLineEdit *DueTab::edtEndingBalance() const
{
    return m_ui->edtEndingBalance;
}

// Text of status panel 0, 1 or 2; any other number gives an empty string.
QString DueTab::DueStatusText(int panel) const
{
    const auto *label = m_ui->sDueBar->findChild<QLabel *>(u"sDueBarPanel"_s + QString::number(panel));
    return label ? label->text() : QString();
}

void DueTab::colourDueCell(int row, int column, QColor &background, QColor &text) const
{
    // Rows the model no longer has keep the grid's colours.
    if (row < 0 || row >= m_dueModel->rowCount())
        return;
    const DueRow &due = m_dueModel->dueRow(row);
    // The tests are on the model field behind the column, not on the column number. The grey test
    // comes last, so a skipped occurrence's income shows grey, not red.
    const int field = m_ui->grdDue->fieldOfColumn(column);
    if (field == DueListModel::Charge && !due.Charge.isZero())
        text = AlertColour;
    if (field == DueListModel::Status && due.Status == u"Ignore")
        background = AlertColour;
    // A skipped occurrence shows its amount greyed: it counts nowhere.
    if (!due.Counts() && (field == DueListModel::Charge || field == DueListModel::Payment))
        text = QColor(150, 150, 150);
}

void DueTab::setupOccurrenceMenu()
{
    m_occurrenceMenu = new QMenu(this);
    m_occurrenceMenu->setObjectName(u"mnuOccurrence"_s);
    // showOccurrenceMenu enables entries by index, 0 for Skip and 3 for Back to the schedule, so
    // this order is fixed.
    const std::pair<QString, void (DueTab::*)()> entries[] = {
        {u"Skip this occurrence"_s, &DueTab::skipOccurrence},
        {u"Paid\u2026"_s, &DueTab::paidOccurrence},
        {u"Change this occurrence\u2026"_s, &DueTab::changeOccurrence},
        {u"Back to the schedule"_s, &DueTab::backToSchedule},
    };
    for (const auto &[text, handler] : entries)
        m_occurrenceMenu->addAction(text, this, Guarded(this, handler));
    QAbstractItemView *view = m_ui->grdDue->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &DueTab::showOccurrenceMenu);
    // Shift+F10 opens it as the Menu key does, for keyboards without one.
    auto *shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), view, nullptr, nullptr, Qt::WidgetShortcut);
    // (-1, -1) lies outside the viewport, so the menu opens at the current row.
    connect(shortcut, &QShortcut::activated, this, [this] { showOccurrenceMenu(QPoint(-1, -1)); });
}

void DueTab::showOccurrenceMenu(const QPoint &at)
{
    const int row = m_ui->grdDue->rowToActOn();
    if (row < 0 || row >= m_dueModel->rowCount())
        return;
    const DueRow &due = m_dueModel->dueRow(row);
    const QList<QAction *> actions = m_occurrenceMenu->actions();
    // Skip is off for an occurrence already skipped, and Back to the schedule is on only for one
    // with a recorded state; Paid and Change stay on.
    actions.at(0)->setEnabled(due.State != OccurrenceState::Skipped);
    actions.at(3)->setEnabled(due.State.has_value());
    // From the keyboard the menu opens at the current row, not where the mouse is.
    QAbstractItemView *view = m_ui->grdDue->view();
    const QRect cell = view->visualRect(view->currentIndex());
    // A mouse point inside the viewport but off the current cell is used as it is. Otherwise the
    // menu drops below the current cell's left edge, or opens at at when there is no current cell.
    const QPoint place = view->viewport()->rect().contains(at) && !cell.contains(at) && cell.isValid()
                             ? at
                             : (cell.isValid() ? cell.bottomLeft() : at);
    m_occurrenceMenu->popup(view->viewport()->mapToGlobal(place));
    // Enter at once chooses the first choice that applies, as arrows would reach it.
    m_occurrenceMenu->setActiveAction(actions.at(0)->isEnabled() ? actions.at(0) : actions.at(1));
}

void DueTab::recordOccurrence(OccurrenceState::Kind kind)
{
    const int row = m_ui->grdDue->rowToActOn();
    if (row < 0 || row >= m_dueModel->rowCount())
        return;
    const DueRow &due = m_dueModel->dueRow(row);
    const qint64 item = due.PaymentIncID.toLongLong();
    const QDate dueDate = due.DueDate;
    // What is stored for this item and date, or null; SaveOver and the form get it to replace.
    const OccurrenceState *stored = dueList().States.find(item, dueDate);
    if (kind == OccurrenceState::Skipped) {
        // Skipping twice stores nothing and leaves the list as it is.
        if (stored && stored->State == OccurrenceState::Skipped)
            return;
        storeKeepingRow(row, [&] {
            // Stores a Skipped state with its other fields empty, over whatever was stored.
            OccurrenceBook::SaveOver(dm->adc, {item, dueDate, OccurrenceState::Skipped, {}, {}, {}}, stored);
        });
        return;
    }
    // The form starts from what was recorded, else from the row's amount.
    const Money shown = due.Charge.isZero() ? due.Payment : due.Charge;
    TfrmOccurrenceForm form(dm->adc, kind, item, dueDate, shown, stored, m_owner);
    // The list is reloaded when the form was accepted, and also when it refused, so the user sees
    // what is stored now.
    if (m_runDialog(&form) == QDialog::Accepted || form.refused())
        refreshKeepingRow(row);
}

void DueTab::refreshKeepingRow(int row)
{
    // Reloads, then selects the same row index, held to the new last row: row 9 of a list now five
    // rows long selects row 4, and an empty list selects nothing.
    RefreshDueList();
    // The user goes on from the row acted on, not from the top.
    if (const int rows = m_dueModel->rowCount(); rows > 0)
        m_ui->grdDue->selectRow(std::min(row, rows - 1));
    m_ui->grdDue->setFocus();
}

void DueTab::skipOccurrence()
{
    recordOccurrence(OccurrenceState::Skipped);
}

void DueTab::paidOccurrence()
{
    recordOccurrence(OccurrenceState::Paid);
}

void DueTab::changeOccurrence()
{
    recordOccurrence(OccurrenceState::Changed);
}

void DueTab::backToSchedule()
{
    const int row = m_ui->grdDue->rowToActOn();
    if (row < 0 || row >= m_dueModel->rowCount())
        return;
    const DueRow &due = m_dueModel->dueRow(row);
    // Only an occurrence with a recorded state can go back.
    if (!due.State)
        return;
    const qint64 item = due.PaymentIncID.toLongLong();
    const QDate dueDate = due.DueDate;
    // Asks first, naming the row, its date and its current status; a refusal removes nothing.
    if (!ShowMessageBox(m_owner,
                        u"Put \"%1\" of %2 back to the schedule? What was recorded for it (%3) is removed."_s.arg(
                            due.Description, QLocale().toString(dueDate, PickerDateFormat()),
                            OccurrenceState::StatusText(*due.State)),
                        2))
        return;
    // The stored state is looked up after the question; when none is found nothing is removed.
    const OccurrenceState *stored = dueList().States.find(item, dueDate);
    if (!stored)
        return;
    storeKeepingRow(row, [&] { OccurrenceBook::RemoveOver(dm->adc, *stored); });
}

// Runs store, then reloads and reselects row. A RowConflict also reloads before it is thrown on;
// any other exception passes on without a reload.
void DueTab::storeKeepingRow(int row, const std::function<void()> &store)
{
    try {
        store();
    } catch (const RowConflict &) {
        // The list shows what is stored before the refusal is read.
        refreshKeepingRow(row);
        throw;
    }
    refreshKeepingRow(row);
}

void DueTab::recompute(const std::function<void(DueList &)> &change)
{
    {
        // The wait cursor ends with this block, before any problem message.
        WaitCursor wait;
        try {
            m_dueModel->rebuild(change);
        } catch (...) {
            // The model has emptied the list: the tab shows the period asked
            // for, no rows and why, so no earlier rows pass for this period's.
            showDueList();
            throw;
        }
        // Set only after a successful rebuild, so after a failed first computation Shown tries
        // again.
        m_dueComputed = true;
        showDueList();
    }
    // Problems appear as one message, one per line, after the list is displayed.
    if (!dueList().Problems().isEmpty())
        ShowMessageBox(m_owner, dueList().Problems().join(u'\n'), 1);
    // Emitted only when no exception left the rebuild.
    Q_EMIT DueListRefreshed();
}

void DueTab::RefreshDueList()
{
    // Recomputes with the period and groups left as they are.
    recompute([](DueList &due) { due.RefreshDueList(dm->adc); });
}

void DueTab::showDueList()
{
    if (auto *panel = m_ui->sDueBar->findChild<QLabel *>(u"sDueBarPanel0"_s)) {
        const QString &failure = m_dueModel->failure();
        const QStringList &notes = dueList().StateNotes();
        // A failure replaces the count. State notes follow the count only when nothing failed, and
        // the tool tip holds the notes, one per line, or the failure.
        QString text = failure.isEmpty() ? u"Recordcount :"_s + QString::number(dueList().RecordCount())
                                         : u"No due list: "_s + failure;
        if (failure.isEmpty() && !notes.isEmpty())
            text += u"; "_s + notes.join(u' ');
        panel->setText(text);
        panel->setToolTip(failure.isEmpty() ? notes.join(u'\n') : failure);
    }
    showTotals();
    showPeriod();
}

void DueTab::showPeriod()
{
    // Setting the pickers from here is no user change: no second computation.
    const QSignalBlocker blockBegin(m_ui->dtpBegin);
    const QSignalBlocker blockEnd(m_ui->dtpEnd);
    // An invalid from or to leaves its picker as it was.
    if (m_dueModel->from().isValid())
        m_ui->dtpBegin->setDate(m_dueModel->from());
    if (m_dueModel->to().isValid())
        m_ui->dtpEnd->setDate(m_dueModel->to());
}

void DueTab::showTotals()
{
    // A failed list shows empty boxes, not zeros.
    if (!m_dueModel->failure().isEmpty()) {
        for (QLineEdit *box : {m_ui->edtIncome, m_ui->edtExpense, m_ui->edtEndingBalance, m_ui->edtOpeningBalance})
            box->clear();
        return;
    }
    m_ui->edtIncome->setText(FormatFloat(TotalsFormat, m_dueModel->income()));
    m_ui->edtExpense->setText(FormatFloat(TotalsFormat, m_dueModel->expense()));
    m_ui->edtEndingBalance->setText(FormatFloat(TotalsFormat, m_dueModel->ending()));
    // A starting balance inside the period stands where the opening would.
    const DueList::OpeningLine line = m_dueModel->openingLine();
    const bool inside = dueList().StartsInside();
    m_ui->edtOpeningBalance->setText(FormatFloat(TotalsFormat, inside ? line.amount : m_dueModel->opening()));
    // Two lines of their own width; wrapping would squeeze the date into four.
    QString label = inside ? line.label : m_dueModel->openingLabel();
    if (inside)
        label.replace(u" on "_s, u"\non "_s);
    m_ui->lblOpeningBalance->setWordWrap(!inside);
    m_ui->lblOpeningBalance->setText(label + u':');
    // Label and box carry the starting-balance note only when it lies inside the period; otherwise
    // both tips are cleared.
    const QString tip = inside ? dueList().StartingBalanceNote() : QString();
    m_ui->lblOpeningBalance->setToolTip(tip);
    m_ui->edtOpeningBalance->setToolTip(tip);
}

QList<DueRow> DueTab::DisplayedDueRows() const
{
    // The grid shows the model's rows in the model's order.
    QList<DueRow> rows;
    rows.reserve(m_dueModel->rowCount());
    for (int r = 0; r < m_dueModel->rowCount(); ++r)
        rows << m_dueModel->dueRow(r);
    return rows;
}

namespace {

// Texts and steps of one period span, for the step buttons and the setting.
struct SpanTexts
{
    QString key;         // in app.ini
    int step;            // months of the inner buttons
    int outerStep;       // months of the outer buttons
    QString tips[5];     // the five buttons, left to right
};

// Indexed by int(span), so the order here must follow PeriodSpan: month, quarter, year, next
// twelve months, which is also the span combo's order.
const SpanTexts &TextsOf(PeriodSpan span)
{
    // Example: quarter moves 3 months with the inner buttons and 12 with the outer ones; year and
    // next12 move 12 and 60.
    static const SpanTexts texts[] = {
        {u"month"_s, 1, 12, {u"Prior year"_s, u"Prior month"_s, u"This month"_s, u"Next month"_s, u"Next year"_s}},
        {u"quarter"_s, 3, 12,
         {u"Prior year"_s, u"Prior quarter"_s, u"This quarter"_s, u"Next quarter"_s, u"Next year"_s}},
        {u"year"_s, 12, 60, {u"Five years back"_s, u"Prior year"_s, u"This year"_s, u"Next year"_s, u"Five years on"_s}},
        {u"next12"_s, 12, 60,
         {u"Five years back"_s, u"Twelve months earlier"_s, u"Next 12 months from today"_s, u"Twelve months later"_s,
          u"Five years on"_s}},
    };
    return texts[int(span)];
}

// Until the user moves the border, the chart takes a third of the room, but
// the list keeps ten rows wherever the chart can still have its minimum.
class DefaultChartSplit : public QObject
{
public:
    DefaultChartSplit(QSplitter *splitter, DataGrid *list)
        : QObject(splitter), m_splitter(splitter), m_list(list)
    {
        // Watches the splitter's resizes and showings.
        splitter->installEventFilter(this);
        // Shown again by the Chart button: the splitter itself keeps its size.
        splitter->widget(1)->installEventFilter(this);
    }

    void apply()
    {
        QWidget *chart = m_splitter->widget(1);
        const QList<int> sizes = m_splitter->sizes();
        // Nothing to do unless both panes exist, the chart is visible and the list has room.
        if (sizes.size() != 2 || !chart->isVisible() || sizes.at(0) <= 0)
            return;
        const int total = sizes.at(0) + sizes.at(1);
        QTableView *view = m_list->view();
        // Overhead is the part of the grid's height outside its viewport.
        const int overhead = m_list->height() - view->viewport()->height();
        const int tenRows = overhead + 10 * view->verticalHeader()->defaultSectionSize();
        // Example: total 600, overhead 30 and rows of 24 give ten rows of 270; min(200, 330) = 200
        // goes to the chart. With total 300 the rows would leave the chart only 30, so it keeps
        // its minimum of 60.
        const int wanted = qMax(chart->minimumHeight(), qMin(total / 3, total - tenRows));
        if (wanted != sizes.at(1))
            m_splitter->setSizes({total - wanted, wanted});
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            apply();
        // Events go on to the splitter and the chart.
        return false;
    }

private:
    QSplitter *m_splitter;
    DataGrid *m_list;
};

} // namespace

void DueTab::setupChartAndSpan()
{
    // The chart shares the room of the grid; the user sizes the two.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"splDue"_s);
    splitter->setChildrenCollapsible(false);
    // replaceWidget hands back the grid's layout item, which is deleted; the splitter takes the
    // grid's place in layDue.
    delete m_ui->layDue->replaceWidget(m_ui->grdDue, splitter);
    splitter->addWidget(m_ui->grdDue);
    m_chart = new BalanceChart(splitter);
    m_chart->setObjectName(u"chtBalance"_s);
    // Small enough that a 600-pixel screen keeps ten rows of the list beside it.
    m_chart->setMinimumHeight(60);
    m_chart->setModel(m_dueModel);
    splitter->addWidget(m_chart);
    // As the splitter grows, the grid gets three parts of the new room and the chart one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // A saved "a,b" split with both sizes positive wins. Otherwise the default split runs until
    // the user's first drag, which deletes it.
    const QStringList split = DueChartSplitSetting.get().split(u',');
    if (split.size() == 2 && split.at(0).toInt() > 0 && split.at(1).toInt() > 0) {
        splitter->setSizes({split.at(0).toInt(), split.at(1).toInt()});
    } else {
        auto *defaultSplit = new DefaultChartSplit(splitter, m_ui->grdDue);
        connect(splitter, &QSplitter::splitterMoved, defaultSplit, &QObject::deleteLater);
    }
    // Each drag stores the sizes, unless a pane is at zero.
    connect(splitter, &QSplitter::splitterMoved, this, [splitter] {
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes.at(0) > 0 && sizes.at(1) > 0)
            DueChartSplitSetting.set(u"%1,%2"_s.arg(sizes.at(0)).arg(sizes.at(1)));
    });
    // Only the stored value "0" hides the chart; no setting at all shows it.
    const bool show = DueChartSetting.get() != u"0"_s;
    m_ui->btnChart->setChecked(show);
    m_chart->setVisible(show);
    connect(m_ui->btnChart, &QPushButton::toggled, this, &DueTab::btnChartClick);

    // A stored key that matches no span leaves m_span as it is.
    const QString key = DueSpanSetting.get();
    for (PeriodSpan span : {PeriodSpan::Month, PeriodSpan::Quarter, PeriodSpan::Year, PeriodSpan::TwelveMonths})
        if (TextsOf(span).key == key)
            m_span = span;
    {
        const QSignalBlocker blocker(m_ui->cboSpan);
        m_ui->cboSpan->setCurrentIndex(int(m_span));
    }
    showSpanTexts();
    connect(m_ui->cboSpan, &QComboBox::currentIndexChanged, this, Guarded(this, &DueTab::cboSpanChange));
}

void DueTab::showSpanTexts()
{
    // Gives the five step buttons the tips of the current span, left to right.
    const SpanTexts &t = TextsOf(m_span);
    QToolButton *buttons[] = {m_ui->btnYearPrior, m_ui->btnMonthPrior, m_ui->btnThisMonth, m_ui->btnMonthNext,
                              m_ui->btnYearNext};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setToolTip(t.tips[i]);
}


void DueTab::btnChartClick(bool show)
{
    // Shows or hides the chart and stores the choice; a failed store is reported, and the chart
    // stays as chosen.
    m_chart->setVisible(show);
    QString error;
    if (!DueChartSetting.set(show ? u"1"_s : u"0"_s, &error))
        ShowPlainMessage(m_owner, error, u"Message"_s, QMessageBox::Warning);
}

void DueTab::cboSpanChange(int index)
{
    // An index outside 0..3 is held to the nearest span, so -1 becomes the month span.
    m_span = PeriodSpan(qBound(0, index, 3));
    showSpanTexts();
    QString error;
    if (!DueSpanSetting.set(TextsOf(m_span).key, &error))
        ShowPlainMessage(m_owner, error, u"Message"_s, QMessageBox::Warning);
    // Before the first computation only the choice is stored; Shown computes with it later.
    if (m_dueComputed)
        btnThisMonthClick();
}

void DueTab::btnYearPriorClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, -TextsOf(m_span).outerStep); });
}

void DueTab::btnMonthPriorClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, -TextsOf(m_span).step); });
}

void DueTab::btnThisMonthClick()
{
    // The month span uses DueList's own month setting; other spans take their period around today
    // from SpanPeriod.
    recompute([this](DueList &due) {
        if (m_span == PeriodSpan::Month) {
            due.SetThisMonth(dm->adc);
            return;
        }
        std::tie(due.PeriodBegin, due.PeriodEnd) = SpanPeriod(m_span, QDate::currentDate());
        due.RefreshDueList(dm->adc);
    });
    // The list was just computed anew, so pending item changes are seen.
    ItemsChanged = false;
}

void DueTab::btnMonthNextClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, TextsOf(m_span).step); });
}

void DueTab::btnYearNextClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, TextsOf(m_span).outerStep); });
}

// months is signed: the inner buttons pass the span's step, the outer ones its outerStep, negative
// for earlier.
void DueTab::shiftPeriod(DueList &due, int months)
{
    if (m_span == PeriodSpan::Month) {
        due.ShiftPeriod(months, dm->adc);
        return;
    }
    std::tie(due.PeriodBegin, due.PeriodEnd) = ShiftSpanPeriod(m_span, due.PeriodBegin, due.PeriodEnd, months);
    due.RefreshDueList(dm->adc);
}

void DueTab::dtpBeginChange()
{
    // Only the user's edits arrive here, as showPeriod blocks the pickers' signals; the end date
    // is kept.
    recompute([this](DueList &due) {
        due.PeriodBegin = m_ui->dtpBegin->date();
        due.RefreshDueList(dm->adc);
    });
}

void DueTab::dtpEndChange()
{
    recompute([this](DueList &due) {
        due.PeriodEnd = m_ui->dtpEnd->date();
        due.RefreshDueList(dm->adc);
    });
}

void DueTab::grdDueDblClick(int row)
{
    if (row < 0 || row >= m_dueModel->rowCount())
        return;
    m_ui->grdDue->selectRow(row);
    // The model's dataChanged then updates the totals and the chart.
    m_dueModel->toggleIgnore(row);
}

void DueTab::btnEditItemClick()
{
    // Opens the payment editor in Mode 0 on the row's PaymentIncID and reloads only when it was
    // accepted.
    const int row = m_ui->grdDue->rowToActOn();
    if (m_dueModel->rowCount() == 0 || row < 0)
        return;
    auto editor = std::make_unique<TfrmPaymentEditForm>(m_owner);
    editor->Mode = 0;
    editor->KeyValue = m_dueModel->dueRow(row).PaymentIncID;
    if (m_runDialog(editor.get()) != QDialog::Accepted)
        return;
    RefreshDueList();
}

void DueTab::btnFilterGroupClick()
{
    auto filter = std::make_unique<TfrmSelectGroupForm>(m_owner);
    if (m_runDialog(filter.get()) != QDialog::Accepted)
        return;
    const QString ids = filter->GroupIds;
    const QString names = filter->GroupNames;
    // The filter holds whether or not its list can be computed.
    if (auto *panel = m_ui->sDueBar->findChild<QLabel *>(u"sDueBarPanel2"_s))
        panel->setText(ids.isEmpty() ? u"no group selected"_s : u"selected group:"_s + names);
    // The lambda runs inside recompute, while ids and names still exist.
    recompute([&ids, &names](DueList &due) {
        due.SetGroups(ids, names);
        due.RefreshDueList(dm->adc);
    });
}

bool DueTab::refuseFailedList(const QString &action)
{
    // True, after a warning naming action, when the last computation failed; otherwise false and
    // nothing is shown.
    if (m_dueModel->failure().isEmpty())
        return false;
    ShowPlainMessage(m_owner, u"The due list cannot be %1: it could not be computed.\n"_s.arg(action) + m_dueModel->failure(),
                     u"Message"_s, QMessageBox::Warning);
    return true;
}

void DueTab::btnPrintClick()
{
    // The report's row limit is checked against the model's row count.
    if (refuseFailedList(u"printed"_s) || TFrmReportForm::RefuseOverLimit(m_owner, m_dueModel->rowCount()))
        return;
    // Drawn at the width it takes on the page, so its labels keep the report's text size.
    const QImage chart = m_chart->isHidden()
        ? QImage()
        : RenderBalanceChart(*m_dueModel, QSize(TFrmReportForm::ChartWidth, 220), 3.0);
    // A hidden chart prints none, as the image is then null.
    TFrmReportForm::Print(m_owner, m_dueModel->snapshot(), chart);
}

void DueTab::btnStartingBalanceClick()
{
    auto dialog = std::make_unique<TfrmStartingBalanceForm>(dm->adc, m_owner);
    if (m_runDialog(dialog.get()) != QDialog::Accepted)
        return;
    // Reloads only after the dialog was accepted.
    RefreshDueList();
}

void DueTab::btnExportClick()
{
    // Checked before the file is chosen, so a failed list asks for no file name.
    if (refuseFailedList(u"exported"_s))
        return;
    ExportToChosenFile(m_owner, m_saveFileChooser, [this](const QString &fileName) { return ExportDueList(fileName); });
}

bool DueTab::ExportDueList(const QString &fileName)
{
    // The same check again, for calls that come with a file name already chosen.
    if (refuseFailedList(u"exported"_s))
        return false;
    // The columns as the grid shows them; the rows and totals from the model.
    const QList<ExportColumn> columns = ExportColumns(m_ui->grdDue);
    // ExportAndTell reports the outcome under "The due list" and passes an error string to the
    // export.
    return ExportAndTell(m_owner, u"The due list"_s, fileName, [this, &columns, &fileName](QString *error) {
        return ExportDueModel(*m_dueModel, columns, fileName, CurrentAccountName, error);
    });
}
