/*
 * Runs start-up in order: the splash, clearing leftovers, the account gate dialog, then the main
 * window's event loop and the session close.
 */
#include "gui/shell/StartUp.h"

#include "core/base/PartFile.h"
#include "core/data/Tdm.h"
#include "gui/shell/ChildWindows.h"
#include "gui/shell/FlashForm.h"
#include "gui/shell/MainForm.h"

#include <QApplication>
#include <QDialog>

using namespace Qt::Literals::StringLiterals;

int RunTellmont()
{
    ShowSplashScreen();
    MainFormShown = false;
    // Part files of an export killed last time.
    RemoveStalePartFiles();

    const DialogFactory gate = OpenAccountDialogFactory();
    if (!gate)
        return 1;
    QDialog *dialog = gate(nullptr);
    const int result = dialog->exec();
    delete dialog;
    // A rejected gate exits with 0, but a requested termination exits with 1 whether or not the
    // gate was accepted.
    if (result != QDialog::Accepted || TerminationRequested())
        return TerminationRequested() ? 1 : 0;

    TfrmMainForm mainForm;
    const DialogFactory title = ReportTitleDialogFactory();
    // One report-title window exists hidden for the life of the program.
    QDialog *hiddenTitle = title ? title(nullptr) : nullptr;
    QCoreApplication::setApplicationName(u"Tellmont"_s);
    mainForm.show();
    const int code = QApplication::exec();
    // The hidden title window has no parent, so it is freed here, before the session closes.
    delete hiddenTitle;
    CloseSession();
    return code;
}
