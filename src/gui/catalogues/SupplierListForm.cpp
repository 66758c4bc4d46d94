/*
 * Supplier list window: the shared party list description built from the supplier texts, with the
 * supplier editor set for new and edit.
 */
#include "gui/catalogues/SupplierListForm.h"

#include "gui/catalogues/CatalogueDescriptions.h"
#include "gui/catalogues/SupplierEditForm.h"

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
