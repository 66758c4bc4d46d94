/*
 * Window that builds a contract and writes it out as a document. Customers, suppliers and products
 * are chosen in a floating picker panel whose grid also edits those tables in place. Product lines
 * sit in an item model, and a user edit to a cell recomputes that line's amount and tax and the
 * totals. Writes made in code set m_fillingLines so they do not trigger that recompute. Clauses
 * for contract code 1 load from Contract_role and save back. The window opens its own connection
 * through OpenBook, and export checks what is missing, writes the file and passes it to the opener
 * hook.
 */
#include "ContractAddForm.h"
#include "ui_ContractAddForm.h"

#include "AmountInCapitals.h"
#include "BookOpening.h"
#include "Connection.h"
#include "ContractLayout.h"
#include "DataGrid.h"
#include "DbError.h"
#include "DisplayFormat.h"
#include "FieldRole.h"
#include "GridLayout.h"
#include "HandlerGuard.h"
#include "Messages.h"
#include "Query.h"
#include "QueryModel.h"
#include "SqlText.h"
#include "Tdm.h"
#include "Public.h"
#include "SafeFile.h"
#include "Skin.h"
#include "TextLimit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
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
// Key under which the picker grid's query and column widths are kept.
const QString FormName = u"frmContractAddForm"_s;

// Whether the capitals can say the value (0 to 9,999,999,999,999.99).
bool Sayable(double value)
{
    // Only the ok flag of AmountInCapitals is used; the spelled text is discarded.
    bool ok = false;
    AmountInCapitals(value, &ok);
    return ok;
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

    // Only edit-role writes to an existing column are taken. Any other request returns false and
    // leaves the table unchanged.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        Query *q = query();
        if (role != Qt::EditRole || !q || !index.isValid() || index.column() >= q->fieldCount())
            return false;
        // An unchanged value reports success without posting, so committing an untouched cell
        // writes nothing.
        if (q->value(index.row(), index.column()) == value)
            return true;
        return RunGuarded([&] {
            q->setRow(index.row());
            q->Edit();
            try {
                q->setValue(q->field(index.column()).name, value);
                q->Post();
            } catch (...) {
                // Cancel runs before the rethrow, so a failed post does not leave the record in
                // edit state; RunGuarded's result is what the grid sees.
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

    // The line edit is the focus proxy, so focusing the editor puts the caret in the text. The
    // button takes no focus, so clicking it does not move focus away from the editor.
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
        // The pick function is copied into the connection, so the button does not depend on the
        // delegate object later.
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

private:
    std::function<void()> m_pick;
};

// xdg-open says it succeeded even when no program takes the file's type, so
// the desktop is asked first whether one does.
bool OpenOnDesktop(const QString &fileName)
{
    // Asks for the default handler of the .docx type. A query that runs longer than five seconds
    // is killed and counts as no handler.
    QProcess query;
    query.start(u"xdg-mime"_s,
                {u"query"_s, u"default"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // A non-zero exit or empty output means no program takes the type, and the file is not opened.
    if (query.exitCode() != 0 || query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

TfrmContractAddForm::DocumentOpener &Opener()
{
    // Function-local static shared by every window; SetDocumentOpener replaces it for all of them.
    static TfrmContractAddForm::DocumentOpener opener = OpenOnDesktop;
    return opener;
}

QString GeneralFormat(double value)
{
    QLocale locale;
    // Uses up to 15 significant digits and no group separators in the default locale, so
    // LineNumberValue reads the text back; 1234.5 gives "1234.5", and 1/3 gives
    // "0.333333333333333".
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
    // The minimum date shows as the blank special text, and contractContent treats that date as no
    // signing date.
    m_ui->dtpDate->setMinimumDate(QDate(1899, 12, 30));
    m_ui->dtpDate->setSpecialValueText(u" "_s);
    m_ui->dtpDate->setDate(m_ui->dtpDate->minimumDate());

    // The labels act as links through eventFilter; Image1 is the handle for dragging the picker.
    for (QLabel *link : {m_ui->Label9, m_ui->Label10, m_ui->Label7, m_ui->Label8, m_ui->lblSaveRole, m_ui->Image2})
        link->installEventFilter(this);
    // The text links are reached with Tab and followed with Space, as buttons are.
    for (QLabel *link : {m_ui->Label9, m_ui->Label10, m_ui->Label7, m_ui->Label8, m_ui->lblSaveRole})
        link->setFocusPolicy(Qt::TabFocus);
    m_ui->Image1->installEventFilter(this);

    // The models are built before the connection opens, because LoadClauses fills m_clauses.
    setupLines();
    setupClauses();
    setupPicker();

    m_ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TfrmContractAddForm::SpeedButton1Click));

    m_adc->Close();
    m_adc->setConnectionString(connectionString);
    // Opened as Tellmont opens a book: the same lock, layout check and upgrade.
    m_bookAccess = OpenBook(m_adc);
    // The constructor throws instead of returning, so no window exists when the user cancels
    // opening a held book.
    if (m_bookAccess.cancelled)
        throw BookOpenCancelled();
    // A window that can save nothing says so where the user looks first.
    if (m_bookAccess.readOnly)
        setWindowTitle(windowTitle() + u" (只读)"_s);
    // Every clause query uses this fixed code, spliced into the SQL text.
    m_contractCode = u"1"_s;
    LoadClauses();
}

TfrmContractAddForm::~TfrmContractAddForm() = default;

void TfrmContractAddForm::SetDocumentOpener(DocumentOpener opener)
{
    // A null opener puts back the desktop opener rather than leaving none.
    Opener() = opener ? std::move(opener) : DocumentOpener(OpenOnDesktop);
}

QString TfrmContractAddForm::documentsFolder() const
{
    // A non-empty m_documentsFolder takes precedence over the user's documents location.
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void TfrmContractAddForm::setupLines()
{
    m_lines = new QStandardItemModel(0, LineValueCount, this);
    m_lines->setHorizontalHeaderLabels(
        {u"序号"_s, u"产品编码"_s, u"产品名称"_s, u"型号"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"金额"_s, u"税金"_s});
    DataGrid *tree = m_ui->Tree;
    tree->setSourceModel(m_lines);
    tree->buildColumns();
    // Widths are indexed by value column, in the same order as the header labels above.
    const int widths[LineValueCount] = {36, 61, 166, DataGrid::DefaultColumnWidth, 42, 53, 68, 101, 75};
    for (int c = 0; c < LineValueCount; ++c) {
        tree->setColumnWidth(c, widths[c]);
        // No summary row is shown under any column of the lines grid.
        tree->setColumnSummary(c, GridSummary::None);
    }
    tree->setColumnVisible(ProductCode, false);
    tree->setEditableColumns({u"序号"_s, u"产品名称"_s, u"型号"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"金额"_s});
    // Quantity, price and amount are tinted as the cells the user is meant to fill.
    tree->setCellStyleHook([](int, int column, QColor &background, QColor &) {
        if (column == Quantity || column == Price || column == Amount)
            background = EntryColour;
    });
    QTableView *view = tree->view();
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setTabKeyNavigation(true);
    // The product-name editor's button opens the picker on the product table through RunGuarded.
    view->setItemDelegateForColumn(ProductName, new ProductNameDelegate(view, [this] {
        RunGuarded([this] { dxTreeList1Column2EditButtonClick(); });
    }));
    view->installEventFilter(this);

    // Remembers the last valid current row; Label8Click deletes that row.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_selectedIndex = current.row();
            });
    // Only the top-left cell of a change is used. Writes made with m_fillingLines set, including
    // the AcceptedTextRole updates, are ignored here.
    connect(m_lines, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        if (m_fillingLines)
            return;
        // Recorded so that a refused edit restores just the column that was typed into; it is
        // reset to -1 once the edit is handled.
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
    // IncID and the clause number stay hidden; only name and content can be seen and edited.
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
    // Double click is not an edit trigger here, so it reaches DblClick and picks the row instead
    // of opening an editor.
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
    // A reset also refreshes the status text, so a reopened query never shows the old count.
    connect(m_aqData, &Query::reset, this, [this] { aq_DataAfterScroll(); });
}

QString TfrmContractAddForm::lineText(int line, int value) const
{
    const QStandardItem *item = m_lines->item(line, value);
    return item ? item->text() : QString();
}

void TfrmContractAddForm::setLineText(int line, int value, const QString &text)
{
    // The earlier flag is restored rather than cleared, so a call made while filling is already on
    // does not end that filling early.
    const bool filling = m_fillingLines;
    m_fillingLines = true;
    m_lines->setItem(line, value, new QStandardItem(text));
    m_fillingLines = filling;
}

double TfrmContractAddForm::LineNumberValue(const QString &text)
{
    bool ok = false;
    // Uses the default locale after trimming; text that does not parse, such as "abc", counts as
    // 0.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // "NaN" and "inf" read as numbers, but they are none.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString TfrmContractAddForm::LineRefusal(double quantity, double price, double rate, double total)
{
    // Negatives are checked first, so a negative quantity gets that message even when it is also
    // out of range.
    if (quantity < 0 || price < 0 || rate < 0)
        return u"数量、单价和税率不能为负数!"_s;
    if (!Sayable(quantity) || !Sayable(price) || !Sayable(total))
        return u"金额超出范围: 数量、单价和合计最多为 9,999,999,999,999.99!"_s;
    return QString();
}

void TfrmContractAddForm::RunSql(Query *query, const QString &sql, int mode)
{
    // The session's routine, on the window's own queries.
    Tdm::RunSql(query, sql, mode);
}

void TfrmContractAddForm::LoadClauses()
{
    // Mode 1 opens the query; the clauses come in clause-number order.
    RunSql(m_aqQuery, u"select * from Contract_role where 合同编码="_s + m_contractCode + u" order by 合同序号"_s, 1);
    m_clauses->removeRows(0, m_clauses->rowCount());
    // Column 0 holds IncID, and SaveClauses uses it to choose between update and insert.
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
        // Each text is cut to FreeTextLength characters by code point, so a character outside the
        // basic plane is never split.
        return LeftCharacters(m_clauses->item(row, value)->text(), FreeTextLength);
    };
    for (int r = 0; r < m_clauses->rowCount(); ++r) {
        const QString id = m_clauses->item(r, 0)->text();
        m_aqQuery->Close();
        // A row with an IncID is updated by that id. A row without one is inserted together with
        // its clause number.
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
    // Reloading gives newly inserted rows their IncID, so a second save updates them instead of
    // inserting them again.
    LoadClauses();
}

void TfrmContractAddForm::ShowPicker(const QString &table)
{
    // Each opening starts unfiltered, even for a table that was filtered before.
    m_pickerFilter.clear();
    m_ui->edtName->clear();
    m_pickerTable = table;
    RefreshPicker();
    QWidget *panel = m_ui->pelSelect;
    const QPoint mouse = mapFromGlobal(QCursor::pos());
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
    // The first field counts as the key. With no fields there is no key and nothing is editable.
    const QString key = m_aqData->fieldCount() > 0 ? m_aqData->field(0).name : QString();
    for (const Field &f : m_aqData->fields())
        if (f.name != key)
            editable.append(f.name);
    m_ui->grdData->setEditableColumns(editable);
    // The count shown is taken once, when the picker is refreshed.
    m_ui->lblProductCount->setText(u"记录数:"_s + QString::number(m_aqData->RecordCount()));
    aq_DataAfterScroll();
}

void TfrmContractAddForm::Label9Click()
{
    ShowPicker(u"customer"_s);
}

void TfrmContractAddForm::Label10Click()
{
    ShowPicker(u"supplier"_s);
}

void TfrmContractAddForm::dxTreeList1Column2EditButtonClick()
{
    ShowPicker(u"product"_s);
}

void TfrmContractAddForm::btnQueryClick()
{
    // A table other than the three named below keeps the filter it had before.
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
    // Both numbers show 0 while the query is closed.
    m_statusPanel0->setText(u" 共【"_s + QString::number(m_aqData->Active() ? m_aqData->RecordCount() : 0)
                            + u"】条数据,第【"_s + QString::number(m_aqData->Active() ? m_aqData->RecNo() : 0)
                            + u"】条。"_s);
}

void TfrmContractAddForm::grdDataDblClick()
{
    // Nothing is chosen and the panel stays open when there is no record.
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
            // Written with setLineText, so no recompute runs yet. Quantity becomes 1, and the
            // amount follows once a price or quantity is typed.
            setLineText(line, ProductName, m_aqData->text(u"产品名称"_s));
            setLineText(line, Model, m_aqData->text(u"型号"_s));
            setLineText(line, Unit, m_aqData->text(u"计量单位"_s));
            setLineText(line, Quantity, u"1"_s);
            m_ui->edtTaxRate->setFocus();
            m_ui->Tree->view()->setFocus();
            // The cursor goes to the price cell of the last line.
            focusLineCell(m_lines->rowCount() - 1, Price);
        }
    }
    // The panel closes after any choice, including one for a table none of the branches handle.
    m_ui->pelSelect->hide();
}

void TfrmContractAddForm::grdDataChangedColumnsWidth()
{
    // Saved and then read back, so the grid shows the widths as they are stored.
    SaveColumnWidths(m_pickerTable, m_ui->grdData, FormName);
    LoadColumnWidths(m_pickerTable, m_ui->grdData, FormName);
}

void TfrmContractAddForm::Image2Click()
{
    m_ui->pelSelect->hide();
}

void TfrmContractAddForm::focusLineCell(int line, int value)
{
    QTableView *view = m_ui->Tree->view();
    // An out-of-range line is ignored and the current cell stays where it was.
    if (line < 0 || line >= m_lines->rowCount())
        return;
    view->setCurrentIndex(view->model()->index(line, value));
}

void TfrmContractAddForm::Label7Click()
{
    const int line = m_lines->rowCount();
    // The flag is held across the append, so adding an empty row does not run TreeEdited. With 3
    // lines the new one is numbered 4.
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

void TfrmContractAddForm::Label8Click()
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
    // Run after every delete, so the totals and capitals lose the removed line.
    RecalcTotals();
}

void TfrmContractAddForm::TreeEdited(int line)
{
    if (line < 0 || line >= m_lines->rowCount())
        return;
    // The values are read as long double. Amount and tax are computed from them and then formatted
    // from double.
    const long double price = LineNumberValue(lineText(line, Price));
    const long double quantity = LineNumberValue(lineText(line, Quantity));
    const long double rate = LineNumberValue(m_ui->edtTaxRate->text());
    // With quantity 2, price 10.5 and rate 0.13, the amount is "21" and the tax is 2 × 1.365 =
    // "2.73".
    const QString amount = GeneralFormat(double(quantity * price));
    const QString tax = GeneralFormat(double(quantity * (rate * price)));
    // The total as it will be read back from the line texts.
    long double total = 0;
    for (int other = 0; other < m_lines->rowCount(); ++other) {
        total += LineNumberValue(other == line ? amount : lineText(other, Amount));
        total += LineNumberValue(other == line ? tax : lineText(other, Tax));
    }
    // A line the capitals could not say is refused before it changes anything.
    const QString refusal = LineRefusal(double(quantity), double(price), double(rate), double(total));
    if (!refusal.isEmpty()) {
        // When no edited column was recorded, both quantity and price are put back to their last
        // accepted texts.
        const QList<int> values = m_editedValue >= 0 ? QList<int>{m_editedValue} : QList<int>{Quantity, Price};
        for (const int value : values) {
            const QStandardItem *item = m_lines->item(line, value);
            setLineText(line, value, item ? item->data(AcceptedTextRole).toString() : QString());
        }
        ShowPlainMessage(this, refusal, Caption, QMessageBox::Warning);
        return;
    }
    setLineText(line, Amount, amount);
    setLineText(line, Tax, tax);
    // Storing AcceptedTextRole emits dataChanged, so the flag is set to keep that from running
    // TreeEdited again.
    const bool filling = std::exchange(m_fillingLines, true);
    for (int value = 0; value < LineValueCount; ++value)
        if (QStandardItem *item = m_lines->item(line, value))
            item->setData(item->text(), AcceptedTextRole);
    m_fillingLines = filling;
    RecalcTotals();
}

long double TfrmContractAddForm::TotalOfLines() const
{
    long double total = 0;
    for (int line = 0; line < m_lines->rowCount(); ++line)
        total = (total + LineNumberValue(lineText(line, Amount))) + LineNumberValue(lineText(line, Tax));
    return total;
}

void TfrmContractAddForm::RecalcTotals()
{
    long double sumAmount = 0;
    long double sumTax = 0;
    for (int line = 0; line < m_lines->rowCount(); ++line) {
        sumAmount += LineNumberValue(lineText(line, Amount));
        sumTax += LineNumberValue(lineText(line, Tax));
    }
    const long double total = TotalOfLines();
    // Two decimals are always shown, with group separators.
    const QString pattern = u"#,###.00"_s;
    m_ui->lblSum->setText(FormatFloat(pattern, double(sumAmount)));
    m_ui->lblSumRate->setText(FormatFloat(pattern, double(sumTax)));
    m_ui->lblAll->setText(FormatFloat(pattern, double(total)));
    // Outside what can be spelled the capitals stay empty rather than wrong.
    m_ui->lblBig->setText(AmountInCapitals(double(total)));
}

QString TfrmContractAddForm::exportRefusal() const
{
    // The checks run in this order, and only the first one that fails is shown.
    if (m_customerCode.isEmpty())
        return u"请先选择需方(甲方)!"_s;
    if (m_supplierCode.isEmpty())
        return u"请先选择供方(乙方)!"_s;
    if (m_lines->rowCount() == 0)
        return u"请先增加产品!"_s;
    if (m_clauses->rowCount() == 0)
        return u"没有合同条款, 不能导出!"_s;
    if (!Sayable(double(TotalOfLines())))
        return u"合计金额超出大写金额的范围 (最多 9,999,999,999,999.99), 不能导出!"_s;
    return QString();
}

ContractParty TfrmContractAddForm::readParty(const QString &nameField)
{
    ContractParty party;
    // When the party's query is empty, an empty party is returned and export goes on without its
    // details.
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
    // An unset signing date is left out of the content.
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

void TfrmContractAddForm::SpeedButton1Click()
{
    // Leaving the grid ends a cell edit still open; the line is then recomputed.
    m_ui->Tree->commitEdit();
    m_ui->dxTreeAttachment->commitEdit();
    // Moving focus to the tax rate closes any editor that is still open.
    m_ui->edtTaxRate->setFocus();
    // Cleared first, so a refused or failed export leaves no file recorded.
    m_lastExportedFile.clear();

    const QString refusal = exportRefusal();
    if (!refusal.isEmpty()) {
        ShowPlainMessage(this, refusal, Caption, QMessageBox::Information);
        return;
    }
    // Held in an optional so the wait cursor can end before any message box appears.
    std::optional<WaitCursor> wait(std::in_place);
    ContractContent content = contractContent();
    // The codes come from the picker and are spliced into the SQL text.
    RunSql(m_aqQuery, u"select * from customer where 客户编码="_s + m_customerCode, 1);
    content.buyer = readParty(u"客户名称"_s);
    RunSql(m_aqQuery, u"select * from supplier where 供方编码="_s + m_supplierCode, 1);
    content.seller = readParty(u"供方名称"_s);

    const QString folder = documentsFolder();
    QString error;
    // mkpath also succeeds when the folder already exists.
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
    // Recorded only after the document is written, and before the opener runs.
    m_lastExportedFile = fileName;
    wait.reset();
    // The opener's false result is reported as no word processor being installed; the file stays
    // written.
    if (!Opener()(fileName))
        ShowPlainMessage(this, u"没有安装Word应用程序!"_s, Caption, QMessageBox::Information);
}

void TfrmContractAddForm::moveToNextCell()
{
    QTableView *view = m_ui->Tree->view();
    // The move waits while an editor inside the viewport has focus. FormKeyDown queues it, so the
    // editor's commit happens first.
    if (QWidget *focus = QApplication::focusWidget(); focus && view->viewport()->isAncestorOf(focus))
        return; // still editing
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    int column = current.column() + 1;
    int row = current.row();
    // Hidden columns such as the product code are skipped. Past the last column the cursor moves
    // to the line number of the next line, and on the last line it stays put.
    while (column < LineValueCount && !m_ui->Tree->columnVisible(column))
        ++column;
    if (column >= LineValueCount) {
        if (row + 1 >= m_lines->rowCount())
            return;
        ++row;
        column = LineNumber;
    }
    view->setCurrentIndex(view->model()->index(row, column));
}

void TfrmContractAddForm::FormKeyDown(QKeyEvent *event)
{
    // Enter moves between the cells of the product lines, elsewhere to the next field.
    QWidget *focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focus && (focus == m_ui->Tree->view() || m_ui->Tree->view()->isAncestorOf(focus))) {
        // Queued with a zero delay, so the key finishes in the editor before the cursor moves.
        QTimer::singleShot(0, this, [this] { moveToNextCell(); });
        return;
    }
    // Enter in the picker or the clause grid is dropped here, so the base handler does not move
    // focus; the name field's own returnPressed still runs the query.
    if (enter && focus && (m_ui->pelSelect->isAncestorOf(focus) || m_ui->dxTreeAttachment->isAncestorOf(focus)))
        return;
    TTBas::FormKeyDown(event);
}

bool TfrmContractAddForm::eventFilter(QObject *watched, QEvent *event)
{
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                            || event->type() == QEvent::MouseButtonRelease;
    if (watched == m_ui->Image1 && mouseEvent) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QWidget *panel = m_ui->pelSelect;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // The offset between the global mouse point and the panel position is kept for the
            // rest of the drag.
            m_dragOffset = mouse->globalPosition().toPoint() - panel->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            const QPoint to = mouse->globalPosition().toPoint() - m_dragOffset;
            // Clamped the same way as in ShowPicker, so the panel cannot be dragged out of reach.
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
            handler = &TfrmContractAddForm::Label9Click;
        else if (watched == m_ui->Label10)
            handler = &TfrmContractAddForm::Label10Click;
        else if (watched == m_ui->Label7)
            handler = &TfrmContractAddForm::Label7Click;
        else if (watched == m_ui->Label8)
            handler = &TfrmContractAddForm::Label8Click;
        else if (watched == m_ui->lblSaveRole)
            handler = &TfrmContractAddForm::lblSaveRoleClick;
        else if (watched == m_ui->Image2)
            handler = &TfrmContractAddForm::Image2Click;
        if (handler) {
            // The event is consumed only when a handler matched; anything else goes to the base
            // filter.
            RunGuarded([this, handler] { (this->*handler)(); });
            return true;
        }
    }
    return TTBas::eventFilter(watched, event);
}

void TfrmContractAddForm::FormClose()
{
    m_adc->Close();
    // The book access is dropped after the connection closes, keeping the same order as the
    // session's lock.
    m_bookAccess = BookAccess();
}

void TfrmContractAddForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    TTBas::closeEvent(event);
}
