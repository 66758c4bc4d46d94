#pragma once

#include "QueryForm.h"

#include <memory>

namespace Ui {
class frmCustomerQueryForm;
}

class QLineEdit;

// The customer search: a name pattern, or nothing for an empty name.
QString CustomerQueryWhereText(const QString &customerName);

// Search dialog of the customer list: a name pattern handed back in WhereText.
class TfrmCustomerQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmCustomerQueryForm(QWidget *parent = nullptr);
    ~TfrmCustomerQueryForm() override;

    void btnOkClick();

    QLineEdit *edtID() const;

private:
    std::unique_ptr<Ui::frmCustomerQueryForm> m_ui;
};
