/*
 * Tests the dialog that creates or registers a book on a database server, replacing the server
 * call through setPreparer with a lambda. The lambda records each request and can throw a DbError.
 * Each test function gets a fresh temporary program directory and a registry connection opened in
 * init. The form helper fills every field with valid values, so a test changes only the field or
 * choice it studies. Results are read from the recorded messages, focus, the preparer's requests,
 * and serverRows, which counts the registry's server rows.
 */
#include "gui/accounts/ServerBookForm.h"

#include "core/accounts/AccountRegistry.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "TestLayout.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The dialog that makes or registers a book on a server, with the server
// itself stood in for by a preparer that records what it was asked.
class TestServerBookForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedBeforeTheServerIsAsked_data();
    void refusedBeforeTheServerIsAsked();
    void createdAndRegistered_data();
    void createdAndRegistered();
    void serverRefusalKeepsWhatWasTyped();
    void passwordLeftForTheOpen_data();
    void passwordLeftForTheOpen();
    void schemaFollowsTheNameUntilTyped();

private:
    // One call of the preparer: the server address built from the fields, the password field's
    // text, and whether the create choice was taken.
    struct Asked
    {
        ServerBookAddress place;
        QString password;
        bool create = false;
    };
    // The caller's list must outlive the form, because the preparer keeps the pointer. A non-empty
    // refusal makes every call throw a DbError with that text and failure kind; an empty one lets
    // every call succeed.
    std::unique_ptr<TfrmServerBookForm> form(QList<Asked> *asked, const QString &refusal = QString(),
                                             DbFailure failure = DbFailure::Other);
    int serverRows();

    std::unique_ptr<TempProgramDir> m_dir;
    // Released in cleanup before m_dir, so the connection is closed before the directory it uses
    // goes away.
    std::unique_ptr<Connection> m_registry;
};

void TestServerBookForm::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    m_registry = std::make_unique<Connection>();
    OpenRegistry(m_registry.get());
}

void TestServerBookForm::cleanup()
{
    m_registry.reset();
    m_dir.reset();
}

std::unique_ptr<TfrmServerBookForm> TestServerBookForm::form(QList<Asked> *asked, const QString &refusal,
                                                             DbFailure failure)
{
    auto f = std::make_unique<TfrmServerBookForm>(m_registry.get());
    // The request is appended before any throw, so refused calls are counted in asked too.
    f->setPreparer([asked, refusal, failure](const ServerBookAddress &place, const QString &password, bool create) {
        asked->append({place, password, create});
        if (!refusal.isEmpty())
            throw DbError(refusal, failure);
    });
    f->nameField()->setText(u"Shop"_s);
    f->hostField()->setText(u"db.example.org"_s);
    f->portField()->setText(u"5433"_s);
    f->databaseField()->setText(u"firm"_s);
    f->userField()->setText(u"anna"_s);
    f->schemaField()->setText(u"shop"_s);
    f->passwordField()->setText(u"s3cret"_s);
    return f;
}

int TestServerBookForm::serverRows()
{
    Query q(m_registry.get());
    // Only rows of kind 'S' are counted, so the file books already in the registry do not affect
    // the count.
    q.setSql(u"select * from xt_tc_Account where Kind = 'S'"_s);
    q.Open();
    return q.RecordCount();
}

void TestServerBookForm::passwordLeftForTheOpen_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("registered");
    // Only registering an existing book while the server reports a missing password still
    // registers it. A rejected password, a new book, or any other failure leaves no row.
    QTest::newRow("registered without a password the server wants")
        << false << QString() << int(DbFailure::PasswordNeeded) << true;
    QTest::newRow("a password the server did not take")
        << false << u"wrong"_s << int(DbFailure::Authentication) << false;
    QTest::newRow("a new book needs the server now") << true << QString() << int(DbFailure::PasswordNeeded) << false;
    QTest::newRow("another refusal") << false << QString() << int(DbFailure::Other) << false;
}

// The dialog says an empty password is asked for when the book is opened: a
// server that wants one does not stop the registration then, and nothing else does.
void TestServerBookForm::passwordLeftForTheOpen()
{
    QFETCH(bool, create);
    QFETCH(QString, password);
    QFETCH(int, failure);
    QFETCH(bool, registered);
    QList<Asked> asked;
    // Every row makes the preparer throw; only the failure kind and the password field differ.
    const auto f = form(&asked, u"fe_sendauth: no password supplied"_s, DbFailure(failure));
    f->passwordField()->setText(password);
    (create ? f->createChoice() : f->registerChoice())->setChecked(true);
    MessageRecorder messages;
    f->btnOkClick();
    // The server is asked exactly once in each row. A registration produces no message, and each
    // refusal produces exactly one message and no row.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(serverRows(), registered ? 1 : 0);
    QCOMPARE(messages.count(), registered ? 0 : 1);
}

void TestServerBookForm::refusedBeforeTheServerIsAsked_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << u"edtName"_s << QString() << u"please Enter name!"_s;
    QTest::newRow("a name no book file could have")
        << u"edtName"_s << u"Shop/1"_s
        << u"The name \"Shop/1\" cannot be used: a book's name holds only letters A to Z, digits, blanks and "
           "underscores."_s;
    // "sAMPLE" clashes with the registered "Sample" regardless of case, and the message names the
    // registered spelling.
    QTest::newRow("a registered name in another case")
        << u"edtName"_s << u"sAMPLE"_s << u"A book named \"Sample\" is in the list already. Choose another name."_s;
    // A host of only a blank is treated as missing.
    QTest::newRow("no host") << u"edtHost"_s << u" "_s
                             << u"Give the server's host name (or the folder of its socket)."_s;
    QTest::newRow("no port") << u"edtPort"_s << QString() << u"The port must be a number from 1 to 65535."_s;
    QTest::newRow("no database") << u"edtDatabase"_s << QString() << u"Give the database name."_s;
    QTest::newRow("no user") << u"edtUser"_s << QString() << u"Give the user name."_s;
    // Sixty-four 's' characters make 64 bytes, one more than the 63 the message allows.
    QTest::newRow("a schema the server would cut short")
        << u"edtSchema"_s << QString(64, u's')
        << u"The book's schema name is longer than PostgreSQL allows (63 bytes)."_s;
}

// Each refusal names what is wrong, puts the focus on it, and neither asks
// the server nor registers anything.
void TestServerBookForm::refusedBeforeTheServerIsAsked()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QList<Asked> asked;
    const auto f = form(&asked);
    f->show();
    // Waiting until the window is exposed lets the focus check at the end see where the form put
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    auto *edit = f->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(value);
    MessageRecorder messages;
    f->okButton()->click();
    QCOMPARE(messages.texts(), QStringList{message});
    QVERIFY(asked.isEmpty());
    QCOMPARE(serverRows(), 0);
    QVERIFY(f->isVisible());
    QCOMPARE(QApplication::focusWidget(), edit);
}

void TestServerBookForm::createdAndRegistered_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("a new book") << true;
    QTest::newRow("a book on the server already") << false;
}

void TestServerBookForm::createdAndRegistered()
{
    QFETCH(bool, create);
    QList<Asked> asked;
    const auto f = form(&asked);
    (create ? f->createChoice() : f->registerChoice())->setChecked(true);
    MessageRecorder messages;
    f->okButton()->click();
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(f->registeredName(), u"Shop"_s);
    QCOMPARE(asked.size(), 1);
    // The port field's text "5433" must reach the preparer as the number 5433.
    const ServerBookAddress want{u"db.example.org"_s, 5433, u"firm"_s, u"anna"_s, u"shop"_s};
    QCOMPARE(asked.first().place, want);
    QCOMPARE(asked.first().password, u"s3cret"_s);
    QCOMPARE(asked.first().create, create);

    Query rows(m_registry.get());
    rows.setSql(ListAccountsSql());
    rows.Open();
    QVERIFY(rows.Locate(u"AccountName"_s, u"Shop"_s));
    // The registry row for "Shop" must give back the same server address that was sent to the
    // preparer.
    QCOMPARE(ServerPlaceOf(rows), std::optional<ServerBookAddress>(want));
    // The server's password is never kept.
    for (int c = 0; c < rows.fieldCount(); ++c)
        QVERIFY(!rows.value(rows.row(), c).toString().contains(u"s3cret"_s));
}

void TestServerBookForm::serverRefusalKeepsWhatWasTyped()
{
    QList<Asked> asked;
    // The refusal uses the default failure kind, Other.
    const auto f = form(&asked, u"permission denied for database firm"_s);
    f->show();
    MessageRecorder messages;
    f->okButton()->click();
    // The create path reports its own lead sentence, then two carriage returns, then the server's
    // text unchanged.
    QCOMPARE(messages.texts(),
             QStringList{u"The book was not created on the server.\r\rpermission denied for database firm"_s});
    QCOMPARE(asked.size(), 1);
    QCOMPARE(serverRows(), 0);
    QVERIFY(f->isVisible());
    // Name and password stay in their fields after a refusal, so the user can retry without
    // retyping.
    QCOMPARE(f->nameField()->text(), u"Shop"_s);
    QCOMPARE(f->passwordField()->text(), u"s3cret"_s);

    // Retrying with the register choice asks the server again, and the same server text gets a
    // different lead sentence.
    f->registerChoice()->setChecked(true);
    messages.clear();
    f->okButton()->click();
    QCOMPARE(messages.texts(),
             QStringList{u"The book on the server cannot be used.\r\rpermission denied for database firm"_s});
}

void TestServerBookForm::schemaFollowsTheNameUntilTyped()
{
    TfrmServerBookForm f(m_registry.get());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(QApplication::focusWidget(), f.nameField());
    // While the schema has not been typed into, it follows the name: "Corner Shop" gives
    // "corner_shop".
    QTest::keyClicks(f.nameField(), u"Corner Shop"_s);
    QCOMPARE(f.schemaField()->text(), u"corner_shop"_s);
    f.schemaField()->setFocus();
    QTest::keyClick(f.schemaField(), Qt::Key_End);
    // Once the schema has been edited by hand, later changes to the name no longer alter it;
    // adding " Ltd" leaves "corner_shop_2026".
    QTest::keyClicks(f.schemaField(), u"_2026"_s);
    f.nameField()->setFocus();
    QTest::keyClicks(f.nameField(), u" Ltd"_s);
    QCOMPARE(f.schemaField()->text(), u"corner_shop_2026"_s);
}

QTEST_MAIN(TestServerBookForm)
#include "tst_ServerBookForm.moc"
