/*
 * Dialog that records one occurrence as paid or changed. The constructor lays out date, amount and
 * note fields, prefilled from the stored state when there is one that is not a skip, and otherwise
 * from the plan. OK parses and checks the amount, then saves the state over what the list showed.
 * On a row conflict the form is marked refused and the exception is rethrown for the guard in
 * connect.
 */
#include "gui/payments/OccurrenceForm.h"

#include "core/data/DbError.h"
#include "core/due/OccurrenceBook.h"
#include "core/values/DisplayFormat.h"
#include "gui/base/FieldLimit.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/payments/PaymentEditForm.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TfrmOccurrenceForm::TfrmOccurrenceForm(Connection *adc, OccurrenceState::Kind kind, qint64 incId, QDate dueDate,
                                       Money amount, const OccurrenceState *stored, QWidget *parent)
    : TTBas(parent), m_adc(adc)
{
    // m_seen keeps what the list showed, so the save can be refused when someone else changed the
    // occurrence since.
    if (stored)
        m_seen = *stored;
    m_state.IncID = incId;
    m_state.DueDate = dueDate;
    m_state.State = kind;
    const bool paid = kind == OccurrenceState::Paid;
    setObjectName(u"frmOccurrenceForm"_s);
    setWindowTitle(paid ? u"Paid"_s : u"Change this occurrence"_s);

    auto *intro = new QLabel(u"Due on %1 as planned."_s.arg(QLocale().toString(dueDate, PickerDateFormat())), this);
    m_date = new QDateEdit(this);
    m_date->setObjectName(u"dtpActualDate"_s);
    m_date->setDisplayFormat(PickerDateFormat());
    m_date->setCalendarPopup(true);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(u"edtActualAmount"_s);
    // A skipped state's actual date and amount are not used; the planned date and amount prefill
    // instead.
    const bool same = stored && stored->State != OccurrenceState::Skipped;
    m_date->setDate(same ? stored->ActualDate : dueDate);
    m_amount->setText((same ? stored->ActualAmount : amount).toString());

    auto *form = new QFormLayout;
    form->addRow(intro);
    form->addRow(paid ? u"Paid on:"_s : u"Date:"_s, m_date);
    form->addRow(u"Amount:"_s, m_amount);
    // A payment and a change both say why in a note.
    m_note = new QLineEdit(this);
    m_note->setObjectName(u"edtNote"_s);
    LimitFieldLength(m_note, 200);
    if (stored)
        m_note->setText(stored->Note);
    form->addRow(u"Note:"_s, m_note);

    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addStretch();
    m_ok = AddOkCancelRow(main);

    connect(m_ok, &QPushButton::clicked, this, Guarded(this, &TfrmOccurrenceForm::btnOkClick));
    m_date->setFocus();
    // As small as its fields: the base dialog's size is for larger windows.
    adjustSize();
    resize(std::max(width(), 360), sizeHint().height());
}

void TfrmOccurrenceForm::FormKeyDown(QKeyEvent *event)
{
    // Escape closes without saving, before the base key handling sees it.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TTBas::FormKeyDown(event);
}

void TfrmOccurrenceForm::btnOkClick()
{
    Money amount;
    if (!Money::parseAmount(m_amount->text().trimmed(), &amount)) {
        ShowMessageBox(this, TfrmPaymentEditForm::AmountFormatText(), 1);
        m_amount->setFocus();
        return;
    }
    // Zero and negative amounts are refused, with the same texts as the item editor.
    if (amount <= Money()) {
        ShowMessageBox(this, TfrmPaymentEditForm::AmountNotAboveZeroText(), 1);
        m_amount->setFocus();
        return;
    }
    m_state.ActualDate = m_date->date();
    m_state.ActualAmount = amount;
    m_state.Note = m_note->text();
    try {
        // A null m_seen tells the book that the list showed no state for this occurrence.
        OccurrenceBook::SaveOver(m_adc, m_state, m_seen ? &*m_seen : nullptr);
    } catch (const RowConflict &) {
        // Set before rethrowing, so the opener can tell the list is out of date after the guard
        // has reported the error.
        m_refused = true;
        throw;
    }
    accept();
}
