/*
 * Declares the address-book search dialog and its name-part edits.
 */
#pragma once

#include "gui/base/QueryForm.h"

// Search dialog of the address book.
class TfrmContactQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmContactQueryForm(QWidget *parent = nullptr);

    // Edits go by position: 0 first, 1 middle, 2 last.
    QLineEdit *edtFirst() const { return SearchEdit(0); }
    QLineEdit *edtMiddle() const { return SearchEdit(1); }
    QLineEdit *edtLast() const { return SearchEdit(2); }
};
