/*
 * Fills the description that TListWindow builds the account list from: the account list statement,
 * English texts, five buttons, the account editor and the account search dialog.
 */
#include "gui/catalogues/AccountListForm.h"

#include "gui/catalogues/AccountEditForm.h"
#include "core/statements/CatalogueStatements.h"
#include "gui/catalogues/AccountQueryForm.h"

using namespace Qt::Literals::StringLiterals;

TfrmAccountListForm::TfrmAccountListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description())
{
}

ListWindowDescription TfrmAccountListForm::Description()
{
    ListWindowDescription d;
    d.componentName = u"frmAccountListForm"_s;
    d.source = CatalogueStatements::AccountList();
    d.caption = u"Account List"_s;
    d.title = u"Account Info"_s;
    d.subtitle = u"Management your account basic information"_s;
    d.pageCaption = u"List"_s;
    d.picture = QStyle::SP_FileDialogInfoView;
    // No Custom button here, unlike the address book.
    d.visibleButtons = {ListButton::New, ListButton::Edit, ListButton::Delete, ListButton::Search, ListButton::Close};
    d.recordCountText = u"Record count:%N."_s;
    d.scrollText = u" Total %N records,the current record%K"_s;
    d.noData = {u"No Data"_s, u"message"_s};
    d.noSelection = {u"please select the data you want to delete."_s, u"Message"_s};
    d.deleteQuestion = {u"do you want to delete the record?\r\r"_s, u"Message"_s};
    d.editor = EditorOf<TfrmAccountEditForm>();
    // Each call builds a new search dialog and hands its ownership to the caller.
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmAccountQueryForm>(owner); };
    return d;
}
