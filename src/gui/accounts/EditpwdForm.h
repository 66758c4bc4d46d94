#pragma once

#include "gui/base/WinStyleForm.h"

#include <memory>

namespace Ui {
class frmEditpwdForm;
}

class Connection;

// Changes the password of the open book in the registry.
class TfrmEditpwdForm : public TfrmWinStyleForm
{
    Q_OBJECT
public:
    explicit TfrmEditpwdForm(QWidget *parent = nullptr);
    ~TfrmEditpwdForm() override;

    void FormShow() override;
    void btnOkClick();

    // The question before an empty new password removes the book's password,
    // and the answers after.
    static QString RemovePasswordQuestion();
    static QString PasswordRemovedText();
    static QString NoPasswordToRemoveText();

protected:
    void FormKeyDown(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::frmEditpwdForm> m_ui;
    Connection *m_adc;
};
