#pragma once

#include "gui/base/QueryForm.h"

// The field of the account search. The view offers the name under the column
// AccoutName.
QList<SearchField> AccountSearchFields();
// The account search: a name pattern, or nothing for an empty name.
SqlClause AccountQueryWhereText(const QString &accountName);

// Search dialog of the account list.
class TfrmAccountQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmAccountQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtID() const { return SearchEdit(0); }
};
