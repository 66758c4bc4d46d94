/*
 * Tests the main shell window, its help window and its splash screen. init registers makeChild as
 * the factory for every module code, so opening a child only counts a creation and returns a plain
 * widget; cleanup resets the factories, the account-dialog factory and the external-tool hooks so
 * nothing leaks into the next test. The global MainFormShown flag is reset per test because the
 * form does its first-show work only while the flag is false. Hook lambdas capture locals to
 * record program starts and opened paths, and a few tests briefly point PATH at an empty directory
 * to hide external programs.
 */
#include "gui/shell/ChildWindows.h"
#include "core/data/CurrentAccount.h"
#include "gui/shell/ExternalTools.h"
#include "gui/shell/FlashForm.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/MainForm.h"
#include "gui/shell/NavigationBar.h"
#include "core/base/ProgramDir.h"
#include "TestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Counts makeChild calls within one test; init resets it, and tests compare it to see whether a
// child was reused or built anew.
int g_created = 0;

// WA_DeleteOnClose makes a closed child destroy itself, which closedChildIsCreatedAfresh relies
// on. The mode argument is stored as a property, and children opened through OpenChildWindow
// arrive with "0".
QWidget *makeChild(QWidget *owner, const QString &mode)
{
    ++g_created;
    auto *w = new QWidget(owner);
    w->setProperty("mode", mode);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

// Stands in for the account gate: answers with the given result at once.
class FakeGate : public QDialog
{
public:
    explicit FakeGate(bool ok, const QString &newName) : m_ok(ok), m_name(newName) {}
    // Returns at once without showing anything. On accept it sets CurrentAccountName before
    // returning, as a real gate would; a reject leaves the current name untouched.
    int exec() override
    {
        if (m_ok)
            CurrentAccountName = m_name;
        return m_ok ? Accepted : Rejected;
    }

private:
    bool m_ok;
    QString m_name;
};
}

class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resetting the flag lets each test see the first-show work happen again.
    void init()
    {
        g_created = 0;
        // Every module code gets the counting factory; catalogueEntriesOpenTheirLists clears one
        // code again to get the real window.
        MainFormShown = false;
        for (const ModuleEntry &module : ModuleTable())
            SetChildWindowFactory(module.code, makeChild);
    }

    void cleanup()
    {
        for (const ModuleEntry &module : ModuleTable())
            SetChildWindowFactory(module.code, {});
        SetOpenAccountDialogFactory({});
        SetExternalToolHooks({}, {});
    }

    void firstShowFillsStatusAndTitleOnce()
    {
        CurrentAccountName = u"Home"_s;
        TfrmMainForm form;
        QVERIFY(!MainFormShown);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(MainFormShown);
        QCOMPARE(form.pelAccount()->text(), u"Current Account: Home"_s);
        QVERIFY(form.pelDate()->text().startsWith(u"Current Date : "_s));
        QCOMPARE(form.windowTitle(), u"Tellmont v1.0"_s);
        // The navigation panel keeps its width; the client area takes the rest.
        QCOMPARE(form.RzSizePanel1()->width(), 199 + 7);
        // The client area must take nearly all of the remaining width, within 20 pixels.
        QVERIFY(form.imgClient()->width() > form.width() - 199 - 7 - 20);
        // Only "Setting" is expanded at start.
        NavigationBar *bar = form.RzGroupBar1();
        QVERIFY(bar->isGroupExpanded(u"RzGroup1"_s));
        for (const char *g : {"groupList", "RzGroup3", "RzGroup4"})
            QVERIFY(!bar->isGroupExpanded(QLatin1String(g)));
        // A second main window in the same run does not redo the first-show work.
        CurrentAccountName = u"Other"_s;
        // The second window starts with MainFormShown already true, so its account label stays
        // empty even though the name changed.
        TfrmMainForm second;
        second.show();
        QCOMPARE(second.pelAccount()->text(), QString());
        // Cleared so later tests do not inherit an account name.
        CurrentAccountName.clear();
    }

    void menusToolbarAndHints()
    {
        TfrmMainForm form;
        QStringList menus;
        for (QAction *a : form.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({u"&File"_s, u"&Income And Expense"_s,
                                     u"&Tools"_s, u"&Setting"_s, u"&Help"_s}));
        // Within a menu each item has an Alt letter of its own.
        for (QAction *menu : form.menuBar()->actions()) {
            // Letters are collected per menu, so the same letter may appear in two different
            // menus. For example "Open Account(&B)" yields Alt+B; items without a mnemonic and
            // separators are skipped.
            QStringList letters;
            for (QAction *a : menu->menu()->actions()) {
                const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
                if (a->isSeparator() || mnemonic.isEmpty())
                    continue;
                QVERIFY2(!letters.contains(mnemonic.toString()), qPrintable(a->text()));
                letters << mnemonic.toString();
            }
        }
        QCOMPARE(form.action(u"dxBarButton2"_s)->text(), u"Open Account(&B)"_s);
        QCOMPARE(form.action(u"dxBarButton40"_s)->statusTip(), u"Add Group"_s);
        QCOMPARE(form.action(u"dxBarButton75"_s)->shortcut(), QKeySequence(Qt::Key_F1));
        auto *toolbar = form.findChild<QToolBar *>(u"Shortcut"_s);
        QVERIFY(toolbar);
        QCOMPARE(toolbar->windowTitle(), u"Shortcut"_s);
        QStringList tools;
        // Separators are recorded as "|" so the expected list shows where they fall.
        for (QAction *a : toolbar->actions())
            tools << (a->isSeparator() ? u"|"_s : a->text());
        QCOMPARE(tools, QStringList({u"|"_s, u"打开账套(&B)"_s, u"Backup(&K)"_s,
                                     u"|"_s, u"Group(&G)"_s, u"Income && Expense(&I)"_s,
                                     u"Report Title(&A)"_s, u"Change Password(&P)"_s,
                                     u"|"_s, u"Help(&H)"_s, u"Online Update"_s,
                                     u"|"_s, u"Exit(&X)"_s}));
    }

    void oneChildPerCode()
    {
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.OpenChildWindow(u"0201"_s);
        form.OpenChildWindow(u"0102"_s);
        form.OpenChildWindow(u"0301"_s);
        // Three distinct codes mean three factory calls and three frames.
        QCOMPARE(g_created, 3);
        QCOMPARE(form.childFrames().size(), 3);
        QCOMPARE(form.childWindow(u"0201"_s)->property("mode").toString(), u"0"_s);

        // Reopening a code that already has a frame must reuse it: no new child, the frame
        // restored from minimized, moved to the origin and made active.
        QMdiSubWindow *frame = form.childFrames().first();
        frame->move(40, 30);
        frame->showMinimized();
        form.OpenChildWindow(u"0201"_s);
        QCOMPARE(g_created, 3);
        QVERIFY(!frame->isMinimized());
        QVERIFY(!frame->isMaximized());
        QCOMPARE(frame->pos(), QPoint(0, 0));
        QCOMPARE(form.imgClient()->activeSubWindow(), frame);

        frame->showMaximized();
        // Looking up a code also takes its frame out of the maximized state. Matching is exact, so
        // a trailing space finds nothing.
        QVERIFY(form.FindChildWindow(u"0201"_s));
        QVERIFY(!frame->isMaximized());
        QVERIFY(!form.FindChildWindow(u"9999"_s));
        QVERIFY(!form.FindChildWindow(u"0201 "_s));
    }

    // Ctrl+Tab in a modal dialog owned by a child works in the dialog and
    // leaves the main window's children as they were.
    void modalDialogKeepsCtrlTab()
    {
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.OpenChildWindow(u"0201"_s);
        form.OpenChildWindow(u"0102"_s);
        QMdiSubWindow *active = form.imgClient()->activeSubWindow();
        QVERIFY(active);
        QCOMPARE(active->widget(), form.childWindow(u"0102"_s));

        QDialog editor(form.childWindow(u"0102"_s));
        auto *pages = new QTabWidget(&editor);
        auto *field = new QLineEdit;
        pages->addTab(field, u"first"_s);
        pages->addTab(new QLineEdit, u"second"_s);
        (new QVBoxLayout(&editor))->addWidget(pages);
        int pageAfterCtrlTab = -1;
        // The zero-delay timer runs inside exec's event loop; without it, exec would block before
        // any key could be sent to the modal dialog.
        QTimer::singleShot(0, &editor, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            field->setFocus();
            // Ctrl+Tab on a field inside the tab widget should move the pages from index 0 to 1
            // rather than switch MDI children.
            QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
            pageAfterCtrlTab = pages->currentIndex();
            editor.accept();
        });
        editor.exec();
        QCOMPARE(pageAfterCtrlTab, 1);
        // The short wait lets any deferred activation happen before checking that the active
        // subwindow has not changed.
        QTest::qWait(50);
        QCOMPARE(form.imgClient()->activeSubWindow(), active);
    }

    void closedChildIsCreatedAfresh()
    {
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.OpenChildWindow(u"0201"_s);
        QPointer<QWidget> child = form.childWindow(u"0201"_s);
        child->close(); // the child frees itself
        // Self-deletion is deferred, so both the child and its frame are polled until they are
        // gone.
        QTRY_VERIFY(child.isNull());
        QTRY_COMPARE(form.childFrames().size(), 0);
        form.OpenChildWindow(u"0201"_s);
        // The same code yields a second creation because the first child no longer exists.
        QCOMPARE(g_created, 2);
        QVERIFY(form.childWindow(u"0201"_s));
    }

    void childrenFollowTheClientSize()
    {
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.OpenChildWindow(u"0201"_s);
        const QSize first = form.childFrames().first()->size();
        // A new frame starts at exactly the form's child size.
        QCOMPARE(first, QSize(form.ChildWidth(), form.ChildHeight()));
        form.resize(form.width() - 50, form.height() - 40);
        // After a resize, ChildWidth follows the client viewport and existing frames are resized
        // to fill it; both updates may lag, hence QTRY.
        QTRY_COMPARE(form.ChildWidth(), form.imgClient()->viewport()->width());
        QTRY_COMPARE(form.childFrames().first()->size(), form.imgClient()->viewport()->size());
    }

    void openAnotherAccount()
    {
        CurrentAccountName = u"Home"_s;
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.OpenChildWindow(u"0201"_s);
        form.OpenChildWindow(u"0102"_s);

        // A rejected gate keeps both children open and the old account name.
        SetOpenAccountDialogFactory([](QWidget *) { return new FakeGate(false, QString()); });
        form.OpenAnotherAccount();
        QCOMPARE(form.childFrames().size(), 2);
        QCOMPARE(form.pelAccount()->text(), u"Current Account: Home"_s);

        const QString title = form.windowTitle();
        const QString date = form.pelDate()->text();
        // An accepted gate closes every child and shows the new account name, while the title and
        // date stay as they were.
        SetOpenAccountDialogFactory([](QWidget *) { return new FakeGate(true, u"Shop"_s); });
        form.OpenAnotherAccount();
        QCOMPARE(form.childFrames().size(), 0);
        QCOMPARE(form.pelAccount()->text(), u"Current Account: Shop"_s);
        QCOMPARE(form.windowTitle(), title);
        QCOMPARE(form.pelDate()->text(), date);
        CurrentAccountName.clear();
    }

    void exitQuestion()
    {
        // Records every message box shown and answers each with the button last set through
        // answer().
        MessageRecorder messages;
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.OpenChildWindow(u"0201"_s);
        // Answering No keeps the window and its child; exactly one question was asked, with No as
        // the default button.
        messages.answer(QMessageBox::No);
        form.closeProgram();
        QVERIFY(form.isVisible());
        QCOMPARE(form.childFrames().size(), 1);
        QCOMPARE(messages.count(), 1);
        const MessageRequest m = messages.messages().first();
        QCOMPARE(m.text, u"Do you really want to exit the system?"_s);
        QCOMPARE(m.caption, u"message"_s);
        QCOMPARE(m.icon, QMessageBox::Question);
        QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m.defaultButton, QMessageBox::No);
        // With Yes set, close() succeeds and the window hides.
        messages.answer(QMessageBox::Yes);
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }

    void toolsAndHelp()
    {
        QStringList started;
        QStringList opened;
        // Both hooks record their argument instead of starting anything and report failure. Only
        // the first candidate name is recorded for a tool start.
        SetExternalToolHooks([&started](const QStringList &names) { started << names.first(); return false; },
                             [&opened](const QString &path) { opened << path; return false; });
        // The temporary program directory supplies the help/index.html file that the help window
        // loads.
        TempProgramDir dir;
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.RzGroupBar1()->item(u"RzGroup3Items1"_s)->click();
        form.action(u"dxBarButton64"_s)->trigger();
        // The navigation item starts the calculator's first candidate, and dxBarButton64 starts
        // the text editor's.
        QCOMPARE(started, QStringList({CalculatorPrograms().first(), TextEditorPrograms().first()}));
        // F1 from anywhere in the window opens the manual in the program's own
        // window; no browser is asked.
        QVERIFY(!HelpWindow::Instance());
        QTest::keyClick(&form, Qt::Key_F1);
        HelpWindow *help = HelpWindow::Instance();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(dir.path() + u"help/index.html"_s));
        QVERIFY(help->browser()->toPlainText().contains(u"Passwords"_s));
        // The manual opens inside the program, so the opener hook was not called.
        QVERIFY(opened.isEmpty());
        // The toolbar, the menu and the navigation raise the same window again.
        help->showMinimized();
        form.RzGroupBar1()->item(u"RzGroup4Items1"_s)->click();
        QCOMPARE(HelpWindow::Instance(), help);
        QVERIFY(!help->isMinimized());
        form.action(u"dxBarButton75"_s)->trigger();
        QCOMPARE(HelpWindow::Instance(), help);
        // Repeated requests raise the same window, and only one help window exists as a child of
        // the form.
        QCOMPARE(form.findChildren<HelpWindow *>().size(), 1);
        // The browser stays one click away.
        auto *external = help->findChild<QPushButton *>(u"btnOpenInBrowser"_s);
        QCOMPARE(external->text(), u"Open in browser"_s);
        QVERIFY(external->isEnabled());
        // The browser button passes the manual's local path to the opener hook.
        external->click();
        QCOMPARE(opened, QStringList({dir.path() + u"help/index.html"_s}));
        QVERIFY(QFile::exists(opened.first()));
    }

    void helpWindowFollowsLinksAndFinds()
    {
        QStringList opened;
        // This time the opener hook reports success.
        SetExternalToolHooks({}, [&opened](const QString &path) { opened << path; return true; });
        TempProgramDir dir;
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        HelpWindow *help = HelpWindow::ShowHelp(&form);
        QTextBrowser *browser = help->browser();
        auto *back = help->findChild<QToolButton *>(u"btnBack"_s);
        auto *forward = help->findChild<QToolButton *>(u"btnForward"_s);
        QVERIFY(!back->isEnabled());

        // A link of the manual moves within the window; back and forward return.
        Q_EMIT browser->anchorClicked(QUrl(u"#password"_s));
        // A fragment-only link stays in the manual, changes the fragment and enables Back.
        QCOMPARE(browser->source().fragment(), u"password"_s);
        QVERIFY(back->isEnabled());
        back->click();
        QCOMPARE(browser->source().fragment(), QString());
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(browser->source().fragment(), u"password"_s);
        // A link outside the manual goes to the desktop.
        Q_EMIT browser->anchorClicked(QUrl(u"https://example.org/"_s));
        // An outside link goes to the opener hook, and the browser keeps its current page.
        QCOMPARE(opened, QStringList{u"https://example.org/"_s});
        QCOMPARE(browser->source().fragment(), u"password"_s);

        // The search goes round the manual and says when it finds nothing.
        auto *search = help->findChild<QLineEdit *>(u"edtSearch"_s);
        auto *found = help->findChild<QLabel *>(u"lblFound"_s);
        QTest::keyClicks(search, u"change password"_s);
        QTest::keyClick(search, Qt::Key_Return);
        // Return searches for the typed text and selects the match, compared without regard to
        // case.
        QCOMPARE(browser->textCursor().selectedText().toLower(), u"change password"_s);
        const int first = browser->textCursor().position();
        int guard = 0;
        // Repeated FindText calls must come back to the first match, showing the search wraps
        // around. The guard caps the loop at 100 rounds so it ends even if the wrap never happens.
        do {
            QVERIFY(help->FindText(u"change password"_s));
        } while (browser->textCursor().position() != first && ++guard < 100);
        QCOMPARE(browser->textCursor().position(), first);
        search->clear();
        QTest::keyClicks(search, u"no such words here"_s);
        QTest::keyClick(search, Qt::Key_Return);
        // A failed search reports NotFoundText and leaves the cursor on the last match.
        QCOMPARE(found->text(), HelpWindow::NotFoundText());
        QCOMPARE(browser->textCursor().position(), first);
    }

    void helpWithoutBrowserOrManual()
    {
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        // An empty directory as PATH hides every external program; the old value is put back after
        // the help window is deleted.
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        TempProgramDir dir;
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Help is offered without a browser; only the way out to one is not.
        QVERIFY(form.action(u"dxBarButton75"_s)->isEnabled());
        QVERIFY(form.RzGroupBar1()->item(u"RzGroup4Items1"_s)->isEnabled());
        form.action(u"dxBarButton75"_s)->trigger();
        HelpWindow *help = HelpWindow::Instance();
        QVERIFY(help);
        auto *external = help->findChild<QPushButton *>(u"btnOpenInBrowser"_s);
        // Without a desktop opener only the browser button is disabled, and its tooltip names the
        // package to install.
        QVERIFY(!external->isEnabled());
        QVERIFY(external->toolTip().contains(u"apt install xdg-utils"_s));
        QVERIFY(help->browser()->toPlainText().contains(u"Passwords"_s));
        // The window is deleted so the next trigger has to load the manual anew.
        delete help;
        qputenv("PATH", path);

        // With the manual file removed, the help window shows MissingManualText instead of
        // failing.
        QVERIFY(QFile::remove(dir.path() + u"help/index.html"_s));
        form.action(u"dxBarButton75"_s)->trigger();
        QVERIFY(HelpWindow::Instance());
        QCOMPARE(HelpWindow::Instance()->browser()->toPlainText(), HelpWindow::MissingManualText());
    }

    // Each catalogue opens from its menu command and its navigation item, once
    // per module code, as the real list window of the open book.
    void catalogueEntriesOpenTheirLists_data()
    {
        // Each row gives the menu action, the navigation item, the module code and the object name
        // of the real list window.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("window");
        QTest::newRow("address book") << u"dxBarButton62"_s << u"RzGroup3Items0"_s << u"0301"_s
                                      << u"frmContactListForm"_s;
        QTest::newRow("accounts") << u"actAccounts"_s << u"navAccounts"_s << u"0101"_s << u"frmAccountListForm"_s;
        QTest::newRow("products") << u"actProducts"_s << u"navProducts"_s << u"0103"_s << u"frmProductListForm"_s;
        QTest::newRow("suppliers") << u"actSuppliers"_s << u"navSuppliers"_s << u"0104"_s << u"frmSupplierListForm"_s;
        QTest::newRow("customers") << u"actCustomers"_s << u"navCustomers"_s << u"0105"_s << u"frmCustomerListForm"_s;
    }

    void catalogueEntriesOpenTheirLists()
    {
        QFETCH(QString, action);
        QFETCH(QString, item);
        QFETCH(QString, code);
        QFETCH(QString, window);
        // Clearing this one code's factory makes the form build the real list window, which needs
        // the test book opened in the temporary directory.
        SetChildWindowFactory(code, {});
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.action(action)->isEnabled());
        QVERIFY(form.RzGroupBar1()->item(item)->isEnabled());
        form.action(action)->trigger();
        QWidget *child = form.childWindow(code);
        QVERIFY(child);
        QCOMPARE(child->objectName(), window);
        // The list window carries its module code in the "Hint" property.
        QCOMPARE(child->property("Hint").toString(), code);
        // The navigation item must reuse the child opened from the menu, leaving a single frame.
        form.RzGroupBar1()->item(item)->click();
        QCOMPARE(form.childWindow(code), child);
        QCOMPARE(form.childFrames().size(), 1);
    }

    void toolsWithoutProgramsAreDisabled()
    {
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        // The form is built while PATH is empty, and PATH is restored right after because the
        // checks below only read the tool state fixed during construction.
        TfrmMainForm form;
        qputenv("PATH", path);
        for (const char *name : {"dxBarButton63", "dxBarButton64"}) {
            QAction *a = form.action(QLatin1StringView(name));
            QVERIFY2(!a->isEnabled(), name);
            QVERIFY2(a->toolTip().contains(u"apt install"_s), qPrintable(a->toolTip()));
        }
        for (const char *name : {"RzGroup3Items1", "RzGroup3Items2"}) {
            QToolButton *item = form.RzGroupBar1()->item(QLatin1StringView(name));
            QVERIFY2(!item->isEnabled(), name);
            QVERIFY(item->toolTip().contains(u"apt install"_s));
        }
    }

    void moduleTableOpensEachCodeOnce()
    {
        TfrmMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList opened;
        // Menu, navigation, then menu again must open only one child per code. Frames stay in
        // opening order, and the module just opened is the active one.
        for (const ModuleEntry &module : ModuleTable()) {
            form.action(module.menuAction)->trigger();
            form.RzGroupBar1()->item(module.navigationItem)->click();
            form.action(module.menuAction)->trigger();
            opened << module.code;
            QStringList hints;
            for (QMdiSubWindow *sw : form.childFrames())
                hints << sw->widget()->property("Hint").toString();
            QCOMPARE(hints, opened);
            QCOMPARE(form.imgClient()->activeSubWindow()->widget()->property("Hint").toString(), module.code);
        }
        // One creation per table entry proves no code was ever opened twice.
        QCOMPARE(g_created, int(ModuleTable().size()));
    }

    void splash()
    {
        QPixmap picture(123, 45);
        picture.fill(Qt::blue);
        // The flash form sizes itself and its image to the picture, here 123 by 45.
        TFrmFlashForm form(picture);
        QCOMPARE(form.size(), QSize(123, 45));
        QCOMPARE(form.ImgFlash()->geometry(), QRect(0, 0, 123, 45));

        TempProgramDir dir;
        QVERIFY(QFile::exists(dir.path() + u"Picvault.rcc"_s));
        QElapsedTimer clock;
        clock.start();
        // With Picvault.rcc present, the splash shows and must take between 1900 and 4000 ms. Once
        // it is released, its resource path no longer exists.
        QVERIFY(ShowSplashScreen());
        const qint64 shown = clock.elapsed();
        QVERIFY2(shown >= 1900 && shown < 4000, qPrintable(QString::number(shown)));
        // The picture is released with the splash.
        QVERIFY(!QFile::exists(u":/jpeg/ImgFlash"_s));

        // Without the resource file the splash is refused and returns within 500 ms.
        QFile::remove(dir.path() + u"Picvault.rcc"_s);
        clock.restart();
        QVERIFY(!ShowSplashScreen());
        QVERIFY(clock.elapsed() < 500);
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
