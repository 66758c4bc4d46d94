/*
 * Supplier list window: the shared party list description built from the supplier texts, with only
 * the editor replaced.
 */
#include "SupplierListForm.h"

#include "CatalogueDescriptions.h"
#include "SupplierEditForm.h"

TfrmSupplierListForm::TfrmSupplierListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

ListWindowDescription TfrmSupplierListForm::Description()
{
    ListWindowDescription d = PartyListDescription(SupplierTexts());
    d.editor = EditorOf<TfrmSupplierEditForm>();
    return d;
}
