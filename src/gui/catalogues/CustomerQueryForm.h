#pragma once

#include "gui/base/QueryForm.h"

// The field of the customer search: the name.
QList<SearchField> CustomerSearchFields();
// The customer search: a name pattern, or nothing for an empty name.
SqlClause CustomerQueryWhereText(const QString &customerName);

// Search dialog of the customer list, built like the product search.
class TfrmCustomerQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmCustomerQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtID() const { return SearchEdit(0); }
};
