#include "gui/payments/SetCaptionForm.h"
#include "ui_SetCaptionForm.h"

#include "core/base/AppSettings.h"
#include "gui/base/FieldLimit.h"
#include "gui/base/Messages.h"

#include <QPushButton>
#include <QShowEvent>

using namespace Qt::Literals::StringLiterals;

TfrmSetCaptionForm::TfrmSetCaptionForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmSetCaptionForm>())
{
    m_ui->setupUi(this);
    // A title is one line of the report; a pasted page of text would be cut silently.
    LimitFieldLength(m_ui->edtCaption, TitleLength);
    setFixedSize(size());
    connect(m_ui->btnSave, &QPushButton::clicked, this, &TfrmSetCaptionForm::btnSaveClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TfrmSetCaptionForm::btnCloseClick);
}

TfrmSetCaptionForm::~TfrmSetCaptionForm() = default;

void TfrmSetCaptionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmSetCaptionForm::FormShow()
{
    m_ui->edtCaption->setText(ReportTitleSetting.get());
}

void TfrmSetCaptionForm::btnSaveClick()
{
    // A failed write must not be reported as saved; the dialog stays open.
    QString error;
    if (!ReportTitleSetting.set(m_ui->edtCaption->text(), &error)) {
        ShowErrorText(error);
        return;
    }
    ShowMessageBox(this, u"Operation is successful"_s, 1);
    accept();
}

void TfrmSetCaptionForm::btnCloseClick()
{
    reject();
}
