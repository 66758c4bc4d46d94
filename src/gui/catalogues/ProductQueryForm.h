#pragma once

#include "gui/base/QueryForm.h"

// Search dialog of the product list.
class TfrmProductQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmProductQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtID() const { return SearchEdit(0); }
    QLineEdit *edtXH() const { return SearchEdit(1); }
};
