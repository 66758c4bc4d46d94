/*
 * Supplier editor: the shared party editor given the supplier texts.
 */
#include "gui/catalogues/SupplierEditForm.h"

TfrmSupplierEditForm::TfrmSupplierEditForm(QWidget *parent)
    : TPartyEditForm(parent, SupplierTexts())
{
}
