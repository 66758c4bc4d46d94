/*
 * Builds the starting descriptions of the Chinese catalogue lists: shared texts, button set and
 * captions. The party variant adds names and source from PartyTexts.
 */
#include "gui/catalogues/CatalogueDescriptions.h"

using namespace Qt::Literals::StringLiterals;

ListWindowDescription ChineseCatalogueDescription()
{
    ListWindowDescription d;
    d.pageCaption = u"列表"_s;
    d.visibleButtons = {ListButton::New, ListButton::Edit, ListButton::Delete, ListButton::Search, ListButton::Close};
    // The letter after & is each button's Alt shortcut.
    d.buttonCaptions = {
        {ListButton::New, u"添加(&A)"_s},
        {ListButton::Edit, u"修改(&E)"_s},
        {ListButton::Delete, u"删除(&D)"_s},
        {ListButton::Search, u"查询(&Q)"_s},
        {ListButton::Close, u"关闭(&C)"_s},
    };
    d.recordCountText = u"记录数:%N条."_s;
    d.scrollText = u" 共【%N】条数据,第【%K】条。"_s;
    d.noData = {u"无数据"_s, u"提示信息"_s};
    // The blank before 的 is the catalogue lists' own text.
    d.noSelection = {u"请选择要删除 的数据?"_s, u"提示信息"_s};
    d.deleteQuestion = {u"确实要删除此记录吗?\r\r"_s, u"提示信息"_s};
    return d;
}

ListWindowDescription PartyListDescription(const PartyTexts &texts)
{
    ListWindowDescription d = ChineseCatalogueDescription();
    d.componentName = texts.listName;
    d.source = texts.source;
    d.caption = texts.caption;
    // The title repeats the caption; PartyTexts gives no separate title.
    d.title = texts.caption;
    d.subtitle = texts.subtitle;
    // Party lists drop Search; a member with its own search, as the customer list, puts the full
    // set back.
    d.visibleButtons.removeAll(ListButton::Search);
    return d;
}
