/*
 * Customer editor: the party editor filled with the customer texts.
 */
#include "gui/catalogues/CustomerEditForm.h"

TfrmCustomerEditForm::TfrmCustomerEditForm(QWidget *parent)
    : TPartyEditForm(parent, CustomerTexts())
{
}
