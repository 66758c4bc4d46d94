/*
 * Supplier edit form: the shared party edit form, built with the supplier texts.
 */
#include "SupplierEditForm.h"

TfrmSupplierEditForm::TfrmSupplierEditForm(QWidget *parent)
    : TPartyEditForm(parent, SupplierTexts())
{
}
