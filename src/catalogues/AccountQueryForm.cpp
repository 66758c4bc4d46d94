/*
 * The account search dialog: on OK, btnOkClick turns the name in edtID into a where fragment,
 * stores it in WhereText for the caller and closes with accept.
 */
#include "AccountQueryForm.h"
#include "ui_AccountQueryForm.h"

#include "SqlText.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

QString AccountQueryWhereText(const QString &accountName)
{
    // An empty name gives an empty fragment and so no filter; otherwise the clause starts with "
    // and " to follow an existing condition.
    if (accountName.isEmpty())
        return QString();
    return u" and AccoutName like "_s + QuoteLike(accountName);
}

TfrmAccountQueryForm::TfrmAccountQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Search Account"_s), m_ui(std::make_unique<Ui::frmAccountQueryForm>())
{
    m_ui->setupUi(Panel2());
    setObjectName(u"frmAccountQueryForm"_s);
    setTabOrder(m_ui->edtID, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TfrmAccountQueryForm::btnOkClick);
}

TfrmAccountQueryForm::~TfrmAccountQueryForm() = default;

QLineEdit *TfrmAccountQueryForm::edtID() const
{
    return m_ui->edtID;
}

void TfrmAccountQueryForm::btnOkClick()
{
    WhereText = AccountQueryWhereText(m_ui->edtID->text());
    accept();
}
