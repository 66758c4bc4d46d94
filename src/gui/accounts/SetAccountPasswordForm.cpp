/*
 * Dialog that takes a password twice and on OK leaves the trimmed, agreed text in ChosenPassword.
 * Both fields empty asks a question first and then accepts with no password; a mismatch keeps the
 * dialog open.
 */
#include "gui/accounts/SetAccountPasswordForm.h"
#include "gui/base/Skin.h"
#include "ui_SetAccountPasswordForm.h"

#include "gui/base/Messages.h"

#include <QStyle>

using namespace Qt::Literals::StringLiterals;

TfrmSetAccountPasswordForm::TfrmSetAccountPasswordForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmSetAccountPasswordForm>())
{
    m_ui->setupUi(this);
    ApplySkin();
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TfrmSetAccountPasswordForm::btnOkClick);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmSetAccountPasswordForm::cancel);
    // Enter moves from the password to its confirmation, and there runs OK.
    connect(m_ui->edtPwd, &QLineEdit::returnPressed, this, [this] {
        m_ui->edtConfirm->setFocus(Qt::TabFocusReason);
        m_ui->edtConfirm->selectAll();
    });
    connect(m_ui->edtConfirm, &QLineEdit::returnPressed, m_ui->btnOk, &QPushButton::click);
}

TfrmSetAccountPasswordForm::~TfrmSetAccountPasswordForm() = default;

void TfrmSetAccountPasswordForm::btnOkClick()
{
    // Tested on the untrimmed text: two fields holding only blanks are not this case. They pass
    // the check below and give an empty password once trimmed.
    if (m_ui->edtPwd->text().isEmpty() && m_ui->edtConfirm->text().isEmpty()) {
        if (ShowMessageBox(this, u"Set of books does not set the password to confirm?"_s, 2)) {
            ChosenPassword.clear();
            accept();
        }
        return;
    }
    const QString password = m_ui->edtPwd->text().trimmed();
    // Both sides are trimmed before they are compared, so " abc" and "abc " match and give "abc".
    if (password != m_ui->edtConfirm->text().trimmed()) {
        ShowMessageBox(this, u"Password and Confirm Password inconsistent"_s, 1);
        return;
    }
    ChosenPassword = password;
    accept();
}

void TfrmSetAccountPasswordForm::cancel()
{
    reject();
}
