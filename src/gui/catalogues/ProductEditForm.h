#pragma once

#include "gui/base/EditForm.h"

#include <memory>

namespace Ui {
class frmProductEditForm;
}

class QComboBox;
class QLineEdit;
class Query;

// Creates one product or changes one. Mode 1 appends a product (the book
// numbers it), Mode 0 changes the product whose 产品编码 is KeyValue. The unit
// is chosen from the book's units or typed.
class TfrmProductEditForm : public TEditForm
{
    Q_OBJECT
public:
    explicit TfrmProductEditForm(QWidget *parent = nullptr);
    ~TfrmProductEditForm() override;

    QLineEdit *edtName() const;
    QLineEdit *edtAddr() const;
    QComboBox *cboUnit() const;
    Query *aq_Data() const { return m_aqData; }

protected:
    Query *RowQuery() const override { return m_aqData; }
    void OpenRow() override;
    bool ValidateRow() override;
    QString CancelQuestion() const override;

private:
    // Offers the names of the units table in their order, none of them chosen.
    void LoadUnits();

    std::unique_ptr<Ui::frmProductEditForm> m_ui;
    Query *m_aqData;
};
