/*
 * Customer search dialog: a Chinese title, the customer search fields and Chinese button captions.
 */
#include "gui/catalogues/CustomerQueryForm.h"

#include "core/statements/CatalogueStatements.h"

using namespace Qt::Literals::StringLiterals;

TfrmCustomerQueryForm::TfrmCustomerQueryForm(QWidget *parent)
    : TQueryForm(parent, u"数据检索"_s, CatalogueStatements::CustomerSearchFields())
{
    setObjectName(u"frmCustomerQueryForm"_s);
    // Replaces the base form's button captions with their Chinese ones.
    UseChineseCaptions();
}
