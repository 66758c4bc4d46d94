/*
 * A dialog that changes the current account's password. btnOkClick refuses read-only sessions,
 * checks the old password against CurrentAccountPassword and that the two new entries match, then
 * opens the registry on its own connection m_adc and writes the hash of the new password for
 * CurrentAccountID. CurrentAccountPassword changes only after the update touched a row, and m_adc
 * is closed on every path past a successful open.
 */
#include "EditpwdForm.h"
#include "ui_EditpwdForm.h"

#include "AccountRegistry.h"
#include "Connection.h"
#include "CurrentAccount.h"
#include "DbError.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "Tdm.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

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
    setTabOrder(m_ui->edtNewPwdRepeat, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TfrmEditpwdForm::btnOkClick);
}

TfrmEditpwdForm::~TfrmEditpwdForm() = default;

void TfrmEditpwdForm::FormShow()
{
    TfrmWinStyleForm::FormShow();
    m_ui->lblID->setText(CurrentAccountID + u'[' + CurrentAccountName + u']');
}

void TfrmEditpwdForm::btnOkClick()
{
    // The password belongs to the book: a session that may not write the book
    // may not change it either.
    if (SessionReadOnly()) {
        ShowMessageBox(this, dm->adc->readOnlyRefusal(), 1);
        return;
    }
    // The old password is compared after trimming the typed text.
    if (m_ui->edtOldPwd->text().trimmed() != CurrentAccountPassword) {
        ShowMessageBox(this, u"old password is invalid!"_s, 1);
        return;
    }
    // The entries are compared untrimmed while the stored password is trimmed, so "abc " typed
    // twice is saved as "abc".
    if (m_ui->edtNewpwd->text() != m_ui->edtNewPwdRepeat->text()) {
        ShowMessageBox(this, u"New Password and Confirm Password inconsistent"_s, 1);
        return;
    }
    const QString password = m_ui->edtNewpwd->text().trimmed();
    try {
        OpenRegistry(m_adc);
    } catch (const DbError &e) {
        ShowMessageBox(nullptr, u"Message:\r\r"_s + e.text(), 1);
        return;
    }
    try {
        // Fewer than one affected row means no account matched; it is raised as a DbError so the
        // same catch closes the connection and reports it.
        if (m_adc->Execute(UpdatePasswordSql(HashPassword(password), CurrentAccountID)) < 1)
            throw DbError(u"The account %1[%2] is not in the registry."_s.arg(CurrentAccountID, CurrentAccountName));
    } catch (const DbError &e) {
        m_adc->Close();
        ShowMessageBox(this, u"Message:\r\r"_s + e.text(), 1);
        return;
    }
    ShowMessageBox(this, u"Password changed successfully!"_s, 1);
    CurrentAccountPassword = password;
    m_adc->Close();
    accept();
}
