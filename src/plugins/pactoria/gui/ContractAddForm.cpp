#include "pactoria/gui/ContractAddForm.h"
#include "core/base/AppSettings.h"
#include "ui_ContractAddForm.h"

#include "core/base/SafeFile.h"
#include "core/data/BookOpening.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/FieldRole.h"
#include "core/data/Query.h"
#include "core/data/QueryModel.h"
#include "core/data/SqlText.h"
#include "core/data/Tdm.h"
#include "core/values/DisplayFormat.h"
#include "core/values/TextLimit.h"
#include "gui/base/DataGrid.h"
#include "gui/base/GridLayout.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/base/Skin.h"
#include "pactoria/core/AmountInCapitals.h"
#include "pactoria/core/ContractLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Caption = u"提示信息"_s;
const QString FormName = u"frmContractAddForm"_s;

// Whether the capitals can say the value (0 to 9,999,999,999,999.99).
bool Sayable(Money value)
{
    bool ok = false;
    AmountInCapitals(value, &ok);
    return ok;
}

// F4 or Alt+Down opens a list, as in a combo box.
bool IsPickerKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
}

// A line value's text as last accepted, to go back to when an edit is refused.
constexpr int AcceptedTextRole = Qt::UserRole + 1;

const QColor FormColour = WindowsColour(13146231);
const QColor EntryColour = WindowsColour(16056319);

// The picker's grid edits the catalogue in place: each changed cell is posted
// to its table at once.
class CatalogueModel : public QueryModel
{
public:
    using QueryModel::QueryModel;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        Query *q = query();
        if (role != Qt::EditRole || !q || !index.isValid() || index.column() >= q->fieldCount())
            return false;
        if (q->value(index.row(), index.column()) == value)
            return true;
        return RunGuarded([&] {
            q->setRow(index.row());
            q->Edit();
            try {
                q->setValue(q->field(index.column()).name, value);
                q->Post();
            } catch (...) {
                q->Cancel();
                throw;
            }
        });
    }
};

// The product name is typed or picked: its editor carries the picker's button.
class ProductNameDelegate : public QStyledItemDelegate
{
public:
    ProductNameDelegate(QObject *parent, std::function<void()> pick)
        : QStyledItemDelegate(parent), m_pick(std::move(pick))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QWidget(parent);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(u"edtProductName"_s);
        edit->setFrame(false);
        auto *button = new QToolButton(box);
        button->setObjectName(u"btnPickProduct"_s);
        button->setText(u"…"_s);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        box->setFocusProxy(edit);
        QObject::connect(button, &QToolButton::clicked, box, [pick = m_pick] { pick(); });
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = editor->findChild<QLineEdit *>())
            edit->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *edit = editor->findChild<QLineEdit *>())
            model->setData(index, edit->text(), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && IsPickerKey(static_cast<QKeyEvent *>(event))) {
            m_pick();
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_pick;
};

// xdg-open says it succeeded even when no program takes the file's type, so
// the desktop is asked first whether one does.
bool OpenOnDesktop(const QString &fileName)
{
    QProcess query;
    query.start(u"xdg-mime"_s,
                {u"query"_s, u"default"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    if (query.exitCode() != 0 || query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

TfrmContractAddForm::DocumentOpener &Opener()
{
    static TfrmContractAddForm::DocumentOpener opener = OpenOnDesktop;
    return opener;
}

QString GeneralFormat(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

} // namespace

TfrmContractAddForm::TfrmContractAddForm(QWidget *owner, const QString &extraText, const QString &connectionString)
    : TTBas(owner),
      m_ui(std::make_unique<Ui::frmContractAddForm>()),
      m_adc(new Connection(this)),
      m_aqData(new Query(m_adc, this)),
      m_aqQuery(new Query(m_adc, this))
{
    Q_UNUSED(extraText)
    m_ui->setupUi(this);
    setProperty("helpKeyword", u"333"_s);
    SetFreeOnClose(true);
    QFont f(u"微软雅黑"_s);
    f.setPointSize(9);
    setFont(f);
    resize(930, 569);
    setStyleSheet(uR"(
QWidget#TabSheet1, QFrame#Panel2 { background-color: %1; }
QFrame#Panel1 { background-color: silver; }
QWidget#TabSheet1 QLineEdit { border: none; border-bottom: 1px solid #203864; background: transparent; padding: 1px 2px; }
QWidget#TabSheet1 QDateEdit { background: white; }
QLabel#Label9, QLabel#Label10, QLabel#Label7, QLabel#Label8, QLabel#lblSaveRole { color: #0000a0; text-decoration: underline; }
QWidget#TabSheet1 QLabel#Label9, QWidget#TabSheet1 QLabel#Label10 { color: #00006a; }
QLabel#Label9:focus, QLabel#Label10:focus, QLabel#Label7:focus, QLabel#Label8:focus, QLabel#lblSaveRole:focus { background-color: #fff3b0; }
)"_s.arg(FormColour.name()));

    m_statusPanel0 = new QLabel(m_ui->sBar);
    m_statusPanel0->setObjectName(u"sBarPanel0"_s);
    m_statusPanel0->setFixedWidth(200);
    m_statusPanel1 = new QLabel(m_ui->sBar);
    m_statusPanel1->setObjectName(u"sBarPanel1"_s);
    m_statusPanel1->setFixedWidth(50);
    m_ui->sBar->addWidget(m_statusPanel0);
    m_ui->sBar->addWidget(m_statusPanel1);

    // The signing date starts empty: the earliest date stands for "not set".
    m_ui->dtpDate->setDisplayFormat(PickerDateFormat());
    m_ui->dtpDate->setMinimumDate(QDate(1899, 12, 30));
    m_ui->dtpDate->setSpecialValueText(u" "_s);
    m_ui->dtpDate->setDate(m_ui->dtpDate->minimumDate());

    for (QLabel *link : {m_ui->Label9, m_ui->Label10, m_ui->Label7, m_ui->Label8, m_ui->lblSaveRole, m_ui->Image2})
        link->installEventFilter(this);
    // The text links are reached with Tab and followed with Space, as buttons are.
    for (QLabel *link : {m_ui->Label9, m_ui->Label10, m_ui->Label7, m_ui->Label8, m_ui->lblSaveRole})
        link->setFocusPolicy(Qt::TabFocus);
    m_ui->Image1->installEventFilter(this);

    setupLines();
    setupClauses();
    setupPicker();
    setupKeys();

    m_ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TfrmContractAddForm::exportToWord));

    m_adc->Close();
    m_adc->setConnectionString(connectionString);
    // Opened as Tellmont opens a book: the same lock, layout check and upgrade.
    m_bookAccess = OpenBook(m_adc);
    if (m_bookAccess.cancelled)
        throw BookOpenCancelled();
    // A window that can save nothing says so where the user looks first.
    if (m_bookAccess.readOnly)
        setWindowTitle(windowTitle() + u" (只读)"_s);
    m_contractCode = u"1"_s;
    LoadClauses();
}

TfrmContractAddForm::~TfrmContractAddForm() = default;

void TfrmContractAddForm::SetDocumentOpener(DocumentOpener opener)
{
    Opener() = opener ? std::move(opener) : DocumentOpener(OpenOnDesktop);
}

QString TfrmContractAddForm::documentsFolder() const
{
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    return StartFolder(ContractFolderSetting);
}

void TfrmContractAddForm::setupLines()
{
    m_lines = new QStandardItemModel(0, LineValueCount, this);
    m_lines->setHorizontalHeaderLabels(
        {u"序号"_s, u"产品编码"_s, u"产品名称"_s, u"型号"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"金额"_s, u"税金"_s});
    DataGrid *tree = m_ui->Tree;
    tree->setSourceModel(m_lines);
    tree->buildColumns();
    const int widths[LineValueCount] = {36, 61, 166, DataGrid::DefaultColumnWidth, 42, 53, 68, 101, 75};
    for (int c = 0; c < LineValueCount; ++c) {
        tree->setColumnWidth(c, widths[c]);
        tree->setColumnSummary(c, GridSummary::None);
    }
    tree->setColumnVisible(ProductCode, false);
    tree->setEditableColumns({u"序号"_s, u"产品名称"_s, u"型号"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"金额"_s});
    tree->setCellStyleHook([](int, int column, QColor &background, QColor &) {
        if (column == Quantity || column == Price || column == Amount)
            background = EntryColour;
    });
    QTableView *view = tree->view();
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setTabKeyNavigation(true);
    view->setItemDelegateForColumn(ProductName, new ProductNameDelegate(view, [this, view] {
        if (QApplication::focusWidget() && view->viewport()->isAncestorOf(QApplication::focusWidget()))
            m_pickerAt = view->viewport()->mapTo(this, view->visualRect(view->currentIndex()).bottomLeft());
        RunGuarded([this] { pickProduct(); });
    }));
    // The base's key preview (an application filter) already brings the
    // view's keys here; a filter of its own would take each Enter twice.

    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_selectedIndex = current.row();
            });
    connect(m_lines, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        if (m_fillingLines)
            return;
        m_editedValue = topLeft.column();
        RunGuarded([this, line = topLeft.row()] { TreeEdited(line); });
        m_editedValue = -1;
    });
}

void TfrmContractAddForm::setupClauses()
{
    m_clauses = new QStandardItemModel(0, 4, this);
    m_clauses->setHorizontalHeaderLabels({u"Incid"_s, u"条款序号"_s, u"条款名称"_s, u"条款内容"_s});
    DataGrid *grid = m_ui->dxTreeAttachment;
    grid->setSourceModel(m_clauses);
    grid->buildColumns();
    const int widths[4] = {91, 1132, 280, 502};
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, widths[c]);
    for (int c = 1; c < 4; ++c)
        m_clauses->setHeaderData(c, Qt::Horizontal, FreeTextLength, FieldLengthRole);
    grid->setColumnVisible(0, false);
    grid->setColumnVisible(1, false);
    grid->setEditableColumns({u"条款名称"_s, u"条款内容"_s});
    grid->view()->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void TfrmContractAddForm::setupPicker()
{
    m_ui->pelSelect->hide();
    m_ui->pelSelect->raise();
    m_ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16));
    DataGrid *grid = m_ui->grdData;
    grid->setSourceModel(new CatalogueModel(m_aqData, grid));
    grid->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    grid->view()->horizontalHeader()->setStyleSheet(u"QHeaderView::section { background-color: %1; }"_s.arg(EntryColour.name()));
    grid->view()->verticalHeader()->setVisible(true); // the record indicator

    connect(m_ui->btnQuery, &QPushButton::clicked, this, Guarded(this, &TfrmContractAddForm::btnQueryClick));
    connect(m_ui->edtName, &QLineEdit::returnPressed, this, Guarded(this, &TfrmContractAddForm::btnQueryClick));
    grid->setSpaceChoosesRow(true);
    connect(grid, &DataGrid::DblClick, this, [this](int row) {
        if (row >= 0)
            RunGuarded([this] { grdDataDblClick(); });
    });
    connect(grid, &DataGrid::ChangedColumnsWidth, this, Guarded(this, &TfrmContractAddForm::grdDataChangedColumnsWidth));
    connect(grid, &DataGrid::ColumnClick, this, [this, grid](int column) {
        m_aqData->setSort(QString());
        m_aqData->setSort(GetGridSortText(grid, column));
    });
    connect(m_aqData, &Query::currentRowChanged, this, [this] { aq_DataAfterScroll(); });
    connect(m_aqData, &Query::reset, this, [this] { aq_DataAfterScroll(); });
}

QString TfrmContractAddForm::lineText(int line, int value) const
{
    const QStandardItem *item = m_lines->item(line, value);
    return item ? item->text() : QString();
}

void TfrmContractAddForm::setLineText(int line, int value, const QString &text)
{
    const bool filling = m_fillingLines;
    m_fillingLines = true;
    m_lines->setItem(line, value, new QStandardItem(text));
    m_fillingLines = filling;
}

Money TfrmContractAddForm::LineMoney(const QString &text, bool *outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // "NaN" and "inf" read as numbers, but they are none.
    if (!ok || !std::isfinite(value))
        return {};
    bool inRange = false;
    const Money money = Money::fromDouble(value, &inRange);
    if (!inRange && outOfRange)
        *outOfRange = true;
    return inRange ? money : Money();
}

TfrmContractAddForm::LineFigures TfrmContractAddForm::ComputeLine(const QString &quantityText,
                                                                  const QString &priceText,
                                                                  const QString &rateText)
{
    LineFigures figures;
    const QString pastRange = u"金额超出范围: 数量、单价和合计最多为 9,999,999,999,999.99!"_s;
    bool quantityPast = false;
    bool pricePast = false;
    bool ratePast = false;
    const Money quantity = LineMoney(quantityText, &quantityPast);
    const Money price = LineMoney(priceText, &pricePast);
    const Money rate = LineMoney(rateText, &ratePast);
    if (quantity.isNegative() || price.isNegative() || rate.isNegative()) {
        figures.refusal = u"数量、单价和税率不能为负数!"_s;
        return figures;
    }
    if (quantityPast || pricePast || ratePast || !Sayable(quantity) || !Sayable(price)
        || !Money::multiplyChecked(quantity, price, 2, &figures.amount)
        || !Money::multiplyChecked(figures.amount, rate, 2, &figures.tax) || !Sayable(figures.amount)
        || !Sayable(figures.tax)) {
        figures = LineFigures();
        figures.refusal = pastRange;
    }
    return figures;
}

void TfrmContractAddForm::RunSql(Query *query, const QString &sql, int mode)
{
    // The session's routine, on the window's own queries.
    Tdm::RunSql(query, sql, mode);
}

void TfrmContractAddForm::LoadClauses()
{
    RunSql(m_aqQuery, u"select * from Contract_role where 合同编码="_s + m_contractCode + u" order by 合同序号"_s, 1);
    m_clauses->removeRows(0, m_clauses->rowCount());
    for (m_aqQuery->First(); !m_aqQuery->Eof(); m_aqQuery->Next()) {
        QList<QStandardItem *> row;
        for (const QString &name : {u"IncID"_s, u"条款序号"_s, u"条款名称"_s, u"条款内容"_s})
            row.append(new QStandardItem(m_aqQuery->text(name)));
        m_clauses->appendRow(row);
    }
}

void TfrmContractAddForm::SaveClauses()
{
    // The texts are bound, not spliced: any text of the clause tree reaches the table as it is.
    const auto text = [this](int row, int value) {
        return LeftCharacters(m_clauses->item(row, value)->text(), FreeTextLength);
    };
    for (int r = 0; r < m_clauses->rowCount(); ++r) {
        const QString id = m_clauses->item(r, 0)->text();
        m_aqQuery->Close();
        if (!id.isEmpty()) {
            m_aqQuery->setSql(u"update Contract_role set 条款名称=?,条款内容=? where IncID=?"_s);
            m_aqQuery->ExecSql({text(r, 2), text(r, 3), id.toLongLong()});
        } else {
            m_aqQuery->setSql(u"insert into Contract_role(条款序号,条款名称,条款内容) Values (?,?,?)"_s);
            m_aqQuery->ExecSql({text(r, 1), text(r, 2), text(r, 3)});
        }
    }
}

void TfrmContractAddForm::lblSaveRoleClick()
{
    // The grid's open editor holds the text being typed.
    m_ui->dxTreeAttachment->commitEdit();
    // After a failing row the texts typed stay on screen; the rows saved before it stay saved.
    SaveClauses();
    LoadClauses();
}

void TfrmContractAddForm::ShowPicker(const QString &table)
{
    m_pickerFilter.clear();
    m_ui->edtName->clear();
    m_pickerTable = table;
    RefreshPicker();
    QWidget *panel = m_ui->pelSelect;
    if (!m_pickerReturn)
        m_pickerReturn = QApplication::focusWidget();
    const QPoint mouse = m_pickerAt ? *std::exchange(m_pickerAt, std::nullopt) : mapFromGlobal(QCursor::pos());
    // Kept inside the window, so the panel cannot open out of reach.
    const int x = qBound(0, mouse.x() - panel->width() / 2, qMax(0, width() - panel->width()));
    const int y = qBound(0, mouse.y(), qMax(0, height() - panel->height()));
    panel->move(x, y);
    panel->show();
    panel->raise();
    m_ui->edtName->setFocus();
}

void TfrmContractAddForm::RefreshPicker()
{
    OpenGridQuery(FormName, m_pickerTable, m_aqData, m_ui->grdData, u"select * from "_s + m_pickerTable, m_pickerFilter);
    // Every cell but the key can be corrected in place; rows are neither added nor deleted here.
    QStringList editable;
    const QString key = m_aqData->fieldCount() > 0 ? m_aqData->field(0).name : QString();
    for (const Field &f : m_aqData->fields())
        if (f.name != key)
            editable.append(f.name);
    m_ui->grdData->setEditableColumns(editable);
    m_ui->lblProductCount->setText(u"记录数:"_s + QString::number(m_aqData->RecordCount()));
    aq_DataAfterScroll();
}

void TfrmContractAddForm::pickCustomer()
{
    ShowPicker(u"customer"_s);
}

void TfrmContractAddForm::pickSupplier()
{
    ShowPicker(u"supplier"_s);
}

void TfrmContractAddForm::pickProduct()
{
    ShowPicker(u"product"_s);
}

void TfrmContractAddForm::btnQueryClick()
{
    const QString pattern = QuoteLike(m_ui->edtName->text());
    if (m_pickerTable == u"customer"_s)
        m_pickerFilter = u" and 客户名称 like "_s + pattern;
    else if (m_pickerTable == u"supplier"_s)
        m_pickerFilter = u" and 供方名称 like "_s + pattern;
    else if (m_pickerTable == u"product"_s)
        m_pickerFilter = u" and 产品名称 like "_s + pattern;
    RefreshPicker();
    m_ui->edtName->setFocus();
}

void TfrmContractAddForm::aq_DataAfterScroll()
{
    m_statusPanel0->setText(u" 共【"_s + QString::number(m_aqData->Active() ? m_aqData->RecordCount() : 0)
                            + u"】条数据,第【"_s + QString::number(m_aqData->Active() ? m_aqData->RecNo() : 0)
                            + u"】条。"_s);
}

void TfrmContractAddForm::grdDataDblClick()
{
    if (!m_aqData->Active() || m_aqData->IsEmpty())
        return;
    if (m_pickerTable == u"customer"_s) {
        m_customerCode = m_aqData->text(u"客户编码"_s);
        m_ui->edtCustomer->setText(m_aqData->text(u"客户名称"_s));
    } else if (m_pickerTable == u"supplier"_s) {
        m_supplierCode = m_aqData->text(u"供方编码"_s);
        m_ui->edtSupplier->setText(m_aqData->text(u"供方名称"_s));
    } else if (m_pickerTable == u"product"_s) {
        const QModelIndex focused = m_ui->Tree->view()->currentIndex();
        if (focused.isValid()) {
            const int line = focused.row();
            setLineText(line, ProductName, m_aqData->text(u"产品名称"_s));
            setLineText(line, Model, m_aqData->text(u"型号"_s));
            setLineText(line, Unit, m_aqData->text(u"计量单位"_s));
            setLineText(line, Quantity, u"1"_s);
            m_ui->edtTaxRate->setFocus();
            m_ui->Tree->view()->setFocus();
            focusLineCell(m_lines->rowCount() - 1, Price);
        }
    }
    closePicker();
}

void TfrmContractAddForm::closePicker()
{
    QWidget *focus = QApplication::focusWidget();
    const bool focusInPicker = focus && m_ui->pelSelect->isAncestorOf(focus);
    m_ui->pelSelect->hide();
    if ((focusInPicker || !focus) && m_pickerReturn && m_pickerReturn->isVisible())
        m_pickerReturn->setFocus(Qt::OtherFocusReason);
    m_pickerReturn = nullptr;
}

void TfrmContractAddForm::grdDataChangedColumnsWidth()
{
    SaveColumnWidths(m_pickerTable, m_ui->grdData, FormName);
    LoadColumnWidths(m_pickerTable, m_ui->grdData, FormName);
}

void TfrmContractAddForm::focusLineCell(int line, int value)
{
    QTableView *view = m_ui->Tree->view();
    if (line < 0 || line >= m_lines->rowCount())
        return;
    view->setCurrentIndex(view->model()->index(line, value));
}

void TfrmContractAddForm::addProductLine()
{
    const int line = m_lines->rowCount();
    m_fillingLines = true;
    QList<QStandardItem *> items;
    for (int c = 0; c < LineValueCount; ++c)
        items.append(new QStandardItem(c == LineNumber ? QString::number(line + 1) : QString()));
    m_lines->appendRow(items);
    m_fillingLines = false;
    m_ui->RzPageControl2->setCurrentWidget(m_ui->TabSheet3);
    m_ui->Tree->view()->setFocus();
    focusLineCell(m_lines->rowCount() - 1, ProductName);
}

void TfrmContractAddForm::deleteProductLine()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_lines->rowCount()) {
        ShowPlainMessage(this, u"请选择一条数据!"_s, Caption, QMessageBox::Information);
        return;
    }
    if (ShowPlainMessage(this, u"确实要删除当前行?"_s, Caption, QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_lines->removeRow(m_selectedIndex);
    if (m_lines->rowCount() > 0) {
        for (int line = 0; line < m_lines->rowCount(); ++line)
            setLineText(line, LineNumber, QString::number(line + 1));
        m_selectedIndex = qMin(m_selectedIndex, m_lines->rowCount() - 1);
    } else {
        m_selectedIndex = -1;
    }
    RecalcTotals();
}

void TfrmContractAddForm::TreeEdited(int line)
{
    if (line < 0 || line >= m_lines->rowCount())
        return;
    // The rate is read at the time of the edit.
    LineFigures figures = ComputeLine(lineText(line, Quantity), lineText(line, Price), m_ui->edtTaxRate->text());
    const QString amount = GeneralFormat(figures.amount.toDouble());
    const QString tax = GeneralFormat(figures.tax.toDouble());
    if (figures.refusal.isEmpty()) {
        // The total as it will be read back from the line texts.
        Money total;
        bool sayable = true;
        for (int other = 0; other < m_lines->rowCount() && sayable; ++other) {
            bool past = false;
            const Money otherAmount = other == line ? figures.amount : LineMoney(lineText(other, Amount), &past);
            const Money otherTax = other == line ? figures.tax : LineMoney(lineText(other, Tax), &past);
            sayable = !past && Money::addChecked(total, otherAmount, &total) && Money::addChecked(total, otherTax, &total)
                      && Sayable(total);
        }
        if (!sayable)
            figures.refusal = u"金额超出范围: 数量、单价和合计最多为 9,999,999,999,999.99!"_s;
    }
    // A line the capitals could not say is refused before it changes anything.
    if (!figures.refusal.isEmpty()) {
        const QList<int> values = m_editedValue >= 0 ? QList<int>{m_editedValue} : QList<int>{Quantity, Price};
        for (const int value : values) {
            const QStandardItem *item = m_lines->item(line, value);
            setLineText(line, value, item ? item->data(AcceptedTextRole).toString() : QString());
        }
        ShowPlainMessage(this, figures.refusal, Caption, QMessageBox::Warning);
        return;
    }
    setLineText(line, Amount, amount);
    setLineText(line, Tax, tax);
    const bool filling = std::exchange(m_fillingLines, true);
    for (int value = 0; value < LineValueCount; ++value)
        if (QStandardItem *item = m_lines->item(line, value))
            item->setData(item->text(), AcceptedTextRole);
    m_fillingLines = filling;
    RecalcTotals();
}

bool TfrmContractAddForm::TotalOfLines(Money *sumAmount, Money *sumTax, Money *total) const
{
    *sumAmount = *sumTax = *total = Money();
    for (int line = 0; line < m_lines->rowCount(); ++line) {
        bool amountPast = false;
        bool taxPast = false;
        const Money amount = LineMoney(lineText(line, Amount), &amountPast);
        const Money tax = LineMoney(lineText(line, Tax), &taxPast);
        if (amountPast || taxPast || !Money::addChecked(*sumAmount, amount, sumAmount)
            || !Money::addChecked(*sumTax, tax, sumTax) || !Money::addChecked(*total, amount, total)
            || !Money::addChecked(*total, tax, total))
            return false;
    }
    return Sayable(*sumAmount) && Sayable(*sumTax) && Sayable(*total);
}

void TfrmContractAddForm::RecalcTotals()
{
    Money sumAmount;
    Money sumTax;
    Money total;
    // Figures and capitals come from the one total; outside what can be
    // spelled both stay empty rather than disagree.
    if (!TotalOfLines(&sumAmount, &sumTax, &total)) {
        m_ui->lblSum->clear();
        m_ui->lblSumRate->clear();
        m_ui->lblAll->clear();
        m_ui->lblBig->clear();
        return;
    }
    // A leading 0 before the point: a tax of 0.17 does not read as 17.
    const QString pattern = u"#,##0.00"_s;
    m_ui->lblSum->setText(FormatFloat(pattern, sumAmount));
    m_ui->lblSumRate->setText(FormatFloat(pattern, sumTax));
    m_ui->lblAll->setText(FormatFloat(pattern, total));
    m_ui->lblBig->setText(AmountInCapitals(total));
}

QString TfrmContractAddForm::exportRefusal() const
{
    if (m_customerCode.isEmpty())
        return u"请先选择需方(甲方)!"_s;
    if (m_supplierCode.isEmpty())
        return u"请先选择供方(乙方)!"_s;
    if (m_lines->rowCount() == 0)
        return u"请先增加产品!"_s;
    if (m_clauses->rowCount() == 0)
        return u"没有合同条款, 不能导出!"_s;
    Money sumAmount;
    Money sumTax;
    Money total;
    if (!TotalOfLines(&sumAmount, &sumTax, &total))
        return u"合计金额超出大写金额的范围 (最多 9,999,999,999,999.99), 不能导出!"_s;
    return QString();
}

ContractParty TfrmContractAddForm::readParty(const QString &nameField)
{
    ContractParty party;
    if (m_aqQuery->IsEmpty())
        return party;
    party.name = m_aqQuery->text(nameField);
    party.phone = m_aqQuery->text(u"电话"_s);
    party.bank = m_aqQuery->text(u"开户行"_s);
    party.account = m_aqQuery->text(u"账号"_s);
    party.taxNumber = m_aqQuery->text(u"税号"_s);
    party.postcode = m_aqQuery->text(u"邮编"_s);
    return party;
}

ContractContent TfrmContractAddForm::contractContent()
{
    ContractContent c;
    c.formNumber = m_ui->edtID->text();
    c.title = m_ui->edtTitle->text();
    c.customer = m_ui->edtCustomer->text();
    c.supplier = m_ui->edtSupplier->text();
    c.contractNumber = m_ui->edtContractID->text();
    if (m_ui->dtpDate->date() != m_ui->dtpDate->minimumDate())
        c.signingDate = m_ui->dtpDate->date();
    c.deliveryTerm = m_ui->edtPaydate->text();
    c.bottom1 = m_ui->edtBottom1->text();
    c.bottom2 = m_ui->edtBottom2->text();
    c.bottom3 = m_ui->edtBottom3->text();
    for (int line = 0; line < m_lines->rowCount(); ++line) {
        QStringList values;
        for (int v = 0; v < LineValueCount; ++v)
            values.append(lineText(line, v));
        c.lines.append(values);
    }
    c.sum = m_ui->lblSum->text();
    c.sumTax = m_ui->lblSumRate->text();
    c.total = m_ui->lblAll->text();
    c.capitals = m_ui->lblBig->text();
    for (int r = 0; r < m_clauses->rowCount(); ++r) {
        QStringList values;
        for (int v = 0; v < 4; ++v)
            values.append(m_clauses->item(r, v)->text());
        c.clauses.append(values);
    }
    return c;
}

void TfrmContractAddForm::exportToWord()
{
    // Leaving the grid ends a cell edit still open; the line is then recomputed.
    m_ui->Tree->commitEdit();
    m_ui->dxTreeAttachment->commitEdit();
    m_ui->edtTaxRate->setFocus();
    m_lastExportedFile.clear();

    const QString refusal = exportRefusal();
    if (!refusal.isEmpty()) {
        ShowPlainMessage(this, refusal, Caption, QMessageBox::Information);
        return;
    }
    std::optional<WaitCursor> wait(std::in_place);
    ContractContent content = contractContent();
    RunSql(m_aqQuery, u"select * from customer where 客户编码="_s + m_customerCode, 1);
    content.buyer = readParty(u"客户名称"_s);
    RunSql(m_aqQuery, u"select * from supplier where 供方编码="_s + m_supplierCode, 1);
    content.seller = readParty(u"供方名称"_s);

    const QString folder = documentsFolder();
    QString error;
    if (!QDir().mkpath(folder)) {
        wait.reset();
        ShowPlainMessage(this, SafeFile::WriteErrorText(folder, u"The folder cannot be made."_s), Caption,
                         QMessageBox::Warning);
        return;
    }
    const QString fileName = ContractFileName(folder, content.contractNumber, content.signingDate);
    if (!WriteContractDocument(content, fileName, &error)) {
        wait.reset();
        ShowPlainMessage(this, error, Caption, QMessageBox::Warning);
        return;
    }
    m_lastExportedFile = fileName;
    m_modified = false;
    wait.reset();
    const QString where = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    m_ui->sBar->showMessage(u"合同已导出到: "_s + where);
    if (!Opener()(fileName))
        ShowPlainMessage(this, u"没有安装Word应用程序!"_s + u"\n"_s + u"合同已导出到: "_s + where, Caption,
                         QMessageBox::Information);
}

void TfrmContractAddForm::moveToNextCell()
{
    QTableView *view = m_ui->Tree->view();
    if (QWidget *focus = QApplication::focusWidget(); focus && view->viewport()->isAncestorOf(focus)) {
        // The cell's editor commits Enter through the event loop too; the move
        // waits for it, once.
        if (std::exchange(m_moveWaited, true))
            return;
        QTimer::singleShot(0, this, [this] { moveToNextCell(); });
        return;
    }
    m_moveWaited = false;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    int column = current.column() + 1;
    int row = current.row();
    while (column < LineValueCount && !m_ui->Tree->columnVisible(column))
        ++column;
    if (column >= LineValueCount) {
        if (row + 1 >= m_lines->rowCount()) {
            RunGuarded([this] { addProductLine(); });
            return;
        }
        ++row;
        column = LineNumber;
    }
    view->setCurrentIndex(view->model()->index(row, column));
}

bool TfrmContractAddForm::leaveLines(bool forward)
{
    QTableView *view = m_ui->Tree->view();
    const QModelIndex current = view->currentIndex();
    int first = 0;
    while (first < LineValueCount && !m_ui->Tree->columnVisible(first))
        ++first;
    int last = LineValueCount - 1;
    while (last > 0 && !m_ui->Tree->columnVisible(last))
        --last;
    const bool atEnd = !current.isValid() || m_lines->rowCount() == 0
                       || (forward ? current.row() == m_lines->rowCount() - 1 && current.column() >= last
                                   : current.row() == 0 && current.column() <= first);
    if (!atEnd)
        return false;
    // Out of the table as out of any field: to the next or previous in the tab chain.
    QWidget *w = view;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != view && (!isAncestorOf(w) || view->isAncestorOf(w) || w == m_ui->Tree || !w->isVisible()
                           || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)));
    if (w != view)
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TfrmContractAddForm::pickerKey(QWidget *watched, QKeyEvent *key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->key() == Qt::Key_Escape) {
        closePicker();
        return true;
    }
    if (watched == m_ui->edtName && enter) {
        RunGuarded([this] { btnQueryClick(); });
        return true;
    }
    if (watched == m_ui->edtName && key->key() == Qt::Key_Down && m_aqData->RecordCount() > 0) {
        m_ui->grdData->view()->setFocus(Qt::TabFocusReason);
        if (!m_ui->grdData->view()->currentIndex().isValid())
            m_ui->grdData->selectRow(0);
        return true;
    }
    if (watched == m_ui->grdData->view() && enter) {
        RunGuarded([this] { grdDataDblClick(); });
        return true;
    }
    return false;
}

bool TfrmContractAddForm::dateKey(QKeyEvent *key)
{
    QDateEdit *date = m_ui->dtpDate;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Sections are reached with the arrows and the separators; Tab leaves.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QWidget *w = date;
        do {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        } while (w != date && (!isAncestorOf(w) || date->isAncestorOf(w) || !w->isVisible() || !w->isEnabled()
                               || !(w->focusPolicy() & Qt::TabFocus)));
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (date->date() == date->minimumDate() && key->text().size() == 1 && key->text().at(0).isDigit()) {
        // An empty date shows no sections to type into: today's date gives
        // them, and the digit typed starts its first section.
        date->setDate(QDate::currentDate());
        date->setCurrentSectionIndex(0);
        date->setSelectedSection(date->sectionAt(0));
    }
    return false;
}

void TfrmContractAddForm::setupKeys()
{
    const auto shortcut = [this](const QKeySequence &keys, auto handler) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, handler);
        return s;
    };
    const auto withKeys = [](const QString &text, const QKeySequence &keys) {
        return text + u" ("_s + keys.toString(QKeySequence::NativeText) + u')';
    };
    // Alt with a letter: Ctrl+Ins and Ctrl+Del are copy and delete-word in a text field.
    const QKeySequence addLine(Qt::ALT | Qt::Key_N);
    const QKeySequence deleteLine(Qt::ALT | Qt::Key_D);
    const QKeySequence clausesPage(Qt::CTRL | Qt::Key_1);
    const QKeySequence linesPage(Qt::CTRL | Qt::Key_2);
    const QKeySequence exportWord(Qt::ALT | Qt::Key_E);
    const QKeySequence closeWindow(Qt::CTRL | Qt::Key_F4);
    shortcut(addLine, [this] { RunGuarded([this] { addProductLine(); }); });
    shortcut(deleteLine, [this] { RunGuarded([this] { deleteProductLine(); }); });
    shortcut(clausesPage, [this] {
        m_ui->RzPageControl2->setCurrentWidget(m_ui->TabSheet2);
        m_ui->dxTreeAttachment->view()->setFocus(Qt::ShortcutFocusReason);
    });
    shortcut(linesPage, [this] {
        m_ui->RzPageControl2->setCurrentWidget(m_ui->TabSheet3);
        QTableView *view = m_ui->Tree->view();
        view->setFocus(Qt::ShortcutFocusReason);
        if (!view->currentIndex().isValid() && m_lines->rowCount() > 0)
            focusLineCell(0, ProductName);
    });
    shortcut(exportWord, [this] { m_ui->SpeedButton1->click(); });
    // The frame's own close, as the window's system menu gives it.
    shortcut(closeWindow, [this] {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });
    m_ui->Label7->setToolTip(withKeys(m_ui->Label7->text(), addLine));
    m_ui->Label8->setToolTip(withKeys(m_ui->Label8->text(), deleteLine));
    m_ui->RzPageControl2->setTabToolTip(m_ui->RzPageControl2->indexOf(m_ui->TabSheet2),
                                        withKeys(m_ui->RzPageControl2->tabText(m_ui->RzPageControl2->indexOf(m_ui->TabSheet2)), clausesPage));
    m_ui->RzPageControl2->setTabToolTip(m_ui->RzPageControl2->indexOf(m_ui->TabSheet3),
                                        withKeys(m_ui->RzPageControl2->tabText(m_ui->RzPageControl2->indexOf(m_ui->TabSheet3)), linesPage));
    m_ui->SpeedButton1->setToolTip(withKeys(m_ui->SpeedButton1->text(), exportWord));
    m_ui->Tree->view()->setToolTip(u"Enter: 下一格; F4 / Alt+↓: 选择产品"_s);

    // Anything entered into the contract is lost on close unless exported.
    for (QLineEdit *edit : m_ui->TabSheet1->findChildren<QLineEdit *>())
        if (edit->parentWidget() != m_ui->dtpDate)
            connect(edit, &QLineEdit::textEdited, this, &TfrmContractAddForm::markModified);
    connect(m_ui->dtpDate, &QDateEdit::dateChanged, this, &TfrmContractAddForm::markModified);
    connect(m_lines, &QAbstractItemModel::dataChanged, this, &TfrmContractAddForm::markModified);
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, &TfrmContractAddForm::markModified);
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &TfrmContractAddForm::markModified);
}

void TfrmContractAddForm::FormKeyDown(QKeyEvent *event)
{
    // Enter moves between the cells of the product lines, elsewhere to the next field.
    QWidget *focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focus && (focus == m_ui->Tree->view() || m_ui->Tree->view()->isAncestorOf(focus))) {
        QTimer::singleShot(0, this, [this] { moveToNextCell(); });
        return;
    }
    if (enter && focus && (m_ui->pelSelect->isAncestorOf(focus) || m_ui->dxTreeAttachment->isAncestorOf(focus)))
        return;
    TTBas::FormKeyDown(event);
}

bool TfrmContractAddForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        QTableView *lines = m_ui->Tree->view();
        if (watched == lines) {
            if (IsPickerKey(key) && lines->currentIndex().column() == ProductName) {
                m_pickerAt = lines->viewport()->mapTo(this, lines->visualRect(lines->currentIndex()).bottomLeft());
                RunGuarded([this] { pickProduct(); });
                return true;
            }
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && leaveLines(true))
                return true;
            if (key->key() == Qt::Key_Backtab && leaveLines(false))
                return true;
        } else if ((watched == m_ui->edtName || watched == m_ui->grdData->view()) && pickerKey(static_cast<QWidget *>(watched), key)) {
            return true;
        } else if (watched == m_ui->dtpDate && dateKey(key)) {
            return true;
        }
    }
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                            || event->type() == QEvent::MouseButtonRelease;
    if (watched == m_ui->Image1 && mouseEvent) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QWidget *panel = m_ui->pelSelect;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragOffset = mouse->globalPosition().toPoint() - panel->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            const QPoint to = mouse->globalPosition().toPoint() - m_dragOffset;
            panel->move(qBound(0, to.x(), qMax(0, width() - panel->width())),
                        qBound(0, to.y(), qMax(0, height() - panel->height())));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
            return true;
        }
    } else if ((event->type() == QEvent::MouseButtonRelease
                && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
               || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                   && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier)) {
        void (TfrmContractAddForm::*handler)() = nullptr;
        if (watched == m_ui->Label9)
            handler = &TfrmContractAddForm::pickCustomer;
        else if (watched == m_ui->Label10)
            handler = &TfrmContractAddForm::pickSupplier;
        else if (watched == m_ui->Label7)
            handler = &TfrmContractAddForm::addProductLine;
        else if (watched == m_ui->Label8)
            handler = &TfrmContractAddForm::deleteProductLine;
        else if (watched == m_ui->lblSaveRole)
            handler = &TfrmContractAddForm::lblSaveRoleClick;
        else if (watched == m_ui->Image2)
            handler = &TfrmContractAddForm::closePicker;
        if (handler) {
            RunGuarded([this, handler] { (this->*handler)(); });
            return true;
        }
    }
    return TTBas::eventFilter(watched, event);
}

void TfrmContractAddForm::FormClose()
{
    m_adc->Close();
    m_bookAccess = BookAccess();
}

void TfrmContractAddForm::closeEvent(QCloseEvent *event)
{
    if (m_modified
        && ShowPlainMessage(this, u"合同尚未导出, 关闭后录入的内容将丢失。确实要关闭吗?"_s, Caption,
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    FormClose();
    TTBas::closeEvent(event);
}
