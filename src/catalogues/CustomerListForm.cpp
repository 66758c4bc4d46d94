/*
 * Customer list window: it starts from the shared party list description built from the customer
 * texts, then replaces the button set, the editor and the search dialog with customer ones.
 */
#include "CustomerListForm.h"

#include "CatalogueDescriptions.h"
#include "CustomerEditForm.h"
#include "CustomerQueryForm.h"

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
    // Each call of this factory makes a new search dialog, owned by the returned unique_ptr.
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmCustomerQueryForm>(owner); };
    return d;
}
