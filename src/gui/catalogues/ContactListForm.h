#pragma once

#include "gui/base/ListWindow.h"

// The address book (module code "0301"): contacts of the open book with
// new/edit through the contact editor and a search by name parts.
class TfrmContactListForm : public TListWindow
{
    Q_OBJECT
public:
    TfrmContactListForm(QWidget *owner, const QString &mode);

    static ListWindowDescription Description();
};
