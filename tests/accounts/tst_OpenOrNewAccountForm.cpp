/*
 * Tests the gate dialog that lists registered books and opens, creates or deletes them. Before
 * each test a fresh program folder holds the account registry and the Sample book, and no account
 * is current. A static modal runner stands in for the nested dialogs, the password prompt and the
 * set-password form, filling their fields and pressing their buttons. MessageRecorder captures
 * message boxes and supplies their answers. The checks follow the global state set on success (dm
 * and the CurrentAccount values) and that a book file and its registry row are added or removed
 * together.
 */
#include "gui/accounts/OpenOrNewAccountForm.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/PasswordHash.h"
#include "core/base/ProgramDir.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/Query.h"
#include "gui/accounts/EnterAccountPwdForm.h"
#include "AccountTestSupport.h"
#include "GateTestSupport.h"
#include "core/data/SqlText.h"
#include "core/data/Tdm.h"
#include "gui/accounts/SetAccountPasswordForm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestOpenOrNewAccountForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyRegistryAsksForBookFirst();
    void missingRegistry();
    void openWithoutPassword();
    void openWithPassword_data();
    void openWithPassword();
    void openDamagedBook();
    void createAndOpen();
    void createWithoutPassword_data();
    void createWithoutPassword();
    void createNeedsName();
    void createMismatchKeepsDialogOpen();
    void createExistingNameInAnyCase_data();
    void createExistingNameInAnyCase();
    void createOverUnlistedFile_data();
    void createOverUnlistedFile();
    void createCopyFails();
    void createInsertFailsRemovesCopy();
    void deleteBook_data();
    void deleteBook();
    void deleteOpenBookChangesNothing();
    void tabLeavesTheBookList();
    void nameFilter_data();
    void nameFilter();

private:
    // Makes the next set-password form receive pwd and confirm, then press OK.
    void setPasswordAnswer(const QString &pwd, const QString &confirm);

    std::unique_ptr<TempProgramDir> m_dir;
    // Hash of "Pw9", computed once in initTestCase; openWithPassword writes it into the registry
    // and expects the prompt to receive it as ExpectedPassword.
    static QString s_hashPw9;
};

QString TestOpenOrNewAccountForm::s_hashPw9;

void TestOpenOrNewAccountForm::initTestCase()
{
    s_hashPw9 = HashPassword(u"Pw9"_s);
}

void TestOpenOrNewAccountForm::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    // Clears the current-account globals so values left by an earlier test cannot satisfy a check.
    ClearCurrentAccount();
}

void TestOpenOrNewAccountForm::cleanup()
{
    // The runner is static on the form class, so clearing it keeps one test's answers from
    // reaching the next test's dialogs.
    TfrmOpenOrNewAccountForm::SetModalRunner({});
    ResetTermination();
    m_dir.reset();
}

// The set-password dialog gets these texts and OK.
void TestOpenOrNewAccountForm::setPasswordAnswer(const QString &pwd, const QString &confirm)
{
    TfrmOpenOrNewAccountForm::SetModalRunner([pwd, confirm](QDialog *dialog) {
        // Any other kind of dialog is refused, so an unexpected prompt yields Rejected rather than
        // a crash in Child.
        auto *d = qobject_cast<TfrmSetAccountPasswordForm *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        Child<QLineEdit>(d, "edtPwd")->setText(pwd);
        Child<QLineEdit>(d, "edtConfirm")->setText(confirm);
        // Pressing OK runs the form's own validation, and its result is handed back as the modal
        // result.
        d->btnOkClick();
        return d->result();
    });
}

void TestOpenOrNewAccountForm::emptyRegistryAsksForBookFirst()
{
    // With no rows, OK shows the "Create  Account First!" text (with its double space) and no
    // session opens.
    ExecRegistry(u"delete from xt_tc_Account"_s);
    MessageRecorder messages;
    auto form = ShowGate();
    QCOMPARE(Child<QTableWidget>(form.get(), "grdData")->rowCount(), 0);
    Child<QPushButton>(form.get(), "btnOk")->click();
    QCOMPARE(messages.texts(), QStringList{u"Create  Account First!"_s});
    QCOMPARE(messages.messages().first().caption, u"Message"_s);
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(!dm);
}

void TestOpenOrNewAccountForm::missingRegistry()
{
    // Without the registry file the gate shows one unowned information message starting
    // "Message:\r\r", requests no termination and does not create the file.
    QVERIFY(QFile::remove(m_dir->path() + u"db/Account.tqx"_s));
    MessageRecorder messages;
    auto form = ShowGate();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.lastText().startsWith(u"Message:\r\r"_s), qPrintable(messages.lastText()));
    QVERIFY(messages.lastText().size() > 10);
    QCOMPARE(messages.messages().first().owner, nullptr);
    QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
    QVERIFY(!TerminationRequested());
    QVERIFY2(!QFileInfo::exists(m_dir->path() + u"db/Account.tqx"_s), "the registry is never created");

    messages.clear();
    Child<QPushButton>(form.get(), "btnOk")->click();
    QCOMPARE(messages.texts(), QStringList{u"Create  Account First!"_s});
    QVERIFY(!dm);
}

void TestOpenOrNewAccountForm::openWithoutPassword()
{
    int prompts = 0;
    // Counts every nested dialog; a book without a password must open with none.
    TfrmOpenOrNewAccountForm::SetModalRunner([&prompts](QDialog *) {
        ++prompts;
        return int(QDialog::Rejected);
    });
    // A stale password must be cleared when a book without one opens.
    CurrentAccountPassword = u"stale"_s;
    MessageRecorder messages;
    auto form = ShowGate();
    QTableWidget *grid = Child<QTableWidget>(form.get(), "grdData");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 1)->text(), u"Sample"_s);
    // Only column 1, the name, is visible; every other column is hidden.
    for (int c = 0; c < grid->columnCount(); ++c)
        QCOMPARE(grid->isColumnHidden(c), c != 1);

    form->grdDataDblClick();
    QCOMPARE(prompts, 0);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(dm && dm->adc->Connected());
    QCOMPARE(QFileInfo(dm->adc->databasePath()).canonicalFilePath(),
             QFileInfo(m_dir->path() + u"db/Sample.tqx"_s).canonicalFilePath());
    QCOMPARE(CurrentAccountID, RegistryRows().first().id);
    QCOMPARE(CurrentAccountName, u"Sample"_s);
    QCOMPARE(CurrentAccountFile, u"Sample.tqx"_s);
    // The current path is built from ProgramDir() plus db/ and the file name.
    QCOMPARE(CurrentAccountPath, ProgramDir() + u"db/Sample.tqx"_s);
    QVERIFY(QFileInfo(CurrentAccountPath).isFile());
    QCOMPARE(CurrentAccountPassword, QString());
}

void TestOpenOrNewAccountForm::openWithPassword_data()
{
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<bool>("cancelAtEnd");
    QTest::addColumn<int>("refusals");
    // Surrounding blanks are trimmed, so "  Pw9 " is accepted, while the comparison is
    // case-sensitive, so "pW9" is refused.
    QTest::newRow("right, with blanks around") << QStringList{u"  Pw9 "_s} << false << 0;
    QTest::newRow("wrong, then right") << QStringList{u"abc"_s, u"Pw9"_s} << false << 1;
    QTest::newRow("case differs, then cancel") << QStringList{u"pW9"_s} << true << 1;
    QTest::newRow("cancel at once") << QStringList{} << true << 0;
}

void TestOpenOrNewAccountForm::openWithPassword()
{
    QFETCH(QStringList, attempts);
    QFETCH(bool, cancelAtEnd);
    QFETCH(int, refusals);
    ExecRegistry(u"update xt_tc_Account set PWD="_s + Quote(s_hashPw9));

    MessageRecorder messages;
    QString expected;
    int shown = 0;
    QList<int> resultsBeforeLast;
    // Inside the one prompt, each attempt is typed and OK pressed, with the result recorded after
    // every press; Button1 then cancels if the row asks for it.
    TfrmOpenOrNewAccountForm::SetModalRunner([&](QDialog *dialog) {
        auto *prompt = qobject_cast<TfrmEnterAccountPwdForm *>(dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        ++shown;
        expected = prompt->ExpectedPassword;
        for (const QString &typed : std::as_const(attempts)) {
            Child<QLineEdit>(prompt, "edtPwd")->setText(typed);
            Child<QPushButton>(prompt, "btnOk")->click();
            resultsBeforeLast << prompt->result();
        }
        if (cancelAtEnd)
            Child<QPushButton>(prompt, "Button1")->click();
        return prompt->result();
    });
    // Preset so a cancel can be shown to leave both values untouched.
    CurrentAccountName = u"before"_s;
    CurrentAccountPassword = u"before"_s;

    auto form = ShowGate();
    form->btnOkClick();

    // The prompt is shown once; retries happen inside it rather than through new prompts.
    QCOMPARE(shown, 1);
    QCOMPARE(expected, s_hashPw9);
    // One "Invalid Password!" per wrong attempt: "abc" gives one, "pW9" gives one.
    QCOMPARE(messages.texts(), QStringList(refusals, u"Invalid Password!"_s));
    for (int i = 0; i < refusals; ++i)
        QCOMPARE(resultsBeforeLast.at(i), int(QDialog::Rejected));
    if (cancelAtEnd) {
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(form->isVisible());
        QVERIFY(!dm);
        QCOMPARE(CurrentAccountName, u"before"_s);
        QCOMPARE(CurrentAccountPassword, u"before"_s);
    } else {
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(dm && dm->adc->Connected());
        QCOMPARE(CurrentAccountName, u"Sample"_s);
        // The trimmed text is stored: "  Pw9 " leaves CurrentAccountPassword as "Pw9".
        QCOMPARE(CurrentAccountPassword, u"Pw9"_s);
    }
}

void TestOpenOrNewAccountForm::openDamagedBook()
{
    {
        QFile f(m_dir->path() + u"db/Broken.tqx"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not a usable database, and the row stores no password, so opening
        // goes straight to the file.
        f.write(QByteArray(4096, 'x'));
    }
    ExecRegistry(InsertAccountSql(u"Broken"_s, u"today"_s, u".tqx"_s, QString()));
    CurrentAccountName = u"before"_s;
    MessageRecorder messages;
    auto form = ShowGate();
    SelectGateRow(form.get(), u"Broken"_s);
    form->btnOkClick();

    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.lastText().startsWith(u"Error Message:\r\r"_s), qPrintable(messages.lastText()));
    QVERIFY(messages.lastText().size() > 16);
    QCOMPARE(messages.messages().first().owner, nullptr);
    // The damaged book gives one unowned "Error Message:\r\r" message and a termination request,
    // and its bytes and the current name stay as they were.
    QVERIFY(TerminationRequested());
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QCOMPARE(CurrentAccountName, u"before"_s);
    QCOMPARE(FileBytes(m_dir->path() + u"db/Broken.tqx"_s), QByteArray(4096, 'x'));
}

void TestOpenOrNewAccountForm::createAndOpen()
{
    MessageRecorder messages;
    auto form = ShowGate();
    // Typed through the name filter; letters, space, underscore and digit all pass.
    QTest::keyClicks(Child<QLineEdit>(form.get(), "edtNew"), u"My book_2"_s);
    setPasswordAnswer(u"  Pw9 "_s, u"Pw9"_s);
    Child<QPushButton>(form.get(), "Button3")->click();

    QCOMPARE(messages.texts(), QStringList{u"Account Create Successfull!"_s});
    // The new book is a byte copy of Blank.tqx named after the text plus .tqx.
    QCOMPARE(FileBytes(m_dir->path() + u"db/My book_2.tqx"_s), FileBytes(m_dir->path() + u"db/Blank.tqx"_s));
    const RegistryRow row = RegistryRows().last();
    QCOMPARE(row.name, u"My book_2"_s);
    QCOMPARE(row.lastName, u".tqx"_s);
    // The stored password is a hash of the trimmed text, so "Pw9" verifies against it even though
    // "  Pw9 " was typed.
    QVERIFY(row.pwd != u"Pw9"_s);
    QVERIFY(IsPasswordHash(row.pwd));
    QVERIFY(VerifyPassword(u"Pw9"_s, row.pwd));
    // Selected, not opened; the name stays in the field.
    QCOMPARE(Child<QTableWidget>(form.get(), "grdData")->rowCount(), 2);
    QCOMPARE(Child<QTableWidget>(form.get(), "grdData")->currentRow(), 1);
    QCOMPARE(form->aq_Data()->text(u"AccountName"_s), u"My book_2"_s);
    QVERIFY(!dm);
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QCOMPARE(Child<QLineEdit>(form.get(), "edtNew")->text(), u"My book_2"_s);

    // Opening the new book now prompts, and "Pw9" is accepted.
    TfrmOpenOrNewAccountForm::SetModalRunner([](QDialog *dialog) {
        auto *prompt = qobject_cast<TfrmEnterAccountPwdForm *>(dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        Child<QLineEdit>(prompt, "edtPwd")->setText(u"Pw9"_s);
        prompt->btnOkClick();
        return prompt->result();
    });
    Child<QPushButton>(form.get(), "btnOk")->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(CurrentAccountName, u"My book_2"_s);
    QCOMPARE(CurrentAccountID, row.id);
    QCOMPARE(CurrentAccountFile, u"My book_2.tqx"_s);
    QVERIFY(dm && dm->adc->Connected());
}

void TestOpenOrNewAccountForm::createWithoutPassword_data()
{
    // The answer given to the no-password question; the book is created only on Yes.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("created");
    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No keeps the dialog open") << QMessageBox::No << false;
}

void TestOpenOrNewAccountForm::createWithoutPassword()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, created);
    MessageRecorder messages;
    messages.answer(answer);
    auto form = ShowGate();
    Child<QLineEdit>(form.get(), "edtNew")->setText(u"Home"_s);
    setPasswordAnswer(QString(), QString());
    form->createAccount();

    QStringList expected{u"Set of books does not set the password to confirm?"_s};
    if (created)
        expected << u"Account Create Successfull!"_s;
    QCOMPARE(messages.texts(), expected);
    // The question offers Yes and No, with No as the default.
    QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(messages.messages().first().defaultButton, QMessageBox::No);
    QCOMPARE(QFileInfo::exists(m_dir->path() + u"db/Home.tqx"_s), created);
    QCOMPARE(RegistryNames().contains(u"Home"_s), created);
    if (!created)
        return;
    // An empty stored password means the later open skips the prompt, as prompts stays 0.
    QCOMPARE(RegistryRows().last().pwd, QString());

    int prompts = 0;
    TfrmOpenOrNewAccountForm::SetModalRunner([&prompts](QDialog *) {
        ++prompts;
        return int(QDialog::Rejected);
    });
    form->btnOkClick();
    QCOMPARE(prompts, 0);
    QCOMPARE(CurrentAccountName, u"Home"_s);
}

void TestOpenOrNewAccountForm::createNeedsName()
{
    int dialogs = 0;
    // Counts any nested dialog; an empty name stops before the password form appears.
    TfrmOpenOrNewAccountForm::SetModalRunner([&dialogs](QDialog *) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    MessageRecorder messages;
    auto form = ShowGate();
    form->createAccount();
    QCOMPARE(messages.texts(), QStringList{u"please Enter name!"_s});
    QCOMPARE(dialogs, 0);
    QCOMPARE(RegistryRows().size(), 1);
}

void TestOpenOrNewAccountForm::createMismatchKeepsDialogOpen()
{
    MessageRecorder messages;
    auto form = ShowGate();
    Child<QLineEdit>(form.get(), "edtNew")->setText(u"Home"_s);
    // The mismatched entry fails OK with a message, so the lambda then cancels through Button1.
    TfrmOpenOrNewAccountForm::SetModalRunner([](QDialog *dialog) {
        auto *d = qobject_cast<TfrmSetAccountPasswordForm *>(dialog);
        Child<QLineEdit>(d, "edtPwd")->setText(u"abc"_s);
        Child<QLineEdit>(d, "edtConfirm")->setText(u"abd"_s);
        d->btnOkClick();
        if (d->result() == QDialog::Accepted)
            return int(QDialog::Accepted);
        Child<QPushButton>(d, "Button1")->click();
        return d->result();
    });
    form->createAccount();
    QCOMPARE(messages.texts(), QStringList{u"Password and Confirm Password inconsistent"_s});
    QVERIFY(!QFileInfo::exists(m_dir->path() + u"db/Home.tqx"_s));
    QCOMPARE(RegistryRows().size(), 1);
}

void TestOpenOrNewAccountForm::createExistingNameInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    // Names are compared ignoring case; "sAMPLE" creates no file and no row and shows no message,
    // as does "Sample".
    QTest::newRow("same") << u"Sample"_s;
    QTest::newRow("other case") << u"sAMPLE"_s;
}

void TestOpenOrNewAccountForm::createExistingNameInAnyCase()
{
    QFETCH(QString, name);
    const QDir db(m_dir->path() + u"db"_s);
    const QStringList files = db.entryList(QDir::Files);
    MessageRecorder messages;
    auto form = ShowGate();
    Child<QLineEdit>(form.get(), "edtNew")->setText(name);
    setPasswordAnswer(u"x"_s, u"x"_s);
    form->createAccount();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(db.entryList(QDir::Files), files);
    QCOMPARE(RegistryNames(), QStringList{u"Sample"_s});
}

void TestOpenOrNewAccountForm::createOverUnlistedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("lastMessage");
    // Orphan.tqx is copied from Sample without a row. Yes registers it, No leaves it unregistered
    // with a message, and BLANK matches the template and is refused with an Ok-only message.
    QTest::newRow("left by a cut-off creation, taken") << u"Orphan"_s << int(QMessageBox::Yes) << true
                                                       << u"Account Create Successfull!"_s;
    QTest::newRow("left by a cut-off creation, refused") << u"Orphan"_s << int(QMessageBox::No) << false
                                                         << u"cannot be used while the file"_s;
    QTest::newRow("the template") << u"BLANK"_s << int(QMessageBox::Ok) << false
                                  << u"is a file of the program itself"_s;
}

void TestOpenOrNewAccountForm::createOverUnlistedFile()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, registered);
    QFETCH(QString, lastMessage);
    const QString orphan = m_dir->path() + u"db/Orphan.tqx"_s;
    QVERIFY(QFile::copy(m_dir->path() + u"db/Sample.tqx"_s, orphan));
    const QStringList files = QDir(m_dir->path() + u"db"_s).entryList(QDir::Files);
    QFile before(orphan);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();

    MessageRecorder messages;
    messages.answer(QMessageBox::StandardButton(answer));
    auto form = ShowGate();
    Child<QLineEdit>(form.get(), "edtNew")->setText(name);
    setPasswordAnswer(u"x"_s, u"x"_s);
    form->createAccount();

    QVERIFY2(messages.lastText().contains(lastMessage), qPrintable(messages.lastText()));
    QCOMPARE(RegistryNames().contains(name), registered);
    QCOMPARE(RegistryNames().size(), registered ? 2 : 1);
    // In every row the folder listing and the orphan's bytes are unchanged, so taking it over
    // registers the existing file without copying Blank over it.
    QCOMPARE(QDir(m_dir->path() + u"db"_s).entryList(QDir::Files), files);
    QFile after(orphan);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), content);
}

void TestOpenOrNewAccountForm::createCopyFails()
{
    // As root a read-only folder stays writable; a missing template fails the copy the same way.
    QVERIFY(QFile::remove(m_dir->path() + u"db/Blank.tqx"_s));
    MessageRecorder messages;
    auto form = ShowGate();
    Child<QLineEdit>(form.get(), "edtNew")->setText(u"Home"_s);
    setPasswordAnswer(u"x"_s, u"x"_s);
    form->createAccount();
    QCOMPARE(messages.count(), 1);
    // The message names the native db folder and Blank.tqx, and no Home.tqx or row is left.
    QVERIFY2(messages.lastText().contains(QDir::toNativeSeparators(DbFolder())), qPrintable(messages.lastText()));
    QVERIFY(messages.lastText().contains(u"Blank.tqx"_s));
    QVERIFY(!QFileInfo::exists(m_dir->path() + u"db/Home.tqx"_s));
    QCOMPARE(RegistryNames(), QStringList{u"Sample"_s});
}

void TestOpenOrNewAccountForm::createInsertFailsRemovesCopy()
{
    // This trigger aborts every insert into the registry with its own text.
    ExecRegistry(u"create trigger refuse before insert on xt_tc_Account begin select raise(abort, 'registry is read-only'); end"_s);
    MessageRecorder messages;
    auto form = ShowGate();
    Child<QLineEdit>(form.get(), "edtNew")->setText(u"Home"_s);
    setPasswordAnswer(QString(), QString());
    messages.answer(QMessageBox::Yes);
    form->createAccount();
    // The two messages are the no-password question and the insert error; the file already copied
    // is removed again.
    QCOMPARE(messages.count(), 2);
    QVERIFY2(messages.lastText().contains(u"registry is read-only"_s), qPrintable(messages.lastText()));
    QVERIFY(!messages.texts().contains(u"Account Create Successfull!"_s));
    QVERIFY2(!QFileInfo::exists(m_dir->path() + u"db/Home.tqx"_s), "no book file without its row");
    QCOMPARE(RegistryNames(), QStringList{u"Sample"_s});
}

void TestOpenOrNewAccountForm::deleteBook_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("No keeps the book") << QMessageBox::No << true << false;
    QTest::newRow("Yes removes file and row") << QMessageBox::Yes << true << true;
    // A row whose file is already gone is still deleted on Yes.
    QTest::newRow("Yes on a row without file removes the row") << QMessageBox::Yes << false << true;
}

void TestOpenOrNewAccountForm::deleteBook()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, fileThere);
    QFETCH(bool, deleted);
    QCOMPARE(CreateBookFile(u"Home"_s), BookFileResult::Done);
    ExecRegistry(InsertAccountSql(u"Home"_s, u"today"_s, u".tqx"_s, QString()));
    if (!fileThere)
        QVERIFY(QFile::remove(m_dir->path() + u"db/Home.tqx"_s));

    MessageRecorder messages;
    messages.answer(answer);
    auto form = ShowGate();
    SelectGateRow(form.get(), u"Home"_s);
    // Button1 is Delete; its confirmation puts the name after "\r\r" and defaults to No.
    Child<QPushButton>(form.get(), "Button1")->click();

    QCOMPARE(messages.texts(), QStringList{u"Are you sure you want to delete this Account?\r\rHome"_s});
    QCOMPARE(messages.messages().first().defaultButton, QMessageBox::No);
    QCOMPARE(RegistryNames().contains(u"Home"_s), !deleted);
    QCOMPARE(QFileInfo::exists(m_dir->path() + u"db/Home.tqx"_s), fileThere && !deleted);
    // The grid reloads after a deletion, dropping from 2 rows to 1.
    QCOMPARE(Child<QTableWidget>(form.get(), "grdData")->rowCount(), deleted ? 1 : 2);
    QVERIFY(QFileInfo::exists(m_dir->path() + u"db/Sample.tqx"_s));
}

void TestOpenOrNewAccountForm::deleteOpenBookChangesNothing()
{
    // With Sample open, deleting it even on Yes leaves its file, its row and the session.
    QVERIFY(OpenTestBook(u"Sample.tqx"_s, u"Sample"_s));
    const QByteArray before = FileBytes(m_dir->path() + u"db/Sample.tqx"_s);
    MessageRecorder messages;
    messages.answer(QMessageBox::Yes);
    auto form = ShowGate();
    SelectGateRow(form.get(), u"Sample"_s);
    form->deleteAccount();
    QCOMPARE(messages.texts(), QStringList{u"Are you sure you want to delete this Account?\r\rSample"_s});
    QCOMPARE(FileBytes(m_dir->path() + u"db/Sample.tqx"_s), before);
    QCOMPARE(RegistryNames(), QStringList{u"Sample"_s});
    QVERIFY(dm && dm->adc->Connected());
}

// Tab goes from the list to the buttons without moving the selection, so
// Delete reached by Tab, Tab, Space asks about the book chosen, by its name.
void TestOpenOrNewAccountForm::tabLeavesTheBookList()
{
    QCOMPARE(CreateBookFile(u"Home"_s), BookFileResult::Done);
    ExecRegistry(InsertAccountSql(u"Home"_s, u"today"_s, u".tqx"_s, QString()));
    MessageRecorder messages;
    messages.answer(QMessageBox::No);
    auto form = ShowGate();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *grid = Child<QTableWidget>(form.get(), "grdData");
    QCOMPARE(grid->rowCount(), 2);
    SelectGateRow(form.get(), u"Sample"_s);
    grid->setFocus();
    // Focus arrives through the event loop, so QTRY_VERIFY waits for it.
    QTRY_VERIFY(grid->hasFocus());

    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(!grid->hasFocus());
    QCOMPARE(grid->item(grid->currentRow(), 1)->text(), u"Sample"_s);
    auto *deleteButton = Child<QPushButton>(form.get(), "Button1");
    // At most 8 Tabs, so a focus order that never reaches Delete fails instead of looping.
    for (int i = 0; i < 8 && !deleteButton->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(deleteButton->hasFocus());
    QTest::keyClick(deleteButton, Qt::Key_Space);
    QCOMPARE(messages.texts(), QStringList{u"Are you sure you want to delete this Account?\r\rSample"_s});
    QCOMPARE(RegistryNames().size(), 2);
}

void TestOpenOrNewAccountForm::nameFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Hyphen, apostrophe and letters outside A to Z are dropped; letters, space, underscore and
    // digits stay.
    QTest::newRow("hyphen") << u"a-b"_s << u"ab"_s;
    QTest::newRow("apostrophe") << u"Bob's"_s << u"Bobs"_s;
    QTest::newRow("letters outside A to Z") << u"Zürich"_s << u"Zrich"_s;
    QTest::newRow("allowed") << u"my Book_7"_s << u"my Book_7"_s;
}

void TestOpenOrNewAccountForm::nameFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    MessageRecorder messages;
    auto form = ShowGate();
    QLineEdit *edit = Child<QLineEdit>(form.get(), "edtNew");
    // Typed key by key; QTest::keyClicks takes only ASCII.
    for (const QChar c : typed) {
        // Raw key events carry the character as text, which also works for non-ASCII such as ü.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    QCOMPARE(edit->text(), kept);

    edit->clear();
    // Pasting and insert() are filtered too, and the clipboard keeps the unfiltered text.
    QGuiApplication::clipboard()->setText(typed);
    edit->paste();
    QCOMPARE(QGuiApplication::clipboard()->text(), typed);
    QCOMPARE(edit->text(), kept);
    edit->clear();
    edit->insert(u"x"_s + typed);
    QCOMPARE(edit->text(), u"x"_s + kept);
    QCOMPARE(messages.count(), 0);
}

QTEST_MAIN(TestOpenOrNewAccountForm)
#include "tst_OpenOrNewAccountForm.moc"
