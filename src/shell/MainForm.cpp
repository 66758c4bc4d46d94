/*
 * Builds the program's main window: a multi-document area for module windows, with a navigation
 * bar in a resizable side panel, plus menus, toolbar, status bar and tray icon. The constructor
 * builds these parts in a fixed order, then applies the skin. Menu, toolbar and navigation entries
 * either run dialogs and external programs directly or open module windows by code. Each module
 * window is tagged with its code, so asking for an open module brings its existing window forward
 * instead of making a second one. The first show sizes the window and its children, later resizes
 * stretch every child to the area, minimising moves the window to the tray, and closing asks for
 * confirmation.
 */
#include "MainForm.h"

#include "ChildWindows.h"
#include "CurrentAccount.h"
#include "ExternalTools.h"
#include "HandlerGuard.h"
#include "Messages.h"
#include "NavigationBar.h"
#include "ProgramDir.h"
#include "Skin.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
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
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// Process-wide flag, so FormShow does its one-time setup only on the first show, even if the
// window is hidden and shown again from the tray.
bool MainFormShown = false;

namespace {
// Dynamic property name that tags each module widget with its module code; childWindow and
// FindChildWindow match on it.
const char *const kHint = "Hint";

QString productTitle()
{
    const QStringList parts = QStringLiteral(TELLMONT_VERSION_TEXT).split(QLatin1Char('.'));
    return QStringLiteral(TELLMONT_PRODUCT_NAME " v") + parts.value(0) + QLatin1Char('.') + parts.value(1, QStringLiteral("0"));
}
}

// buildNavigation must run before wireModules, which looks up the navigation items it adds by name
// and uses them without a null check. buildStatusBar must run before any show, because FormShow
// writes to its labels.
TfrmMainForm::TfrmMainForm(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::frmMainForm>())
{
    m_ui->setupUi(this);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);

    m_imgClient = m_ui->imgClient;
    // The gradient runs over 800 pixels from the top; below that the end colour continues.
    QLinearGradient background(0, 0, 0, 800);
    background.setColorAt(0, QColor(0xdd, 0xe7, 0xf5));
    background.setColorAt(1, QColor(0x8f, 0xa9, 0xd0));
    m_imgClient->setBackground(background);

    m_groupBar = new NavigationBar;
    m_groupBar->setObjectName(QStringLiteral("RzGroupBar1"));
    m_sizePanel = new SizePanel(m_groupBar, 199, this);
    m_sizePanel->setObjectName(QStringLiteral("RzSizePanel1"));
    // A click on the panel's hot spot changes the client width, so the children are resized
    // afterwards.
    connect(m_sizePanel, &SizePanel::HotSpotClick, this, &TfrmMainForm::RzSizePanel1HotSpotClick);
    m_sizePanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Index 0 puts the panel first, beside the MDI area. The stretch factor gives all spare width
    // to the MDI area while the panel's width stays fixed.
    m_ui->layClient->insertWidget(0, m_sizePanel);
    m_ui->layClient->setStretchFactor(m_imgClient, 1);

    buildMenusAndToolbar();
    buildNavigation();
    wireModules();
    buildStatusBar();
    buildTray();

    ApplySkin();
}

TfrmMainForm::~TfrmMainForm() = default;

// Searches all descendants by object name, so it finds the actions setupUi created; returns null
// when no action has that name.
QAction *TfrmMainForm::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TfrmMainForm::buildMenusAndToolbar()
{
    QStyle *s = style();
    // SP_CustomBase works as a marker for "keep the icon from the form". Each entry is enabled
    // only when its handler has something to run, for example when a dialog factory is registered.
    auto wire = [this, s](QAction *a, QStyle::StandardPixmap icon, void (TfrmMainForm::*handler)(), bool enabled) {
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(s->standardIcon(icon));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, handler);
    };
    const Ui::frmMainForm &ui = *m_ui;
    // The toolbar copy is wired after this entry because it takes its enabled state from it.
    wire(ui.dxBarButton2, QStyle::SP_DirOpenIcon, &TfrmMainForm::dxBarButton2Click, bool(OpenAccountDialogFactory()));
    // The toolbar shows the open-account command under a caption of its own.
    wire(ui.dxBarButton2Tool, QStyle::SP_DirOpenIcon, &TfrmMainForm::dxBarButton2Click, ui.dxBarButton2->isEnabled());
    wire(ui.dxBarButton93, QStyle::SP_DialogSaveButton, &TfrmMainForm::dxBarButton93Click, bool(BackupDialogFactory()));
    wire(ui.dxBarButton4, QStyle::SP_DialogCloseButton, &TfrmMainForm::dxBarButton4Click, true);
    // These two only get icons here; wireModules sets their enabled state and connects them,
    // because they belong to modules.
    ui.dxBarButton40->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    ui.dxBarButton105->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The calculator and notebook menu entries reuse the navigation handlers and keep the icons
    // from the form.
    wire(ui.dxBarButton63, QStyle::SP_CustomBase, &TfrmMainForm::RzGroup3Items1Click, true);
    wire(ui.dxBarButton64, QStyle::SP_CustomBase, &TfrmMainForm::RzGroup3Items2Click, true);
    wire(ui.dxBarButton61, QStyle::SP_FileDialogInfoView, &TfrmMainForm::dxBarButton61Click,
         bool(ReportTitleDialogFactory()));
    wire(ui.dxBarButton97, QStyle::SP_DialogResetButton, &TfrmMainForm::dxBarButton97Click,
         bool(ChangePasswordDialogFactory()));
    wire(ui.dxBarButton75, QStyle::SP_DialogHelpButton, &TfrmMainForm::dxBarButton75Click, true);
    wire(ui.dxBarButton109, QStyle::SP_BrowserReload, &TfrmMainForm::dxBarButton109Click, bool(UpdateDialogFactory()));
}

void TfrmMainForm::buildNavigation()
{
    QStyle *s = style();
    m_groupBar->addGroup(QStringLiteral("groupList"), QStringLiteral("Income && Expense"), false);
    m_groupBar->addItem(QStringLiteral("groupListItems1"), QStringLiteral("Group"),
                        s->standardIcon(QStyle::SP_FileDialogListView));
    m_groupBar->addItem(QStringLiteral("RzGroup2Items0"), QStringLiteral("Income and expense"),
                        s->standardIcon(QStyle::SP_FileDialogDetailedView));

    m_groupBar->addGroup(QStringLiteral("RzGroup3"), QStringLiteral("Tools"), false);
    // This entry is not connected here; it is a module entry, so wireModules enables and connects
    // it when a module names it.
    m_groupBar->addItem(QStringLiteral("RzGroup3Items0"), QStringLiteral("Address Book"),
                        s->standardIcon(QStyle::SP_DirHomeIcon));
    QToolButton *b = m_groupBar->addItem(QStringLiteral("RzGroup3Items1"), QStringLiteral("Calculator"),
                            s->standardIcon(QStyle::SP_ComputerIcon));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::RzGroup3Items1Click);
    b = m_groupBar->addItem(QStringLiteral("RzGroup3Items2"), QStringLiteral("Note book"),
                            s->standardIcon(QStyle::SP_FileIcon));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::RzGroup3Items2Click);

    m_groupBar->addGroup(QStringLiteral("RzGroup1"), QStringLiteral("Setting"), true);
    b = m_groupBar->addItem(QStringLiteral("RzGroup1Items0"), QStringLiteral("Change password"),
                            s->standardIcon(QStyle::SP_DialogResetButton));
    // Enabled under the same condition as the matching menu entry, so both entries agree.
    b->setEnabled(bool(ChangePasswordDialogFactory()));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::dxBarButton97Click);

    m_groupBar->addGroup(QStringLiteral("RzGroup4"), QStringLiteral("Help"), false);
    b = m_groupBar->addItem(QStringLiteral("RzGroup4Items1"), QStringLiteral("Help"),
                            s->standardIcon(QStyle::SP_DialogHelpButton));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::dxBarButton75Click);
    b = m_groupBar->addItem(QStringLiteral("RzGroup4Items2"), QStringLiteral("Online update"),
                            s->standardIcon(QStyle::SP_BrowserReload));
    b->setEnabled(bool(UpdateDialogFactory()));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::dxBarButton109Click);
    b = m_groupBar->addItem(QStringLiteral("RzGroup4Items3"), QStringLiteral("Exit"),
                            s->standardIcon(QStyle::SP_DialogCloseButton));
    b->setStyleSheet(QStringLiteral("color: red;"));
    connect(b, &QToolButton::clicked, this, &TfrmMainForm::dxBarButton4Click);
}

// All module entries start disabled. Then each table entry enables its menu action and navigation
// item only if a window factory exists for its code, and connects both to the same opener. An
// entry the table names but the window does not have is skipped.
void TfrmMainForm::wireModules()
{
    // The entries of the modules; one that no module of the table names stays disabled.
    const QStringList actions = {u"dxBarButton40"_s, u"dxBarButton105"_s, u"dxBarButton62"_s};
    const QStringList items = {u"groupListItems1"_s, u"RzGroup2Items0"_s, u"RzGroup3Items0"_s};
    for (const QString &name : actions)
        action(name)->setEnabled(false);
    for (const QString &name : items)
        m_groupBar->item(name)->setEnabled(false);
    for (const ModuleEntry &module : ModuleTable()) {
        // Copied, so the lambda holds its own code rather than a reference into the table.
        const QString code = module.code;
        auto open = GuardedCall([this, code] { OpenChildWindow(code); });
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

// Three panels: a fixed caption, the date and the current account, with the account panel taking
// the remaining width. The date and account texts are filled in later by FormShow and
// OpenAnotherAccount.
void TfrmMainForm::buildStatusBar()
{
    QStatusBar *bar = m_ui->StatusBar1;
    bar->setFixedHeight(22);
    bar->setSizeGripEnabled(false);
    m_fixedPanel = new QLabel(QStringLiteral("Tellmont - household and small-business cash-flow book"));
    m_fixedPanel->setAlignment(Qt::AlignCenter);
    m_fixedPanel->setMinimumWidth(417);
    m_pelDate = new QLabel;
    m_pelDate->setObjectName(QStringLiteral("pelDate"));
    m_pelDate->setMinimumWidth(184);
    m_pelDate->setStyleSheet(QStringLiteral("color: blue;"));
    m_pelAccount = new QLabel;
    m_pelAccount->setObjectName(QStringLiteral("pelAccount"));
    m_pelAccount->setMinimumWidth(192);
    bar->addWidget(m_fixedPanel);
    bar->addWidget(m_pelDate);
    bar->addWidget(m_pelAccount, 1);
}

void TfrmMainForm::buildTray()
{
    // With no system tray, no icon is created, and changeEvent leaves minimising to the platform.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_tray->setObjectName(QStringLiteral("bsTrayIcon1"));
    m_tray->setToolTip(QStringLiteral("Tellmont"));
    // Any kind of activation restores the window and removes the icon until the next minimise.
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
        // Queued, so the window is hidden only after the state-change event has been fully
        // handled.
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    }
}

void TfrmMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

// Runs on every show event but does its work only once. It fills the primary screen's work area
// and derives the default child size from the MDI viewport. Example: a 1200×800 viewport and a
// 30-pixel title bar give children of 1190×790. The date label keeps the date of that first show.
void TfrmMainForm::FormShow()
{
    if (MainFormShown)
        return;
    m_pelAccount->setText(QStringLiteral("Current Account: ") + CurrentAccountName);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        setGeometry(work);
    }
    const QSize client = m_imgClient->viewport()->size();
    m_childHeight = client.height() - style()->pixelMetric(QStyle::PM_TitleBarHeight) / 3;
    m_childWidth = client.width() - 10;
    MainFormShown = true;
    m_pelDate->setText(QStringLiteral("Current Date : ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    setWindowTitle(productTitle());
}

void TfrmMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Unlike FormShow, this uses the full viewport with no margins, and it resizes every open
// subwindow, so children always fill the area after any resize.
void TfrmMainForm::FormResize()
{
    const QSize client = m_imgClient->viewport()->size();
    m_childWidth = client.width();
    m_childHeight = client.height();
    for (QMdiSubWindow *sw : m_imgClient->subWindowList())
        sw->resize(m_childWidth, m_childHeight);
}

void TfrmMainForm::RzSizePanel1HotSpotClick()
{
    // The client area changes size only once the layout has run.
    QMetaObject::invokeMethod(this, &TfrmMainForm::FormResize, Qt::QueuedConnection);
}

// Creation order makes the oldest window win when two carry the same code.
QList<QMdiSubWindow *> TfrmMainForm::childFrames() const
{
    return m_imgClient->subWindowList(QMdiArea::CreationOrder);
}

// Frames without a widget are skipped. Returns null when no open window carries the code.
QWidget *TfrmMainForm::childWindow(const QString &moduleCode) const
{
    for (QMdiSubWindow *sw : childFrames())
        if (sw->widget() && sw->widget()->property(kHint).toString() == moduleCode)
            return sw->widget();
    return nullptr;
}

// Restores the first window tagged with the code, moves it to the top-left corner and makes it
// active. It returns true so OpenChildWindow does not create a second window.
bool TfrmMainForm::FindChildWindow(const QString &moduleCode)
{
    for (QMdiSubWindow *sw : childFrames()) {
        QWidget *w = sw->widget();
        if (!w || w->property(kHint).toString() != moduleCode)
            continue;
        sw->showNormal();
        sw->move(0, 0);
        m_imgClient->setActiveSubWindow(sw);
        sw->raise();
        sw->show();
        return true;
    }
    return false;
}

// Opens at most one window per module code. A missing factory, or a factory that returns null,
// does nothing. The new widget is tagged before it is added, so later lookups find it.
void TfrmMainForm::OpenChildWindow(const QString &moduleCode)
{
    if (FindChildWindow(moduleCode))
        return;
    const ChildFactory factory = ChildWindowFactory(moduleCode);
    if (!factory)
        return;
    QWidget *child = factory(this, QStringLiteral("0"));
    if (!child)
        return;
    child->setProperty(kHint, moduleCode);
    QMdiSubWindow *sw = m_imgClient->addSubWindow(child);
    // The frame is freed when closed. The destroyed connection below covers the opposite case,
    // where the child goes first.
    sw->setAttribute(Qt::WA_DeleteOnClose);
    sw->setWindowIcon(child->windowIcon());
    // A child that closes or frees itself takes its frame along.
    connect(child, &QObject::destroyed, sw, &QObject::deleteLater);
    if (auto *dialog = qobject_cast<QDialog *>(child))
        connect(dialog, &QDialog::finished, sw, &QWidget::close);
    // Before the first show the stored sizes are not yet positive, so a window opened then gets
    // 700×450.
    sw->setGeometry(0, 0, m_childWidth > 0 ? m_childWidth : 700, m_childHeight > 0 ? m_childHeight : 450);
    sw->show();
}

// The account dialog is modal and has no parent. It is deleted after exec whatever the answer.
// Only an accepted dialog clears the module windows and refreshes the account panel.
void TfrmMainForm::OpenAnotherAccount()
{
    const DialogFactory factory = OpenAccountDialogFactory();
    if (!factory)
        return;
    QDialog *dialog = factory(nullptr);
    if (!dialog)
        return;
    const int result = dialog->exec();
    if (result == QDialog::Accepted) {
        // Every child goes at once, without its close handling: its session is gone.
        const auto frames = childFrames();
        // Deleting the frames directly skips each child's close event, so no child can refuse or
        // prompt.
        for (QMdiSubWindow *sw : frames)
            delete sw;
        m_pelAccount->setText(QStringLiteral("Current Account: ") + CurrentAccountName);
    }
    delete dialog;
}

// An empty factory, or one that returns null, does nothing. Otherwise the dialog, parented to this
// window, runs modally and is deleted afterwards.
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

void TfrmMainForm::dxBarButton2Click()
{
    OpenAnotherAccount();
}

void TfrmMainForm::dxBarButton93Click()
{
    runDialog(BackupDialogFactory());
}

void TfrmMainForm::dxBarButton4Click()
{
    close();
}

void TfrmMainForm::dxBarButton61Click()
{
    runDialog(ReportTitleDialogFactory());
}

void TfrmMainForm::dxBarButton97Click()
{
    runDialog(ChangePasswordDialogFactory());
}

void TfrmMainForm::dxBarButton75Click()
{
    // The help page is looked up under the program directory, not the working directory.
    OpenDocument(ProgramDir() + QStringLiteral("help/index.html"));
}

void TfrmMainForm::dxBarButton109Click()
{
    runDialog(UpdateDialogFactory());
}

void TfrmMainForm::RzGroup3Items1Click()
{
    StartFirstProgram(CalculatorPrograms());
}

void TfrmMainForm::RzGroup3Items2Click()
{
    StartFirstProgram(TextEditorPrograms());
}

// No is the default button, so any answer other than Yes keeps the window open. The Exit menu
// entry and the Exit navigation item also pass through here, because they call close().
void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    const auto answer = ShowPlainMessage(this, QStringLiteral("Do you really want to exit the system?"),
                                         QStringLiteral("message"), QMessageBox::Question,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}
