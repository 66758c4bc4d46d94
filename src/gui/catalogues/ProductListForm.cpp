/*
 * Describes the product list window for TListWindow. It starts from the shared Chinese catalogue
 * description and sets the window name, the product list statement, captions, icon, the product
 * editor used for new and edit, and a factory for its search dialog.
 */
#include "gui/catalogues/ProductListForm.h"

#include "gui/catalogues/CatalogueDescriptions.h"
#include "core/statements/CatalogueStatements.h"
#include "gui/catalogues/ProductEditForm.h"
#include "gui/catalogues/ProductQueryForm.h"

using namespace Qt::Literals::StringLiterals;

TfrmProductListForm::TfrmProductListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

ListWindowDescription TfrmProductListForm::Description()
{
    ListWindowDescription d = ChineseCatalogueDescription();
    d.componentName = u"frmProductListForm"_s;
    d.source = CatalogueStatements::ProductList();
    d.caption = u"产品资料"_s;
    d.title = u"产品资料"_s;
    d.subtitle = u"设置产品的常规信息，如名称、规格等。"_s;
    d.picture = QStyle::SP_FileDialogDetailedView;
    d.editor = EditorOf<TfrmProductEditForm>();
    // Each call makes a new search dialog, owned by the caller through the unique_ptr.
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmProductQueryForm>(owner); };
    return d;
}
