#pragma once

#include "gui/base/ListWindow.h"

// The supplier list (module code "0104"): suppliers with new/edit through the
// supplier editor; no search.
class TfrmSupplierListForm : public TListWindow
{
    Q_OBJECT
public:
    TfrmSupplierListForm(QWidget *owner, const QString &mode);

    static ListWindowDescription Description();
};
