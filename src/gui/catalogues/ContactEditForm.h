#pragma once

#include "gui/base/EditForm.h"

#include <memory>

namespace Ui {
class frmContactEditForm;
}

class QLineEdit;
class QTabWidget;
class Query;

// Modal editor of one contact of the address book: Mode 1 appends a new
// contact (the summary page is not offered), Mode 0 edits the contact whose
// ContactID is KeyValue and opens on its summary. Every column of the row is
// bound to a field; nothing is required.
class TfrmContactEditForm : public TEditForm
{
    Q_OBJECT
public:
    explicit TfrmContactEditForm(QWidget *parent = nullptr);
    ~TfrmContactEditForm() override;

    // A name part changed: the display name becomes first, middle and last
    // joined by one blank each, empty parts included.
    void edtFirstChange();

    QTabWidget *pgContact() const;
    QLineEdit *edtFirst() const;
    QLineEdit *edtMiddle() const;
    QLineEdit *edtLast() const;
    QLineEdit *edtDisplay() const;
    Query *aq_Data() const { return m_aqData; }

protected:
    Query *RowQuery() const override { return m_aqData; }
    void OpenRow() override;
    QString CancelQuestion() const override;

private:
    std::unique_ptr<Ui::frmContactEditForm> m_ui;
    Query *m_aqData;
    // The stored row is being put into the fields: its display name stays.
    bool m_loading = false;
};
