#pragma once

#include "gui/base/QueryForm.h"

// The fields of the contact search: parts of the first, middle and last name.
QList<SearchField> ContactSearchFields();
// The contact search's clauses: a pattern for each name part that is not
// empty, in the order first, middle, last.
SqlClause ContactQueryWhereText(const QString &first, const QString &middle, const QString &last);

// Search dialog of the address book.
class TfrmContactQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmContactQueryForm(QWidget *parent = nullptr);

    QLineEdit *edtFirst() const { return SearchEdit(0); }
    QLineEdit *edtMiddle() const { return SearchEdit(1); }
    QLineEdit *edtLast() const { return SearchEdit(2); }
};
