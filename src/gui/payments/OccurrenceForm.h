#pragma once

#include "core/due/OccurrenceState.h"
#include "gui/base/TTBas.h"

#include <optional>

class Connection;
class QDateEdit;
class QLineEdit;
class QPushButton;

// Records what happened to one occurrence: "Paid…" (actual date, amount and a
// note) or "Change this occurrence…" (date and amount), both prefilled with
// the scheduled date and amount or the state stored before.
class TfrmOccurrenceForm : public TTBas
{
    Q_OBJECT
public:
    // kind is Paid or Changed; stored is the occurrence's state so far, if any.
    TfrmOccurrenceForm(Connection *adc, OccurrenceState::Kind kind, qint64 incId, QDate dueDate, Money amount,
                       const OccurrenceState *stored, QWidget *parent = nullptr);

    QDateEdit *dateField() const { return m_date; }
    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *noteField() const { return m_note; }
    QPushButton *okButton() const { return m_ok; }

    // Checks the fields and stores the state; a bad amount is named and
    // nothing is stored. May throw DbError (the guard sits in connect).
    void btnOkClick();
    // Someone else recorded the occurrence or deleted its item since the list
    // was read, and a save was refused: the list is out of date.
    bool refused() const { return m_refused; }

protected:
    void FormKeyDown(QKeyEvent *event) override;

private:
    Connection *m_adc;
    OccurrenceState m_state;
    // What the list showed when the form opened; none: no state.
    std::optional<OccurrenceState> m_seen;
    bool m_refused = false;
    QDateEdit *m_date;
    QLineEdit *m_amount;
    QLineEdit *m_note = nullptr;
    QPushButton *m_ok;
};
