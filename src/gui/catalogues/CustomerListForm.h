#pragma once

#include "gui/base/ListWindow.h"

// The customer list: customers, the buyers the contract form chooses from,
// with new/edit through the customer editor and a search by name.
class TfrmCustomerListForm : public TListWindow
{
    Q_OBJECT
public:
    TfrmCustomerListForm(QWidget *owner, const QString &mode);

    static ListWindowDescription Description();
};
