/*
 * Tests three account password dialogs: setting a new password, entering it to open the current
 * account, and changing or removing it. Each dialog is driven either by filling its line edits and
 * pressing OK, or by keystrokes. Before each test function, a fresh temporary program directory is
 * made, and its first registry row becomes the current account, with no password held in memory.
 * MessageRecorder captures every message box a form raises and supplies the scripted answer, so
 * texts, default buttons and owners can be compared. A change is checked both in
 * CurrentAccountPassword and in the stored registry row, which holds a hash rather than the typed
 * text.
 */
#include "AccountTestSupport.h"
#include "core/accounts/PasswordHash.h"
#include "core/data/CurrentAccount.h"
#include "gui/accounts/EditpwdForm.h"
#include "gui/accounts/EnterAccountPwdForm.h"
#include "gui/accounts/SetAccountPasswordForm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// Each slot with a matching _data slot runs once for every row that slot adds.
class TestPasswordForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void setPassword_data();
    void setPassword();
    void prompt_data();
    void prompt();
    void promptEnterRunsOk();
    void fieldLimits();
    void changeShowsAccount();
    void changeRefused_data();
    void changeRefused();
    void changeTwiceThenRemove();
    void changeDrivenWithEnter_data();
    void changeDrivenWithEnter();
    void setPasswordDrivenWithEnter();
    void changeWithoutRegistry();

private:
    // Fills only the three edits of the change dialog; the caller then clicks OK or calls
    // btnOkClick, so one filled form can be submitted several times.
    void fillChange(TfrmEditpwdForm *form, const QString &oldPwd, const QString &newPwd, const QString &confirm);
    // Reads the password column of the first registry row, which is the row init makes current.
    QString storedPassword() const;

    // A new directory is made in every init and released in cleanup, so registry changes made by
    // one test function are not seen by the next.
    std::unique_ptr<TempProgramDir> m_dir;
    // Hash of "Pw9", made once in initTestCase; the prompt dialog is handed this hash as
    // ExpectedPassword and compares the typed text against it.
    QString m_hashPw9;
};

void TestPasswordForms::initTestCase()
{
    m_hashPw9 = HashPassword(u"Pw9"_s);
}

void TestPasswordForms::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    // Requires the temporary directory's registry to hold at least one row, since first() is taken
    // without a check.
    const RegistryRow sample = RegistryRows().first();
    CurrentAccountID = sample.id;
    CurrentAccountName = sample.name;
    // Tests that need an account with a password set CurrentAccountPassword themselves after this.
    CurrentAccountPassword.clear();
}

void TestPasswordForms::cleanup()
{
    m_dir.reset();
}

QString TestPasswordForms::storedPassword() const
{
    return RegistryRows().first().pwd;
}

void TestPasswordForms::fillChange(TfrmEditpwdForm *form, const QString &oldPwd, const QString &newPwd,
                                   const QString &confirm)
{
    Child<QLineEdit>(form, "edtOldPwd")->setText(oldPwd);
    Child<QLineEdit>(form, "edtNewpwd")->setText(newPwd);
    Child<QLineEdit>(form, "edtNewPwdRepeat")->setText(confirm);
}

void TestPasswordForms::setPassword_data()
{
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("message");
    // Message texts are compared word for word, so any change to the dialog's wording must be made
    // here too.
    const QString question = u"Set of books does not set the password to confirm?"_s;
    const QString mismatch = u"Password and Confirm Password inconsistent"_s;
    // With both fields empty, the form asks whether to go on without a password; Yes accepts with
    // an empty ChosenPassword, and No leaves the dialog unaccepted.
    QTest::newRow("both empty, Yes") << QString() << QString() << QMessageBox::Yes << true << QString() << question;
    QTest::newRow("both empty, No") << QString() << QString() << QMessageBox::No << false << QString() << question;
    QTest::newRow("differ") << u"abc"_s << u"abd"_s << QMessageBox::Ok << false << QString() << mismatch;
    QTest::newRow("differ in case") << u"Abc"_s << u"abc"_s << QMessageBox::Ok << false << QString() << mismatch;
    // A password with an empty confirmation counts as a mismatch, not as the no-password question.
    QTest::newRow("confirm empty") << u"abc"_s << QString() << QMessageBox::Ok << false << QString() << mismatch;
    // Blanks around the password are trimmed before comparing: " ab1  " matches "ab1",
    // ChosenPassword becomes "ab1", and no message appears.
    QTest::newRow("blanks do not count") << u" ab1  "_s << u"ab1"_s << QMessageBox::Ok << true << u"ab1"_s << QString();
}

void TestPasswordForms::setPassword()
{
    QFETCH(QString, pwd);
    QFETCH(QString, confirm);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    MessageRecorder messages;
    messages.answer(answer);
    TfrmSetAccountPasswordForm form;
    QCOMPARE(Child<QLabel>(&form, "Label3")->text(), u"Combination of characters or numbers, less than 6"_s);
    // The "unset" seed makes a row fail if the form accepts without writing ChosenPassword; even
    // the "both empty, Yes" row must overwrite it with an empty string.
    form.ChosenPassword = u"unset"_s;
    Child<QLineEdit>(&form, "edtPwd")->setText(pwd);
    Child<QLineEdit>(&form, "edtConfirm")->setText(confirm);
    Child<QPushButton>(&form, "btnOk")->click();
    QCOMPARE(form.result() == QDialog::Accepted, accepted);
    if (accepted)
        QCOMPARE(form.ChosenPassword, chosen);
    // An empty expected message means no message box at all; otherwise exactly one is expected.
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // The no-password question must default to No, so that pressing Enter on it does not accept a
    // book without a password.
    if (message == u"Set of books does not set the password to confirm?"_s)
        QCOMPARE(messages.messages().first().defaultButton, QMessageBox::No);
}

void TestPasswordForms::prompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << u"Pw9"_s << true;
    // The prompt trims blanks but is case-sensitive: "  Pw9 " is accepted and "PW9" is refused.
    QTest::newRow("blanks around") << u"  Pw9 "_s << true;
    QTest::newRow("case differs") << u"PW9"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPasswordForms::prompt()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // The "before" sentinel shows that CurrentAccountPassword is written only on success, and then
    // with the plain text "Pw9", not the hash.
    CurrentAccountPassword = u"before"_s;
    MessageRecorder messages;
    TfrmEnterAccountPwdForm form;
    form.ExpectedPassword = m_hashPw9;
    form.show();
    Child<QLineEdit>(&form, "edtPwd")->setText(typed);
    form.btnOkClick();
    QCOMPARE(form.result() == QDialog::Accepted, accepted);
    QCOMPARE(CurrentAccountPassword, accepted ? u"Pw9"_s : u"before"_s);
    QCOMPARE(messages.texts(), accepted ? QStringList() : QStringList{u"Invalid Password!"_s});
    // On a refusal the dialog stays open with the whole typed text selected, so retyping replaces
    // it; for the empty row, both sides are empty.
    if (!accepted) {
        QVERIFY(form.isVisible());
        QCOMPARE(Child<QLineEdit>(&form, "edtPwd")->selectedText(), typed);
    }
}

void TestPasswordForms::promptEnterRunsOk()
{
    MessageRecorder messages;
    TfrmEnterAccountPwdForm form;
    form.ExpectedPassword = m_hashPw9;
    form.show();
    QLineEdit *field = Child<QLineEdit>(&form, "edtPwd");
    // Typing and then pressing Return in the field must act as OK: no message, the dialog
    // accepted, and the password taken.
    QTest::keyClicks(field, u"Pw9"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentAccountPassword, u"Pw9"_s);
}

// Nine digits are typed into each field. Every field except the change dialog's old-password field
// keeps only the first six; that field keeps all nine. All fields echo as passwords.
void TestPasswordForms::fieldLimits()
{
    TfrmSetAccountPasswordForm set;
    TfrmEnterAccountPwdForm prompt;
    TfrmEditpwdForm change;
    const QList<std::pair<QLineEdit *, int>> fields{
        {Child<QLineEdit>(&set, "edtPwd"), 6},          {Child<QLineEdit>(&set, "edtConfirm"), 6},
        {Child<QLineEdit>(&prompt, "edtPwd"), 6},       {Child<QLineEdit>(&change, "edtNewpwd"), 6},
        {Child<QLineEdit>(&change, "edtNewPwdRepeat"), 6}, {Child<QLineEdit>(&change, "edtOldPwd"), 9}};
    for (const auto &[field, length] : fields) {
        // Child may give null when no widget has that object name; this check stops the loop from
        // dereferencing it.
        QVERIFY(field);
        QTest::keyClicks(field, u"123456789"_s);
        QCOMPARE(field->text().size(), length);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }
}

void TestPasswordForms::changeShowsAccount()
{
    TfrmEditpwdForm form;
    form.show();
    QCOMPARE(form.windowTitle(), u"Change password"_s);
    QCOMPARE(form.Label1()->text(), u"Introduction"_s);
    QCOMPARE(form.Label2()->text(), u"Change Account  password"_s);
    QCOMPARE(form.btnOk()->text(), u"OK"_s);
    QCOMPARE(form.btnCancel()->text(), u"Cancel"_s);
    // The label joins the current account id and the literal "[Sample]" with nothing between them.
    QCOMPARE(Child<QLabel>(&form, "lblID")->text(), CurrentAccountID + u"[Sample]"_s);
    QVERIFY(form.Panel2()->isAncestorOf(Child<QLineEdit>(&form, "edtOldPwd")));
}

void TestPasswordForms::changeRefused_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("oldPwd");
    QTest::addColumn<QString>("newPwd");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    const QString oldInvalid = u"old password is invalid!"_s;
    const QString mismatch = u"New Password and Confirm Password inconsistent"_s;
    // The old password is compared case-sensitively, and any old password is refused when the
    // account has none.
    QTest::newRow("old wrong") << u"old1"_s << u"old2"_s << u"n"_s << u"n"_s << oldInvalid;
    QTest::newRow("old case differs") << u"old1"_s << u"OLD1"_s << u"n"_s << u"n"_s << oldInvalid;
    QTest::newRow("old given for a book without") << QString() << u"x"_s << u"n"_s << u"n"_s << oldInvalid;
    // The old password is trimmed (" old1 " passes), so these two rows fail on the new password.
    // New and confirm are compared as typed, so a trailing blank makes "abc " differ from "abc".
    QTest::newRow("new differs") << u"old1"_s << u" old1 "_s << u"abc"_s << u"abd"_s << mismatch;
    QTest::newRow("new differs in blanks") << u"old1"_s << u"old1"_s << u"abc"_s << u"abc "_s << mismatch;
}

void TestPasswordForms::changeRefused()
{
    QFETCH(QString, current);
    QFETCH(QString, oldPwd);
    QFETCH(QString, newPwd);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    CurrentAccountPassword = current;
    // Snapshot of the stored hash, so the test can show that a refused change leaves the registry
    // row untouched.
    const QString stored = storedPassword();
    MessageRecorder messages;
    TfrmEditpwdForm form;
    form.show();
    fillChange(&form, oldPwd, newPwd, confirm);
    form.btnOk()->click();
    QCOMPARE(messages.texts(), QStringList{message});
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(CurrentAccountPassword, current);
    QCOMPARE(storedPassword(), stored);
}

void TestPasswordForms::changeTwiceThenRemove()
{
    // One recorder serves both dialogs and is cleared between steps, so each comparison sees only
    // that step's messages.
    MessageRecorder messages;
    {
        TfrmEditpwdForm form;
        form.show();
        // The account starts without a password, so an empty old password is accepted; " nw1 " in
        // both fields matches and is stored trimmed as "nw1".
        fillChange(&form, QString(), u" nw1 "_s, u" nw1 "_s);
        form.btnOkClick();
        QCOMPARE(messages.texts(), QStringList{u"Password changed successfully!"_s});
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    // Checked after the dialog is destroyed: the in-memory password is plain text, while the
    // stored one is a hash that verifies against it.
    QCOMPARE(CurrentAccountPassword, u"nw1"_s);
    const QString stored = storedPassword();
    QVERIFY(stored != u"nw1"_s);
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(VerifyPassword(u"nw1"_s, stored));

    messages.clear();
    {
        TfrmEditpwdForm form;
        form.show();
        // Now that the account has a password, an empty old password is refused.
        fillChange(&form, QString(), u"x"_s, u"x"_s);
        form.btnOkClick();
        QCOMPARE(messages.texts(), QStringList{u"old password is invalid!"_s});
        messages.clear();
        messages.answer(QMessageBox::Yes);
        // A correct old password with empty new fields asks whether to remove the password; the
        // scripted Yes removes it, and a second message confirms the removal.
        fillChange(&form, u"nw1"_s, QString(), QString());
        form.btnOkClick();
        QCOMPARE(messages.texts(),
                 (QStringList{TfrmEditpwdForm::RemovePasswordQuestion(), TfrmEditpwdForm::PasswordRemovedText()}));
    }
    // After removal, both the in-memory and the stored password are empty.
    QCOMPARE(CurrentAccountPassword, QString());
    QCOMPARE(storedPassword(), QString());
}

void TestPasswordForms::changeDrivenWithEnter_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPwd");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("after");
    const QString question = TfrmEditpwdForm::RemovePasswordQuestion();
    QTest::newRow("new password") << u"old1"_s << u"nw2"_s << u"nw2"_s << QMessageBox::Ok
                                  << QStringList{u"Password changed successfully!"_s} << u"nw2"_s;
    QTest::newRow("empty, removal refused") << u"old1"_s << QString() << QString() << QMessageBox::No
                                            << QStringList{question} << u"old1"_s;
    QTest::newRow("empty, removal confirmed")
        << u"old1"_s << QString() << QString() << QMessageBox::Yes
        << QStringList{question, TfrmEditpwdForm::PasswordRemovedText()} << QString();
    // An account with no password and empty new fields gets a single notice, no question, and
    // stays without a password.
    QTest::newRow("empty, book without password") << QString() << QString() << QString() << QMessageBox::Ok
                                                  << QStringList{TfrmEditpwdForm::NoPasswordToRemoveText()}
                                                  << QString();
    QTest::newRow("confirmation differs") << u"old1"_s << u"nw2"_s << u"nw3"_s << QMessageBox::Ok
                                          << QStringList{u"New Password and Confirm Password inconsistent"_s}
                                          << u"old1"_s;
}

void TestPasswordForms::changeDrivenWithEnter()
{
    QFETCH(QString, current);
    QFETCH(QString, newPwd);
    QFETCH(QString, confirm);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, after);
    CurrentAccountPassword = current;
    MessageRecorder recorder;
    recorder.answer(answer);
    TfrmEditpwdForm form;
    form.show();
    // Waiting for the window to become active lets focus and key events reach the form's fields.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit *old = Child<QLineEdit>(&form, "edtOldPwd");
    QLineEdit *newField = Child<QLineEdit>(&form, "edtNewpwd");
    QLineEdit *repeat = Child<QLineEdit>(&form, "edtNewPwdRepeat");
    QCOMPARE(QApplication::focusWidget(), old);
    // Enter after the old password and after the new one only moves on.
    QTest::keyClicks(old, current);
    QTest::keyClick(old, Qt::Key_Return);
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(QApplication::focusWidget(), newField);
    QTest::keyClicks(newField, newPwd);
    QTest::keyClick(newField, Qt::Key_Return);
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(QApplication::focusWidget(), repeat);
    QTest::keyClicks(repeat, confirm);
    QTest::keyClick(repeat, Qt::Key_Return);
    QCOMPARE(recorder.texts(), messages);
    // The removal question must default to No, so pressing Enter again does not remove the
    // password.
    if (messages.first() == TfrmEditpwdForm::RemovePasswordQuestion())
        QCOMPARE(recorder.messages().first().defaultButton, QMessageBox::No);
    // Success is read from the last expected message: "new password" ends with the success text
    // and counts as changed, while "empty, removal refused" ends with the question and does not.
    const bool changed = messages.last() == u"Password changed successfully!"_s
                         || messages.last() == TfrmEditpwdForm::PasswordRemovedText();
    QCOMPARE(form.result() == QDialog::Accepted, changed);
    QCOMPARE(form.isVisible(), !changed);
    QCOMPARE(CurrentAccountPassword, after);
    // An empty result must also leave the registry empty. A changed, non-empty result must be
    // stored as a hash that verifies. The stored row is not checked for refused changes.
    if (after.isEmpty())
        QVERIFY(storedPassword().isEmpty());
    else if (changed)
        QVERIFY(VerifyPassword(after, storedPassword()));
}

void TestPasswordForms::setPasswordDrivenWithEnter()
{
    MessageRecorder messages;
    TfrmSetAccountPasswordForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit *pwd = Child<QLineEdit>(&form, "edtPwd");
    QLineEdit *confirm = Child<QLineEdit>(&form, "edtConfirm");
    // Focus is placed explicitly before typing, so the keystrokes go to the password field.
    pwd->setFocus();
    QTest::keyClicks(pwd, u"ab1"_s);
    // Return in the password field only moves focus to the confirmation field, with no message.
    QTest::keyClick(pwd, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), confirm);
    QCOMPARE(messages.count(), 0);
    QTest::keyClicks(confirm, u"ab1"_s);
    // The password field's text is unchanged after typing into the confirmation field, so the
    // keystrokes reached only the confirmation field.
    QCOMPARE(pwd->text(), u"ab1"_s);
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.ChosenPassword, u"ab1"_s);
}

void TestPasswordForms::changeWithoutRegistry()
{
    // Deleting the registry file first makes the change fail when it tries to save; the test stops
    // here if the file could not be removed.
    QVERIFY(QFile::remove(m_dir->path() + u"db/Account.tqx"_s));
    CurrentAccountPassword = u"old1"_s;
    MessageRecorder messages;
    TfrmEditpwdForm form;
    form.show();
    fillChange(&form, u"old1"_s, u"n"_s, u"n"_s);
    form.btnOkClick();
    // The failure is reported as one message starting with "Message:" and two carriage returns,
    // raised with no owner widget. The dialog stays open and rejected, and the registry file is
    // not created again.
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.lastText().startsWith(u"Message:\r\r"_s), qPrintable(messages.lastText()));
    QCOMPARE(messages.messages().first().owner, nullptr);
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(CurrentAccountPassword, u"old1"_s);
    QVERIFY(!QFileInfo::exists(m_dir->path() + u"db/Account.tqx"_s));
}

QTEST_MAIN(TestPasswordForms)
#include "tst_PasswordForms.moc"
