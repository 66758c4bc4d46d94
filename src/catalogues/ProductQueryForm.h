#pragma once

#include "QueryForm.h"

#include <memory>

namespace Ui {
class frmProductQueryForm;
}

class QLineEdit;

// The product search: a pattern for the name and one for the model, each left
// out when its text is empty.
QString ProductQueryWhereText(const QString &productName, const QString &model);

// Search dialog of the product list: name and model patterns handed back in WhereText.
class TfrmProductQueryForm : public TQueryForm
{
    Q_OBJECT
public:
    explicit TfrmProductQueryForm(QWidget *parent = nullptr);
    ~TfrmProductQueryForm() override;

    void btnOkClick();

    QLineEdit *edtID() const;
    QLineEdit *edtXH() const;

private:
    std::unique_ptr<Ui::frmProductQueryForm> m_ui;
};
