#pragma once

#include "gui/base/ListWindow.h"

// The group list (module code "0102"): groups with new/edit through the group
// editor, a name search, and a delete that keeps groups that items still use.
class TfrmgroupListForm : public TListWindow
{
    Q_OBJECT
public:
    TfrmgroupListForm(QWidget *owner, const QString &mode);

    static ListWindowDescription Description();
};
