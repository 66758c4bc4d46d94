/*
 * Builds the main window: an MDI area with a gradient background, a collapsible navigation bar,
 * menu and toolbar commands, a three-panel status bar and an optional tray icon. The constructor
 * enables each command only when its dialog or module factory exists or its external tool is
 * installed. Module commands open one child window per module code, reuse it while it is open and
 * size it to fill the client area, and FormResize keeps it filled. On first show the form fills
 * its status panels, fits the screen and sets its title. Closing asks for confirmation and stores
 * the normal window size.
 */
#include "gui/shell/MainForm.h"

#include "core/accounts/PasswordHash.h"
#include "core/base/AppSettings.h"
#include "core/base/ProgramDir.h"
#include "core/accounts/AccountRegistry.h"
#include "core/accounts/ServerBooks.h"
#include "core/data/AutoBackup.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/data/Tdm.h"
#include "gui/accounts/ServerBookForm.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Skin.h"
#include "gui/base/WorkProgress.h"
#include "gui/shell/ChildWindows.h"
#include "gui/shell/ExternalTools.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/NavigationBar.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// Set by the first FormShow and never reset. The first-show work therefore runs once per program
// run, not each time the window comes back from the tray.
bool MainFormShown = false;

namespace {
// Property name under which each child widget carries its module code; FindChildWindow and
// childWindow match on it.
const char *const kHint = "Hint";

QString productTitle()
{
    // Keeps only the first two version parts: 4.2.17 gives v4.2, and a version without a dot, such
    // as 4, gives v4.0.
    const QStringList parts = QString::fromUtf8(TELLMONT_VERSION_TEXT).split(u'.');
    return QString::fromUtf8(TELLMONT_PRODUCT_NAME " v") + parts.value(0) + u'.' + parts.value(1, u"0"_s);
}
}

TfrmMainForm::TfrmMainForm(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::frmMainForm>())
{
    m_ui->setupUi(this);
    QFont f(u"Arial"_s);
    f.setPixelSize(12);
    setFont(f);

    m_imgClient = m_ui->imgClient;
    QLinearGradient background(0, 0, 0, 800);
    background.setColorAt(0, QColor(0xdd, 0xe7, 0xf5));
    background.setColorAt(1, QColor(0x8f, 0xa9, 0xd0));
    m_imgClient->setBackground(background);

    m_groupBar = new NavigationBar;
    m_groupBar->setObjectName(u"RzGroupBar1"_s);
    m_sizePanel = new SizePanel(m_groupBar, 199, this);
    m_sizePanel->setObjectName(u"RzSizePanel1"_s);
    connect(m_sizePanel, &SizePanel::HotSpotClick, this, &TfrmMainForm::sidePanelToggled);
    m_sizePanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_ui->layClient->insertWidget(0, m_sizePanel);
    m_ui->layClient->setStretchFactor(m_imgClient, 1);

    // The order matters. The navigation items must exist before wireModules and
    // disableMissingTools look them up by name and use them unchecked. disableMissingTools must
    // run after the menu wiring so it can turn off the calculator and notebook commands that the
    // wiring enabled.
    buildMenusAndToolbar();
    buildNavigation();
    wireModules();
    disableMissingTools();
    buildStatusBar();
    buildTray();

    ApplySkin();
}

TfrmMainForm::~TfrmMainForm() = default;

QAction *TfrmMainForm::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TfrmMainForm::buildMenusAndToolbar()
{
    QStyle *s = style();
    // Sets an icon unless given SP_CustomBase, which here means no icon. It then sets the enabled
    // state and connects the action to its handler.
    auto wire = [this, s](QAction *a, QStyle::StandardPixmap icon, void (TfrmMainForm::*handler)(), bool enabled) {
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(s->standardIcon(icon));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, handler);
    };
    const Ui::frmMainForm &ui = *m_ui;
    // Dialog commands are enabled only when their factory is set, so a missing dialog leaves a
    // disabled command rather than one that does nothing.
    wire(ui.dxBarButton2, QStyle::SP_DirOpenIcon, &TfrmMainForm::openAccount, bool(OpenAccountDialogFactory()));
    // The toolbar shows the open-account command under a caption of its own.
    wire(ui.dxBarButton2Tool, QStyle::SP_DirOpenIcon, &TfrmMainForm::openAccount, ui.dxBarButton2->isEnabled());
    wire(ui.dxBarButton93, QStyle::SP_DialogSaveButton, &TfrmMainForm::backUpBook, bool(BackupDialogFactory()));
    wire(ui.dxBarButton4, QStyle::SP_DialogCloseButton, &TfrmMainForm::closeProgram, true);
    ui.actCopyToServer->setIcon(s->standardIcon(QStyle::SP_DriveNetIcon));
    connect(ui.actCopyToServer, &QAction::triggered, this, Guarded(this, &TfrmMainForm::copyBookToServer));
    ui.actCopyToFile->setIcon(s->standardIcon(QStyle::SP_DriveHDIcon));
    connect(ui.actCopyToFile, &QAction::triggered, this, Guarded(this, &TfrmMainForm::copyBookToFile));
    ui.dxBarButton40->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    ui.dxBarButton105->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui.dxBarButton62->setIcon(s->standardIcon(QStyle::SP_DirHomeIcon));
    ui.actAccounts->setIcon(s->standardIcon(QStyle::SP_DriveHDIcon));
    ui.actProducts->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ui.actSuppliers->setIcon(s->standardIcon(QStyle::SP_DirLinkIcon));
    ui.actCustomers->setIcon(s->standardIcon(QStyle::SP_DirOpenIcon));
    wire(ui.dxBarButton63, QStyle::SP_CustomBase, &TfrmMainForm::startCalculator, true);
    wire(ui.dxBarButton64, QStyle::SP_CustomBase, &TfrmMainForm::startNotebook, true);
    wire(ui.dxBarButton61, QStyle::SP_FileDialogInfoView, &TfrmMainForm::editReportTitle,
         bool(ReportTitleDialogFactory()));
    wire(ui.dxBarButton97, QStyle::SP_DialogResetButton, &TfrmMainForm::changePassword,
         bool(ChangePasswordDialogFactory()));
    wire(ui.dxBarButton75, QStyle::SP_DialogHelpButton, &TfrmMainForm::showHelp, true);
    wire(ui.dxBarButton109, QStyle::SP_BrowserReload, &TfrmMainForm::checkForUpdate, bool(UpdateDialogFactory()));
}

void TfrmMainForm::buildNavigation()
{
    QStyle *s = style();
    m_groupBar->addGroup(u"groupList"_s, u"Income && Expense"_s, false);
    m_groupBar->addItem(u"groupListItems1"_s, u"Group"_s,
                        s->standardIcon(QStyle::SP_FileDialogListView));
    m_groupBar->addItem(u"RzGroup2Items0"_s, u"Income and expense"_s,
                        s->standardIcon(QStyle::SP_FileDialogDetailedView));

    m_groupBar->addGroup(u"RzGroup3"_s, u"Tools"_s, false);
    m_groupBar->addItem(u"RzGroup3Items0"_s, u"Address Book"_s,
                        s->standardIcon(QStyle::SP_DirHomeIcon));
    m_groupBar->addItem(u"navAccounts"_s, u"Accounts"_s, s->standardIcon(QStyle::SP_DriveHDIcon));
    m_groupBar->addItem(u"navProducts"_s, u"Products"_s, s->standardIcon(QStyle::SP_FileDialogContentsView));
    m_groupBar->addItem(u"navSuppliers"_s, u"Suppliers"_s, s->standardIcon(QStyle::SP_DirLinkIcon));
    m_groupBar->addItem(u"navCustomers"_s, u"Customers"_s, s->standardIcon(QStyle::SP_DirOpenIcon));
    QToolButton *b = m_groupBar->addItem(u"RzGroup3Items1"_s, u"Calculator"_s,
                            s->standardIcon(QStyle::SP_ComputerIcon));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::startCalculator);
    b = m_groupBar->addItem(u"RzGroup3Items2"_s, u"Note book"_s,
                            s->standardIcon(QStyle::SP_FileIcon));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::startNotebook);

    m_groupBar->addGroup(u"RzGroup1"_s, u"Setting"_s, true);
    b = m_groupBar->addItem(u"RzGroup1Items0"_s, u"Change password"_s,
                            s->standardIcon(QStyle::SP_DialogResetButton));
    // As with the menu command, this item is enabled only when a password dialog factory is set.
    b->setEnabled(bool(ChangePasswordDialogFactory()));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::changePassword);

    m_groupBar->addGroup(u"RzGroup4"_s, u"Help"_s, false);
    b = m_groupBar->addItem(u"RzGroup4Items1"_s, u"Help"_s,
                            s->standardIcon(QStyle::SP_DialogHelpButton));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::showHelp);
    b = m_groupBar->addItem(u"RzGroup4Items2"_s, u"Online update"_s,
                            s->standardIcon(QStyle::SP_BrowserReload));
    b->setEnabled(bool(UpdateDialogFactory()));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::checkForUpdate);
    b = m_groupBar->addItem(u"RzGroup4Items3"_s, u"Exit"_s,
                            s->standardIcon(QStyle::SP_DialogCloseButton));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::closeProgram);
}

void TfrmMainForm::wireModules()
{
    // The entries of the modules; one that no module of the table names stays disabled.
    const QStringList actions = {u"dxBarButton40"_s, u"dxBarButton105"_s, u"dxBarButton62"_s, u"actAccounts"_s,
                                 u"actProducts"_s, u"actSuppliers"_s, u"actCustomers"_s};
    const QStringList items = {u"groupListItems1"_s, u"RzGroup2Items0"_s, u"RzGroup3Items0"_s, u"navAccounts"_s,
                               u"navProducts"_s, u"navSuppliers"_s, u"navCustomers"_s};
    // These lookups are unchecked, so each listed name must exist in the form or in the navigation
    // bar.
    for (const QString &name : actions)
        action(name)->setEnabled(false);
    for (const QString &name : items)
        m_groupBar->item(name)->setEnabled(false);
    // A module whose action or item name is not found skips that half. For example, a module that
    // names only a navigation item gets no menu entry.
    for (const ModuleEntry &module : ModuleTable()) {
        const QString code = module.code;
        // Each entry captures its own module's code, so it opens that module's window.
        auto open = GuardedCall([this, code] { OpenChildWindow(code); });
        // Availability follows the factory. An unknown code leaves its entries disabled though
        // still connected, and OpenChildWindow would then return without opening anything.
        const bool available = bool(ChildWindowFactory(code));
        if (QAction *a = action(module.menuAction)) {
            a->setEnabled(available);
            connect(a, &QAction::triggered, this, open);
        }
        if (QToolButton *item = m_groupBar->item(module.navigationItem)) {
            item->setEnabled(available);
            connect(item, &QToolButton::clicked, this, open);
        }
    }
}

void TfrmMainForm::disableMissingTools()
{
    struct Tool
    {
        const char *action;
        const char *item;
        bool available;
        QString hint;
    };
    const Tool tools[] = {
        {"dxBarButton63", "RzGroup3Items1", ProgramAvailable(CalculatorPrograms()),
         u"No calculator found. Install one, for example: apt install "_s + CalculatorPrograms().value(2)},
        {"dxBarButton64", "RzGroup3Items2", ProgramAvailable(TextEditorPrograms()),
         u"No text editor found. Install one, for example: apt install "_s + TextEditorPrograms().value(4)},
    };
    // Installed tools keep the state the menu wiring gave them. A missing tool is disabled and
    // gets the install hint as its tooltip and, on the menu, as its status tip.
    for (const Tool &tool : tools) {
        if (tool.available)
            continue;
        QAction *a = action(QLatin1StringView(tool.action));
        QToolButton *item = m_groupBar->item(QLatin1StringView(tool.item));
        a->setEnabled(false);
        a->setToolTip(tool.hint);
        a->setStatusTip(tool.hint);
        item->setEnabled(false);
        item->setToolTip(tool.hint);
    }
}

void TfrmMainForm::ShowBackupFailure()
{
    const QString failure = AutoBackup::LastFailure();
    // A failure takes precedence over a notice; either stays in the status bar for 20 seconds.
    if (!failure.isEmpty())
        m_ui->StatusBar1->showMessage(u"Automatic backup failed: "_s + failure, 20000);
    else if (const QString notice = AutoBackup::LastNotice(); !notice.isEmpty())
        m_ui->StatusBar1->showMessage(notice, 20000);
}

void TfrmMainForm::buildStatusBar()
{
    QStatusBar *bar = m_ui->StatusBar1;
    bar->setFixedHeight(22);
    bar->setSizeGripEnabled(false);
    m_fixedPanel = new QLabel(u"Tellmont - household and small-business cash-flow book"_s);
    m_fixedPanel->setAlignment(Qt::AlignCenter);
    m_fixedPanel->setMinimumWidth(417);
    m_pelDate = new QLabel;
    m_pelDate->setObjectName(u"pelDate"_s);
    m_pelDate->setMinimumWidth(184);
    m_pelAccount = new QLabel;
    m_pelAccount->setObjectName(u"pelAccount"_s);
    m_pelAccount->setMinimumWidth(192);
    bar->addWidget(m_fixedPanel);
    bar->addWidget(m_pelDate);
    // Only the account panel stretches, taking the width left over after the fixed minimums.
    bar->addWidget(m_pelAccount, 1);
}

void TfrmMainForm::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_tray->setObjectName(u"bsTrayIcon1"_s);
    m_tray->setToolTip(u"Tellmont"_s);
    // Any activation of the tray icon restores the window, focuses it and hides the icon again.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this] {
        showNormal();
        activateWindow();
        m_tray->hide();
    });
}

void TfrmMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimised, the window lives in the notification area where one exists.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && m_tray) {
        m_tray->show();
        // The hide is queued, so it runs after this state change has finished processing.
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    }
}

void TfrmMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TfrmMainForm::FormShow()
{
    if (MainFormShown)
        return;
    m_pelAccount->setText(u"Current Account: "_s + CurrentAccountName + (SessionReadOnly() ? u" (read-only)"_s : QString()));
    ShowBackupFailure();
    fitOnScreen();
    // The window manager adds its frame after the first show; the window is fitted again with it.
    QTimer::singleShot(200, this, &TfrmMainForm::fitOnScreen);
    const QSize client = m_imgClient->viewport()->size();
    // The first child size is the viewport less a third of a title-bar height down and 10 pixels
    // across. FormResize later replaces both values with the full viewport.
    m_childHeight = client.height() - style()->pixelMetric(QStyle::PM_TitleBarHeight) / 3;
    m_childWidth = client.width() - 10;
    MainFormShown = true;
    m_pelDate->setText(u"Current Date : "_s + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    setWindowTitle(productTitle());
}

void TfrmMainForm::fitOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    const QRect work = screen->availableGeometry();
    // Title bar and borders: as the window manager draws them once known, else as the style would.
    QSize frame = frameGeometry().size() - size();
    // Before the window manager reports a frame, the difference is empty. For example, a border of
    // 4 and a title bar of 22 give an estimated frame of 8x30.
    if (frame.isEmpty() || frame.height() <= 0) {
        const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        frame = QSize(2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
    }
    QSize wanted = work.size() - frame;
    // The saved size has the form WIDTHxHEIGHT and is written by closeEvent. For example, 1200x800
    // in a 1918x1010 room is used as it is. A value below the minimum size hint, or one that does
    // not split into two parts, is ignored and the full room is used.
    const QStringList saved = MainWindowSizeSetting.get().split(u'x');
    if (saved.size() == 2) {
        const QSize size(saved.at(0).toInt(), saved.at(1).toInt());
        if (size.width() >= minimumSizeHint().width() && size.height() >= minimumSizeHint().height())
            wanted = size.boundedTo(wanted);
    }
    resize(wanted);
    // move() places the frame: its title bar stays on the screen.
    const QSize outer = wanted + frame;
    // Centres the outer frame in the work area, never left of or above it. For example, an outer
    // size of 1202x830 in a 1920x1040 area at the origin lands at (359,105).
    move(work.left() + qMax(0, (work.width() - outer.width()) / 2),
         work.top() + qMax(0, (work.height() - outer.height()) / 2));
}

void TfrmMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMainForm::FormResize()
{
    // Children are sized to the whole viewport, so each one fills the client area after the window
    // or the side panel changes size.
    const QSize client = m_imgClient->viewport()->size();
    m_childWidth = client.width();
    m_childHeight = client.height();
    for (QMdiSubWindow *sw : m_imgClient->subWindowList())
        sw->resize(m_childWidth, m_childHeight);
}

void TfrmMainForm::sidePanelToggled()
{
    // The client area changes size only once the layout has run.
    QMetaObject::invokeMethod(this, &TfrmMainForm::FormResize, Qt::QueuedConnection);
}

QList<QMdiSubWindow *> TfrmMainForm::childFrames() const
{
    // Creation order makes the search find the oldest window first.
    return m_imgClient->subWindowList(QMdiArea::CreationOrder);
}

QWidget *TfrmMainForm::childWindow(const QString &moduleCode) const
{
    for (QMdiSubWindow *sw : childFrames())
        if (sw->widget() && sw->widget()->property(kHint).toString() == moduleCode)
            return sw->widget();
    return nullptr;
}

bool TfrmMainForm::FindChildWindow(const QString &moduleCode)
{
    for (QMdiSubWindow *sw : childFrames()) {
        QWidget *w = sw->widget();
        if (!w || w->property(kHint).toString() != moduleCode)
            continue;
        // Brings an existing module window back: restored, placed at the top left, made active and
        // raised. Returning true tells OpenChildWindow not to build another.
        sw->showNormal();
        sw->move(0, 0);
        m_imgClient->setActiveSubWindow(sw);
        sw->raise();
        sw->show();
        return true;
    }
    return false;
}

void TfrmMainForm::OpenChildWindow(const QString &moduleCode)
{
    if (FindChildWindow(moduleCode))
        return;
    const ChildFactory factory = ChildWindowFactory(moduleCode);
    if (!factory)
        return;
    QWidget *child = factory(this, u"0"_s);
    if (!child)
        return;
    child->setProperty(kHint, moduleCode);
    QMdiSubWindow *sw = m_imgClient->addSubWindow(child);
    // Closing the frame deletes it together with the child it holds.
    sw->setAttribute(Qt::WA_DeleteOnClose);
    sw->setWindowIcon(child->windowIcon());
    // A child that closes or frees itself takes its frame along.
    connect(child, &QObject::destroyed, sw, &QObject::deleteLater);
    // A child that is a dialog closes its frame when it finishes, for example on OK or Cancel, so
    // no empty frame stays behind.
    if (auto *dialog = qobject_cast<QDialog *>(child))
        connect(dialog, &QDialog::finished, sw, &QWidget::close);
    // Until the client area has been measured, the stored sizes may not be positive, and a 700x450
    // frame is used instead.
    sw->setGeometry(0, 0, m_childWidth > 0 ? m_childWidth : 700, m_childHeight > 0 ? m_childHeight : 450);
    sw->show();
}

void TfrmMainForm::OpenAnotherAccount()
{
    const DialogFactory factory = OpenAccountDialogFactory();
    if (!factory)
        return;
    // The dialog is made without a parent and deleted after exec, whatever the answer.
    QDialog *dialog = factory(nullptr);
    if (!dialog)
        return;
    const int result = dialog->exec();
    if (result == QDialog::Accepted) {
        // Every child goes at once, without its close handling: its session is gone.
        const auto frames = childFrames();
        for (QMdiSubWindow *sw : frames)
            delete sw;
        // The account panel and the backup note are refreshed for the newly opened account.
        m_pelAccount->setText(u"Current Account: "_s + CurrentAccountName + (SessionReadOnly() ? u" (read-only)"_s : QString()));
        ShowBackupFailure();
    }
    delete dialog;
}

// An empty factory, or one that returns no dialog, does nothing. Otherwise the dialog runs modally
// over this window and is deleted afterwards.
void TfrmMainForm::runDialog(const std::function<QDialog *(QWidget *)> &factory)
{
    if (!factory)
        return;
    QDialog *dialog = factory(this);
    if (!dialog)
        return;
    dialog->exec();
    delete dialog;
}

void TfrmMainForm::openAccount()
{
    OpenAnotherAccount();
}

void TfrmMainForm::backUpBook()
{
    runDialog(BackupDialogFactory());
}

void TfrmMainForm::copyBookToServer()
{
    // Copying needs an open data module with a live connection; otherwise the command does
    // nothing.
    if (!dm || !dm->adc->Connected())
        return;
    Connection registry;
    OpenRegistry(&registry);
    TfrmServerBookForm form(&registry, this);
    form.ForCopy(CurrentAccountName);
    // The copy runs inside the form's preparer, under a progress display, with the current account
    // password passed hashed.
    form.setPreparer([&form](const ServerBookAddress &place, const QString &password, bool) {
        WorkProgress progress(&form, u"Copying the book to the server..."_s);
        CopyToServerBook(dm->adc, place, password, HashPassword(CurrentAccountPassword), progress.callback());
    });
    // A cancelled form ends the command without a message.
    if (form.exec() != QDialog::Accepted)
        return;
    ShowMessageBox(this,
                   u"The book was copied to the server and is in the list of books as \"%1\". "
                   "Open it from there to work on the server."_s.arg(form.registeredName()),
                   1);
}

void TfrmMainForm::copyBookToFile()
{
    if (!dm || !dm->adc->Connected())
        return;
    QInputDialog ask(this);
    ask.setObjectName(u"dlgCopyToFile"_s);
    ask.setWindowTitle(u"Copy to File"_s);
    ask.setLabelText(u"The name of the new book (letters A to Z, digits, blanks and underscores):"_s);
    Connection registry;
    OpenRegistry(&registry);
    // Asks again after a bad name or a failed copy. Only cancelling, a registry error or success
    // leaves the loop.
    for (;;) {
        if (ask.exec() != QDialog::Accepted)
            return;
        const QString name = ask.textValue().trimmed();
        if (const QString problem = NewBookNameProblem(&registry, name); !problem.isEmpty()) {
            ShowMessageBox(this, problem, 1);
            continue;
        }
        // The file is the book name plus the book suffix, as located by FindDbFile.
        const QString file = FindDbFile(name + BookSuffix());
        QString reason;
        {
            // The enclosing braces end the progress display before the registry entry is written
            // and the success message shows.
            WorkProgress progress(this, u"Copying the book into a file..."_s);
            if (!CopyBookToFile(dm->adc, file, &reason, progress.callback())) {
                ShowMessageBox(this, u"The book was not copied.\r\r"_s + reason, 1);
                continue;
            }
        }
        const QString created = NewEntryDate();
        try {
            // The copy keeps the book's password.
            registry.Execute(InsertAccountSql(name, created, BookSuffix(), HashPassword(CurrentAccountPassword)));
        } catch (const DbError &e) {
            // No book file without its entry in the list.
            QFile::remove(file);
            ShowMessageBox(this, u"The book was not copied.\r\r"_s + e.text(), 1);
            return;
        }
        ShowMessageBox(this,
                       u"The book was copied into the file %1 and is in the list of books as \"%2\"."_s.arg(
                           QDir::toNativeSeparators(file), name),
                       1);
        return;
    }
}

void TfrmMainForm::closeProgram()
{
    close();
}

void TfrmMainForm::editReportTitle()
{
    runDialog(ReportTitleDialogFactory());
}

void TfrmMainForm::changePassword()
{
    runDialog(ChangePasswordDialogFactory());
}

void TfrmMainForm::showHelp()
{
    // Shows the single help window, placed over this form's centre on first use.
    HelpWindow::ShowHelp(this);
}

void TfrmMainForm::checkForUpdate()
{
    runDialog(UpdateDialogFactory());
}

void TfrmMainForm::startCalculator()
{
    StartFirstProgram(CalculatorPrograms());
}

void TfrmMainForm::startNotebook()
{
    StartFirstProgram(TextEditorPrograms());
}

void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    // The default answer is No, so pressing Enter keeps the program running.
    const auto answer = ShowPlainMessage(this, u"Do you really want to exit the system?"_s,
                                         u"message"_s, QMessageBox::Question,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // Only a normal window's size is saved, as WIDTHxHEIGHT (for example 1200x800), and
        // fitOnScreen reads it back on the next first show.
        if (!isMaximized() && !isMinimized() && !isFullScreen())
            MainWindowSizeSetting.set(u"%1x%2"_s.arg(width()).arg(height()));
        event->accept();
    }
    else
        event->ignore();
}
