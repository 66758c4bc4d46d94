#include "gui/catalogues/AccountQueryForm.h"

using namespace Qt::Literals::StringLiterals;

QList<SearchField> AccountSearchFields()
{
    return {{u"Account Name:"_s, u"edtID"_s, u" and AccoutName like "_s}};
}

SqlClause AccountQueryWhereText(const QString &accountName)
{
    return SearchWhereText(AccountSearchFields(), {accountName});
}

TfrmAccountQueryForm::TfrmAccountQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Search Account"_s, AccountSearchFields())
{
    setObjectName(u"frmAccountQueryForm"_s);
}
