#pragma once

#include "gui/base/QueryForm.h"

// Search dialog of the account list.
class TfrmAccountQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmAccountQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtID() const { return SearchEdit(0); }
};
