/*
 * Account search dialog: the base query form with a title and the account search fields.
 */
#include "gui/catalogues/AccountQueryForm.h"

#include "core/statements/CatalogueStatements.h"

using namespace Qt::Literals::StringLiterals;

TfrmAccountQueryForm::TfrmAccountQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Search Account"_s, CatalogueStatements::AccountSearchFields())
{
    setObjectName(u"frmAccountQueryForm"_s);
}
