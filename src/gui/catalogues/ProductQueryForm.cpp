#include "gui/catalogues/ProductQueryForm.h"

using namespace Qt::Literals::StringLiterals;

QList<SearchField> ProductSearchFields()
{
    return {{u"产品名称:"_s, u"edtID"_s, u" and 产品名称 like "_s},
            {u"    型号:"_s, u"edtXH"_s, u" and 型号 like "_s}};
}

SqlClause ProductQueryWhereText(const QString &productName, const QString &model)
{
    return SearchWhereText(ProductSearchFields(), {productName, model});
}

TfrmProductQueryForm::TfrmProductQueryForm(QWidget *parent)
    : TQueryForm(parent, u"数据检索"_s, ProductSearchFields())
{
    setObjectName(u"frmProductQueryForm"_s);
    UseChineseCaptions();
}
