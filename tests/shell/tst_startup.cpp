/*
 * Drives the program's start-up entry point RunTellmont with a fake account-opening dialog,
 * injected through SetOpenAccountDialogFactory, and checks both ways the start-up can go.
 * Rejecting the dialog makes RunTellmont return 0 with no main window ever created. Accepting it
 * brings up one main window showing the chosen account and one hidden caption form. A timer reads
 * these windows from inside RunTellmont's event loop and then closes the main window so that the
 * call returns. cleanup clears the factory and the account name so that neither test sees state
 * left by the other.
 */
#include "gui/shell/ChildWindows.h"
#include "core/data/CurrentAccount.h"
#include "gui/shell/MainForm.h"
#include "gui/payments/SetCaptionForm.h"
#include "gui/shell/StartUp.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Stands in for the account-opening dialog. exec shows nothing, counts the call and returns the
// fixed result. On Accepted it sets CurrentAccountName to "Sample", as opening a book would, so
// the main window has an account to display.
class FakeGate : public QDialog
{
public:
    explicit FakeGate(int result) : m_result(result) {}
    int exec() override
    {
        ++opened;
        if (m_result == Accepted)
            CurrentAccountName = u"Sample"_s;
        return m_result;
    }
    // Static so the count can be read after RunTellmont has finished with the dialog; the test
    // sets it to 0 before each run.
    static inline int opened = 0;

private:
    int m_result;
};

// Returns the application's top-level widgets of type T; qobject_cast skips the other widgets, so
// an empty list means no window of that type exists.
template<typename T>
QList<T *> topLevels()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w))
            found << t;
    return found;
}
}

class TestStartUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        SetOpenAccountDialogFactory({});
        CurrentAccountName.clear();
    }

    void closingTheGateEndsWithoutMainWindow()
    {
        TempProgramDir dir;
        QFile::remove(dir.path() + u"Picvault.rcc"_s); // no splash: no wait
        FakeGate::opened = 0;
        SetOpenAccountDialogFactory([](QWidget *) { return new FakeGate(QDialog::Rejected); });
        QCOMPARE(RunTellmont(), 0);
        QCOMPARE(FakeGate::opened, 1);
        QVERIFY(topLevels<TfrmMainForm>().isEmpty());
    }

    void openingABookRunsTheMainWindow()
    {
        TempProgramDir dir;
        QFile::remove(dir.path() + u"Picvault.rcc"_s);
        MessageRecorder messages;
        SetOpenAccountDialogFactory([](QWidget *) { return new FakeGate(QDialog::Accepted); });
        MainFormShown = true; // the start-up resets it before the gate
        int mainWindows = -1;
        bool titleHidden = false;
        int titleWindows = 0;
        QString account;
        // Runs 300 ms into RunTellmont's own event loop, while the main window is up. Yes is
        // queued before close so that the exit question the recorder catches is answered. That
        // lets the window close and RunTellmont return.
        QTimer::singleShot(300, qApp, [&] {
            const auto mains = topLevels<TfrmMainForm>();
            mainWindows = int(mains.size());
            const auto titles = topLevels<TfrmSetCaptionForm>();
            titleWindows = int(titles.size());
            // An empty list leaves titleHidden false, so the QVERIFY below fails if no caption
            // form was created at all.
            titleHidden = !titles.isEmpty() && !titles.first()->isVisible();
            if (!mains.isEmpty()) {
                account = mains.first()->pelAccount()->text();
                messages.answer(QMessageBox::Yes);
                mains.first()->close();
            }
        });
        QCOMPARE(RunTellmont(), 0);
        QCOMPARE(mainWindows, 1);
        QCOMPARE(titleWindows, 1);
        QVERIFY(titleHidden);
        QCOMPARE(account, u"Current Account: Sample"_s);
        QCOMPARE(QCoreApplication::applicationName(), u"Tellmont"_s);
        QCOMPARE(messages.lastText(), u"Do you really want to exit the system?"_s);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
