/*
 * Edits one income or expense item: its description, group, type, amount, begin and end dates,
 * frequency and, for frequencies stepping by months, a day rule and a weekend shift. The row sits
 * in m_aqPayment, opened blank or by KeyValue. On edit, m_aqView fills the fields, and WriteRow
 * copies them back. Group and frequency are chosen in an in-dialog picker panel backed by
 * m_aqSelect, whose table m_selectTable decides which id and name a double click takes. The item's
 * recorded occurrence states are listed and can be removed, and the amount field is kept in step
 * with the query's Amount.
 */
#include "gui/payments/PaymentEditForm.h"
#include "ui_PaymentEditForm.h"

#include "core/statements/GroupStatements.h"
#include "core/statements/ItemStatements.h"
#include "core/statements/ListStatements.h"

#include "core/base/IniFile.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/SqlText.h"
#include "core/data/Tdm.h"
#include "core/due/MonthDayRule.h"
#include "core/due/OccurrenceBook.h"
#include "core/values/DisplayFormat.h"
#include "gui/base/DataGrid.h"
#include "gui/base/FieldLimit.h"
#include "gui/base/GridLayout.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/base/Skin.h"
#include "gui/payments/GroupEditForm.h"

#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QDate>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The version of a recorded state in the list of states, as read.
constexpr int VersionRole = Qt::UserRole + 1;

// These table names select what the picker lists; isGroupList and btnSearchClick compare them
// without regard to case.
const QString GroupTable = u"xt_tc_group"_s;
const QString DueTable = u"xt_tc_due"_s;

// Built once on the first call and then shared by reference.
const QColor &panelColour()
{
    static const QColor c = WindowsColour(16775151);
    return c;
}

const QColor &bandColour()
{
    static const QColor c = WindowsColour(15711909);
    return c;
}

// Auto-fill is needed for the Window role colour to be painted behind a plain widget.
void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// Drawn in code as a 10 by 10 transparent pixmap holding an antialiased cross, used as the
// picker's close button.
QPixmap closeImage()
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 80), 1.6));
    painter.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
    painter.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
    return pixmap;
}

// Hands one widget's events to a function without taking part in the base
// form's key preview.
class EventHook : public QObject
{
public:
    // Parented to the watched object, so it is deleted with that object unless it is deleted
    // first; it filters only that object.
    EventHook(QObject *watched, std::function<void(QEvent *)> handler)
        : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    // Returns false so every event still reaches the widget; the handler only observes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_handler(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_handler;
};

} // namespace

// All three queries use dm's connection, or none when dm is null: the item row, the view that
// fills the fields on edit, and the picker's rows.
TfrmPaymentEditForm::TfrmPaymentEditForm(QWidget *parent)
    : TEditForm(parent),
      m_ui(std::make_unique<Ui::frmPaymentEditForm>()),
      m_aqPayment(new Query(dm ? dm->adc : nullptr, this)),
      m_aqView(new Query(dm ? dm->adc : nullptr, this)),
      m_aqSelect(new Query(dm ? dm->adc : nullptr, this))
{
    m_aqPayment->setObjectName(u"aq_Payment"_s);
    // A group or frequency deleted by someone else after it was chosen is not saved into the item.
    m_aqPayment->setReferences({{u"GroupID"_s, u"xt_tc_Group"_s, u"GroupID"_s, u"group"_s},
                                {u"FrequencyID"_s, u"xt_tc_Due"_s, u"FrequencyID"_s, u"frequency"_s}});
    m_aqView->setObjectName(u"aq_View"_s);
    m_aqSelect->setObjectName(u"aq_Select"_s);
    m_ui->setupUi(this);
    LimitFieldLength(m_ui->edtDescription, DescriptionLength);
    // Dates look the same in the pickers as in the lists.
    m_ui->dtpBegin->setDisplayFormat(PickerDateFormat());
    m_ui->dtpEnd->setDisplayFormat(PickerDateFormat());
    // Each rule shows its words and keeps its text as item data; WriteRow stores that text and
    // openEdit finds it again with findData.
    for (const MonthDayRule &rule : AllDayRules())
        m_ui->cmbDayRule->addItem(rule.words(), rule.text());
    // None gets its own wording here, and the other shifts use ShiftRuleWords.
    for (WeekendShift shift : {WeekendShift::None, WeekendShift::Before, WeekendShift::After})
        m_ui->cmbShiftRule->addItem(shift == WeekendShift::None ? u"if on a weekend: stays on it"_s : ShiftRuleWords(shift),
                                    ShiftRuleText(shift));
    // The states widgets start hidden; loadStates shows them only when the item has states.
    m_ui->lblStates->hide();
    m_ui->lstStates->hide();
    m_ui->btnRemoveState->hide();
    // Fixed at the designer size with the states hidden; loadStates may later grow only the
    // height.
    setFixedSize(size());

    setBackground(m_ui->pelTop, bandColour());
    setBackground(m_ui->pelBottom, bandColour());
    setBackground(m_ui->pelMain, panelColour());
    setBackground(m_ui->pelSelect, panelColour());
    setBackground(m_ui->pelSelectCaption, bandColour());
    QFont title = m_ui->lblCaption->font();
    title.setPixelSize(16);
    title.setBold(true);
    m_ui->lblCaption->setFont(title);
    m_ui->imgClose->setIcon(closeImage());

    // The picker panel stays hidden until a group or frequency button opens it.
    m_ui->pelSelect->hide();
    m_ui->grdSelect->setDataSet(m_aqSelect);
    // The rows follow the picker's buttons when tabbing.
    setTabOrder(m_ui->btnNewGroup, m_ui->grdSelect->view());
    // An empty runner falls back to exec, so the new-group editor runs modally unless another
    // runner is set.
    SetDialogRunner({});

    BindButtons(m_ui->btnSave, m_ui->btnClose);
    connect(m_ui->chkEnd, &QCheckBox::toggled, this, &TfrmPaymentEditForm::chkEndClick);
    // The picker opens near the mouse; the cursor's screen position is mapped into dialog
    // coordinates.
    connect(m_ui->btnSelectGroup, &QToolButton::clicked, this,
            [this] { btnSelectGroupClick(mapFromGlobal(QCursor::pos())); });
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this,
            [this] { selectFrequency(mapFromGlobal(QCursor::pos())); });
    connect(m_ui->btnSearch, &QPushButton::clicked, this, &TfrmPaymentEditForm::btnSearchClick);
    connect(m_ui->btnCustom, &QPushButton::clicked, this, &TfrmPaymentEditForm::btnCustomClick);
    connect(m_ui->btnNewGroup, &QPushButton::clicked, this, Guarded(this, &TfrmPaymentEditForm::btnNewGroupClick));
    connect(m_ui->imgClose, &QToolButton::clicked, this, &TfrmPaymentEditForm::imgCloseClick);
    connect(m_ui->btnRemoveState, &QPushButton::clicked, this,
            Guarded(this, &TfrmPaymentEditForm::btnRemoveStateClick));
    m_ui->grdSelect->setSpaceChoosesRow(true);
    connect(m_ui->grdSelect, &DataGrid::DblClick, this, &TfrmPaymentEditForm::grdSelectDblClick);
    // Widths are written after a resize and read straight back, so the grid shows what was stored.
    connect(m_ui->grdSelect, &DataGrid::ChangedColumnsWidth, this, [this] {
        SaveColumnWidths(m_selectTable, m_ui->grdSelect, objectName());
        LoadColumnWidths(m_selectTable, m_ui->grdSelect, objectName());
    });
    // textEdited fires only on user edits and not on setText, so showAmount's own setText does not
    // feed back into the query.
    connect(m_ui->edtAmount, &QLineEdit::textEdited, this, &TfrmPaymentEditForm::amountEdited);
    // On focus in, the amount is shown as it is stored so it can be edited; on focus out, it is
    // shown formatted.
    m_eventHooks << new EventHook(m_ui->edtAmount, [this](QEvent *event) {
        if (event->type() == QEvent::FocusIn)
            showAmount(true);
        else if (event->type() == QEvent::FocusOut)
            showAmount(false);
    });
    // Presses, moves and releases on the caption bar drag the picker panel.
    m_eventHooks << new EventHook(m_ui->pelSelectCaption, [this](QEvent *event) { dragPicker(event); });
}

TfrmPaymentEditForm::~TfrmPaymentEditForm()
{
    // The hooks call into this window; the fields they watch outlive this destructor.
    qDeleteAll(m_eventHooks);
}

void TfrmPaymentEditForm::OpenRow()
{
    // Mode 1 creates an item; any other mode edits the item keyed by KeyValue.
    if (Mode == 1)
        openNew();
    else
        openEdit();
    ApplyInputMethod(m_ui->pelMain);
}

void TfrmPaymentEditForm::openNew()
{
    OpenRowQuery(ItemStatements::BlankItem());
    m_ui->dtpBegin->setDate(QDate::currentDate());
    m_ui->dtpEnd->setDate(QDate::currentDate());
    // Open-ended by default: an item ending on its first day would vanish from
    // every later due list without a word.
    m_ui->chkEnd->setChecked(true);
    // Set explicitly, because toggled is not emitted when the box was already ticked, so
    // chkEndClick may not run.
    m_ui->dtpEnd->setEnabled(false);
    setTitle(u"Create income and expense items"_s);
    m_ui->edtDescription->setFocus();
    // With no frequency chosen yet, this disables the day and shift rule fields.
    showDayRules();
    // Shows the blank row's Amount formatted, or clears the field when it is null.
    showAmount(false);
}

void TfrmPaymentEditForm::openEdit()
{
    OpenRowQuery(ItemStatements::Item(KeyValue));
    setTitle(u"Modify the income and expense items"_s);
    m_ui->edtDescription->setFocus();

    // The view supplies the group and frequency names beside the ids that the item row holds.
    dm->RunSql(m_aqView, ItemStatements::ItemInView(KeyValue), 1);
    m_ui->edtDescription->setText(m_aqView->text(u"Description"_s));
    m_groupId = m_aqView->value(u"GroupID"_s);
    m_ui->edtGroupName->setText(m_aqView->text(u"GroupName"_s));
    // Type "1" is income; any other value, including empty, shows as expense.
    if (m_aqView->text(u"Type"_s) != u"1"_s)
        m_ui->rbtnExpense->setChecked(true);
    else
        m_ui->rbtnIncome->setChecked(true);
    m_ui->dtpBegin->setDate(m_aqView->value(u"DateBegin"_s).toDate());
    m_ui->dtpEnd->setDate(m_aqView->value(u"DateEnd"_s).toDate());
    // HasEnd "1" means the item ends, and the box means no end, so the box is ticked for any other
    // value.
    const bool openEnded = m_aqView->text(u"HasEnd"_s) != u"1"_s;
    m_ui->chkEnd->setChecked(openEnded);
    m_ui->dtpEnd->setEnabled(!openEnded);
    m_frequencyId = m_aqView->value(u"FrequencyID"_s);
    m_ui->edtDueName->setText(m_aqView->text(u"Frequency"_s));
    // The view is closed once it has been read; the edit itself goes through m_aqPayment.
    m_aqView->Close();
    // A rule the editor does not offer (a hand-edited book) shows as the day it starts.
    const std::optional<MonthDayRule> day = ParseDayRule(m_aqPayment->text(u"DayRule"_s));
    m_ui->cmbDayRule->setCurrentIndex(std::max(0, m_ui->cmbDayRule->findData(day ? day->text() : QString())));
    const std::optional<WeekendShift> shift = ParseShiftRule(m_aqPayment->text(u"ShiftRule"_s));
    // A missing or unreadable shift rule is taken as None; an index of -1 from findData is clamped
    // to the first entry.
    m_ui->cmbShiftRule->setCurrentIndex(
        std::max(0, m_ui->cmbShiftRule->findData(ShiftRuleText(shift.value_or(WeekendShift::None)))));
    showDayRules();
    loadStates();
    showAmount(false);
}

void TfrmPaymentEditForm::showDayRules()
{
    // Rules apply only to a frequency with DaysType "M" whose LoopTime is not "1", that is, one
    // that repeats as frequencyRepeats reads it; an unset or unknown frequency disables them.
    bool monthly = false;
    if (!m_frequencyId.isNull() && m_frequencyId.isValid()) {
        Query q(dm->adc);
        dm->RunSql(&q, ItemStatements::FrequencyRule(m_frequencyId.toString()), 1);
        monthly = !q.IsEmpty() && q.text(u"DaysType"_s) == u"M"_s && q.text(u"LoopTime"_s) != u"1"_s;
    }
    for (QWidget *w : {static_cast<QWidget *>(m_ui->lblDayRule), static_cast<QWidget *>(m_ui->cmbDayRule),
                       static_cast<QWidget *>(m_ui->lblShiftRule), static_cast<QWidget *>(m_ui->cmbShiftRule)})
        w->setEnabled(monthly);
}

// Reads every recorded state in the book, keeps this item's states and lists one line for each.
// Each line is the due date and status, then, unless the state is a skip, the actual date and
// amount, then the note in brackets when there is one.
void TfrmPaymentEditForm::loadStates()
{
    m_ui->lstStates->clear();
    const qint64 item = KeyValue.toLongLong();
    const QList<OccurrenceState> states = OccurrenceBook::ReadAll(dm->adc).ofItem(item);
    const QLocale locale;
    for (const OccurrenceState &s : states) {
        QString text = locale.toString(s.DueDate, PickerDateFormat(locale)) + u": "_s
                       + OccurrenceState::StatusText(s.State);
        if (s.State != OccurrenceState::Skipped)
            text += u", "_s + locale.toString(s.ActualDate, PickerDateFormat(locale)) + u", "_s
                    + FormatFloat(u"#,##0.00"_s, s.ActualAmount);
        if (!s.Note.isEmpty())
            text += u" ("_s + s.Note + u')';
        auto *row = new QListWidgetItem(text, m_ui->lstStates);
        // The due date and version identify the stored state for RemoveOver, which can refuse with
        // RowConflict.
        row->setData(Qt::UserRole, s.DueDate);
        row->setData(VersionRole, s.Version);
    }
    const bool any = !states.isEmpty();
    m_ui->lblStates->setVisible(any);
    m_ui->lstStates->setVisible(any);
    m_ui->btnRemoveState->setVisible(any);
    if (any) {
        // The first row is made current so Remove has a target; the dialog grows to fit the list
        // but never shrinks.
        m_ui->lstStates->setCurrentRow(0);
        setFixedSize(width(), std::max(height(), sizeHint().height()));
    }
}

void TfrmPaymentEditForm::btnRemoveStateClick()
{
    QListWidgetItem *row = m_ui->lstStates->currentItem();
    // With no current row there is nothing to remove.
    if (!row)
        return;
    // Nothing is removed unless the user confirms.
    if (!ShowMessageBox(this, u"Remove \"%1\" and put this occurrence back to the schedule?"_s.arg(row->text()), 2))
        return;
    // Built from the due date and version the row kept when the list was read, not reread from the
    // book.
    OccurrenceState seen;
    seen.IncID = KeyValue.toLongLong();
    seen.DueDate = row->data(Qt::UserRole).toDate();
    seen.Version = row->data(VersionRole).toLongLong();
    try {
        OccurrenceBook::RemoveOver(dm->adc, seen);
    } catch (const RowConflict &) {
        // The list shows what is stored before the refusal is read.
        loadStates();
        // Rethrown for the Guarded wrapper in connect to report.
        throw;
    }
    // Reloaded after a removal, so the removed state disappears and the list reflects the book.
    loadStates();
    m_ui->lstStates->setFocus();
}

void TfrmPaymentEditForm::setTitle(const QString &title)
{
    m_ui->lblCaption->setText(title);
    setWindowTitle(title);
}

Money TfrmPaymentEditForm::amount() const
{
    // Zero when the query is closed, has no Amount field or holds null; callers treat zero as no
    // amount.
    if (!m_aqPayment->Active() || m_aqPayment->fieldIndex(u"Amount"_s) < 0)
        return Money();
    const QVariant v = m_aqPayment->value(u"Amount"_s);
    return v.isValid() && !v.isNull() ? v.value<Money>() : Money();
}

void TfrmPaymentEditForm::showAmount(bool editing)
{
    QString text;
    if (m_aqPayment->Active() && m_aqPayment->fieldIndex(u"Amount"_s) >= 0) {
        const QVariant v = m_aqPayment->value(u"Amount"_s);
        if (v.isValid() && !v.isNull())
            text = editing ? v.value<Money>().toString() : FormatFloat(u"#.##"_s, v.value<Money>());
        // Text that is no amount stays as typed, for the save to refuse.
        else if (!m_ui->edtAmount->text().trimmed().isEmpty())
            return;
    }
    // Reached with empty text when Amount is missing or null and the field is blank, which leaves
    // the field empty.
    m_ui->edtAmount->setText(text);
}

void TfrmPaymentEditForm::amountEdited(const QString &text)
{
    // Amount is set only while the row is in Insert or Edit; otherwise typing changes only the
    // field.
    const Query::State state = m_aqPayment->state();
    if (state != Query::State::Insert && state != Query::State::Edit)
        return;
    Money m;
    const bool ok = Money::parseAmount(text, &m);
    // Text that does not parse sets Amount to null, so amount() reads zero and ValidateRow reports
    // the format.
    m_aqPayment->setValue(u"Amount"_s, ok ? QVariant::fromValue(m) : QVariant());
}

bool TfrmPaymentEditForm::ValidateRow()
{
    auto refuse = [this](const QString &text, QWidget *field) {
        ShowMessageBox(this, text, 1);
        field->setFocus();
        return false;
    };
    // Checks run in the order of the fields and stop at the first failure, whose field or button
    // receives focus.
    if (m_ui->edtDescription->text().trimmed().isEmpty())
        return refuse(u"Please input the description!"_s, m_ui->edtDescription);
    // The group name field, not m_groupId, decides whether a group was chosen; choosing from an
    // empty picker leaves it blank.
    if (m_ui->edtGroupName->text().isEmpty())
        return refuse(u"Please select a group !"_s, m_ui->btnSelectGroup);
    Money typed;
    const QString amountText = m_ui->edtAmount->text();
    // Blank text skips the format check and is caught by the zero check below.
    if (!amountText.trimmed().isEmpty() && !Money::parseAmount(amountText, &typed))
        return refuse(AmountFormatText(), m_ui->edtAmount);
    if (amount() <= Money())
        return refuse(AmountNotAboveZeroText(), m_ui->edtAmount);
    if (m_ui->edtDueName->text().isEmpty())
        return refuse(u"Please select a frequency !"_s, m_ui->SpeedButton2);
    const QDate begin = m_ui->dtpBegin->date();
    const QDate end = m_ui->dtpEnd->date();
    // An end before the begin is refused only when an end is set and the frequency repeats; a
    // one-off item may end before it begins.
    if (!m_ui->chkEnd->isChecked() && end < begin && frequencyRepeats())
        return refuse(EndBeforeBeginText(begin, end), m_ui->dtpEnd);
    return true;
}

QString TfrmPaymentEditForm::AmountFormatText()
{
    // Public and static, so the occurrence dialog shows the same text.
    return u"Please input the amount as a plain number below 100,000,000,000,000 with at most "
           u"4 decimals and at most 15 digits!"_s;
}

QString TfrmPaymentEditForm::AmountNotAboveZeroText()
{
    return u"Amount must more than Zero!"_s;
}

QString TfrmPaymentEditForm::EndBeforeBeginText(const QDate &begin, const QDate &end)
{
    const QLocale locale;
    // Both dates are written in the current locale's picker format, the end first and then the
    // begin.
    return u"The item repeats, but its end %1 is before its start %2, so it would never fall due. "
           u"Choose a later end or tick \" no End\"."_s.arg(locale.toString(end, PickerDateFormat(locale)),
                                                            locale.toString(begin, PickerDateFormat(locale)));
}

// LoopTime "1" means the frequency does not repeat, the same reading showDayRules uses.
bool TfrmPaymentEditForm::frequencyRepeats()
{
    Query q(dm->adc);
    dm->RunSql(&q, ItemStatements::FrequencyLoopTime(m_frequencyId.toString()), 1);
    // An unknown frequency is taken as repeating: its item would not show either.
    return q.IsEmpty() || q.text(u"LoopTime"_s) != u"1"_s;
}

void TfrmPaymentEditForm::WriteRow()
{
    Query *q = m_aqPayment;
    q->setValue(u"Description"_s, m_ui->edtDescription->text());
    q->setValue(u"DateBegin"_s, m_ui->dtpBegin->date());
    q->setValue(u"DateEnd"_s, m_ui->dtpEnd->date());
    q->setValue(u"Type"_s, m_ui->rbtnIncome->isChecked() ? u"1"_s : u"0"_s);
    // HasEnd is written "0" when no end is ticked and "1" otherwise, the reading openEdit applies
    // in reverse.
    q->setValue(u"HasEnd"_s, m_ui->chkEnd->isChecked() ? u"0"_s : u"1"_s);
    // The book an item was created in is written once and never changed.
    if (q->state() == Query::State::Insert)
        q->setValue(u"AccountID"_s, CurrentAccountID.isEmpty() ? QVariant() : QVariant(CurrentAccountID));
    q->setValue(u"GroupID"_s, m_groupId);
    q->setValue(u"FrequencyID"_s, m_frequencyId);
    // Kept also when the frequency no longer steps by months: they are ignored then.
    if (q->fieldIndex(u"DayRule"_s) >= 0) {
        q->setValue(u"DayRule"_s, m_ui->cmbDayRule->currentData().toString());
        q->setValue(u"ShiftRule"_s, m_ui->cmbShiftRule->currentData().toString());
    }
}

QString TfrmPaymentEditForm::CancelQuestion() const
{
    return u"Do you wish to cancel the operation?"_s;
}

void TfrmPaymentEditForm::btnSaveClick()
{
    Action1Execute();
}

void TfrmPaymentEditForm::btnCloseClick()
{
    Action2Execute();
}

void TfrmPaymentEditForm::chkEndClick()
{
    // Ticking no end disables the end date picker.
    m_ui->dtpEnd->setEnabled(!m_ui->chkEnd->isChecked());
}

bool TfrmPaymentEditForm::isGroupList() const
{
    // The comparison ignores case, so a table name that differs only in case still counts as the
    // group list.
    return m_selectTable.compare(GroupTable, Qt::CaseInsensitive) == 0;
}

void TfrmPaymentEditForm::selectList(const QString &table)
{
    // Switching lists drops the previous filter and search text, so the new table shows all its
    // rows.
    m_selectFilter.clear();
    m_ui->edtSearch->clear();
    m_selectTable = table;
    loadSelect();
}

void TfrmPaymentEditForm::SetDialogRunner(DialogRunner runner)
{
    // The stored runner is what btnNewGroupClick uses to run the new-group editor.
    m_runner = runner ? std::move(runner) : DialogRunner([](QDialog *dialog) { return dialog->exec(); });
}

void TfrmPaymentEditForm::loadSelect()
{
    // Groups get no ordering clause and GroupID as the last argument; frequencies get an order
    // built from the search text.
    const bool group = isGroupList();
    OpenGridQuery(objectName(), m_selectTable, m_aqSelect, m_ui->grdSelect,
                  ListStatements::Rows(m_selectTable, m_selectFilter,
                                       group ? SqlClause() : ItemStatements::FrequencyOrder(m_ui->edtSearch->text()),
                                       group ? u"GroupID"_s : QString()));
    // Until the user chooses columns, a picker shows the names alone, not the
    // table's ids and codes.
    const QString key = GridLayoutKey(m_selectTable, objectName());
    if (!IniFile(CustomerIniFile()).SectionExists(key)) {
        DataGrid *grid = m_ui->grdSelect;
        const QString name = group ? u"GroupName"_s : u"Frequency"_s;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const bool shown = grid->column(c).fieldName.compare(name, Qt::CaseInsensitive) == 0;
            grid->setColumnVisible(c, shown);
            // A width already saved for the name column is kept; otherwise the column is widened
            // to at least DescriptionWidth.
            if (shown && !IniFile(WidthIniFile()).ValueExists(key, grid->column(c).fieldName))
                grid->setColumnWidth(c, std::max(grid->columnWidth(c), grid->DescriptionWidth()));
        }
    }
    m_ui->lblRecordCount->setText(u"record count:"_s + QString::number(m_aqSelect->RecordCount()));
}

void TfrmPaymentEditForm::showPicker(const QPoint &topLeft)
{
    movePicker(topLeft);
    // The new-group button appears only while a group is being picked.
    m_ui->btnNewGroup->setVisible(isGroupList());
    m_ui->pelSelect->show();
    // raise puts the panel above the other widgets of the form that it overlaps.
    m_ui->pelSelect->raise();
    m_ui->edtSearch->setFocus();
}

void TfrmPaymentEditForm::movePicker(const QPoint &topLeft)
{
    // The panel stays inside the dialog and below its header, so it is never cut off
    // and never hides the caption.
    const QSize panel = m_ui->pelSelect->size();
    const int top = m_ui->pelTop->geometry().bottom() + 1;
    // For a dialog 600 wide and a panel 250 wide, x is clamped to 0..350; when the panel is wider
    // than the dialog, max keeps the range at 0..0, and y is limited the same way.
    const int x = std::clamp(topLeft.x(), 0, std::max(0, width() - panel.width()));
    const int y = std::clamp(topLeft.y(), top, std::max(top, height() - panel.height()));
    m_ui->pelSelect->move(x, y);
}

void TfrmPaymentEditForm::btnNewGroupClick()
{
    if (!isGroupList())
        return;
    // The editor is a child dialog on the stack; the list is refreshed only when the runner
    // reports it accepted.
    TfrmGroupEditForm editor(this);
    editor.Mode = 1;
    if (m_runner(&editor) != QDialog::Accepted)
        return;
    // The full list, so a search typed before cannot hide the new group; its
    // key is the largest, as the book never reuses a group's key.
    selectList(GroupTable);
    // newest tracks the row with the largest GroupID; it stays -1 when the column is missing or
    // the list is empty, and then no row is selected.
    const int column = m_aqSelect->fieldIndex(u"GroupID"_s);
    int newest = -1;
    // With GroupIDs 3, 9 and 5, newest ends on the row holding 9.
    for (int row = 0; column >= 0 && row < m_aqSelect->RecordCount(); ++row)
        if (newest < 0 || m_aqSelect->value(row, column).toLongLong()
                              > m_aqSelect->value(newest, column).toLongLong())
            newest = row;
    if (newest >= 0)
        m_aqSelect->setRow(newest);
    // A double click then chooses it, as any other row.
    m_ui->grdSelect->setFocus();
}

void TfrmPaymentEditForm::btnSelectGroupClick(const QPoint &mouse)
{
    selectList(GroupTable);
    const QSize panel = m_ui->pelSelect->size();
    // Centred horizontally on the mouse and just below it; movePicker then keeps the panel inside
    // the dialog.
    showPicker(QPoint(mouse.x() - panel.width() / 2, mouse.y()));
}

void TfrmPaymentEditForm::selectFrequency(const QPoint &mouse)
{
    selectList(DueTable);
    // Above the button, which sits near the bottom of the dialog.
    const QSize panel = m_ui->pelSelect->size();
    // Centred horizontally on the mouse, with the panel's bottom 10 pixels above it.
    showPicker(QPoint(mouse.x() - panel.width() / 2, mouse.y() - panel.height() - 10));
}

void TfrmPaymentEditForm::btnSearchClick()
{
    const QString text = m_ui->edtSearch->text();
    // For any other table, the filter and the list stay as they are.
    if (isGroupList())
        m_selectFilter = GroupStatements::GroupSearch(text);
    else if (m_selectTable.compare(DueTable, Qt::CaseInsensitive) == 0)
        m_selectFilter = ItemStatements::FrequencySearch(text);
    else
        return;
    // For frequencies, the search text also feeds the order that loadSelect builds.
    loadSelect();
    m_ui->edtSearch->setFocus();
}

void TfrmPaymentEditForm::btnCustomClick()
{
    // Until a list has been picked there are no columns to set.
    if (!m_selectTable.isEmpty())
        ShowColumnSetting(m_ui->grdSelect, m_selectTable, objectName());
}

// A negative row takes the query's current row.
void TfrmPaymentEditForm::grdSelectDblClick(int row)
{
    const bool group = isGroupList();
    QVariant id;
    QString name;
    // An empty list chooses nothing: the save then asks for a choice.
    if (m_aqSelect->Active() && !m_aqSelect->IsEmpty()) {
        const int r = row >= 0 ? row : m_aqSelect->row();
        id = m_aqSelect->value(r, m_aqSelect->fieldIndex(group ? u"GroupID"_s : u"FrequencyID"_s));
        name = m_aqSelect->value(r, m_aqSelect->fieldIndex(group ? u"GroupName"_s : u"Frequency"_s))
                   .toString();
    }
    // The open table decides which id and name are replaced; choosing a frequency also
    // re-evaluates the day rule fields.
    if (group) {
        m_groupId = id;
        m_ui->edtGroupName->setText(name);
    } else {
        m_frequencyId = id;
        m_ui->edtDueName->setText(name);
        showDayRules();
    }
    m_ui->pelSelect->hide();
    (group ? m_ui->btnSelectGroup : m_ui->SpeedButton2)->setFocus();
}

void TfrmPaymentEditForm::imgCloseClick()
{
    // Only hides the panel; the next open reloads the list through selectList.
    m_ui->pelSelect->hide();
}

void TfrmPaymentEditForm::dragPicker(QEvent *event)
{
    // A left press records the screen point and the panel's position; each move shifts the panel
    // by the mouse's travel through movePicker, which keeps it in bounds; a release ends the drag.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // Screen coordinates are used because the panel moves under the mouse, so positions
            // local to it would shift during the drag.
            m_dragStart = mouse->globalPosition().toPoint();
            m_dragOrigin = m_ui->pelSelect->pos();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging)
            movePicker(m_dragOrigin + static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragStart);
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
}
