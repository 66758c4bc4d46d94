/*
 * Describes the group list to the generic list window: the statement of its rows, its captions and
 * messages, the buttons it shows, the editor for new and edit, and the search dialog. The
 * constructor hands this description straight to the base class.
 */
#include "gui/payments/GroupListForm.h"

#include "gui/payments/GroupEditForm.h"

#include "core/statements/GroupStatements.h"
#include "gui/payments/GroupQueryForm.h"

using namespace Qt::Literals::StringLiterals;

TfrmgroupListForm::TfrmgroupListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

// Static, because the constructor needs the description in its base initializer, before the window
// exists.
ListWindowDescription TfrmgroupListForm::Description()
{
    ListWindowDescription d;
    d.componentName = u"frmgroupListForm"_s;
    d.source = GroupStatements::GroupList();
    d.caption = u"group List"_s;
    d.title = u"Group list"_s;
    d.subtitle = u"Grouped and filtered for categorization"_s;
    d.pageCaption = u"List"_s;
    d.picture = QStyle::SP_FileDialogListView;
    d.visibleButtons = {ListButton::New, ListButton::Edit, ListButton::Delete, ListButton::Search, ListButton::Close};
    d.recordCountText = u"Record count:%N."_s;
    d.scrollText = u" Total %N records,the current record%K"_s;
    d.noData = {u"No Data"_s, u"message"_s};
    d.noSelection = {u"Select the record to be deleted"_s, u"message"_s};
    d.deleteQuestion = {u"do you want to delete the record?\r\r"_s, u"message"_s};
    d.inUse = {u"To remove the group is occupied!"_s, u"Message"_s};
    // New and Edit both open TfrmGroupEditForm, and each search builds a fresh query dialog owned
    // through unique_ptr.
    d.editor = EditorOf<TfrmGroupEditForm>();
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmGroupQueryForm>(owner); };
    return d;
}
