#include "CustomerListForm.h"

#include "CustomerEditForm.h"
#include "CustomerQueryForm.h"
#include "PartyListDescription.h"

TfrmCustomerListForm::TfrmCustomerListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

ListWindowDescription TfrmCustomerListForm::Description()
{
    ListWindowDescription d = PartyListDescription(CustomerTexts());
    d.visibleButtons = {ListButton::New, ListButton::Edit, ListButton::Delete, ListButton::Search, ListButton::Close};
    d.editor = EditorOf<TfrmCustomerEditForm>();
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmCustomerQueryForm>(owner); };
    return d;
}
