/*
 * Edits one group's name through the row query that the base edit form opens, validates and posts.
 * OpenRow reads either a blank row or the row keyed by KeyValue into the name field. ValidateRow
 * refuses a name of blanks, and WriteRow copies the field back into the query.
 */
#include "gui/payments/GroupEditForm.h"
#include "ui_GroupEditForm.h"

#include "core/statements/GroupStatements.h"

#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/base/FieldLimit.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

// When dm is null the query gets no connection, so the form can still be built without a data
// module.
TfrmGroupEditForm::TfrmGroupEditForm(QWidget *parent)
    : TEditForm(parent),
      m_ui(std::make_unique<Ui::frmGroupEditForm>()),
      m_aqData(new Query(dm ? dm->adc : nullptr, this))
{
    m_ui->setupUi(this);
    m_aqData->setObjectName(u"aq_Data"_s);
    BindButtons(m_ui->Button1, m_ui->Button2);
    // The editor is capped at GroupNameLength (50) characters so a typed name fits the column.
    LimitFieldLength(m_ui->edtGroupName, GroupNameLength);
}

TfrmGroupEditForm::~TfrmGroupEditForm() = default;

QLineEdit *TfrmGroupEditForm::edtGroupName() const
{
    return m_ui->edtGroupName;
}

void TfrmGroupEditForm::OpenRow()
{
    // Mode 1 opens a blank row for appending, and the field is cleared because a blank row has no
    // name to show.
    if (Mode == 1) {
        OpenRowQuery(GroupStatements::BlankGroup());
        m_ui->edtGroupName->clear();
    } else {
        OpenRowQuery(GroupStatements::Group(KeyValue));
        // In any other mode the stored name of the group whose key is KeyValue fills the field.
        m_ui->edtGroupName->setText(m_aqData->text(u"GroupName"_s));
    }
    ApplyInputMethod(m_ui->pelMain);
    m_ui->edtGroupName->setFocus();
}

bool TfrmGroupEditForm::ValidateRow()
{
    // A name of blanks only would be an empty group name in the lists.
    if (m_ui->edtGroupName->text().trimmed().isEmpty()) {
        ShowPlainMessage(this, u"Please enter group name!"_s, u"Message"_s, QMessageBox::Information);
        m_ui->edtGroupName->setFocus();
        return false;
    }
    return true;
}

void TfrmGroupEditForm::WriteRow()
{
    // The text is written untrimmed; ValidateRow only checked that it is not all blanks.
    m_aqData->setValue(u"GroupName"_s, m_ui->edtGroupName->text());
}

QString TfrmGroupEditForm::CancelQuestion() const
{
    return u"Do you wish to cancel the operation?"_s;
}
