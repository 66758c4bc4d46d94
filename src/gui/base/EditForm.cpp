/*
 * Implements the shared save and cancel flow of the editing dialogs. Two actions, on Ctrl+S and
 * Esc, drive saving and cancelling, and bound widgets copy text between the form and the pending
 * row of RowQuery(). The row is opened on the first show. Save runs ValidateRow, WriteRow and
 * PostRow in that order and accepts only when the post returns; a RowConflict keeps the dialog
 * open. The flags m_shown, m_rowOpen and m_closing are shared by show, save and close: a dialog
 * whose row never opened closes without asking, and one already saved or confirmed is not asked
 * again.
 */
#include "gui/base/EditForm.h"

#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/base/FieldLimit.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

TEditForm::TEditForm(QWidget *parent)
    : TTBas(parent), m_action1(new QAction(this)), m_action2(new QAction(this))
{
    SetTintAllFields(true);
    m_action1->setObjectName(u"Action1"_s);
    m_action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_action2->setObjectName(u"Action2"_s);
    m_action2->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(m_action1);
    addAction(m_action2);
    connect(m_action1, &QAction::triggered, this, Guarded(this, &TEditForm::Action1Execute));
    connect(m_action2, &QAction::triggered, this, &TEditForm::Action2Execute);
}

TEditForm::~TEditForm() = default;

void TEditForm::BindButtons(QAbstractButton *save, QAbstractButton *close)
{
    // The actions take the buttons' captions, and a click triggers the action, so button and
    // shortcut run the same handler.
    m_action1->setText(save->text());
    m_action2->setText(close->text());
    connect(save, &QAbstractButton::clicked, m_action1, &QAction::trigger);
    connect(close, &QAbstractButton::clicked, m_action2, &QAction::trigger);
}

void TEditForm::BindField(QLineEdit *edit, const QString &column)
{
    m_bindings.append({edit, column});
}

void TEditForm::BindField(QComboBox *box, const QString &column)
{
    m_bindings.append({box, column});
}

void TEditForm::BindField(QLabel *label, const QString &column)
{
    // A long value is clipped where the label ends; it never widens the dialog.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    m_bindings.append({label, column});
}

void TEditForm::LoadBoundFields()
{
    const Query *q = RowQuery();
    for (const Binding &b : std::as_const(m_bindings)) {
        const QString text = q->text(b.column);
        const int index = q->fieldIndex(b.column);
        // A column the query lacks has fieldIndex below 0 and gets length 0, so no limit is set.
        const int length = index < 0 ? 0 : FieldTextLength(q->field(index));
        if (auto *edit = qobject_cast<QLineEdit *>(b.widget)) {
            // The "tmLimited" property marks a widget already limited; each LimitFieldLength call
            // connects another textChanged handler, so loading again, as ReloadRow does through
            // OpenRow, must not call it twice.
            if (length > 0 && !edit->property("tmLimited").toBool()) {
                LimitFieldLength(edit, length);
                edit->setProperty("tmLimited", true);
            }
            edit->setText(text);
        } else if (auto *box = qobject_cast<QComboBox *>(b.widget)) {
            // A combo box without a line edit gets no limit, only its current text.
            if (length > 0 && box->lineEdit() && !box->property("tmLimited").toBool()) {
                LimitFieldLength(box->lineEdit(), length);
                box->setProperty("tmLimited", true);
            }
            box->setCurrentText(text);
        } else if (auto *label = qobject_cast<QLabel *>(b.widget)) {
            label->setText(text);
        }
    }
}

// Labels are skipped because they only show the value; each edit's or combo box's text is stored
// as the column's value as it stands.
void TEditForm::WriteBoundFields()
{
    Query *q = RowQuery();
    for (const Binding &b : std::as_const(m_bindings)) {
        if (auto *edit = qobject_cast<QLineEdit *>(b.widget))
            q->setValue(b.column, edit->text());
        else if (auto *box = qobject_cast<QComboBox *>(b.widget))
            q->setValue(b.column, box->currentText());
    }
}

void TEditForm::OpenRowQuery(const SqlClause &statement)
{
    Query *q = RowQuery();
    dm->RunSql(q, statement, 1);
    // Mode 1 appends; any other Mode puts the selected row in edit.
    if (Mode == 1)
        q->Append();
    else
        q->Edit();
}

void TEditForm::FormShow()
{
    // The base's show runs on every show, but the row opens only on the first, so a restored
    // window keeps its pending row.
    TTBas::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    // A failure travels to the base's show, which shows it and closes the
    // dialog: with no row there is nothing to edit.
    OpenRow();
    // Set only after OpenRow returns: if it throws, save does nothing and closing asks no cancel
    // question.
    m_rowOpen = true;
}

void TEditForm::Action1Execute()
{
    if (!m_rowOpen || !ValidateRow())
        return;
    // The fields go into the row before the post. A failure from PostRow other than RowConflict
    // passes out of this handler with m_closing still false, so the dialog stays open.
    WriteRow();
    try {
        PostRow();
    } catch (const RowConflict &conflict) {
        // Whatever the answer, nothing typed is lost unasked: the dialog stays
        // open with the values as they were.
        if (conflict.kind() == RowConflict::Deleted) {
            ShowPlainMessage(this, conflict.text(), u"Message"_s, QMessageBox::Warning);
            return;
        }
        if (ShowPlainMessage(this, conflict.text() + u"\n\n"_s + ReloadQuestion(), u"Message"_s,
                             QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes)
            ReloadRow();
        return;
    }
    // Set before accept so the close that follows asks no cancel question.
    m_closing = true;
    accept();
}

QString TEditForm::ReloadQuestion()
{
    return u"Reload the stored values? Yes shows what is stored now and discards your changes. "
           "No keeps your changes here; they cannot be saved over the other person's until you reload."_s;
}

void TEditForm::PostRow()
{
    RowQuery()->Post();
}

void TEditForm::ReloadRow()
{
    // The pending edit is discarded first; OpenRow then reads the row again, so typed values give
    // way to what is stored.
    RowQuery()->Cancel();
    OpenRow();
}

void TEditForm::Action2Execute()
{
    if (!ConfirmCancel())
        return;
    m_closing = true;
    reject();
}

bool TEditForm::ConfirmCancel()
{
    return ShowMessageBox(this, CancelQuestion(), 2);
}

void TEditForm::reject()
{
    // Every close with Cancel, whatever started it, discards the pending row before the dialog
    // ends.
    RowQuery()->Cancel();
    TTBas::reject();
}

void TEditForm::closeEvent(QCloseEvent *event)
{
    // Asks only when a row is open and no save or confirmed cancel is already closing; a No
    // ignores the event and keeps the dialog.
    if (m_rowOpen && !m_closing) {
        if (!ConfirmCancel()) {
            event->ignore();
            return;
        }
        m_closing = true;
    }
    TTBas::closeEvent(event);
}
