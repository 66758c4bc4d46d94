/*
 * Customer search dialog. Pressing OK turns the name typed into the single field into a SQL
 * condition fragment, stores it in WhereText and closes the dialog as accepted. The caller appends
 * WhereText to its own query.
 */
#include "CustomerQueryForm.h"
#include "ui_CustomerQueryForm.h"

#include "SqlText.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

QString CustomerQueryWhereText(const QString &customerName)
{
    // An empty name gives an empty fragment, so the caller's query gains no condition.
    if (customerName.isEmpty())
        return QString();
    // The leading " and " lets the fragment follow an existing condition; QuoteLike supplies the
    // quoted pattern.
    return u" and 客户名称 like "_s + QuoteLike(customerName);
}

TfrmCustomerQueryForm::TfrmCustomerQueryForm(QWidget *parent)
    : TQueryForm(parent, u"数据检索"_s), m_ui(std::make_unique<Ui::frmCustomerQueryForm>())
{
    // The generated widgets are placed inside the base form's Panel2, not directly on the dialog.
    m_ui->setupUi(Panel2());
    setObjectName(u"frmCustomerQueryForm"_s);
    Label1()->setText(u"功能介绍"_s);
    btnOk()->setText(u"确定(&Ent)"_s);
    btnCancel()->setText(u"关闭(&ESC)"_s);
    // Tab moves from the name field to OK and then to Cancel.
    setTabOrder(m_ui->edtID, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TfrmCustomerQueryForm::btnOkClick);
}

TfrmCustomerQueryForm::~TfrmCustomerQueryForm() = default;

QLineEdit *TfrmCustomerQueryForm::edtID() const
{
    return m_ui->edtID;
}

void TfrmCustomerQueryForm::btnOkClick()
{
    WhereText = CustomerQueryWhereText(m_ui->edtID->text());
    accept();
}
