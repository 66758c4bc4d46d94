#include "gui/payments/PaymentListForm.h"
#include "ui_PaymentListForm.h"

#include "core/base/AppSettings.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "core/values/DisplayFormat.h"
#include "core/values/StoredValue.h"
#include "gui/base/DataGrid.h"
#include "gui/base/GridLayout.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/payments/BalanceChart.h"
#include "gui/payments/GridExport.h"
#include "gui/payments/PaymentEditForm.h"
#include "gui/payments/PaymentQueryForm.h"
#include "gui/payments/Report.h"
#include "gui/payments/SelectGroupForm.h"
#include "gui/payments/StartingBalanceForm.h"

#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TotalsFormat = u"#,###.00"_s;
const QString DueAmountFormat = u"#,###.##"_s;
const QColor AlertColour(255, 89, 89);

Money moneyOf(const QVariant &value)
{
    return StoredValue::toMoney(value);
}

// Lays its items out left to right and starts a new row when the next one
// does not fit, so a narrow window shows the whole bar on two rows.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing) {}
    ~FlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items << item; }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items)
            if (!item->isEmpty())
                size.rwidth() += item->sizeHint().width() + m_spacing;
        size.rheight() = arrange(QRect(0, 0, std::max(size.width(), 1), 0), false);
        return size + QSize(contentsMargins().left() + contentsMargins().right(), 0);
    }
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Returns the height the items take at the width of rect.
    int arrange(const QRect &rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        int x = area.x();
        int y = area.y();
        int rowHeight = 0;
        QList<std::pair<QLayoutItem *, QRect>> row;
        auto finishRow = [&] {
            // Items of one row share its middle line.
            if (place)
                for (auto &[item, r] : row)
                    item->setGeometry(QRect(QPoint(r.x(), y + (rowHeight - r.height()) / 2), r.size()));
            row.clear();
        };
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            if (x > area.x() && x + hint.width() > area.right() + 1) {
                finishRow();
                x = area.x();
                y += rowHeight + m_spacing;
                rowHeight = 0;
            }
            row << std::pair{item, QRect(QPoint(x, y), hint)};
            x += hint.width() + m_spacing;
            rowHeight = std::max(rowHeight, hint.height());
        }
        finishRow();
        const QMargins m = contentsMargins();
        return y + rowHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem *> m_items;
    int m_spacing;
};

enum class Arrow { DoubleLeft, Left, Today, Right, DoubleRight };

// The pictures of the period buttons: one or two triangles, or a dot for this month.
QIcon periodIcon(Arrow arrow, const QColor &colour)
{
    const qreal dpr = 2.0;
    QPixmap pixmap(QSize(16, 16) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    auto triangle = [&p](qreal tipX, bool left) {
        QPainterPath path;
        const qreal baseX = left ? tipX + 6.5 : tipX - 6.5;
        path.moveTo(tipX, 8);
        path.lineTo(baseX, 2.5);
        path.lineTo(baseX, 13.5);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (arrow) {
    case Arrow::DoubleLeft:
        triangle(1.5, true);
        triangle(8, true);
        break;
    case Arrow::Left:
        triangle(4.5, true);
        break;
    case Arrow::Today:
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        break;
    case Arrow::Right:
        triangle(11.5, false);
        break;
    case Arrow::DoubleRight:
        triangle(8, false);
        triangle(14.5, false);
        break;
    }
    return QIcon(pixmap);
}

QLabel *addPanel(QStatusBar *bar, const QString &name, int minimumWidth, int stretch)
{
    auto *panel = new QLabel(bar);
    panel->setObjectName(name);
    panel->setMinimumWidth(minimumWidth);
    bar->addWidget(panel, stretch);
    return panel;
}

} // namespace

TfrmPaymentListForm::TfrmPaymentListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description()),
      m_ui(std::make_unique<Ui::frmPaymentListForm>()),
      m_tabDue(new QWidget),
      m_dueModel(new DueListModel(this))
{
    m_ui->setupUi(m_tabDue);
    pageControl()->addTab(m_tabDue, u"Due list"_s);
    // The due bar wraps to a second row when the window is narrow, in the same order.
    QLayout *dueBar = m_ui->plDueTop->layout();
    auto *dueFlow = new FlowLayout(nullptr, dueBar->spacing());
    dueFlow->setContentsMargins(dueBar->contentsMargins());
    while (QLayoutItem *item = dueBar->takeAt(0))
        dueFlow->addItem(item);
    delete dueBar;
    m_ui->plDueTop->setLayout(dueFlow);

    const QColor arrowColour(29, 53, 87);
    m_ui->btnYearPrior->setIcon(periodIcon(Arrow::DoubleLeft, arrowColour));
    m_ui->btnMonthPrior->setIcon(periodIcon(Arrow::Left, arrowColour));
    m_ui->btnThisMonth->setIcon(periodIcon(Arrow::Today, arrowColour));
    m_ui->btnMonthNext->setIcon(periodIcon(Arrow::Right, arrowColour));
    m_ui->btnYearNext->setIcon(periodIcon(Arrow::DoubleRight, arrowColour));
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

    addPanel(m_ui->sDueBar, u"sDueBarPanel0"_s, 150, 0);
    addPanel(m_ui->sDueBar, u"sDueBarPanel1"_s, 200, 0)->setText(u"double click row set  ignore"_s);
    addPanel(m_ui->sDueBar, u"sDueBarPanel2"_s, 150, 1)->setText(u"no group selected"_s);

    grdData()->setCellStyleHook([this](int row, int column, QColor &background, QColor &text) {
        colourDataCell(row, column, background, text);
    });
    setupDueGrid();
    setupChartAndSpan();

    connect(pageControl(), &QTabWidget::currentChanged, this, Guarded(this, &TfrmPaymentListForm::pgListChange));

    connect(m_ui->btnYearPrior, &QToolButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnYearPriorClick));
    connect(m_ui->btnMonthPrior, &QToolButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnMonthPriorClick));
    connect(m_ui->btnThisMonth, &QToolButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnThisMonthClick));
    connect(m_ui->btnMonthNext, &QToolButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnMonthNextClick));
    connect(m_ui->btnYearNext, &QToolButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnYearNextClick));
    connect(m_ui->dtpBegin, &QDateEdit::dateChanged, this, Guarded(this, &TfrmPaymentListForm::dtpBeginChange));
    connect(m_ui->dtpEnd, &QDateEdit::dateChanged, this, Guarded(this, &TfrmPaymentListForm::dtpEndChange));
    m_ui->grdDue->setSpaceChoosesRow(true);
    connect(m_ui->grdDue, &DataGrid::DblClick, this, Guarded(this, &TfrmPaymentListForm::grdDueDblClick));
    connect(m_ui->btnEditItem, &QPushButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnEditItemClick));
    connect(m_ui->btnFilterGroup, &QPushButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnFilterGroupClick));
    connect(m_ui->btnPrint, &QPushButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnPrintClick));
    connect(m_ui->btnExport, &QPushButton::clicked, this, Guarded(this, &TfrmPaymentListForm::btnExportClick));
    connect(m_ui->btnStartingBalance, &QPushButton::clicked, this,
            Guarded(this, &TfrmPaymentListForm::btnStartingBalanceClick));

    SetSaveFileChooser({});
    showTotals();
}

ListWindowDescription TfrmPaymentListForm::Description()
{
    ListWindowDescription d;
    d.componentName = u"frmPaymentListForm"_s;
    d.viewName = u"xt_vd_Payment"_s;
    d.tableName = u"xt_td_Payment"_s;
    d.keyField = u"IncID"_s;
    d.orderClause = u" order by IncID"_s;
    d.caption = u"Income & Expense"_s;
    d.title = u"Income and payment"_s;
    d.subtitle = u"Record your payment Info"_s;
    d.pageCaption = u"Income and Expense"_s;
    d.picture = QStyle::SP_FileDialogDetailedView;
    d.titleName = u"lblTopic"_s;
    d.subtitleName = u"lblTopicDescrib"_s;
    d.pictureName = u"imgTopic"_s;
    d.pageControlName = u"pgList"_s;
    d.pageName = u"tabList"_s;
    d.pictureFirst = true;
    d.visibleButtons = {ListButton::New,    ListButton::Edit,   ListButton::Delete,
                        ListButton::Search, ListButton::Custom, ListButton::Close};
    d.extraButtons = {{u"SBExport"_s, u"Export(&X)"_s, u"Alt+X"_s, QStyle::SP_DialogSaveButton, [](TListWindow *w) {
                           static_cast<TfrmPaymentListForm *>(w)->btnExportDefinitionsClick();
                       }}};
    d.recordCountText = u"Record count:%N."_s;
    d.scrollText = u" Record count: %N"_s;
    d.noData = {u"No Data"_s, u"message"_s};
    d.noSelection = {u"please select the data you want to delete."_s, u"Message"_s};
    d.deleteQuestion = {u"do you want to delete the record?"_s, u"Message"_s};
    d.editor = EditorOf<TfrmPaymentEditForm>();
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmPaymentQueryForm>(owner); };
    return d;
}

void TfrmPaymentListForm::RowsChanged()
{
    ItemsChanged = true;
}

TfrmPaymentListForm::~TfrmPaymentListForm() = default;

void TfrmPaymentListForm::setupDueGrid()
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
    connect(m_dueModel, &QAbstractItemModel::dataChanged, this, &TfrmPaymentListForm::showTotals);
    grid->setMultiSelect(false);
    grid->setSelectionColour(DataGrid::SelectedRowColour());
    grid->setCellStyleHook([this](int row, int column, QColor &background, QColor &text) {
        colourDueCell(row, column, background, text);
    });
}

DataGrid *TfrmPaymentListForm::grdDue() const
{
    return m_ui->grdDue;
}

QDateEdit *TfrmPaymentListForm::dtpBegin() const
{
    return m_ui->dtpBegin;
}

QDateEdit *TfrmPaymentListForm::dtpEnd() const
{
    return m_ui->dtpEnd;
}

QLineEdit *TfrmPaymentListForm::edtIncome() const
{
    return m_ui->edtIncome;
}

QLineEdit *TfrmPaymentListForm::edtExpense() const
{
    return m_ui->edtExpense;
}

QLineEdit *TfrmPaymentListForm::edtOpeningBalance() const
{
    return m_ui->edtOpeningBalance;
}

QLineEdit *TfrmPaymentListForm::edtEndingBalance() const
{
    return m_ui->edtEndingBalance;
}

QString TfrmPaymentListForm::DueStatusText(int panel) const
{
    const auto *label = m_ui->sDueBar->findChild<QLabel *>(u"sDueBarPanel"_s + QString::number(panel));
    return label ? label->text() : QString();
}

void TfrmPaymentListForm::SetSaveFileChooser(SaveFileChooser chooser)
{
    m_saveFileChooser = chooser ? std::move(chooser) : SaveFileChooser([](QWidget *parent, const QString &folder,
                                                                          const QString &filter, QString *selectedFilter) {
        return QFileDialog::getSaveFileName(parent, QString(), folder, filter, selectedFilter);
    });
}

void TfrmPaymentListForm::colourDataCell(int row, int column, QColor &, QColor &text) const
{
    const DataGrid *grid = grdData();
    if (grid->column(column).caption != u"Amount")
        return;
    const int f = grid->fieldOfColumn(column);
    if (f >= 0 && moneyOf(aq_Data()->value(row, f)).isNegative())
        text = AlertColour;
}

void TfrmPaymentListForm::colourDueCell(int row, int column, QColor &background, QColor &text) const
{
    const DataGrid *grid = m_ui->grdDue;
    const QString &caption = grid->column(column).caption;
    if (caption == u"Income" && !moneyOf(grid->cellValue(row, column)).isZero())
        text = AlertColour;
    if (caption == u"Status" && grid->cellValue(row, column).toString() == u"Ignore")
        background = AlertColour;
}

void TfrmPaymentListForm::pgListChange(int index)
{
    if (pageControl()->widget(index) == m_tabDue) {
        setHeader(u"Due List"_s, u"Display due list"_s);
        // A first computation already sees every change to the items.
        if (!m_dueComputed)
            btnThisMonthClick();
        else if (ItemsChanged)
            RefreshDueList();
        ItemsChanged = false;
        return;
    }
    setHeader(u"income and expense"_s, u"Definition of income and expense items"_s);
    const QString key = aq_Data()->IsEmpty() ? QString() : aq_Data()->text(KeyField);
    LoadList();
    if (!key.isEmpty())
        aq_Data()->Locate(KeyField, key);
}

void TfrmPaymentListForm::recompute(const std::function<void(DueList &)> &change)
{
    {
        WaitCursor wait;
        try {
            m_dueModel->rebuild(change);
        } catch (...) {
            // The model has emptied the list: the tab shows the period asked
            // for, no rows and why, so no earlier rows pass for this period's.
            showDueList();
            throw;
        }
        m_dueComputed = true;
        showDueList();
    }
    if (!dueList().Problems().isEmpty())
        ShowMessageBox(this, dueList().Problems().join(u'\n'), 1);
    Q_EMIT DueListRefreshed();
}

void TfrmPaymentListForm::RefreshDueList()
{
    recompute([](DueList &due) { due.RefreshDueList(dm->adc); });
}

void TfrmPaymentListForm::showDueList()
{
    if (auto *panel = m_ui->sDueBar->findChild<QLabel *>(u"sDueBarPanel0"_s)) {
        const QString &failure = dueList().Failure();
        panel->setText(failure.isEmpty() ? u"Recordcount :"_s + QString::number(dueList().RecordCount())
                                         : u"No due list: "_s + failure);
        panel->setToolTip(failure);
    }
    showTotals();
    showPeriod();
}

void TfrmPaymentListForm::showPeriod()
{
    // Setting the pickers from here is no user change: no second computation.
    const QSignalBlocker blockBegin(m_ui->dtpBegin);
    const QSignalBlocker blockEnd(m_ui->dtpEnd);
    if (dueList().PeriodBegin.isValid())
        m_ui->dtpBegin->setDate(dueList().PeriodBegin);
    if (dueList().PeriodEnd.isValid())
        m_ui->dtpEnd->setDate(dueList().PeriodEnd);
}

void TfrmPaymentListForm::showTotals()
{
    if (!dueList().Failure().isEmpty()) {
        for (QLineEdit *box : {m_ui->edtIncome, m_ui->edtExpense, m_ui->edtEndingBalance, m_ui->edtOpeningBalance})
            box->clear();
        return;
    }
    m_ui->edtIncome->setText(FormatFloat(TotalsFormat, dueList().Income()));
    m_ui->edtExpense->setText(FormatFloat(TotalsFormat, dueList().Expense()));
    m_ui->edtEndingBalance->setText(FormatFloat(TotalsFormat, dueList().EndingBalance()));
    m_ui->edtOpeningBalance->setText(FormatFloat(TotalsFormat, dueList().OpeningBalance()));
    m_ui->lblOpeningBalance->setText(dueList().OpeningBalanceLabel() + u':');
}

QList<DueRow> TfrmPaymentListForm::DisplayedDueRows() const
{
    // The grid shows the model's rows in the model's order.
    QList<DueRow> rows;
    rows.reserve(m_dueModel->rowCount());
    for (int r = 0; r < m_dueModel->rowCount(); ++r)
        rows << m_dueModel->dueRow(r);
    return rows;
}

QString TfrmPaymentListForm::PeriodText() const
{
    const QLocale locale;
    return locale.toString(m_ui->dtpBegin->date(), QLocale::ShortFormat) + u" to "_s
           + locale.toString(m_ui->dtpEnd->date(), QLocale::ShortFormat);
}

namespace {

struct SpanTexts
{
    QString key;         // in app.ini
    int step;            // months of the inner buttons
    int outerStep;       // months of the outer buttons
    QString tips[5];     // the five buttons, left to right
};

const SpanTexts &TextsOf(PeriodSpan span)
{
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
        splitter->installEventFilter(this);
        // Shown again by the Chart button: the splitter itself keeps its size.
        splitter->widget(1)->installEventFilter(this);
    }

    void apply()
    {
        QWidget *chart = m_splitter->widget(1);
        const QList<int> sizes = m_splitter->sizes();
        if (sizes.size() != 2 || !chart->isVisible() || sizes.at(0) <= 0)
            return;
        const int total = sizes.at(0) + sizes.at(1);
        QTableView *view = m_list->view();
        const int overhead = m_list->height() - view->viewport()->height();
        const int tenRows = overhead + 10 * view->verticalHeader()->defaultSectionSize();
        const int wanted = qMax(chart->minimumHeight(), qMin(total / 3, total - tenRows));
        if (wanted != sizes.at(1))
            m_splitter->setSizes({total - wanted, wanted});
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            apply();
        return false;
    }

private:
    QSplitter *m_splitter;
    DataGrid *m_list;
};

} // namespace

void TfrmPaymentListForm::setupChartAndSpan()
{
    // The chart shares the room of the grid; the user sizes the two.
    auto *splitter = new QSplitter(Qt::Vertical, m_tabDue);
    splitter->setObjectName(u"splDue"_s);
    splitter->setChildrenCollapsible(false);
    delete m_ui->layDue->replaceWidget(m_ui->grdDue, splitter);
    splitter->addWidget(m_ui->grdDue);
    m_chart = new BalanceChart(splitter);
    m_chart->setObjectName(u"chtBalance"_s);
    // Small enough that a 600-pixel screen keeps ten rows of the list beside it.
    m_chart->setMinimumHeight(60);
    m_chart->setModel(m_dueModel);
    splitter->addWidget(m_chart);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    const QStringList split = DueChartSplitSetting.get().split(u',');
    if (split.size() == 2 && split.at(0).toInt() > 0 && split.at(1).toInt() > 0) {
        splitter->setSizes({split.at(0).toInt(), split.at(1).toInt()});
    } else {
        auto *defaultSplit = new DefaultChartSplit(splitter, m_ui->grdDue);
        connect(splitter, &QSplitter::splitterMoved, defaultSplit, &QObject::deleteLater);
    }
    connect(splitter, &QSplitter::splitterMoved, this, [splitter] {
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes.at(0) > 0 && sizes.at(1) > 0)
            DueChartSplitSetting.set(u"%1,%2"_s.arg(sizes.at(0)).arg(sizes.at(1)));
    });
    const bool show = DueChartSetting.get() != u"0"_s;
    m_ui->btnChart->setChecked(show);
    m_chart->setVisible(show);
    connect(m_ui->btnChart, &QPushButton::toggled, this, &TfrmPaymentListForm::btnChartClick);

    const QString key = DueSpanSetting.get();
    for (PeriodSpan span : {PeriodSpan::Month, PeriodSpan::Quarter, PeriodSpan::Year, PeriodSpan::TwelveMonths})
        if (TextsOf(span).key == key)
            m_span = span;
    {
        const QSignalBlocker blocker(m_ui->cboSpan);
        m_ui->cboSpan->setCurrentIndex(int(m_span));
    }
    showSpanTexts();
    connect(m_ui->cboSpan, &QComboBox::currentIndexChanged, this, Guarded(this, &TfrmPaymentListForm::cboSpanChange));
}

void TfrmPaymentListForm::showSpanTexts()
{
    const SpanTexts &t = TextsOf(m_span);
    QToolButton *buttons[] = {m_ui->btnYearPrior, m_ui->btnMonthPrior, m_ui->btnThisMonth, m_ui->btnMonthNext,
                              m_ui->btnYearNext};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setToolTip(t.tips[i]);
}

void TfrmPaymentListForm::btnChartClick(bool show)
{
    m_chart->setVisible(show);
    QString error;
    if (!DueChartSetting.set(show ? u"1"_s : u"0"_s, &error))
        ShowPlainMessage(this, error, u"Message"_s, QMessageBox::Warning);
}

void TfrmPaymentListForm::cboSpanChange(int index)
{
    m_span = PeriodSpan(qBound(0, index, 3));
    showSpanTexts();
    QString error;
    if (!DueSpanSetting.set(TextsOf(m_span).key, &error))
        ShowPlainMessage(this, error, u"Message"_s, QMessageBox::Warning);
    if (m_dueComputed)
        btnThisMonthClick();
}

void TfrmPaymentListForm::btnYearPriorClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, -TextsOf(m_span).outerStep); });
}

void TfrmPaymentListForm::btnMonthPriorClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, -TextsOf(m_span).step); });
}

void TfrmPaymentListForm::btnThisMonthClick()
{
    recompute([this](DueList &due) {
        if (m_span == PeriodSpan::Month) {
            due.SetThisMonth(dm->adc);
            return;
        }
        std::tie(due.PeriodBegin, due.PeriodEnd) = SpanPeriod(m_span, QDate::currentDate());
        due.RefreshDueList(dm->adc);
    });
    ItemsChanged = false;
}

void TfrmPaymentListForm::btnMonthNextClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, TextsOf(m_span).step); });
}

void TfrmPaymentListForm::btnYearNextClick()
{
    recompute([this](DueList &due) { shiftPeriod(due, TextsOf(m_span).outerStep); });
}

void TfrmPaymentListForm::shiftPeriod(DueList &due, int months)
{
    if (m_span == PeriodSpan::Month) {
        due.ShiftPeriod(months, dm->adc);
        return;
    }
    std::tie(due.PeriodBegin, due.PeriodEnd) = ShiftSpanPeriod(m_span, due.PeriodBegin, due.PeriodEnd, months);
    due.RefreshDueList(dm->adc);
}

void TfrmPaymentListForm::dtpBeginChange()
{
    recompute([this](DueList &due) {
        due.PeriodBegin = m_ui->dtpBegin->date();
        due.RefreshDueList(dm->adc);
    });
}

void TfrmPaymentListForm::dtpEndChange()
{
    recompute([this](DueList &due) {
        due.PeriodEnd = m_ui->dtpEnd->date();
        due.RefreshDueList(dm->adc);
    });
}

void TfrmPaymentListForm::grdDueDblClick(int row)
{
    if (row < 0 || row >= m_dueModel->rowCount())
        return;
    m_ui->grdDue->selectRow(row);
    m_dueModel->toggleIgnore(row);
}

void TfrmPaymentListForm::btnEditItemClick()
{
    const int row = m_ui->grdDue->rowToActOn();
    if (m_dueModel->rowCount() == 0 || row < 0)
        return;
    auto editor = std::make_unique<TfrmPaymentEditForm>(this);
    editor->Mode = 0;
    editor->KeyValue = m_dueModel->dueRow(row).PaymentIncID;
    if (RunDialog(editor.get()) != QDialog::Accepted)
        return;
    RefreshDueList();
}

void TfrmPaymentListForm::btnFilterGroupClick()
{
    auto filter = std::make_unique<TfrmSelectGroupForm>(this);
    if (RunDialog(filter.get()) != QDialog::Accepted)
        return;
    const QString ids = filter->GroupIds;
    const QString names = filter->GroupNames;
    // The filter holds whether or not its list can be computed.
    if (auto *panel = m_ui->sDueBar->findChild<QLabel *>(u"sDueBarPanel2"_s))
        panel->setText(ids.isEmpty() ? u"no group selected"_s : u"selected group:"_s + names);
    recompute([&ids, &names](DueList &due) {
        due.GroupFilter = ids.isEmpty() ? QString() : u" and GroupID in ("_s + ids + u')';
        due.GroupNames = ids.isEmpty() ? QString() : names;
        due.RefreshDueList(dm->adc);
    });
}

bool TfrmPaymentListForm::refuseFailedList(const QString &action)
{
    if (dueList().Failure().isEmpty())
        return false;
    ShowPlainMessage(this, u"The due list cannot be %1: it could not be computed.\n"_s.arg(action) + dueList().Failure(),
                     u"Message"_s, QMessageBox::Warning);
    return true;
}

void TfrmPaymentListForm::btnPrintClick()
{
    if (refuseFailedList(u"printed"_s) || TFrmReportForm::RefuseOverLimit(this, m_dueModel->rowCount()))
        return;
    // Drawn at the width it takes on the page, so its labels keep the report's text size.
    const QImage chart = m_chart->isHidden()
        ? QImage()
        : RenderBalanceChart(dueList(), QSize(TFrmReportForm::ChartWidth, 220), 3.0);
    TFrmReportForm::Print(this, DisplayedDueRows(), PeriodText(), m_ui->edtIncome->text(),
                          m_ui->edtExpense->text(), m_ui->edtEndingBalance->text(),
                          dueList().HasOpeningBalance() ? m_ui->edtOpeningBalance->text() : QString(), chart,
                          dueList().OpeningBalanceLabel(), dueList().GroupWords());
}

void TfrmPaymentListForm::btnStartingBalanceClick()
{
    auto dialog = std::make_unique<TfrmStartingBalanceForm>(dm->adc, this);
    if (RunDialog(dialog.get()) != QDialog::Accepted)
        return;
    RefreshDueList();
}

void TfrmPaymentListForm::btnExportClick()
{
    if (refuseFailedList(u"exported"_s))
        return;
    QString type;
    const QString fileName = m_saveFileChooser(this, StartFolder(ExportFolderSetting), ExportFileFilter(), &type);
    if (fileName.isEmpty())
        return;
    const QString target = ExportFileName(fileName, type);
    if (ExportDueList(target))
        RememberFolder(ExportFolderSetting, target);
}

void TfrmPaymentListForm::btnExportDefinitionsClick()
{
    QString type;
    const QString fileName = m_saveFileChooser(this, StartFolder(ExportFolderSetting), ExportFileFilter(), &type);
    if (fileName.isEmpty())
        return;
    const QString target = ExportFileName(fileName, type);
    if (ExportDefinitions(target))
        RememberFolder(ExportFolderSetting, target);
}

bool TfrmPaymentListForm::ExportDueList(const QString &fileName)
{
    if (refuseFailedList(u"exported"_s))
        return false;
    const QStringList captions = ExportCaptions(m_ui->grdDue);
    // The totals of the window under the rows: each label in the description
    // column, its amount in the column it sums.
    QList<std::pair<QString, std::pair<QString, Money>>> totals = {
        {m_ui->lblIncome->text(), {u"Income"_s, dueList().Income()}},
        {m_ui->lblExpense->text(), {u"Expense"_s, dueList().Expense()}},
        {m_ui->lblEndingBalance->text(), {u"Balance"_s, dueList().EndingBalance()}},
    };
    if (dueList().HasOpeningBalance())
        totals.prepend({m_ui->lblOpeningBalance->text(), {u"Balance"_s, dueList().OpeningBalance()}});
    QList<QVector<QVariant>> extra;
    const int labelAt = int(captions.indexOf(u"Description"_s));
    if (labelAt >= 0) {
        extra << QVector<QVariant>(captions.size());
        for (const auto &[label, amount] : std::as_const(totals)) {
            QVector<QVariant> row(captions.size());
            row[labelAt] = label;
            const int at = int(captions.indexOf(amount.first));
            if (at >= 0)
                row[at] = QVariant::fromValue(amount.second);
            extra << row;
        }
    }
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = ExportGrid(m_ui->grdDue, fileName, u"Due list"_s, extra, &error,
                             dueList().HeadingLines(CurrentAccountName));
    }
    if (!written)
        ShowPlainMessage(this,
                         u"The due list could not be exported to "_s + QDir::toNativeSeparators(fileName) + u".\n"_s
                             + error,
                         u"Message"_s, QMessageBox::Warning);
    else
        ShowPlainMessage(this, u"The due list was exported to "_s + QDir::toNativeSeparators(fileName) + u'.',
                         u"Message"_s, QMessageBox::Information);
    return written;
}

QStringList TfrmPaymentListForm::DefinitionHeadingLines() const
{
    const QString filter = FilterText();
    return {u"Book: "_s + CurrentAccountName, filter.isEmpty() ? u"Filter: none"_s : filter};
}

bool TfrmPaymentListForm::ExportDefinitions(const QString &fileName)
{
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        // The items have no period; the search in force stands in for the filter.
        written = ExportGrid(grdData(), fileName, u"Items"_s, {}, &error, DefinitionHeadingLines());
    }
    if (!written)
        ShowPlainMessage(this,
                         u"The list could not be exported to "_s + QDir::toNativeSeparators(fileName) + u".\n"_s + error,
                         u"Message"_s, QMessageBox::Warning);
    else
        ShowPlainMessage(this, u"The list was exported to "_s + QDir::toNativeSeparators(fileName) + u'.',
                         u"Message"_s, QMessageBox::Information);
    return written;
}
