#pragma once

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// A child window of the main window, created owned by it with a mode text.
using ChildFactory = std::function<QWidget *(QWidget *owner, const QString &mode)>;

// One module of the main window: the code its child keeps in "Hint", the child
// window, and the object names of the menu command and the navigation item
// that open it. Entries that no module names stay disabled.
struct ModuleEntry
{
    QString code;
    ChildFactory window;
    QString menuAction;
    QString navigationItem;
};
const QList<ModuleEntry> &ModuleTable();

// The child window of a module code (a test's replacement first); empty when none.
ChildFactory ChildWindowFactory(const QString &moduleCode);

// The modal dialogs the main window opens; empty when the dialog is not available.
using DialogFactory = std::function<QDialog *(QWidget *owner)>;
DialogFactory OpenAccountDialogFactory();
DialogFactory ChangePasswordDialogFactory();
DialogFactory BackupDialogFactory();
DialogFactory ReportTitleDialogFactory();
DialogFactory UpdateDialogFactory();

// Tests replace a factory; an empty function restores the built-in one.
void SetChildWindowFactory(const QString &moduleCode, ChildFactory factory);
void SetOpenAccountDialogFactory(DialogFactory factory);
