#pragma once

#include "gui/base/ListWindow.h"

// The account list (module code "0101"): the accounts of the open book with
// new/edit through the account editor and a name search. Account codes are
// text.
class TfrmAccountListForm : public TListWindow
{
    Q_OBJECT
public:
    TfrmAccountListForm(QWidget *owner, const QString &mode);

    static ListWindowDescription Description();
};
