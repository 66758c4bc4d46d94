#pragma once

#include "gui/base/EditForm.h"
#include "gui/catalogues/PartyTexts.h"

#include <memory>

namespace Ui {
class frmPartyEditForm;
}

class QLineEdit;
class QTabWidget;
class Query;

// Editor of one row of a party catalogue (suppliers, customers): the name and
// the address block on one page. Mode 1 appends a new row whose code the
// database numbers, Mode 0 edits the row whose code is KeyValue. The name,
// the account number and the tax number are required.
class TPartyEditForm : public TEditForm
{
    Q_OBJECT
public:
    ~TPartyEditForm() override;

    const PartyTexts &texts() const { return m_texts; }
    Query *aq_Data() const { return m_aqData; }
    QLineEdit *edtName() const;
    QTabWidget *pageControl() const;

protected:
    TPartyEditForm(QWidget *parent, PartyTexts texts);

    Query *RowQuery() const override { return m_aqData; }
    void OpenRow() override;
    bool ValidateRow() override;
    QString CancelQuestion() const override;

private:
    const PartyTexts m_texts;
    std::unique_ptr<Ui::frmPartyEditForm> m_ui;
    Query *m_aqData;
};
