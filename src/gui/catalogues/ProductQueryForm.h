#pragma once

#include "gui/base/QueryForm.h"

// The fields of the product search: name and model.
QList<SearchField> ProductSearchFields();
// The product search's clauses: a pattern for the name and one for the model,
// each only when given.
SqlClause ProductQueryWhereText(const QString &productName, const QString &model);

// Search dialog of the product list.
class TfrmProductQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmProductQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtID() const { return SearchEdit(0); }
    QLineEdit *edtXH() const { return SearchEdit(1); }
};
