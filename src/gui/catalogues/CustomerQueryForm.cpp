#include "gui/catalogues/CustomerQueryForm.h"

using namespace Qt::Literals::StringLiterals;

QList<SearchField> CustomerSearchFields()
{
    return {{u"客户名称:"_s, u"edtID"_s, u" and 客户名称 like "_s}};
}

SqlClause CustomerQueryWhereText(const QString &customerName)
{
    return SearchWhereText(CustomerSearchFields(), {customerName});
}

TfrmCustomerQueryForm::TfrmCustomerQueryForm(QWidget *parent)
    : TQueryForm(parent, u"数据检索"_s, CustomerSearchFields())
{
    setObjectName(u"frmCustomerQueryForm"_s);
    UseChineseCaptions();
}
