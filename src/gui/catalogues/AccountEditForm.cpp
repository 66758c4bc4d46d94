#include "gui/catalogues/AccountEditForm.h"
#include "ui_AccountEditForm.h"

#include "core/statements/CatalogueStatements.h"

#include "core/data/NextCode.h"
#include "core/data/Query.h"
#include "core/data/SqlText.h"
#include "core/data/Tdm.h"
#include "core/values/DisplayFormat.h"
#include "core/values/Money.h"
#include "core/values/TextLimit.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/catalogues/DigitsValidator.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

TfrmAccountEditForm::TfrmAccountEditForm(QWidget *parent)
    : TEditForm(parent),
      m_ui(std::make_unique<Ui::frmAccountEditForm>()),
      m_aqData(new Query(dm ? dm->adc : nullptr, this))
{
    m_ui->setupUi(this);
    m_aqData->setObjectName(u"aq_Data"_s);
    // Dates look the same in the picker as in the lists.
    m_ui->dtpCreateDate->setDisplayFormat(PickerDateFormat());
    BindButtons(m_ui->Button1, m_ui->Button2);
    BindField(m_ui->edtName, u"AccountName"_s);
    BindField(m_ui->edtRemark, u"Remark"_s);
    // Only digits reach the opening balance, typed or pasted: a whole,
    // non-negative amount. Anything else is refused aloud, so the balance is
    // never a number other than the one given. The box waits for the field to
    // finish the edit it is refusing.
    m_balanceDigits = new DigitsValidator(m_ui->edtStartValue);
    connect(m_balanceDigits, &DigitsValidator::Refused, this, [this](const QString &text) {
        const QString shown = CharacterCount(text) > 20 ? LeftCharacters(text, 20) + u"…"_s : text;
        ShowMessageBox(this,
                       u"The opening balance takes the digits 0 to 9 only: a whole amount without sign, "
                       "decimal point, separators or exponent. \"%1\" was not entered."_s.arg(shown),
                       1);
    }, Qt::QueuedConnection);
}

TfrmAccountEditForm::~TfrmAccountEditForm() = default;

QLineEdit *TfrmAccountEditForm::edtName() const
{
    return m_ui->edtName;
}

QLineEdit *TfrmAccountEditForm::edtStartValue() const
{
    return m_ui->edtStartValue;
}

QLineEdit *TfrmAccountEditForm::edtRemark() const
{
    return m_ui->edtRemark;
}

QDateEdit *TfrmAccountEditForm::dtpCreateDate() const
{
    return m_ui->dtpCreateDate;
}

void TfrmAccountEditForm::OpenRow()
{
    if (Mode == 1) {
        NewCode = GetNextCode(u"xt_tc_account"_s, u"AccountID"_s, 4, {});
        OpenRowQuery(CatalogueStatements::BlankAccount());
        m_ui->dtpCreateDate->setDate(QDate::currentDate());
    } else {
        OpenRowQuery(CatalogueStatements::Account(KeyValue));
        const QDate created = m_aqData->value(u"CreateDate"_s).toDate();
        m_ui->dtpCreateDate->setDate(created.isValid() ? created : QDate::currentDate());
    }
    LoadBoundFields();
    const QVariant balance = m_aqData->value(u"BeginBalance"_s);
    m_balanceDigits->SetText(balance.isNull() ? QString() : balance.value<Money>().toString());
    ApplyInputMethod(m_ui->pelMain);
    m_ui->edtName->setFocus();
}

bool TfrmAccountEditForm::ValidateRow()
{
    const QString balance = m_ui->edtStartValue->text();
    Money amount;
    if (!balance.isEmpty() && !Money::parseAmount(balance, &amount)) {
        ShowMessageBox(this, u"Please input an opening balance below 100,000,000,000,000!"_s, 1);
        m_ui->edtStartValue->setFocus();
        return false;
    }
    return true;
}

void TfrmAccountEditForm::WriteRow()
{
    WriteBoundFields();
    // An account opened without a balance starts at zero.
    Money amount;
    Money::parseAmount(m_ui->edtStartValue->text(), &amount);
    m_aqData->setValue(u"BeginBalance"_s, QVariant::fromValue(amount));
    // The code and the creation date are the account's for good.
    if (Mode == 1) {
        m_aqData->setValue(u"AccountID"_s, NewCode);
        m_aqData->setValue(u"CreateDate"_s, m_ui->dtpCreateDate->date());
    }
}

void TfrmAccountEditForm::PostRow()
{
    if (Mode != 1) {
        TEditForm::PostRow();
        return;
    }
    // Someone adding an account at the same time may have taken the code shown.
    NewCode = PostWithNextCode(m_aqData, u"xt_tc_account"_s, u"AccountID"_s, 4, {});
}

QString TfrmAccountEditForm::CancelQuestion() const
{
    return u"Do you wish to cancel the operation?"_s;
}
