#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class frmMainForm;
}

class NavigationBar;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QSystemTrayIcon;
class SizePanel;

// Set false by the start-up before the gate; the main window's first-show work
// runs only while it is false.
extern bool MainFormShown;

// The MDI frame: navigation panel, menus, toolbar, status bar and tray icon.
// It keeps at most one child window per module code.
class TfrmMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMainForm(QWidget *parent = nullptr);
    ~TfrmMainForm() override;

    bool FindChildWindow(const QString &moduleCode);
    void OpenChildWindow(const QString &moduleCode);
    void OpenAnotherAccount();
    // The failure of the last automatic backup, for a while in the status bar.
    void ShowBackupFailure();

    QMdiArea *imgClient() const { return m_imgClient; }
    NavigationBar *RzGroupBar1() const { return m_groupBar; }
    SizePanel *RzSizePanel1() const { return m_sizePanel; }
    QLabel *pelDate() const { return m_pelDate; }
    QLabel *pelAccount() const { return m_pelAccount; }
    int ChildWidth() const { return m_childWidth; }
    int ChildHeight() const { return m_childHeight; }
    QAction *action(const QString &objectName) const;
    // The child window (not its frame) of a module code, or null.
    QWidget *childWindow(const QString &moduleCode) const;
    QList<QMdiSubWindow *> childFrames() const;

    // The menu's and the side bar's commands.
    void openAccount();
    void backUpBook();
    // The open book into a new server book, or into a new book file; the new
    // book is entered in the list of books, and the open one stays open.
    void copyBookToServer();
    void copyBookToFile();
    void closeProgram();
    void editReportTitle();
    void changePassword();
    void showHelp();
    void checkForUpdate();
    void startCalculator();
    void startNotebook();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormShow();
    // Sizes the window to its remembered size (else the work area) with its frame on the screen.
    void fitOnScreen();
    void FormResize();
    void sidePanelToggled();
    void buildMenusAndToolbar();
    void buildNavigation();
    void wireModules();
    // Entries of programs that are not installed go off, saying what to install.
    void disableMissingTools();
    void buildStatusBar();
    void buildTray();
    void runDialog(const std::function<class QDialog *(QWidget *)> &factory);

    std::unique_ptr<Ui::frmMainForm> m_ui;
    QMdiArea *m_imgClient;
    NavigationBar *m_groupBar;
    SizePanel *m_sizePanel;
    QLabel *m_fixedPanel;
    QLabel *m_pelDate;
    QLabel *m_pelAccount;
    QSystemTrayIcon *m_tray = nullptr;
    int m_childWidth = 0;
    int m_childHeight = 0;
};
