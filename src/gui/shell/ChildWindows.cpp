/*
 * Maps module codes to child-window factories and hands out factories for the main window's modal
 * dialogs. Test overrides live in function-local statics. For a child window the override is
 * checked before the built-in table, and the open-account dialog's override is checked before its
 * built-in dialog. The other dialog factories cannot be replaced. Each factory only constructs a
 * window for the given owner; showing and running it is left to the caller.
 */
#include "gui/shell/ChildWindows.h"

#include "gui/accounts/DatabaseBackupForm.h"
#include "gui/accounts/EditpwdForm.h"
#include "gui/accounts/OpenOrNewAccountForm.h"
#include "gui/catalogues/AccountListForm.h"
#include "gui/catalogues/ContactListForm.h"
#include "gui/catalogues/CustomerListForm.h"
#include "gui/catalogues/ProductListForm.h"
#include "gui/catalogues/SupplierListForm.h"
#include "gui/payments/GroupListForm.h"
#include "gui/payments/PaymentListForm.h"
#include "gui/payments/SetCaptionForm.h"
#include "gui/update/ExeUpdateForm.h"

#include <QDialog>
#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {
QHash<QString, ChildFactory> &childOverrides()
{
    // The table is built on its first call, so overrides may be registered at any time before
    // lookup.
    static QHash<QString, ChildFactory> h;
    return h;
}
DialogFactory &openAccountOverride()
{
    static DialogFactory f;
    return f;
}
}

void SetChildWindowFactory(const QString &moduleCode, ChildFactory factory)
{
    // An empty factory removes the override, and lookups for that code fall back to ModuleTable.
    if (factory)
        childOverrides().insert(moduleCode, std::move(factory));
    else
        childOverrides().remove(moduleCode);
}

void SetOpenAccountDialogFactory(DialogFactory factory)
{
    openAccountOverride() = std::move(factory);
}

namespace {
template<class Window>
QWidget *makeChild(QWidget *owner, const QString &mode)
{
    // Each listed window type must have a constructor taking the owner and the mode text.
    return new Window(owner, mode);
}
}

const QList<ModuleEntry> &ModuleTable()
{
    // The codes are distinct, so the search in ChildWindowFactory matches at most one entry.
    static const QList<ModuleEntry> table = {
        {u"0102"_s, makeChild<TfrmgroupListForm>, u"dxBarButton40"_s, u"groupListItems1"_s},
        {u"0201"_s, makeChild<TfrmPaymentListForm>, u"dxBarButton105"_s, u"RzGroup2Items0"_s},
        {u"0301"_s, makeChild<TfrmContactListForm>, u"dxBarButton62"_s, u"RzGroup3Items0"_s},
        {u"0101"_s, makeChild<TfrmAccountListForm>, u"actAccounts"_s, u"navAccounts"_s},
        {u"0103"_s, makeChild<TfrmProductListForm>, u"actProducts"_s, u"navProducts"_s},
        {u"0104"_s, makeChild<TfrmSupplierListForm>, u"actSuppliers"_s, u"navSuppliers"_s},
        {u"0105"_s, makeChild<TfrmCustomerListForm>, u"actCustomers"_s, u"navCustomers"_s},
    };
    return table;
}

ChildFactory ChildWindowFactory(const QString &moduleCode)
{
    // An override takes precedence even over a code that is present in the table.
    if (childOverrides().contains(moduleCode))
        return childOverrides().value(moduleCode);
    for (const ModuleEntry &module : ModuleTable())
        if (module.code == moduleCode)
            return module.window;
    // An unknown code gives an empty function, which callers must test before calling it.
    return {};
}

DialogFactory OpenAccountDialogFactory()
{
    if (openAccountOverride())
        return openAccountOverride();
    // Every call of the returned function creates a new dialog.
    return [](QWidget *owner) -> QDialog * { return new TfrmOpenOrNewAccountForm(owner); };
}

DialogFactory ChangePasswordDialogFactory()
{
    return [](QWidget *owner) -> QDialog * { return new TfrmEditpwdForm(owner); };
}

DialogFactory BackupDialogFactory()
{
    return [](QWidget *owner) -> QDialog * { return new TfrmDatabaseBackupForm(owner); };
}

DialogFactory ReportTitleDialogFactory()
{
    return [](QWidget *owner) -> QDialog * { return new TfrmSetCaptionForm(owner); };
}

DialogFactory UpdateDialogFactory()
{
    return [](QWidget *owner) -> QDialog * { return new TfrmExeUpdateForm(owner); };
}
