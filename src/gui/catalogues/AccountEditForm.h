#pragma once

#include "gui/base/EditForm.h"

#include <memory>

namespace Ui {
class frmAccountEditForm;
}

class DigitsValidator;
class QDateEdit;
class QLineEdit;
class Query;

// Creates one account of the open book or changes one. Mode 1 creates an
// account under the next free four-digit code, Mode 0 changes the account
// whose AccountID is KeyValue. The opening balance is a whole number entered
// with digits only; the creation date is written once, with the new account.
class TfrmAccountEditForm : public TEditForm
{
    Q_OBJECT
public:
    explicit TfrmAccountEditForm(QWidget *parent = nullptr);
    ~TfrmAccountEditForm() override;

    // The code a new account gets, chosen when the dialog opens.
    QString NewCode;

    QLineEdit *edtName() const;
    QLineEdit *edtStartValue() const;
    QLineEdit *edtRemark() const;
    QDateEdit *dtpCreateDate() const;
    Query *aq_Data() const { return m_aqData; }

protected:
    Query *RowQuery() const override { return m_aqData; }
    void OpenRow() override;
    bool ValidateRow() override;
    void WriteRow() override;
    void PostRow() override;
    QString CancelQuestion() const override;

private:
    std::unique_ptr<Ui::frmAccountEditForm> m_ui;
    Query *m_aqData;
    DigitsValidator *m_balanceDigits;
};
