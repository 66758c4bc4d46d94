/*
 * Builds the customer list from the party list description, adding back search, the customer
 * editor and the customer search dialog.
 */
#include "gui/catalogues/CustomerListForm.h"

#include "gui/catalogues/CatalogueDescriptions.h"
#include "gui/catalogues/CustomerEditForm.h"
#include "gui/catalogues/CustomerQueryForm.h"

TfrmCustomerListForm::TfrmCustomerListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

ListWindowDescription TfrmCustomerListForm::Description()
{
    ListWindowDescription d = PartyListDescription(CustomerTexts());
    // Customers are searched by name, like products.
    d.visibleButtons = ChineseCatalogueDescription().visibleButtons;
    d.editor = EditorOf<TfrmCustomerEditForm>();
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmCustomerQueryForm>(owner); };
    return d;
}
