#pragma once

#include "gui/base/QueryForm.h"

// Search dialog of the group list: a name pattern handed back in WhereText.
class TfrmGroupQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmGroupQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtGroupName() const { return SearchEdit(0); }
};
