/*
 * Changes the password of the open book: the user types the old password and the new one twice,
 * and OK checks them in turn before anything is written. The old password is compared with
 * CurrentAccountPassword, the plain text kept when the book was opened, and the new one is stored
 * only as its hash. A server book gets the hash written into the book through the shared session
 * dm->adc. A book file gets it in its registry row through the form's own connection m_adc, which
 * is opened and closed around the update. An empty new password, once confirmed, removes the
 * book's password.
 */
#include "gui/accounts/EditpwdForm.h"
#include "ui_EditpwdForm.h"

#include "core/accounts/BookPassword.h"
#include "core/accounts/AccountRegistry.h"
#include "core/accounts/PasswordHash.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/data/Tdm.h"
#include "gui/base/Messages.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

// m_adc is parented to the form, so Qt deletes it with the form; it is only connected while OK
// updates the registry.
TfrmEditpwdForm::TfrmEditpwdForm(QWidget *parent)
    : TfrmWinStyleForm(parent), m_ui(std::make_unique<Ui::frmEditpwdForm>()), m_adc(new Connection(this))
{
    m_adc->setObjectName(u"adc"_s);
    m_ui->setupUi(Panel2());
    setObjectName(u"frmEditpwdForm"_s);
    setWindowTitle(u"Change password"_s);
    Label1()->setText(u"Introduction"_s);
    Label2()->setText(u"Change Account  password"_s);
    btnOk()->setText(u"OK"_s);
    btnCancel()->setText(u"Cancel"_s);
    // Tab runs from the confirmation field to OK and then to Cancel.
    setTabOrder(m_ui->edtNewPwdRepeat, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TfrmEditpwdForm::btnOkClick);
}

TfrmEditpwdForm::~TfrmEditpwdForm() = default;

QString TfrmEditpwdForm::RemovePasswordQuestion()
{
    return u"The new password is empty. Remove the password of this book, so that it opens without one?"_s;
}

QString TfrmEditpwdForm::PasswordRemovedText()
{
    return u"Password removed: the book now opens without a password."_s;
}

QString TfrmEditpwdForm::NoPasswordToRemoveText()
{
    return u"The book has no password. Type the new password in both fields."_s;
}

void TfrmEditpwdForm::FormShow()
{
    TfrmWinStyleForm::FormShow();
    // Shows the ID followed by the name in brackets, for example 3[Home].
    m_ui->lblID->setText(CurrentAccountID + u'[' + CurrentAccountName + u']');
}

void TfrmEditpwdForm::FormKeyDown(QKeyEvent *event)
{
    // Enter in a field before the confirmation only moves on: running OK there
    // would take the empty new fields as "remove the password".
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *field = focusWidget();
    if (enter && (field == m_ui->edtOldPwd || field == m_ui->edtNewpwd)) {
        SelectNextControl();
        return;
    }
    TfrmWinStyleForm::FormKeyDown(event);
}

void TfrmEditpwdForm::btnOkClick()
{
    // The password belongs to the book: a session that may not write the book
    // may not change it either.
    if (SessionReadOnly()) {
        ShowMessageBox(this, dm->adc->readOnlyRefusal(), 1);
        return;
    }
    // The trimmed entry must equal the plain password kept for the open book; for a book without
    // one, an empty field matches.
    if (m_ui->edtOldPwd->text().trimmed() != CurrentAccountPassword) {
        ShowMessageBox(this, u"old password is invalid!"_s, 1);
        m_ui->edtOldPwd->setFocus();
        return;
    }
    // Compared untrimmed, so the two entries must match exactly, though only the trimmed text is
    // saved.
    if (m_ui->edtNewpwd->text() != m_ui->edtNewPwdRepeat->text()) {
        ShowMessageBox(this, u"New Password and Confirm Password inconsistent"_s, 1);
        m_ui->edtNewPwdRepeat->setFocus();
        return;
    }
    // An entry of spaces only counts as empty, and so as removing the password.
    const QString password = m_ui->edtNewpwd->text().trimmed();
    if (password.isEmpty()) {
        if (CurrentAccountPassword.isEmpty()) {
            ShowMessageBox(this, NoPasswordToRemoveText(), 1);
            m_ui->edtNewpwd->setFocus();
            return;
        }
        if (!ShowMessageBox(this, RemovePasswordQuestion(), 2)) {
            m_ui->edtNewpwd->setFocus();
            return;
        }
    }
    // A server book keeps its password itself, for every computer that opens it.
    if (dm && dm->adc && dm->adc->engine() == Connection::Engine::Server) {
        // The hash goes into the book through the shared session; a DbError is reported and the
        // form stays open with CurrentAccountPassword unchanged.
        try {
            WriteBookPassword(dm->adc, HashPassword(password));
        } catch (const DbError &e) {
            ShowMessageBox(this, u"Message:\r\r"_s + dm->adc->failure(e).text(), 1);
            return;
        }
        ShowMessageBox(this, password.isEmpty() ? PasswordRemovedText() : u"Password changed successfully!"_s, 1);
        // Updated only after the write succeeded, so a later change compares against the new
        // password.
        CurrentAccountPassword = password;
        accept();
        return;
    }
    try {
        // The registry is opened on the form's own connection, apart from the book's session.
        OpenRegistry(m_adc);
    } catch (const DbError &e) {
        ShowMessageBox(nullptr, u"Message:\r\r"_s + e.text(), 1);
        return;
    }
    try {
        // Execute gives the number of rows changed. None means no row has this ID, and the throw
        // sends that case through the same catch that closes the connection.
        if (m_adc->Execute(UpdatePasswordSql(HashPassword(password), CurrentAccountID)) < 1)
            throw DbError(u"The account %1[%2] is not in the registry."_s.arg(CurrentAccountID, CurrentAccountName));
    } catch (const DbError &e) {
        m_adc->Close();
        ShowMessageBox(this, u"Message:\r\r"_s + e.text(), 1);
        return;
    }
    ShowMessageBox(this, password.isEmpty() ? PasswordRemovedText() : u"Password changed successfully!"_s, 1);
    CurrentAccountPassword = password;
    m_adc->Close();
    accept();
}
