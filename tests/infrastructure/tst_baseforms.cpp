/*
 * Exercises the keyboard and focus behaviour of the dialog bases TTBas and TfrmWinStyleForm, as
 * well as message boxes and the error guard. Two small dialogs are built here. FieldsForm is an
 * editing dialog with fields and a Save button, and QueryForm is a query dialog whose OK button
 * accepts. Each test shows a form, waits until it is active, drives it with QTest key and mouse
 * events, and checks where focus lands, which buttons fire and how palettes change. The real
 * dialogs are opened against the test book in a temporary program folder.
 */
#include "core/data/DbError.h"
#include "gui/accounts/EditpwdForm.h"
#include "gui/payments/GroupEditForm.h"
#include "gui/payments/GroupQueryForm.h"
#include "gui/accounts/OpenOrNewAccountForm.h"
#include "gui/payments/PaymentQueryForm.h"
#include "core/base/IniFile.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/base/TTBas.h"
#include "gui/base/HandlerGuard.h"
#include "TestSupport.h"
#include "gui/base/WinStyleForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
// A dialog of the family with three fields and a button, in tab order.
class FieldsForm : public TTBas
{
public:
    // Widgets are added in creation order, which is also their default tab order: first, second,
    // check, third, button. Only third is left out of AttachFocusTint, so the tint test can check
    // that a field without it keeps its own colour.
    FieldsForm()
    {
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QDateEdit(this);
        check = new QCheckBox(u"check"_s, this);
        third = new QLineEdit(this);
        button = new QPushButton(u"Save"_s, this);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(check),
                           static_cast<QWidget *>(third), static_cast<QWidget *>(button)})
            layout->addWidget(w);
        // clicks counts presses of Save, which lets tests tell navigation apart from a button
        // press.
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(check),
                           static_cast<QWidget *>(button)})
            AttachFocusTint(w);
    }
    QLineEdit *first;
    QDateEdit *second;
    QCheckBox *check;
    QLineEdit *third;
    QPushButton *button;
    int clicks = 0;
};

class QueryForm : public TfrmWinStyleForm
{
public:
    // The fields go into Panel2(), the base's content area. OK is wired to count its presses and
    // then accept, so okClicks 1 together with Accepted shows that a key went through the OK
    // button.
    QueryForm()
    {
        auto *layout = new QVBoxLayout(Panel2());
        name = new QLineEdit(Panel2());
        other = new QLineEdit(Panel2());
        layout->addWidget(name);
        layout->addWidget(other);
        connect(btnOk(), &QPushButton::clicked, this, [this] {
            ++okClicks;
            accept();
        });
    }
    QLineEdit *name;
    QLineEdit *other;
    int okClicks = 0;
};
}

class TestBaseForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The modifiers are carried as an int and turned back into Qt::KeyboardModifiers at each key
    // press.
    void enterMovesToTheNextControl_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::NoModifier);
        QTest::newRow("Shift+Enter moves forward too") << int(Qt::ShiftModifier);
    }

    void enterMovesToTheNextControl()
    {
        QFETCH(int, modifiers);
        FieldsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.first->setFocus();
        QTRY_VERIFY(form.first->hasFocus());
        QTest::keyClick(form.first, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY2(form.second->hasFocus(), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // The second key is the keypad Enter, sent to whatever has focus, so both Return and Enter
        // are checked as navigation keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(form.check->hasFocus());
        QTest::keyClick(form.check, Qt::Key_Return);
        QTRY_VERIFY(form.third->hasFocus());
        QCOMPARE(form.clicks, 0); // Enter is navigation, never a default button
        // Enter never closed the editing dialog either.
        QVERIFY(form.isVisible());
    }

    // The zero-wide helper field is out of the tab chain and takes no text.
    void tabNeverStopsInEdtSetFoust()
    {
        FieldsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The helper field has zero width and keeps its fixed text. The BaseClass label is hidden
        // and has fixed text as well.
        QCOMPARE(form.EdtSetFoust()->width(), 0);
        QCOMPARE(form.EdtSetFoust()->text(), u"EdtSetFoust"_s);
        QVERIFY(!form.BaseClass()->isVisible());
        QCOMPARE(form.BaseClass()->text(), u"不可见，基类专用"_s);
        form.first->setFocus();
        QTRY_VERIFY(form.first->hasFocus());
        int visits = 0;
        int steps = 0;
        // Presses Tab until focus comes back to first, at most 40 times. A count below 40 proves
        // the tab chain loops, and visits counts every stop in the helper field.
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == form.EdtSetFoust())
                ++visits;
        } while (QApplication::focusWidget() != form.first && ++steps < 40);
        QVERIFY(steps < 40);
        QCOMPARE(visits, 0);
        // Typing straight into the helper field leaves its text as it was.
        QTest::keyClicks(form.EdtSetFoust(), u"lost"_s);
        QCOMPARE(form.EdtSetFoust()->text(), u"EdtSetFoust"_s);
    }

    // Enter on a focused button presses it (elsewhere it moves on).
    void enterPressesAFocusedButton()
    {
        FieldsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.button->setFocus();
        QTRY_VERIFY(form.button->hasFocus());
        QTest::keyClick(form.button, Qt::Key_Return);
        // Return on the focused Save button presses it exactly once.
        QCOMPARE(form.clicks, 1);

        QueryForm query;
        query.show();
        QVERIFY(QTest::qWaitForWindowActive(&query));
        // On the query dialog, Return on a focused Cancel button rejects the dialog instead of
        // running OK.
        query.btnCancel()->setFocus();
        QTRY_VERIFY(query.btnCancel()->hasFocus());
        QTest::keyClick(query.btnCancel(), Qt::Key_Return);
        QCOMPARE(query.okClicks, 0);
        QCOMPARE(query.result(), int(QDialog::Rejected));
    }

    void focusTint()
    {
        FieldsForm form;
        // first gets a yellow base colour before it is shown. After it loses focus, it must come
        // back as the application's Button colour, not yellow.
        QPalette p = form.first->palette();
        p.setColor(QPalette::Base, Qt::yellow);
        form.first->setPalette(p);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QColor checkBefore = form.check->palette().color(QPalette::Base);
        form.first->setFocus();
        // QTRY waits because the tint is applied when focus arrives, not at once.
        QTRY_COMPARE(form.first->palette().color(QPalette::Base), QColor(206, 198, 251));
        form.second->setFocus();
        QTRY_COMPARE(form.second->palette().color(QPalette::Base), QColor(206, 198, 251));
        // After leaving, the button face, whatever the colour was at design time.
        QCOMPARE(form.first->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
        form.check->setFocus();
        QTRY_VERIFY(form.check->hasFocus());
        QCOMPARE(form.second->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
        QCOMPARE(form.check->palette().color(QPalette::Base), checkBefore); // not a tinted kind
        form.third->setFocus();
        QTRY_VERIFY(form.third->hasFocus());
        QVERIFY(form.third->palette().color(QPalette::Base) != QColor(206, 198, 251)); // not attached
    }

    void queryDialogEnterRunsOkAndEscCancels()
    {
        {
            QueryForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            form.name->setFocus();
            // Return in a plain field of the query dialog runs OK once and accepts.
            QTest::keyClick(form.name, Qt::Key_Return);
            QCOMPARE(form.okClicks, 1);
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        {
            QueryForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            form.other->setFocus();
            // Escape rejects and hides the query dialog without touching OK.
            QTest::keyClick(form.other, Qt::Key_Escape);
            QCOMPARE(form.okClicks, 0);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!form.isVisible());
        }
        // The base form provides these captions and label texts itself; QueryForm never sets them.
        QueryForm form;
        QCOMPARE(form.btnOk()->text(), u"确定(&Ent)"_s);
        QCOMPARE(form.btnCancel()->text(), u"关闭(&ESC)"_s);
        QCOMPARE(form.Label1()->text(), u"功能介绍"_s);
        QCOMPARE(form.Label2()->text(), u"数据检索"_s);
    }

    void escDoesNotCloseAnEditingDialog()
    {
        FieldsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Escape on an editing dialog leaves it open, unlike on the query dialog.
        QTest::keyClick(form.first, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }

    void freeOnClose()
    {
        QPointer<FieldsForm> form = new FieldsForm;
        form->SetFreeOnClose(true);
        form->show();
        form->close();
        // QPointer becomes null once the form is deleted. QTRY gives the event loop time, in case
        // deletion happens later.
        QTRY_VERIFY(form.isNull());
    }

    void inputMethodFromConnectIni()
    {
        TempProgramDir dir;
        QWidget panel;
        auto *direct = new QLineEdit(&panel);
        auto *nested = new QLineEdit(new QWidget(&panel));
        auto *check = new QCheckBox(&panel);
        // ApplyInputMethod sets inputMethodName only on the QLineEdit that is a direct child. The
        // nested edit and the check box get no property at all.
        ApplyInputMethod(&panel);
        // Without Connect.ini the default names no installed input method.
        QCOMPARE(direct->property("inputMethodName").toString(), u"Error"_s);

        // Writes IME/CURIME into Connect.ini in the temporary program folder and then applies it
        // again to the same panel.
        IniFile(dir.path() + u"Connect.ini"_s)
            .WriteString(u"IME"_s, u"CURIME"_s, u"fcitx-pinyin"_s);
        ApplyInputMethod(&panel);
        QCOMPARE(direct->property("inputMethodName").toString(), u"fcitx-pinyin"_s);
        QVERIFY(!nested->property("inputMethodName").isValid());
        QVERIFY(!check->property("inputMethodName").isValid());
    }

    void firstRealFieldTakesTheFocus_data()
    {
        // Each row builds its dialog through a std::function, so construction happens only after
        // the test opens the book.
        QTest::addColumn<std::function<QDialog *()>>("make");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("tinted");
        QTest::newRow("Search group") << std::function<QDialog *()>([] { return new TfrmGroupQueryForm; })
                                      << u"edtGroupName"_s << true;
        QTest::newRow("Find Item") << std::function<QDialog *()>([] { return new TfrmPaymentQueryForm; })
                                   << u"edtDescription"_s << true;
        QTest::newRow("group editor") << std::function<QDialog *()>([] { return new TfrmGroupEditForm; })
                                      << u"edtGroupName"_s << true;
        QTest::newRow("Change password") << std::function<QDialog *()>([] { return new TfrmEditpwdForm; })
                                         << u"edtOldPwd"_s << false;
        // The account gate row has no field name. Only the checks on the helper field apply, and
        // the test returns before the name check.
        QTest::newRow("account gate") << std::function<QDialog *()>([] { return new TfrmOpenOrNewAccountForm; })
                                      << QString() << false;
    }

    void firstRealFieldTakesTheFocus()
    {
        QFETCH(std::function<QDialog *()>, make);
        QFETCH(QString, field);
        QFETCH(bool, tinted);
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        // The recorder takes any message a dialog raises while it opens, so no box appears.
        MessageRecorder messages;
        // The unique_ptr deletes the dialog when the test ends, even after an early return.
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(focused->objectName() != u"EdtSetFoust"_s && focused->objectName() != u"BaseClass"_s,
                 qPrintable(focused->objectName()));
        // The helper field is no tab stop.
        QVERIFY(!(dialog->findChild<QLineEdit *>(u"EdtSetFoust"_s)->focusPolicy() & Qt::TabFocus));
        if (field.isEmpty())
            return;
        QCOMPARE(focused->objectName(), field);
        // Editors and search dialogs tint the field that has the focus.
        QCOMPARE(focused->palette().color(QPalette::Base) == TTBas::FocusTint(), tinted);
        // Typing into the focused widget and reading it back by name shows that the field really
        // has keyboard focus.
        QTest::keyClicks(focused, u"abc"_s);
        QCOMPARE(dialog->findChild<QLineEdit *>(field)->text(), u"abc"_s);
    }

    void focusComesBackAfterAMessageBox()
    {
        FieldsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.third->setFocus();
        QTRY_VERIFY(form.third->hasFocus());
        // A real box (no recorder), closed as a user would.
        QTimer::singleShot(100, &form, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        ShowPlainMessage(&form, u"Please enter group name!"_s, u"Message"_s, QMessageBox::Information);
        // After the box closes, the form is active again and focus is back on third, where it was
        // before.
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QCOMPARE(QApplication::focusWidget(), form.third);
        QTest::keyClicks(QApplication::focusWidget(), u"typed"_s);
        QCOMPARE(form.third->text(), u"typed"_s);
    }

    // A box with a text longer than the screen shows what fits, keeps its
    // buttons on the screen and holds the whole text in its details; the
    // recorder still gets the whole text.
    void aLongMessageFitsTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << u"Please enter group name!"_s << false;
        // The rows test one line of 100000 characters, 3000 lines separated by CR, and a single
        // 100000-character word with no place to break.
        QTest::newRow("one long line") << u"unrecognized token: \"'"_s + QString(100000, u'条') + u'"' << true;
        QTest::newRow("many lines") << u"line\r"_s.repeated(3000) << true;
        QTest::newRow("long word") << QString(100000, u'x') << true;
    }

    void aLongMessageFitsTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        {
            MessageRecorder messages;
            ShowErrorText(text);
            // The recorder gets the text exactly as given, before any cutting for the screen.
            QCOMPARE(messages.lastText(), text);
        }
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QRect frame;
        QRect screen;
        QString shown;
        QString details;
        // The timer captures the box's frame, the available screen area, and the shown and
        // detailed text before accepting the box.
        QTimer::singleShot(100, &owner, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                frame = box->frameGeometry();
                screen = box->screen()->availableGeometry();
                shown = box->text();
                details = box->detailedText();
                box->accept();
            }
        });
        ShowPlainMessage(&owner, text, u"Tellmont"_s, QMessageBox::Critical);
        QVERIFY(frame.isValid());
        QVERIFY2(screen.contains(frame), qPrintable(u"%1x%2"_s.arg(frame.width()).arg(frame.height())));
        QString whole = text;
        // The box holds the text with every CR turned into LF. A cut text shows less than this
        // whole text and keeps all of it in the details. A short text has no details.
        whole.replace(u'\r', u'\n');
        QCOMPARE(shown.size() < whole.size(), cut);
        QCOMPARE(details, cut ? whole : QString());
    }

    void guardShowsErrorsAndGoesOn()
    {
        MessageRecorder messages;
        QPushButton button;
        int after = 0;
        // GuardedCall wraps the lambda so that a thrown DbError becomes a single critical message
        // with the error's text, and the click handler returns normally.
        connect(&button, &QPushButton::clicked, &button,
                GuardedCall([] { throw DbError(u"no such table: xt_td_Nothing"_s); }));
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.lastText(), u"no such table: xt_td_Nothing"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Critical);
        QTimer::singleShot(0, &button, [&after] { ++after; });
        QTRY_COMPARE(after, 1); // the event loop goes on
        // RunGuarded returns false when the call threw and true when it did not. Only the throwing
        // call adds a message, which takes the count from 1 to 2.
        QVERIFY(!RunGuarded([] { throw DbError(u"x"_s); }));
        QVERIFY(RunGuarded([] {}));
        QCOMPARE(messages.count(), 2);
    }
};

int main(int argc, char **argv)
{
    // A full QApplication is created because these tests show widgets and wait for windows to
    // become active.
    QApplication app(argc, argv);
    TestBaseForms test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_baseforms.moc"
