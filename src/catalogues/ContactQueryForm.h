#pragma once

#include "QueryForm.h"

#include <memory>

namespace Ui {
class frmContactQueryForm;
}

class QLineEdit;

// The contact search's clauses: a pattern for each name part that is not
// empty, in the order first, middle, last.
QString ContactQueryWhereText(const QString &first, const QString &middle, const QString &last);

// Search dialog of the address book: parts of the first, middle and last name,
// handed back in WhereText.
class TfrmContactQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmContactQueryForm(QWidget *parent = nullptr);
    ~TfrmContactQueryForm() override;

    void btnOkClick();

    QLineEdit *edtFirst() const;
    QLineEdit *edtMiddle() const;
    QLineEdit *edtLast() const;

private:
    std::unique_ptr<Ui::frmContactQueryForm> m_ui;
};
