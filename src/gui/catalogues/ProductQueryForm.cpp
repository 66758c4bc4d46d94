/*
 * Search dialog of the product list, with search fields from the product statement layer and
 * Chinese captions.
 */
#include "gui/catalogues/ProductQueryForm.h"

#include "core/statements/CatalogueStatements.h"

using namespace Qt::Literals::StringLiterals;

TfrmProductQueryForm::TfrmProductQueryForm(QWidget *parent)
    : TQueryForm(parent, u"数据检索"_s, CatalogueStatements::ProductSearchFields())
{
    setObjectName(u"frmProductQueryForm"_s);
    UseChineseCaptions();
}
