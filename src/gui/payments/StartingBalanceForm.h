#pragma once

#include "core/due/DueSchedule.h"
#include "gui/base/TTBas.h"

#include <memory>

namespace Ui {
class frmStartingBalanceForm;
}

class Connection;

// Sets or clears the book's starting balance: an amount and the date it is known for.
class TfrmStartingBalanceForm : public TTBas
{
    Q_OBJECT
public:
    TfrmStartingBalanceForm(Connection *adc, QWidget *parent = nullptr);
    ~TfrmStartingBalanceForm() override;

    Ui::frmStartingBalanceForm *ui() const { return m_ui.get(); }

    // Checks the fields, stores the balance and closes; a bad amount is named
    // and nothing is stored. May throw DbError (the guard sits in connect).
    void btnOkClick();
    // Whether characters typed into a date picker of this format can be (part of) a
    // date: digits in runs no longer than their part, and the format's separators.
    static bool TypedTextCanBeADate(const QString &typed, const QString &format);

protected:
    void FormKeyDown(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showEnabled();

    std::unique_ptr<Ui::frmStartingBalanceForm> m_ui;
    Connection *m_adc;
    // The starting balance as the form found it; the save is refused when it changed meanwhile.
    StartingBalance m_read;
    // Typed into the date since it last took the focus.
    QString m_typedDate;
    // The application's focus signal outlives the form's widgets: cut before they go.
    QMetaObject::Connection m_focusWatch;
};
