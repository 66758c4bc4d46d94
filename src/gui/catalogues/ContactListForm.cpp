/*
 * Fills the description that TListWindow builds the address book from: the contact list statement,
 * English texts, six buttons, the contact editor and the contact search dialog.
 */
#include "gui/catalogues/ContactListForm.h"

#include "gui/catalogues/ContactEditForm.h"
#include "core/statements/ContactStatements.h"
#include "gui/catalogues/ContactQueryForm.h"

using namespace Qt::Literals::StringLiterals;

TfrmContactListForm::TfrmContactListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

ListWindowDescription TfrmContactListForm::Description()
{
    ListWindowDescription d;
    d.componentName = u"frmContactListForm"_s;
    d.source = ContactStatements::ContactList();
    d.caption = u"Contact List"_s;
    d.title = u"Address Book"_s;
    d.subtitle = u"Common contact information"_s;
    d.pageCaption = u"List"_s;
    d.picture = QStyle::SP_DirHomeIcon;
    // The address book is the only list here that shows the Custom button.
    d.visibleButtons = {ListButton::New,    ListButton::Edit,   ListButton::Delete,
                        ListButton::Search, ListButton::Custom, ListButton::Close};
    d.recordCountText = u"Record count:%N."_s;
    d.scrollText = u" Total %N records,the current record%K"_s;
    d.noData = {u"No Data"_s, u"message"_s};
    // The no-selection and delete texts differ slightly from the account list's.
    d.noSelection = {u"Select the record to be deleted"_s, u"message"_s};
    d.deleteQuestion = {u"do you want to delete the record?\r\r"_s, u"message"_s};
    d.editor = EditorOf<TfrmContactEditForm>();
    // Each call builds a new contact search dialog and hands its ownership to the caller.
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmContactQueryForm>(owner); };
    return d;
}
