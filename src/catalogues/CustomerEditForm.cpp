/*
 * Customer edit form: the shared party edit form, built with the customer texts.
 */
#include "CustomerEditForm.h"

TfrmCustomerEditForm::TfrmCustomerEditForm(QWidget *parent)
    : TPartyEditForm(parent, CustomerTexts())
{
}
