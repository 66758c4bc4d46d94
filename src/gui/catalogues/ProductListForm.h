#pragma once

#include "gui/base/ListWindow.h"

// The product catalogue (module code "0103"): products with new/edit through
// the product editor and a name and model search.
class TfrmProductListForm : public TListWindow
{
    Q_OBJECT
public:
    TfrmProductListForm(QWidget *owner, const QString &mode);

    static ListWindowDescription Description();
};
