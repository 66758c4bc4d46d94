#pragma once

#include "gui/base/EditForm.h"

#include <memory>

namespace Ui {
class frmGroupEditForm;
}

class QLineEdit;
class Query;

// Modal editor of one group: Mode 1 appends a new row, Mode 0 edits the row
// whose GroupID is KeyValue. Closes with OK only after the row is posted.
class TfrmGroupEditForm : public TEditForm
{
    Q_OBJECT
public:
    // Characters of a group name, as the book's column holds them.
    static constexpr int GroupNameLength = 50;

    explicit TfrmGroupEditForm(QWidget *parent = nullptr);
    ~TfrmGroupEditForm() override;

    QLineEdit *edtGroupName() const;
    Query *aq_Data() const { return m_aqData; }

protected:
    Query *RowQuery() const override { return m_aqData; }
    void OpenRow() override;
    bool ValidateRow() override;
    void WriteRow() override;
    QString CancelQuestion() const override;

private:
    std::unique_ptr<Ui::frmGroupEditForm> m_ui;
    Query *m_aqData;
};
