#pragma once

#include "QueryForm.h"

#include <memory>

namespace Ui {
class frmAccountQueryForm;
}

class QLineEdit;

// The account search: a name pattern, or nothing for an empty name. The view
// offers the name under the column AccoutName.
QString AccountQueryWhereText(const QString &accountName);

// Search dialog of the account list: the name pattern handed back in WhereText.
class TfrmAccountQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmAccountQueryForm(QWidget *parent = nullptr);
    ~TfrmAccountQueryForm() override;

    void btnOkClick();

    QLineEdit *edtID() const;

private:
    std::unique_ptr<Ui::frmAccountQueryForm> m_ui;
};
