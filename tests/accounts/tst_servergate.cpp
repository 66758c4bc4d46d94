/*
 * Drives the account gate through Qt Test to check books kept on a database server: making one,
 * opening it, registering the same schema under another name, taking it off the list, and the
 * password prompts for a server user and for a book. Each test gets a fresh program directory in
 * init. cleanup clears the modal runner, closes the session and resets termination, so nothing
 * carries into the next test. Tests that need the real cluster skip unless TestOnServer is true
 * and read its address from environment variables. Modal dialogs are answered by lambdas given to
 * SetModalRunner, and message boxes are caught by MessageRecorder, so no user is needed.
 */
#include "gui/accounts/OpenOrNewAccountForm.h"

#include "core/accounts/AccountRegistry.h"
#include "core/data/AutoBackup.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/CurrentAccount.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "core/due/DueSchedule.h"
#include "gui/accounts/EditpwdForm.h"
#include "gui/accounts/EnterAccountPwdForm.h"
#include "gui/accounts/ServerBookForm.h"
#include "core/accounts/BookPassword.h"
#include "core/accounts/PasswordHash.h"
#include "AccountTestSupport.h"
#include "GateTestSupport.h"
#include "TestEngine.h"
#include "TestLayout.h"
#include "TestSupport.h"
#include "pactoria/gui/ContractAddForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QInputDialog>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Books on a server through the gate. On the server engine the whole way of a
// user: make a book, open it, register it again under another name, take it
// off the list; on either engine a server that is not there.
class TestServerGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void serverNotThereLeavesTheGate();
    void makeOpenRegisterAndRemove();
    void serverPasswordIsAskedUntilTaken();
    void bookPasswordIsKeptInTheServerBook_data();
    void bookPasswordIsKeptInTheServerBook();

private:
    // Builds the cluster address from the TELLMONT_PG_* environment variables; only the schema
    // comes from the caller. A missing port variable gives 0, as qEnvironmentVariableIntValue
    // returns.
    static ServerBookAddress clusterAddress(const QString &schema);
    // Holds the program directory for one test; resetting it in cleanup removes the registry, the
    // book files and the backups with it.
    std::unique_ptr<TempProgramDir> m_dir;
};

ServerBookAddress TestServerGate::clusterAddress(const QString &schema)
{
    return {qEnvironmentVariable("TELLMONT_PG_HOST"), qEnvironmentVariableIntValue("TELLMONT_PG_PORT"),
            qEnvironmentVariable("TELLMONT_PG_DATABASE"), qEnvironmentVariable("TELLMONT_PG_USER"), schema};
}

void TestServerGate::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    // Leaves no current account from an earlier test for the gate to start from.
    ClearCurrentAccount();
}

void TestServerGate::cleanup()
{
    // The runner lambdas capture a finished test's locals by reference, so the runner is emptied
    // before anything else can call it.
    TfrmOpenOrNewAccountForm::SetModalRunner({});
    CloseSession();
    ResetTermination();
    m_dir.reset();
}

// A server that does not answer: its words in a message, the gate stays for
// another choice, the program goes on and the open book stays open.
void TestServerGate::serverNotThereLeavesTheGate()
{
    // An empty temporary directory serves as the host, so there is no server at that place and the
    // connection fails.
    QTemporaryDir nobody;
    const ServerBookAddress gone{nobody.path(), 5432, u"firm"_s, u"anna"_s, u"shop"_s};
    // Registers the book with an empty password of its own, so the gate goes straight to
    // connecting.
    ExecRegistry(InsertServerAccountSql(u"Shop"_s, u"2026-12-13"_s, gone, QString()));
    QVERIFY(OpenTestBook());
    // Kept so the test can show that a failed open does not replace the data module of the book
    // already open.
    Tdm *before = dm;

    MessageRecorder messages;
    auto gate = ShowGate();
    SelectGateRow(gate.get(), u"Shop"_s);
    Child<QPushButton>(gate.get(), "btnOk")->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.lastText().startsWith(u"Message:\r\rCannot connect to database 'firm' on "_s + nobody.path()),
             qPrintable(messages.lastText()));
    QVERIFY(gate->isVisible());
    // A result of 0 means the gate was neither accepted nor rejected, so it is still waiting for a
    // choice.
    QCOMPARE(gate->result(), 0);
    QVERIFY(!TerminationRequested());
    QCOMPARE(dm, before);
    QVERIFY(dm->adc->Connected());
}

void TestServerGate::makeOpenRegisterAndRemove()
{
    if (!TestOnServer())
        QSKIP("needs the test cluster: runs as tst_servergate_Pg");
    // The process id in the schema name keeps runs that share the cluster from making the same
    // schema.
    const QString schema = u"gate_%1"_s.arg(QCoreApplication::applicationPid());
    const ServerBookAddress place = clusterAddress(schema);
    // Types the whole cluster address into the server book form, picks create or register, clicks
    // OK and returns the form's result. Returning that result lets the lambda serve directly as a
    // modal runner.
    auto fill = [&](TfrmServerBookForm *form, const QString &name, bool create) {
        form->nameField()->setText(name);
        form->hostField()->setText(place.host);
        form->portField()->setText(QString::number(place.port));
        form->databaseField()->setText(place.database);
        form->userField()->setText(place.user);
        form->schemaField()->setText(place.schema);
        (create ? form->createChoice() : form->registerChoice())->setChecked(true);
        form->okButton()->click();
        return form->result();
    };
    MessageRecorder messages;
    auto gate = ShowGate();

    // Made on the server, entered in the list and selected.
    TfrmOpenOrNewAccountForm::SetModalRunner([&](QDialog *d) {
        return fill(qobject_cast<TfrmServerBookForm *>(d), u"Shop"_s, true);
    });
    Child<QPushButton>(gate.get(), "btnServerBook")->click();
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(gate->aq_Data()->text(u"AccountName"_s), u"Shop"_s);
    // Compares the whole address of the selected row, schema included, not just the name.
    QCOMPARE(ServerPlaceOf(*gate->aq_Data()), std::optional<ServerBookAddress>(place));

    // The same schema cannot be made a second time, but it can be registered
    // under another name.
    QString refused;
    // Uses the same form twice. The create attempt fails because the schema now exists, so the
    // form stays open. Its message is saved and then cleared, so the check below sees only what
    // the register attempt said.
    TfrmOpenOrNewAccountForm::SetModalRunner([&](QDialog *d) {
        auto *form = qobject_cast<TfrmServerBookForm *>(d);
        fill(form, u"Shop two"_s, true);
        refused = messages.lastText();
        messages.clear();
        return fill(form, u"Shop two"_s, false);
    });
    Child<QPushButton>(gate.get(), "btnServerBook")->click();
    QVERIFY2(refused.startsWith(u"The book was not created on the server.\r\rThe schema '%1' already exists"_s.arg(
                 schema)),
             qPrintable(refused));
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(gate->aq_Data()->text(u"AccountName"_s), u"Shop two"_s);

    // Opened: the session works on the server book.
    SelectGateRow(gate.get(), u"Shop"_s);
    // Calls the OK handler directly instead of clicking; the effect checked is the same.
    gate->btnOkClick();
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(gate->result(), int(QDialog::Accepted));
    QVERIFY(dm && dm->adc->engine() == Connection::Engine::Server);
    QCOMPARE(CurrentAccountName, u"Shop"_s);
    // A server book has no file on disk, so no path is set.
    QVERIFY(CurrentAccountPath.isEmpty());
    dm->adc->Execute(u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, HasEnd, GroupID, "
                     "FrequencyID) values ('Rent', 500, '0', '2026-01-01', '0', 1, '05')"_s);
    // The one payment row yields 12 due rows over the period, which shows the session reads the
    // tables of the server schema.
    DueList due;
    due.PeriodBegin = QDate(2026, 1, 1);
    due.PeriodEnd = QDate(2026, 12, 31);
    due.RefreshDueList(dm->adc);
    QCOMPARE(due.RecordCount(), 12);
    // Closed so that the next gate starts without an open session.
    CloseSession();

    // Taken off the list, it stays on the server under its other name.
    auto again = ShowGate();
    SelectGateRow(again.get(), u"Shop"_s);
    // The Yes answer is queued before the question is asked; the recorder gives it to the next
    // box.
    messages.answer(QMessageBox::Yes);
    again->deleteAccount();
    QVERIFY(messages.lastText().startsWith(u"Remove the server book \"Shop\" from this list?"_s));
    QVERIFY(!again->aq_Data()->Locate(u"AccountName"_s, u"Shop"_s, Qt::CaseSensitive));
    SelectGateRow(again.get(), u"Shop two"_s);
    again->btnOkClick();
    QCOMPARE(again->result(), int(QDialog::Accepted));
    // Shop two points at the same schema, so the row inserted through Shop is counted here: 1.
    Query rows(dm->adc);
    rows.setSql(u"select count(*) from xt_td_Payment"_s);
    rows.Open();
    QCOMPARE(rows.value(0, 0).toInt(), 1);

    // Each opening made the day's copy of its book: a book file with its rows.
    for (const auto &[name, items] : {std::pair(u"Shop"_s, 0), std::pair(u"Shop two"_s, 1)}) {
        const QString copy = m_dir->path() + u"backup/"_s + AutoBackup::CopyName(name, QDate::currentDate());
        QVERIFY2(QFile::exists(copy), qPrintable(copy));
        Connection file;
        file.setConnectionString(ConnectionStringForPath(copy));
        file.Open();
        Query copied(&file);
        copied.setSql(u"select count(*) from xt_td_Payment"_s);
        copied.Open();
        QCOMPARE(copied.value(0, 0).toInt(), items);
    }
    QVERIFY(AutoBackup::LastFailure().isEmpty());
    // Removes the schema made by this test from the shared cluster.
    dm->adc->Execute(u"drop schema "_s + schema + u" cascade"_s);
}

// A user the server lets in with a password only: the gate asks for it, again
// when it was wrong, and opens the book with the right one.
void TestServerGate::serverPasswordIsAskedUntilTaken()
{
    if (!TestOnServer())
        QSKIP("needs the test cluster: runs as tst_servergate_Pg");
    TestBook book;
    QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
    // The admin connection belongs to the test book; its schema is the one the new role is
    // granted.
    Connection *admin = book.connection();
    const QString schema = admin->serverAddress().schema;
    const QString role = u"gatekeeper_%1"_s.arg(QCoreApplication::applicationPid());
    // A login role with a password, named with the process id like the schema above.
    admin->Execute(u"create role %1 login password 's3cret-Kq7'"_s.arg(role));
    admin->Execute(u"grant usage on schema %1 to %2"_s.arg(schema, role));
    admin->Execute(u"grant select, insert, update, delete on all tables in schema %1 to %2"_s.arg(schema, role));
    // Only this role needs a password; every other test goes on as it was.
    QFile hba(qEnvironmentVariable("TELLMONT_PG_HOST") + u"/data/pg_hba.conf"_s);
    QVERIFY(hba.open(QIODevice::ReadOnly));
    const QByteArray rules = hba.readAll();
    hba.close();
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The new line goes before the existing rules, because PostgreSQL uses the first matching
    // line; only this role then needs a password.
    hba.write("local all " + role.toUtf8() + " scram-sha-256\n" + rules);
    hba.close();
    // The server reads pg_hba.conf again only when asked, so the change takes effect here.
    admin->Execute(u"select pg_reload_conf()"_s);
    // If a check fails and the test returns early, the guard writes the original rules back and
    // reloads them.
    auto restore = qScopeGuard([&] {
        if (hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            hba.write(rules);
            hba.close();
        }
        admin->Execute(u"select pg_reload_conf()"_s);
    });

    ServerBookAddress place = clusterAddress(schema);
    place.user = role;
    ExecRegistry(InsertServerAccountSql(u"Locked"_s, u"2026-12-13"_s, place, QString()));
    QStringList labels;
    bool hidden = true;
    // The wrong answer comes first, then the right one. Once the list is empty, or for any other
    // dialog, the runner rejects, so a third prompt would cancel.
    QStringList answers{u"wrong"_s, u"s3cret-Kq7"_s};
    TfrmOpenOrNewAccountForm::SetModalRunner([&](QDialog *d) {
        auto *ask = qobject_cast<QInputDialog *>(d);
        if (!ask || answers.isEmpty())
            return int(QDialog::Rejected);
        labels << ask->labelText();
        // Stays true only if every prompt hid the typed text.
        hidden = hidden && ask->textEchoMode() == QLineEdit::Password;
        ask->setTextValue(answers.takeFirst());
        return int(QDialog::Accepted);
    });
    MessageRecorder messages;
    auto gate = ShowGate();
    SelectGateRow(gate.get(), u"Locked"_s);
    gate->btnOkClick();
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(labels.size(), 2);
    QVERIFY(hidden);
    // The first prompt is a plain request; only the second carries the retry wording.
    QVERIFY(!labels.at(0).startsWith(u"The server did not take"_s));
    QVERIFY(labels.at(1).startsWith(u"The server did not take that password."_s));
    QCOMPARE(gate->result(), int(QDialog::Accepted));
    QVERIFY(dm && dm->adc->Connected());
    QCOMPARE(dm->adc->serverAddress().user, role);
    CloseSession();
    // The password is kept nowhere in the list of books.
    QVERIFY(!ReadFileBytes(m_dir->path() + u"db/Account.tqx"_s).contains("s3cret-Kq7"));

    // The contract window of the plug-in asks the same way, and a cancel opens nothing.
    QStringList contractLabels;
    answers = QStringList{u"wrong"_s, u"s3cret-Kq7"_s};
    // The contract window of the plug-in has a runner of its own, so the same answers are refilled
    // for it.
    TfrmContractAddForm::SetServerPasswordRunner([&](QDialog *d) {
        auto *ask = qobject_cast<QInputDialog *>(d);
        if (!ask || answers.isEmpty())
            return int(QDialog::Rejected);
        contractLabels << ask->labelText();
        ask->setTextValue(answers.takeFirst());
        return int(QDialog::Accepted);
    });
    auto forgetRunner = qScopeGuard([] { TfrmContractAddForm::SetServerPasswordRunner({}); });
    {
        // The constructor itself connects and asks, so both prompts have happened by the time it
        // returns.
        TfrmContractAddForm window(nullptr, QString(), ServerConnectionString(place));
        QCOMPARE(contractLabels.size(), 2);
        QVERIFY(contractLabels.at(1).startsWith(u"The server did not take that password."_s));
    }
    // The answers are used up, so the runner rejects and construction ends with BookOpenCancelled.
    QVERIFY_THROWS_EXCEPTION(BookOpenCancelled, TfrmContractAddForm(nullptr, QString(), ServerConnectionString(place)));
    // Drops the role's privileges first; PostgreSQL will not drop a role that still has privileges
    // granted to it.
    admin->Execute(u"drop owned by %1"_s.arg(role));
    // The guard is dismissed and the restore is done by hand, so the role is dropped only after
    // the old rules are back in force.
    restore.dismiss();
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hba.write(rules);
    hba.close();
    admin->Execute(u"select pg_reload_conf()"_s);
    admin->Execute(u"drop role %1"_s.arg(role));
}

QTEST_MAIN(TestServerGate)
#include "tst_servergate.moc"

void TestServerGate::bookPasswordIsKeptInTheServerBook_data()
{
    // The first row types the password stored in the book. The second types the same letters in
    // upper case, which the book refuses.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opened");
    QTest::newRow("right password") << u"ab12"_s << true;
    QTest::newRow("wrong password, then cancel") << u"AB12"_s << false;
}

// A server book's password lives in the book: a computer whose list has the
// book without a password asks for it, and a password changed there reaches
// every other computer's list.
void TestServerGate::bookPasswordIsKeptInTheServerBook()
{
    if (!TestOnServer())
        QSKIP("needs the test cluster: runs as tst_servergate_Pg");
    QFETCH(QString, typed);
    QFETCH(bool, opened);
    TestBook book;
    QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
    // The hash is stored in the book itself, not in this computer's list.
    WriteBookPassword(book.connection(), HashPassword(u"ab12"_s));
    // Registered on this computer without a password of its own.
    ExecRegistry(InsertServerAccountSql(u"Shared"_s, u"2026-12-14"_s, book.connection()->serverAddress(), QString()));

    MessageRecorder messages;
    int asked = 0;
    // Types into the password prompt and clicks OK. If the prompt is not accepted, it presses
    // Button1 to cancel and returns that result.
    TfrmOpenOrNewAccountForm::SetModalRunner([&](QDialog *dialog) {
        auto *prompt = qobject_cast<TfrmEnterAccountPwdForm *>(dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        ++asked;
        Child<QLineEdit>(prompt, "edtPwd")->setText(typed);
        Child<QPushButton>(prompt, "btnOk")->click();
        if (prompt->result() != QDialog::Accepted)
            Child<QPushButton>(prompt, "Button1")->click();
        return prompt->result();
    });
    auto gate = ShowGate();
    SelectGateRow(gate.get(), u"Shared"_s);
    gate->btnOkClick();
    // In both rows the prompt comes once: a wrong password gives a message, and the cancel after
    // it ends the attempt.
    QCOMPARE(asked, 1);
    if (!opened) {
        QCOMPARE(messages.texts(), QStringList{u"Invalid Password!"_s});
        QVERIFY(gate->isVisible());
        QVERIFY(!dm);
        return;
    }
    QCOMPARE(gate->result(), int(QDialog::Accepted));
    QVERIFY(dm && dm->adc->engine() == Connection::Engine::Server);
    // The session keeps the password as typed, not its hash.
    QCOMPARE(CurrentAccountPassword, u"ab12"_s);

    // Changed here: stored in the book, not in this computer's list.
    {
        TfrmEditpwdForm change;
        Child<QLineEdit>(&change, "edtOldPwd")->setText(u"ab12"_s);
        Child<QLineEdit>(&change, "edtNewpwd")->setText(u"cd34"_s);
        Child<QLineEdit>(&change, "edtNewPwdRepeat")->setText(u"cd34"_s);
        change.btnOkClick();
        QCOMPARE(messages.lastText(), u"Password changed successfully!"_s);
    }
    const std::optional<QString> stored = ReadBookPassword(book.connection());
    QVERIFY(stored && VerifyPassword(u"cd34"_s, *stored));
    // Even when handed a different hash, the book's own stored value is what comes back as
    // expected.
    QCOMPARE(ExpectedBookPassword(book.connection(), HashPassword(u"old"_s)), *stored);
}
