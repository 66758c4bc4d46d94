/*
 * Checks that the wait cursor nests. WaitCursor objects and the paired SetWaitCursor and
 * SetArrowCursor calls push and pop Qt's application override cursor. A message box shown during
 * long work shows the arrow while it is up and gives the hourglass back afterwards. Messages are
 * routed to a hook, either MessageRecorder's or one the test sets itself.
 */
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The shape of the cursor the application forces, -1 for none.
int overrideShape()
{
    const QCursor *cursor = QApplication::overrideCursor();
    // Qt keeps override cursors on a stack, and this reads only the active one.
    return cursor ? int(cursor->shape()) : -1;
}
}

class TestWaitCursor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls cleanup after each test function; popping every override cursor stops a failed
    // test from leaving its cursor to the next.
    void cleanup()
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void innerWorkAndMessagesKeepTheOuterHourglass()
    {
        MessageRecorder messages;
        {
            const WaitCursor outer;
            QCOMPARE(overrideShape(), int(Qt::WaitCursor));
            {
                // An inner WaitCursor going out of scope must leave the outer one in force.
                const WaitCursor inner;
            }
            QCOMPARE(overrideShape(), int(Qt::WaitCursor));
            ShowMessageBox(nullptr, u"Operation is successful"_s, 1);
            QCOMPARE(messages.count(), 1);
            QCOMPARE(overrideShape(), int(Qt::WaitCursor));
            ShowErrorText(u"no such table: x"_s);
            QCOMPARE(overrideShape(), int(Qt::WaitCursor));
        }
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void messageBoxShowsTheArrow()
    {
        // A hook of its own, to look at the cursor while the box is up.
        QList<int> shapes;
        SetMessageHook([&shapes](const MessageRequest &) {
            shapes << overrideShape();
            return QMessageBox::Ok;
        });
        {
            const WaitCursor wait;
            ShowMessageBox(nullptr, u"Message"_s, 1);
        }
        ShowMessageBox(nullptr, u"Message"_s, 1);
        // The hook is cleared before returning, since its lambda holds a reference to the local
        // list.
        SetMessageHook({});
        // Without long work the box forces no cursor at all.
        QCOMPARE(shapes, QList<int>({int(Qt::ArrowCursor), -1}));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void pairedRoutinesNest()
    {
        SetWaitCursor();
        SetWaitCursor();
        // One arrow undoes one wait, so after two waits and one arrow the wait cursor remains.
        SetArrowCursor();
        QCOMPARE(overrideShape(), int(Qt::WaitCursor));
        SetArrowCursor();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // An unpaired arrow does no harm.
        SetArrowCursor();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
