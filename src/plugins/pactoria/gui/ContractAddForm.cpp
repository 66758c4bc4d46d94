/*
 * Runs the contract entry window: a header of parties and dates, a product-lines grid backed by
 * ContractLinesModel, a clauses grid backed by a QStandardItemModel, and a CataloguePicker that
 * shares m_aqData for choosing customers, suppliers and products. The constructor lays out the
 * widgets, opens the book through m_adc (asking a server for its password when needed) and loads
 * the clauses for contract code "1". A picked row comes back through grdDataDblClick, which writes
 * its code and name into the header or its product into the current line. exportToWord checks the
 * entry, gathers it into a ContractContent, reads both parties through m_aqQuery, writes the
 * document and asks the desktop to open it. Edits set m_modified, and closing with unexported
 * changes asks first.
 */
#include "pactoria/gui/ContractAddForm.h"
#include "core/base/AppSettings.h"

#include "core/statements/CatalogueStatements.h"
#include "ui_ContractAddForm.h"

#include "core/base/SafeFile.h"
#include "core/data/BookOpening.h"
#include "core/accounts/ServerBooks.h"
#include "core/data/Connection.h"
#include "gui/accounts/ServerPasswordPrompt.h"
#include "core/data/DbError.h"
#include "core/data/FieldRole.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "core/values/DisplayFormat.h"
#include "core/values/TextLimit.h"
#include "gui/base/DataGrid.h"
#include "gui/base/EditForm.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "pactoria/core/ContractClauses.h"
#include "pactoria/core/ContractLayout.h"
#include "pactoria/gui/CataloguePicker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Caption = u"提示信息"_s;
const QString FormName = u"frmContractAddForm"_s;
// A clause's row version rides on its hidden IncID cell.
constexpr int ClauseVersionRole = Qt::UserRole;
// On a clause's name and content: the text as read.
constexpr int ClauseReadRole = Qt::UserRole + 1;

// F4 or Alt+Down opens a list, as in a combo box.
bool IsPickerKey(const QKeyEvent *key)
{
    // Only these exact modifiers count: for example, Shift+F4 or Ctrl+Alt+Down do not open the
    // list.
    return (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
}

// The product name is typed or picked: its editor carries the picker's button.
class ProductNameDelegate : public QStyledItemDelegate
{
public:
    // pick is called both from the editor's button and from the picker keys typed in the editor.
    ProductNameDelegate(QObject *parent, std::function<void()> pick)
        : QStyledItemDelegate(parent), m_pick(std::move(pick))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The line edit is the box's focus proxy, so focus given to the editor lands in the text.
        // The button takes no focus, so clicking it leaves the focus in the text.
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
        // The lambda holds its own copy of the pick function, and the connection is tied to box,
        // so it goes away with the editor.
        QObject::connect(button, &QToolButton::clicked, box, [pick = m_pick] { pick(); });
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // findChild reaches the box's only QLineEdit; an editor without one is left untouched.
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
        // The delegate filters its own editors: F4 or Alt+Down in the editor opens the picker and
        // is consumed, and every other event gets the base delegate's handling.
        if (event->type() == QEvent::KeyPress && IsPickerKey(static_cast<QKeyEvent *>(event))) {
            m_pick();
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_pick;
};

// Runs the server password question; set by tests, unset it is exec()'d.
std::function<int(QDialog *)> &serverPasswordRunner()
{
    // A function-local static, shared by every window of this class.
    static std::function<int(QDialog *)> runner;
    return runner;
}

// Set by tests; unset, the desktop is asked.
TfrmContractAddForm::DocumentOpener &Opener()
{
    // A function-local static: an empty opener makes openDocument ask the desktop.
    static TfrmContractAddForm::DocumentOpener opener;
    return opener;
}

} // namespace

TfrmContractAddForm::TfrmContractAddForm(QWidget *owner, const QString &extraText, const QString &connectionString)
    : TTBas(owner),
      m_ui(std::make_unique<Ui::frmContractAddForm>()),
      m_adc(new Connection(this)),
      m_aqData(new Query(m_adc, this)),
      m_aqQuery(new Query(m_adc, this))
{
    // extraText is taken but not used.
    Q_UNUSED(extraText)
    m_ui->setupUi(this);
    setProperty("helpKeyword", u"333"_s);
    SetFreeOnClose(true);
    resize(930, 569);

    // m_statusPanel0 is handed to the picker below as its position label.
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
    // The minimum date stands for the empty value: the special text shows a blank there, and
    // contractContent leaves signingDate unset for it.
    m_ui->dtpDate->setMinimumDate(QDate(1899, 12, 30));
    m_ui->dtpDate->setSpecialValueText(u" "_s);
    m_ui->dtpDate->setDate(m_ui->dtpDate->minimumDate());

    // eventFilter maps a left click or a plain Space on each of these labels to its handler.
    for (QLabel *link : {m_ui->Label9, m_ui->Label10, m_ui->Label7, m_ui->Label8, m_ui->lblSaveRole})
        link->installEventFilter(this);
    // The text links are reached with Tab and followed with Space, as buttons are.
    for (QLabel *link : {m_ui->Label9, m_ui->Label10, m_ui->Label7, m_ui->Label8, m_ui->lblSaveRole})
        link->setFocusPolicy(Qt::TabFocus);

    // setupLines must run before setupKeys, which connects to m_lines; the product delegate reads
    // m_picker only when it is invoked.
    setupLines();
    setupClauses();
    // In the Parts order, Image1 is the drag handle, Image2 the close cross, and m_statusPanel0
    // the row position text.
    m_picker = new CataloguePicker(this,
                                   {m_ui->pelSelect, m_ui->Image1, m_ui->Image2, m_ui->edtName, m_ui->btnQuery,
                                    m_ui->lblProductCount, m_ui->grdData, m_statusPanel0},
                                   m_aqData, FormName);
    connect(m_picker, &CataloguePicker::chosen, this, [this] { RunGuarded([this] { grdDataDblClick(); }); });
    setupKeys();

    m_ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TfrmContractAddForm::exportToWord));

    // The connection is closed before its connection string is replaced.
    m_adc->Close();
    m_adc->setConnectionString(connectionString);
    // Opened as Tellmont opens a book: the same lock, layout check and upgrade;
    // a server's password that ~/.pgpass and PGPASSWORD do not give is asked for.
    for (bool again = false;; again = true) {
        try {
            m_bookAccess = OpenBook(m_adc);
            break;
        } catch (const DbError &e) {
            if (m_adc->engine() != Connection::Engine::Server || !ServerAsksForPassword(e))
                throw;
            const std::optional<QString> given =
                AskServerPassword(nullptr, m_adc->serverAddress(), again, serverPasswordRunner());
            if (!given)
                throw BookOpenCancelled();
            m_adc->setPassword(*given);
        }
    }
    // Cancellation may also come back in OpenBook's result; it ends the construction the same way
    // as a declined prompt.
    if (m_bookAccess.cancelled)
        throw BookOpenCancelled();
    // A window that can save nothing says so where the user looks first.
    if (m_bookAccess.readOnly)
        setWindowTitle(windowTitle() + u" (只读)"_s);
    m_contractCode = u"1"_s;
    LoadClauses();
}

TfrmContractAddForm::~TfrmContractAddForm() = default;

void TfrmContractAddForm::SetServerPasswordRunner(std::function<int(QDialog *)> runner)
{
    serverPasswordRunner() = std::move(runner);
}

void TfrmContractAddForm::SetDocumentOpener(DocumentOpener opener)
{
    Opener() = std::move(opener);
}

QString TfrmContractAddForm::documentsFolder() const
{
    // An explicit m_documentsFolder wins. Otherwise StartFolder gives the folder for
    // ContractFolderSetting, which exportToWord remembers after each export.
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    return StartFolder(ContractFolderSetting);
}

void TfrmContractAddForm::setupLines()
{
    m_lines = new ContractLinesModel(this);
    // The rate is read at the time of each edit: a new one leaves computed lines alone.
    m_lines->setTaxRate(m_ui->edtTaxRate->text());
    connect(m_ui->edtTaxRate, &QLineEdit::textChanged, m_lines, &ContractLinesModel::setTaxRate);
    DataGrid *tree = m_ui->Tree;
    tree->setSourceModel(m_lines);
    tree->buildColumns();
    // One width for each line value, including ProductCode, which is hidden just after.
    const int widths[LineValueCount] = {36, 61, 166, DataGrid::DefaultColumnWidth, 42, 53, 68, 101, 75};
    for (int c = 0; c < LineValueCount; ++c) {
        tree->setColumnWidth(c, widths[c]);
        tree->setColumnSummary(c, GridSummary::None);
    }
    tree->setColumnVisible(ProductCode, false);
    tree->setEditableColumns({u"序号"_s, u"产品名称"_s, u"型号"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"金额"_s});
    // Quantity, Price and Amount cells are painted in m_entryColour; the other cells keep their
    // colours.
    tree->setCellStyleHook([this](int, int column, QColor &background, QColor &) {
        if (column == Quantity || column == Price || column == Amount)
            background = m_entryColour;
    });
    QTableView *view = tree->view();
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setTabKeyNavigation(true);
    view->setItemDelegateForColumn(ProductName, new ProductNameDelegate(view, [this, view] {
        // Only while the focus is inside the viewport, that is, in an open editor, is the picker
        // placed under the current cell. Otherwise open() falls back to the mouse.
        if (QApplication::focusWidget() && view->viewport()->isAncestorOf(QApplication::focusWidget()))
            m_picker->openAt(view->viewport()->mapTo(this, view->visualRect(view->currentIndex()).bottomLeft()));
        RunGuarded([this] { pickProduct(); });
    }));
    // The base's key preview (an application filter) already brings the
    // view's keys here; a filter of its own would take each Enter twice.

    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Invalid indexes are ignored, so m_selectedIndex keeps the last real row that was
                // current.
                if (current.isValid())
                    m_selectedIndex = current.row();
            });
    connect(m_lines, &ContractLinesModel::refused, this, [this, view](const QString &message) {
        ShowPlainMessage(this, message, Caption, QMessageBox::Warning);
        // The refused cell's editor closes after the message and takes the
        // focus with it: the keys go back to the lines.
        QTimer::singleShot(0, view, [this, view] {
            // Focus is restored only if it has left this window or gone nowhere; a widget in the
            // window that took it keeps it.
            if (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget()))
                view->setFocus();
        });
    });
    // The totals follow every change, removal and reset of the lines.
    connect(m_lines, &QAbstractItemModel::dataChanged, this, &TfrmContractAddForm::RecalcTotals);
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &TfrmContractAddForm::RecalcTotals);
    connect(m_lines, &QAbstractItemModel::modelReset, this, &TfrmContractAddForm::RecalcTotals);
}

void TfrmContractAddForm::setupClauses()
{
    // The columns are a hidden id carrying the row version, a hidden number, then name and
    // content.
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

void TfrmContractAddForm::RunSql(Query *query, const SqlClause &statement, int mode)
{
    // The session's routine, on the window's own queries.
    Tdm::RunSql(query, statement, mode);
}

void TfrmContractAddForm::LoadClauses()
{
    // Rebuilds every row from what is stored, dropping any unsaved text. The version and the texts
    // as read go on hidden roles for SaveClauses.
    const QList<ContractClause> clauses = ReadContractClauses(m_aqQuery, m_contractCode);
    m_clauses->removeRows(0, m_clauses->rowCount());
    for (const ContractClause &c : clauses) {
        auto *id = new QStandardItem(c.id);
        id->setData(c.version, ClauseVersionRole);
        auto *name = new QStandardItem(c.name);
        name->setData(c.readName, ClauseReadRole);
        auto *content = new QStandardItem(c.content);
        content->setData(c.readContent, ClauseReadRole);
        m_clauses->appendRow({id, new QStandardItem(c.number), name, content});
    }
}

void TfrmContractAddForm::SaveClauses()
{
    QList<ContractClause> clauses;
    // Each row is gathered in column order, together with its version and its texts as read.
    for (int r = 0; r < m_clauses->rowCount(); ++r)
        clauses.append({m_clauses->item(r, 0)->text(), m_clauses->item(r, 1)->text(), m_clauses->item(r, 2)->text(),
                        m_clauses->item(r, 3)->text(), m_clauses->item(r, 0)->data(ClauseVersionRole),
                        m_clauses->item(r, 2)->data(ClauseReadRole).toString(),
                        m_clauses->item(r, 3)->data(ClauseReadRole).toString()});
    // The rows saved before a failing one keep their new versions and texts,
    // so that saving again does not stop at them.
    const auto keepVersions = qScopeGuard([&] {
        // Runs on return and on a throw, copying back whatever versions and read texts the list
        // holds after WriteContractClauses.
        for (int r = 0; r < clauses.size(); ++r) {
            m_clauses->item(r, 0)->setData(clauses.at(r).version, ClauseVersionRole);
            m_clauses->item(r, 2)->setData(clauses.at(r).readName, ClauseReadRole);
            m_clauses->item(r, 3)->setData(clauses.at(r).readContent, ClauseReadRole);
        }
    });
    WriteContractClauses(m_aqQuery, clauses);
}

void TfrmContractAddForm::lblSaveRoleClick()
{
    // The grid's open editor holds the text being typed.
    m_ui->dxTreeAttachment->commitEdit();
    // After a failing row the texts typed stay on screen; the rows saved before it stay saved.
    try {
        // The editor was committed first, so the text still being typed is included.
        SaveClauses();
    } catch (const RowConflict &conflict) {
        // Nothing typed is lost unasked: only Yes replaces the texts with the
        // stored ones (a deleted clause leaves the list then, and the others
        // can be saved again).
        if (ShowPlainMessage(this, conflict.text() + u"\n\n"_s + TEditForm::ReloadQuestion(), Caption,
                             QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes)
            LoadClauses();
        // On No, the rows keep the typed texts, with the hidden values that the scope guard copied
        // back.
        return;
    }
    // After a full save, the rows are read back from the store.
    LoadClauses();
}

QString TfrmContractAddForm::pickerTable() const
{
    return m_picker->table();
}

SqlClause TfrmContractAddForm::pickerFilter() const
{
    return m_picker->filter();
}

void TfrmContractAddForm::pickCustomer()
{
    m_picker->open(u"customer"_s);
}

void TfrmContractAddForm::pickSupplier()
{
    m_picker->open(u"supplier"_s);
}

void TfrmContractAddForm::pickProduct()
{
    // The table name passed here decides in grdDataDblClick where the chosen row goes.
    m_picker->open(u"product"_s);
}

void TfrmContractAddForm::btnQueryClick()
{
    m_picker->search();
}

void TfrmContractAddForm::grdDataDblClick()
{
    // The picker query's current row is the chosen one. With an inactive or empty query nothing
    // happens, and the picker stays open.
    if (!m_aqData->Active() || m_aqData->IsEmpty())
        return;
    const QString table = m_picker->table();
    if (table == u"customer"_s) {
        m_customerCode = m_aqData->text(u"客户编码"_s);
        m_ui->edtCustomer->setText(m_aqData->text(u"客户名称"_s));
    } else if (table == u"supplier"_s) {
        m_supplierCode = m_aqData->text(u"供方编码"_s);
        m_ui->edtSupplier->setText(m_aqData->text(u"供方名称"_s));
    } else if (table == u"product"_s) {
        const QModelIndex focused = m_ui->Tree->view()->currentIndex();
        // A product goes into the lines' current row. Without a current cell nothing is set, but
        // the picker still closes.
        if (focused.isValid()) {
            m_lines->setProduct(focused.row(), m_aqData->text(u"产品名称"_s), m_aqData->text(u"型号"_s),
                                m_aqData->text(u"计量单位"_s));
            // Moving the focus out to edtTaxRate and back into the view ends any cell editor still
            // open in the lines.
            m_ui->edtTaxRate->setFocus();
            m_ui->Tree->view()->setFocus();
            // The cursor lands on Price of the last line, which is not always the line just
            // filled.
            focusLineCell(m_lines->rowCount() - 1, Price);
        }
    }
    m_picker->close();
}

void TfrmContractAddForm::grdDataChangedColumnsWidth()
{
    m_picker->saveColumnWidths();
}

void TfrmContractAddForm::focusLineCell(int line, int value)
{
    QTableView *view = m_ui->Tree->view();
    // Out-of-range lines are ignored, so callers need not check an empty model.
    if (line < 0 || line >= m_lines->rowCount())
        return;
    view->setCurrentIndex(view->model()->index(line, value));
}

void TfrmContractAddForm::addProductLine()
{
    // Appends at the end, shows the lines page and puts the cursor on the new line's product name.
    m_lines->insertRows(m_lines->rowCount(), 1);
    m_ui->RzPageControl2->setCurrentWidget(m_ui->TabSheet3);
    m_ui->Tree->view()->setFocus();
    focusLineCell(m_lines->rowCount() - 1, ProductName);
}

void TfrmContractAddForm::deleteProductLine()
{
    // m_selectedIndex is -1 or stale when no line is chosen or the chosen line is gone.
    if (m_selectedIndex < 0 || m_selectedIndex >= m_lines->rowCount()) {
        ShowPlainMessage(this, u"请选择一条数据!"_s, Caption, QMessageBox::Information);
        return;
    }
    // The line to go is in sight while the question is asked.
    QTableView *view = m_ui->Tree->view();
    const QModelIndex current = view->currentIndex();
    // When the current row is the one to delete, its own cell is scrolled to; otherwise the
    // ProductName cell of m_selectedIndex is.
    view->scrollTo(current.row() == m_selectedIndex ? current : view->model()->index(m_selectedIndex, ProductName));
    if (ShowPlainMessage(this, u"确实要删除当前行?"_s, Caption, QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_lines->removeRows(m_selectedIndex, 1);
    // The selection stays at the same index, or moves to the new last line, or becomes -1 when no
    // lines remain. Example: deleting index 4 of 5 lines leaves 4 lines, and the selection becomes
    // 3.
    m_selectedIndex = m_lines->rowCount() > 0 ? qMin(m_selectedIndex, m_lines->rowCount() - 1) : -1;
}

void TfrmContractAddForm::RecalcTotals()
{
    // Figures and capitals come from the one total; outside what can be
    // spelled both stay empty rather than disagree.
    const ContractLinesModel::SumTexts sums = m_lines->sumTexts();
    m_ui->lblSum->setText(sums.amount);
    m_ui->lblSumRate->setText(sums.tax);
    m_ui->lblAll->setText(sums.total);
    m_ui->lblBig->setText(sums.capitals);
}

QString TfrmContractAddForm::exportRefusal() const
{
    // The checks run in order, and the first one that fails supplies the message; an empty string
    // means the export may go ahead.
    if (m_customerCode.isEmpty())
        return u"请先选择需方(甲方)!"_s;
    if (m_supplierCode.isEmpty())
        return u"请先选择供方(乙方)!"_s;
    if (m_lines->rowCount() == 0)
        return u"请先增加产品!"_s;
    if (m_clauses->rowCount() == 0)
        return u"没有合同条款, 不能导出!"_s;
    if (!m_lines->sums())
        return u"合计金额超出大写金额的范围 (最多 9,999,999,999,999.99), 不能导出!"_s;
    return QString();
}

ContractParty TfrmContractAddForm::readParty(const QString &nameField)
{
    ContractParty party;
    // Reads the current row that the preceding RunSql left in m_aqQuery; an empty result gives a
    // default party.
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
        // Each line becomes LineValueCount texts from lineText, the hidden ProductCode included.
        for (int v = 0; v < LineValueCount; ++v)
            values.append(lineText(line, v));
        c.lines.append(values);
    }
    const ContractLinesModel::SumTexts sums = m_lines->sumTexts();
    c.sum = sums.amount;
    c.sumTax = sums.tax;
    c.total = sums.total;
    c.capitals = sums.capitals;
    for (int r = 0; r < m_clauses->rowCount(); ++r) {
        QStringList values;
        // All four clause columns are taken, the hidden id and number included.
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
    // Cleared first, so a refused or failed export leaves no file name behind.
    m_lastExportedFile.clear();

    const QString refusal = exportRefusal();
    if (!refusal.isEmpty()) {
        ShowPlainMessage(this, refusal, Caption, QMessageBox::Information);
        return;
    }
    // The wait cursor is held in an optional so it can be dropped before each message box.
    std::optional<WaitCursor> wait(std::in_place);
    ContractContent content = contractContent();
    // Each party is read out before the next statement reuses m_aqQuery.
    RunSql(m_aqQuery, CatalogueStatements::Customer(m_customerCode), 1);
    content.buyer = readParty(u"客户名称"_s);
    RunSql(m_aqQuery, CatalogueStatements::Supplier(m_supplierCode), 1);
    content.seller = readParty(u"供方名称"_s);

    const QString folder = documentsFolder();
    QString error;
    // mkpath also returns true when the folder already exists.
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
    // Only a written file clears m_modified, so closing afterwards asks nothing.
    m_modified = false;
    // The next contract starts where this one went.
    RememberFolder(ContractFolderSetting, fileName);
    wait.reset();
    const QString where = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    m_ui->sBar->showMessage(u"合同已导出到: "_s + where);
    openDocument(fileName, where);
}

void TfrmContractAddForm::openDocument(const QString &fileName, const QString &where)
{
    const auto noProgram = [this, where] {
        ShowPlainMessage(this, u"没有安装Word应用程序!"_s + u"\n"_s + u"合同已导出到: "_s + where, Caption,
                         QMessageBox::Information);
    };
    // A test opener that returns false shows the same message as a desktop without a program for
    // the file.
    if (const DocumentOpener &opener = Opener()) {
        if (!opener(fileName))
            noProgram();
        return;
    }
    // xdg-open says it succeeded even when no program takes the file's type,
    // so the desktop is asked first whether one does. The answer can take
    // seconds: the window goes on meanwhile.
    auto *query = new QProcess(this);
    // The timer is a child of the process and goes with it. Its timeout kills the query, which
    // then finishes with a crash status and so answers that there is no program.
    auto *timeout = new QTimer(query);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, query, &QProcess::kill);
    const auto answered = [query, fileName, noProgram](bool hasProgram) {
        // Dropping the process's connections keeps its later signals from answering again; the
        // process and its timer are deleted afterwards.
        query->disconnect();
        query->deleteLater();
        if (!hasProgram || !QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)))
            noProgram();
    };
    connect(query, &QProcess::finished, this, [query, answered](int exitCode, QProcess::ExitStatus status) {
        // A default program counts only on a normal exit with code 0 and some output.
        answered(status == QProcess::NormalExit && exitCode == 0
                 && !query->readAllStandardOutput().trimmed().isEmpty());
    });
    connect(query, &QProcess::errorOccurred, this, [answered](QProcess::ProcessError error) {
        // Only a failed start answers here, since that case emits no finished signal.
        if (error == QProcess::FailedToStart)
            answered(false);
    });
    timeout->start(5000);
    // Asks xdg-mime for the default application of the .docx type.
    query->start(u"xdg-mime"_s,
                 {u"query"_s, u"default"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s});
}

void TfrmContractAddForm::moveToNextCell()
{
    QTableView *view = m_ui->Tree->view();
    // While the focus is in a cell editor, the move is put off one event-loop turn; a second call
    // that still finds the editor moves nothing.
    if (QWidget *focus = QApplication::focusWidget(); focus && view->viewport()->isAncestorOf(focus)) {
        // The cell's editor commits Enter through the event loop too; the move
        // waits for it, once.
        if (std::exchange(m_moveWaited, true))
            return;
        QTimer::singleShot(0, this, [this] { moveToNextCell(); });
        return;
    }
    // Reset so that the next Enter waits again.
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
    // first and last are the outermost visible columns.
    int first = 0;
    while (first < LineValueCount && !m_ui->Tree->columnVisible(first))
        ++first;
    int last = LineValueCount - 1;
    while (last > 0 && !m_ui->Tree->columnVisible(last))
        --last;
    // Tab leaves only from the last cell of the last row, and Backtab only from the first cell of
    // the first row. With no lines or no current cell, either key leaves at once.
    const bool atEnd = !current.isValid() || m_lines->rowCount() == 0
                       || (forward ? current.row() == m_lines->rowCount() - 1 && current.column() >= last
                                   : current.row() == 0 && current.column() <= first);
    if (!atEnd)
        return false;
    // Out of the table as out of any field: to the next or previous in the tab chain.
    QWidget *w = view;
    // Walks the focus chain past widgets outside the window, inside the view, the grid itself, and
    // hidden, disabled or non-Tab widgets. A full loop back to the view leaves the focus as it is
    // but still reports the key as handled.
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != view && (!isAncestorOf(w) || view->isAncestorOf(w) || w == m_ui->Tree || !w->isVisible()
                           || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)));
    if (w != view)
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TfrmContractAddForm::dateKey(QKeyEvent *key)
{
    QDateEdit *date = m_ui->dtpDate;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Sections are reached with the arrows and the separators; Tab leaves.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QWidget *w = date;
        // Same walk as leaveLines, but a full loop back sets the focus on the date edit itself.
        do {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        } while (w != date && (!isAncestorOf(w) || date->isAncestorOf(w) || !w->isVisible() || !w->isEnabled()
                               || !(w->focusPolicy() & Qt::TabFocus)));
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Only a single digit typed into the empty date does this. false is returned, so the edit
    // still receives the digit.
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
        // The keys act only while the focus is in this window or its children.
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
        // With lines present but no current cell, the lines page starts at the first line's
        // product name.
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
    // Any change that the lines model signals marks the contract as modified, including a picked
    // product.
    connect(m_lines, &QAbstractItemModel::dataChanged, this, &TfrmContractAddForm::markModified);
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, &TfrmContractAddForm::markModified);
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &TfrmContractAddForm::markModified);
}

void TfrmContractAddForm::FormKeyDown(QKeyEvent *event)
{
    // Enter moves between the cells of the product lines, elsewhere to the next field.
    QWidget *focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the lines is put off one event-loop turn to moveToNextCell.
    if (enter && focus && (focus == m_ui->Tree->view() || m_ui->Tree->view()->isAncestorOf(focus))) {
        QTimer::singleShot(0, this, [this] { moveToNextCell(); });
        return;
    }
    // Enter in the picker or the clauses goes no further, so it does not reach the base's key
    // handling.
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
            // F4 or Alt+Down on the ProductName column opens the product picker under the current
            // cell.
            if (IsPickerKey(key) && lines->currentIndex().column() == ProductName) {
                m_picker->openAt(lines->viewport()->mapTo(this, lines->visualRect(lines->currentIndex()).bottomLeft()));
                RunGuarded([this] { pickProduct(); });
                return true;
            }
            // Tab with no modifier, and Backtab, leave the lines only at their ends; otherwise the
            // view moves between cells.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && leaveLines(true))
                return true;
            if (key->key() == Qt::Key_Backtab && leaveLines(false))
                return true;
        } else if (watched == m_ui->dtpDate && dateKey(key)) {
            return true;
        }
    }
    // A left release or a plain Space on one of the link labels runs its handler under RunGuarded.
    // Other objects fall through to the base.
    if ((event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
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
        if (handler) {
            RunGuarded([this, handler] { (this->*handler)(); });
            return true;
        }
    }
    return TTBas::eventFilter(watched, event);
}

void TfrmContractAddForm::FormClose()
{
    // Reached from closeEvent only after any question about unexported changes has been answered.
    m_adc->Close();
    m_bookAccess = BookAccess();
}

void TfrmContractAddForm::closeEvent(QCloseEvent *event)
{
    // Only Yes lets the window close with unexported changes; No, the default, keeps it open.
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
