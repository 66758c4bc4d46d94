/*
 * Product list window. Unlike the party lists, its whole description is filled in here: the view
 * and table, the key column, the captions, the buttons and their labels, the texts for counts and
 * messages, the edit form and the search dialog.
 */
#include "ProductListForm.h"

#include "ProductEditForm.h"
#include "ProductQueryForm.h"

using namespace Qt::Literals::StringLiterals;

TfrmProductListForm::TfrmProductListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

ListWindowDescription TfrmProductListForm::Description()
{
    ListWindowDescription d;
    d.componentName = u"frmProductListForm"_s;
    d.viewName = u"product"_s;
    d.tableName = u"product"_s;
    d.keyField = u"产品编码"_s;
    d.caption = u"产品资料"_s;
    d.title = u"产品资料"_s;
    d.subtitle = u"设置产品的常规信息，如名称、规格等。"_s;
    d.pageCaption = u"列表"_s;
    d.picture = QStyle::SP_FileDialogDetailedView;
    // Only these five buttons are shown, and the caption map below labels the same five.
    d.visibleButtons = {ListButton::New, ListButton::Edit, ListButton::Delete, ListButton::Search, ListButton::Close};
    d.buttonCaptions = {{ListButton::New, u"添加(&A)"_s},
                        {ListButton::Edit, u"修改(&E)"_s},
                        {ListButton::Delete, u"删除(&D)"_s},
                        {ListButton::Search, u"查询(&Q)"_s},
                        {ListButton::Close, u"关闭(&C)"_s}};
    // %N and %K are left in the text for the list window to replace.
    d.recordCountText = u"记录数:%N条."_s;
    d.scrollText = u" 共【%N】条数据,第【%K】条。"_s;
    d.noData = {u"无数据"_s, u"提示信息"_s};
    // Each message is a pair: the text first, then the title of its box.
    d.noSelection = {u"请选择要删除 的数据?"_s, u"提示信息"_s};
    d.deleteQuestion = {u"确实要删除此记录吗?\r\r"_s, u"提示信息"_s};
    // The editor and the query dialog are the product forms. A new search dialog is made for each
    // call.
    d.editor = EditorOf<TfrmProductEditForm>();
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmProductQueryForm>(owner); };
    return d;
}
