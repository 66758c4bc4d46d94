/*
 * Builds the two PartyTexts sets that the shared party list and editor take, one for suppliers and
 * one for customers. Each holds its list statement, name column, window object names, captions and
 * the messages of the editor. The two sets differ only in these values, field for field.
 */
#include "gui/catalogues/PartyTexts.h"

#include "core/statements/CatalogueStatements.h"

using namespace Qt::Literals::StringLiterals;

PartyTexts SupplierTexts()
{
    PartyTexts t;
    t.source = CatalogueStatements::SupplierList();
    t.nameField = u"供方名称"_s;
    t.listName = u"frmSupplierListForm"_s;
    t.editorName = u"frmSupplierEditForm"_s;
    t.caption = u"供方资料"_s;
    t.subtitle = u"设置供方的常规信息，如名称、联系方式等。"_s;
    t.registerPage = u"供方资料登记"_s;
    t.nameMissing = u"请输入供方名称!"_s;
    t.cancelQuestion = u"是否取消供方资料登记操作?"_s;
    return t;
}

PartyTexts CustomerTexts()
{
    PartyTexts t;
    t.source = CatalogueStatements::CustomerList();
    t.nameField = u"客户名称"_s;
    t.listName = u"frmCustomerListForm"_s;
    t.editorName = u"frmCustomerEditForm"_s;
    t.caption = u"客户资料"_s;
    t.subtitle = u"设置客户的常规信息，如名称、联系方式等。"_s;
    t.registerPage = u"客户资料登记"_s;
    t.nameMissing = u"请输入客户名称!"_s;
    t.cancelQuestion = u"是否取消客户资料登记操作?"_s;
    return t;
}
