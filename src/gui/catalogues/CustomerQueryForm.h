#pragma once

#include "gui/base/QueryForm.h"

// Search dialog of the customer list, built like the product search.
class TfrmCustomerQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmCustomerQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtID() const { return SearchEdit(0); }
};
