/*
 * A modal prompt for the password of a book being opened: OK checks the trimmed entry against the
 * stored hash in ExpectedPassword and closes with Accepted only when it matches, while Cancel
 * rejects.
 */
#include "gui/accounts/EnterAccountPwdForm.h"
#include "gui/base/Skin.h"
#include "ui_EnterAccountPwdForm.h"

#include "core/accounts/PasswordHash.h"
#include "core/data/CurrentAccount.h"
#include "gui/base/Messages.h"

#include <QStyle>

using namespace Qt::Literals::StringLiterals;

TfrmEnterAccountPwdForm::TfrmEnterAccountPwdForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmEnterAccountPwdForm>())
{
    m_ui->setupUi(this);
    ApplySkin();
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TfrmEnterAccountPwdForm::btnOkClick);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmEnterAccountPwdForm::cancel);
    // Enter in the field runs OK.
    connect(m_ui->edtPwd, &QLineEdit::returnPressed, m_ui->btnOk, &QPushButton::click);
}

TfrmEnterAccountPwdForm::~TfrmEnterAccountPwdForm() = default;

void TfrmEnterAccountPwdForm::btnOkClick()
{
    const QString typed = m_ui->edtPwd->text().trimmed();
    if (!VerifyPassword(typed, ExpectedPassword)) {
        ShowMessageBox(this, u"Invalid Password!"_s, 1);
        m_ui->edtPwd->setFocus();
        // The wrong entry is selected so that the next typing replaces it.
        m_ui->edtPwd->selectAll();
        return;
    }
    // The plain text is kept because the change-password form compares its old-password field with
    // it.
    CurrentAccountPassword = typed;
    accept();
}

void TfrmEnterAccountPwdForm::cancel()
{
    reject();
}
