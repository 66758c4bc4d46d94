// What a server brings that a file does not: it can be down, go away in the
// middle of a session and come back, refuse a right, or stop a statement
// that runs too long. Runs a throwaway cluster of its own, so that stopping
// it troubles no other test.
#include "core/accounts/PasswordHash.h"
#include "core/accounts/BookPassword.h"
#include "core/statements/ListStatements.h"
#include "core/statements/ItemStatements.h"
#include "core/accounts/AccountRegistry.h"
#include "core/accounts/ServerBooks.h"
#include "core/due/DueCommand.h"
#include "TestLayout.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/ServerBook.h"
#include "core/data/SqlText.h"
#include "core/due/DueSchedule.h"
#include "core/due/OccurrenceBook.h"
#include "pactoria/core/ContractClauses.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// Drives real PostgreSQL failures against a throwaway cluster that pg-cluster.sh starts, halts,
// resumes and stops in a temporary directory. Each test gets a new book schema, book_1, book_2 and
// so on, created by init. cleanup drops the schema only if the connection is up again by then. The
// cluster's directory path is also the host, so clients connect through its socket. addKeyholder
// and removeKeyholder must be called as a pair: the first saves pg_hba.conf into m_rules and puts
// a password rule in front of it, the second writes the saved rules back. The due-command tests
// register the book in the program's list and run RunDueCommand with injected password sources in
// place of a terminal.
class TestServerFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void serverDownAtOpen();
    void serverBackAfterItWentAway();
    void lostInsideATransactionWritesNothing();
    void stepAfterTheServerCameBack_data();
    void stepAfterTheServerCameBack();
    void missingRightIsNamed();
    void statementTimeOut();
    void passwordAskedAndRefused();
    void dueCommandAsksForTheServerPassword_data();
    void dueCommandAsksForTheServerPassword();
    void dueCommandAsksForTheBooksOwnPassword_data();
    void dueCommandAsksForTheBooksOwnPassword();

private:
    bool cluster(const QString &action);
    ServerBookAddress address(const QString &schema, const QString &user = u"tellmont"_s) const;
    int items();
    // A role that logs in with the password "right" only, and its removal.
    void addKeyholder();
    void removeKeyholder();
    // Holds pg_hba.conf as addKeyholder found it, until removeKeyholder writes it back.
    QByteArray m_rules;

    // The cluster lives here; data/pg_hba.conf under it is the file the keyholder helpers edit.
    QTemporaryDir m_dir{u"/tmp/tellmont-failures-XXXXXX"_s};
    // True only when the start succeeded, so cleanupTestCase never stops a cluster that is not
    // running.
    bool m_up = false;
    // Replaced by init before every test, so no test shares another's connection.
    std::unique_ptr<Connection> m_book;
};

// Runs the script with the action and the cluster directory. It returns true only when the script
// finishes within 120 s, exits normally and returns code 0.
bool TestServerFailures::cluster(const QString &action)
{
    QProcess script;
    // The script's error output goes to the test log, so a failed start or halt shows its cause.
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(u"" TELLMONT_SOURCE_DIR "/tests/server/pg-cluster.sh"_s, {action, m_dir.path()});
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

ServerBookAddress TestServerFailures::address(const QString &schema, const QString &user) const
{
    // Port 5432 on the directory path; the user defaults to tellmont.
    return {m_dir.path(), 5432, u"tellmont_test"_s, user, schema};
}

void TestServerFailures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A run with the server's messages in another language needs that locale on the machine.
    const QString options = qEnvironmentVariable("TELLMONT_PG_OPTIONS");
    // Only a run that asks for German server messages checks for that locale; other runs go
    // straight to the start.
    if (options.contains(u"lc_messages=de_DE"_s)) {
        QProcess locales;
        locales.start(u"locale"_s, {u"-a"_s});
        locales.waitForFinished();
        if (!QString::fromLocal8Bit(locales.readAllStandardOutput()).contains(u"de_DE.utf8"_s, Qt::CaseInsensitive))
            QSKIP("the locale de_DE.UTF-8 is not installed");
    }
    qInfo() << "server options:" << options;
    // m_up is set before the check, so a failed start is recorded and no stop follows.
    m_up = cluster(u"start"_s);
    QVERIFY2(m_up, "the throwaway cluster did not start");
}

void TestServerFailures::cleanupTestCase()
{
    if (m_up)
        cluster(u"stop"_s);
}

void TestServerFailures::init()
{
    // Each call gives a new schema name, so rows written by one test never reach the next.
    static int n = 0;
    m_book = std::make_unique<Connection>();
    m_book->setConnectionString(ServerConnectionString(address(u"book_%1"_s.arg(++n))));
    ServerBook::Create(m_book.get());
}

void TestServerFailures::cleanup()
{
    // A test that halted the server has brought it back.
    if (m_book && m_book->Connected())
        ServerBook::Drop(m_book.get());
    m_book.reset();
}

// Counts payments in the current book. It throws DbError when the server cannot answer, which the
// tests use to probe the connection.
int TestServerFailures::items()
{
    Query q(m_book.get());
    q.setSql(u"select count(*) from xt_td_Payment"_s);
    q.Open();
    return q.value(0, 0).toInt();
}

void TestServerFailures::serverDownAtOpen()
{
    QVERIFY(cluster(u"halt"_s));
    Connection other;
    // book_1 is the schema init creates for the first test run.
    other.setConnectionString(ServerConnectionString(address(u"book_1"_s)));
    try {
        other.Open();
        QFAIL("a server that is down was opened");
    } catch (const DbError &e) {
        // The message names the database and the socket directory used as the host.
        QVERIFY2(e.text().startsWith(u"Cannot connect to database 'tellmont_test' on "_s + m_dir.path()),
                 qPrintable(e.text()));
    }
    QVERIFY(!other.Connected());
    QVERIFY(cluster(u"resume"_s));
    // The same Connection that was refused opens once the cluster is back.
    other.Open();
    QVERIFY(other.Connected());
}

// The server restarts under an open book: the next step is refused with the
// words that say what happened, then the book goes on, in its own schema.
void TestServerFailures::serverBackAfterItWentAway()
{
    const QString insert = u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, HasEnd, GroupID, "
                           "FrequencyID) values ('Rent', 500, '0', '2026-01-01', '0', 1, '05')"_s;
    m_book->Execute(insert);
    QVERIFY(cluster(u"halt"_s));
    try {
        // The first step after the halt finds its session gone and reports the lost-connection
        // text.
        items();
        QFAIL("a read from a stopped server went through");
    } catch (const DbError &e) {
        QVERIFY2(e.text().startsWith(Connection::LostText()), qPrintable(e.text()));
    }
    // Still down: the next step says it cannot connect.
    try {
        // The second step tries a new connection while the server is still down and reports that
        // it cannot connect.
        m_book->Execute(insert);
        QFAIL("a statement on a stopped server went through");
    } catch (const DbError &e) {
        QVERIFY2(e.text().startsWith(u"Cannot connect"_s), qPrintable(e.text()));
    }
    QVERIFY(cluster(u"resume"_s));
    m_book->Execute(insert);
    // A count of 2 shows the insert before the restart was kept and the new session works in the
    // same schema.
    QCOMPARE(items(), 2);
}

enum class Step { EditorSave, EditorInsert, ListDelete, Search, DueRefresh, OccurrenceState, ClauseSave };
// Registers Step with Qt so it can be a column type in the test data.
Q_DECLARE_METATYPE(Step)

void TestServerFailures::stepAfterTheServerCameBack_data()
{
    QTest::addColumn<Step>("step");
    QTest::newRow("save in an editor") << Step::EditorSave;
    QTest::newRow("new row in an editor") << Step::EditorInsert;
    QTest::newRow("delete in a list") << Step::ListDelete;
    QTest::newRow("search") << Step::Search;
    QTest::newRow("due-list refresh") << Step::DueRefresh;
    QTest::newRow("occurrence state") << Step::OccurrenceState;
    QTest::newRow("contract clauses") << Step::ClauseSave;
}

// The server restarts while windows are open on the book; the user's next
// step, whatever it is, goes through on a new connection, and what an editor
// held is saved whole.
void TestServerFailures::stepAfterTheServerCameBack()
{
    QFETCH(Step, step);
    // The new schema's first payment, which the steps address as IncID 1.
    m_book->Execute(u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, HasEnd, GroupID, "
                    "FrequencyID) values ('Rent', 500, '0', '2026-01-01', '0', 1, '05')"_s);
    m_book->Execute(u"insert into Contract_role (合同编码, 合同序号, 条款序号, 条款名称, 条款内容) "
                    "values (1, 1, '一', '质量', '国标')"_s);
    // These three queries are opened before the restart, so every step uses state from the session
    // that was lost.
    Query editor(m_book.get());
    editor.setSql(u"select * from xt_td_Payment where IncID = ?"_s, {1});
    editor.Open();
    Query clauses(m_book.get());
    QList<ContractClause> read = ReadContractClauses(&clauses, u"1"_s);
    QCOMPARE(read.size(), 1);
    Query fresh(m_book.get());
    // where 1=2 opens the group table with its columns but no rows, ready for Append.
    fresh.setSql(u"select * from xt_tc_Group where 1=2 "_s);
    fresh.Open();
    // A pause, as while the user types, then the restart.
    QTest::qWait(1100);
    QVERIFY(cluster(u"halt"_s));
    QVERIFY(cluster(u"resume"_s));

    // Every step except the two editor steps checks its own result and returns. Only those two
    // reach the description check at the end.
    switch (step) {
    case Step::EditorSave:
        editor.Edit();
        editor.setValue(u"Description"_s, u"Rent, flat"_s);
        editor.Post();
        break;
    case Step::EditorInsert:
        fresh.Append();
        fresh.setValue(u"GroupName"_s, u"New"_s);
        fresh.Post();
        // A key above 0 shows the server assigned one on the new connection.
        QVERIFY(fresh.value(u"GroupID"_s).toLongLong() > 0);
        break;
    case Step::ListDelete:
        // Execute returns the number of rows it changed: here 1, the only payment.
        QCOMPARE(m_book->Execute(ListStatements::DeleteRow(u"xt_td_Payment"_s, u"IncID"_s, 1)), 1);
        QCOMPARE(items(), 0);
        return;
    case Step::Search: {
        Query search(m_book.get());
        // The upper-case search text still finds the row stored as Rent.
        search.setSql(ListStatements::Rows(u"xt_vd_Payment"_s,
                                           ItemStatements::ItemQueryWhereText(u"RENT"_s, 0, 0, QString())));
        search.Open();
        QCOMPARE(search.RecordCount(), 1);
        return;
    }
    case Step::DueRefresh: {
        DueList due;
        due.PeriodBegin = QDate(2026, 1, 1);
        due.PeriodEnd = QDate(2026, 3, 31);
        due.RefreshDueList(m_book.get());
        // The monthly payment starts on the period's first day, so it is due once a month: 3 times
        // in three months.
        QCOMPARE(due.RecordCount(), 3);
        return;
    }
    case Step::OccurrenceState:
        // A skipped occurrence carries no actual date and no amount.
        OccurrenceBook::Save(m_book.get(), {1, QDate(2026, 2, 1), OccurrenceState::Skipped, QDate(), Money(), u"away"_s});
        QCOMPARE(OccurrenceBook::CountOfItem(m_book.get(), 1), 1);
        return;
    case Step::ClauseSave:
        read[0].content = u"按新国标"_s;
        // Writes through the same Query that read the clauses before the restart.
        WriteContractClauses(&clauses, read);
        QCOMPARE(ReadContractClauses(&clauses, u"1"_s).value(0).content, u"按新国标"_s);
        return;
    }
    Query now(m_book.get());
    now.setSql(u"select Description, RowVersion from xt_td_Payment where IncID = 1"_s);
    now.Open();
    // After EditorSave the description has changed; after EditorInsert it must still be Rent.
    QCOMPARE(now.text(u"Description"_s), step == Step::EditorSave ? u"Rent, flat"_s : u"Rent"_s);
}

void TestServerFailures::lostInsideATransactionWritesNothing()
{
    const QString insert = u"insert into xt_tc_Group (GroupName) values ('New')"_s;
    {
        // The first insert is made inside the transaction; the restart then drops that session.
        Transaction transaction(m_book.get());
        m_book->Execute(insert);
        QVERIFY(cluster(u"halt"_s));
        QVERIFY(cluster(u"resume"_s));
        try {
            m_book->Execute(insert);
            QFAIL("a transaction went on over a new connection");
        } catch (const DbError &e) {
            // Refused with the lost-connection text, so the transaction never goes on over a new
            // session.
            QVERIFY2(e.text().startsWith(Connection::LostText()), qPrintable(e.text()));
        }
    }
    Query q(m_book.get());
    q.setSql(u"select count(*) from xt_tc_Group where GroupName = 'New'"_s);
    q.Open();
    // A count of 0 shows the insert made before the restart did not survive either.
    QCOMPARE(q.value(0, 0).toInt(), 0);
}

void TestServerFailures::missingRightIsNamed()
{
    const QString schema = m_book->serverAddress().schema;
    // The role may read the book but not write it. Dropping it first keeps a leftover role from
    // failing the create.
    for (const QString &sql : {u"drop role if exists reader"_s, u"create role reader login"_s,
                               u"grant usage on schema "_s + schema + u" to reader"_s,
                               u"grant select on all tables in schema "_s + schema + u" to reader"_s})
        m_book->Execute(sql);
    Connection reader;
    reader.setConnectionString(ServerConnectionString(address(schema, u"reader"_s)));
    reader.Open();
    Query q(&reader);
    q.setSql(u"select * from xt_tc_Group"_s);
    q.Open();
    QVERIFY(q.RecordCount() > 0);
    try {
        reader.Execute(u"insert into xt_tc_Group (GroupName) values ('Mine')"_s);
        QFAIL("a write without the right went through");
    } catch (const DbError &e) {
        // Told by its code, in whatever language the server speaks.
        QCOMPARE(e.failure(), DbFailure::MissingRight);
        // 42501 is PostgreSQL's code for insufficient privilege; it is checked because the message
        // text follows the server's language.
        QCOMPARE(e.sqlState(), u"42501"_s);
        // The table name is lower case because PostgreSQL folds unquoted names.
        QVERIFY2(e.text().contains(u"xt_tc_group"_s), qPrintable(e.text()));
    }
    reader.Close();
    // The role's grants are removed first, because PostgreSQL refuses to drop a role that still
    // holds privileges.
    m_book->Execute(u"drop owned by reader"_s);
    m_book->Execute(u"drop role reader"_s);
}

void TestServerFailures::statementTimeOut()
{
    Query setting(m_book.get());
    setting.setSql(u"show statement_timeout"_s);
    setting.Open();
    // The default comes from Connection::StatementTimeoutSeconds: a value of 30 shows as "30s".
    QCOMPARE(setting.value(0, 0).toString(), u"%1s"_s.arg(Connection::StatementTimeoutSeconds));
    // The same refusal, sooner.
    m_book->Execute(u"set statement_timeout = 100"_s);
    try {
        Query slow(m_book.get());
        slow.setSql(u"select pg_sleep(2)"_s);
        slow.Open();
        QFAIL("a statement past its time ran on");
    } catch (const DbError &e) {
        QCOMPARE(e.failure(), DbFailure::TimeOut);
        // 57014 is PostgreSQL's code for a cancelled statement.
        QCOMPARE(e.sqlState(), u"57014"_s);
    }
    // The connection still works after the timeout; the new book has no payments.
    QCOMPARE(items(), 0);
}

// A user who logs in with a password: none, or a wrong one, is told in the
// words the program recognises to ask again; the right one opens the book.
void TestServerFailures::addKeyholder()
{
    const QString schema = m_book->serverAddress().schema;
    m_book->Execute(u"drop role if exists keyholder"_s);
    m_book->Execute(u"create role keyholder login password 'right'"_s);
    m_book->Execute(u"grant usage on schema "_s + schema + u" to keyholder"_s);
    m_book->Execute(u"grant select on all tables in schema "_s + schema + u" to keyholder"_s);
    QFile hba(m_dir.filePath(u"data/pg_hba.conf"_s));
    QVERIFY(hba.open(QIODevice::ReadOnly));
    m_rules = hba.readAll();
    hba.close();
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The rule goes before the saved rules because pg_hba.conf uses the first line that matches.
    hba.write("local all keyholder scram-sha-256\n" + m_rules);
    hba.close();
    // The server rereads pg_hba.conf only on a reload.
    m_book->Execute(u"select pg_reload_conf()"_s);
}

void TestServerFailures::removeKeyholder()
{
    QFile hba(m_dir.filePath(u"data/pg_hba.conf"_s));
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hba.write(m_rules);
    hba.close();
    // The reload comes before the role is dropped, so no rule is left naming a missing role.
    m_book->Execute(u"select pg_reload_conf()"_s);
    m_book->Execute(u"drop owned by keyholder"_s);
    m_book->Execute(u"drop role keyholder"_s);
}

void TestServerFailures::passwordAskedAndRefused()
{
    const QString schema = m_book->serverAddress().schema;
    addKeyholder();

    // Each call opens a new connection, which throws DbError when the server refuses the login.
    auto open = [&](const QString &password) {
        Connection c;
        c.setConnectionString(ServerConnectionString(address(schema, u"keyholder"_s)));
        c.setPassword(password);
        c.Open();
        return c.Connected();
    };
    // No password and a wrong password must both be refused, in a form ServerAsksForPassword
    // recognises.
    for (const QString &password : {QString(), u"wrong"_s}) {
        try {
            open(password);
            QFAIL("a password the server wants was not asked for");
        } catch (const DbError &e) {
            QVERIFY2(e.text().startsWith(u"Cannot connect to database 'tellmont_test'"_s), qPrintable(e.text()));
            QVERIFY2(ServerAsksForPassword(e), qPrintable(e.text()));
        }
    }
    QVERIFY(open(u"right"_s));
    removeKeyholder();
}

namespace {

// The server book at place registered as "Shop" in the program's list, and
// tellmont due run on it for January 2026 with the password sources given.
int dueOfShop(const ServerBookAddress &place, const DuePasswordSource &password,
              const DueServerPasswordSource &serverPassword, QByteArray *out, QByteArray *err = nullptr)
{
    {
        Connection registry;
        OpenRegistry(&registry);
        registry.Execute(InsertServerAccountSql(u"Shop"_s, u"2026-12-14"_s, place, QString()));
    }
    QBuffer o, e;
    o.open(QIODevice::WriteOnly);
    e.open(QIODevice::WriteOnly);
    const int code = RunDueCommand({u"--book"_s, u"Shop"_s, u"--from"_s, u"2026-01-01"_s, u"--to"_s, u"2026-01-31"_s},
                                   o, e, password, serverPassword);
    *out = o.data();
    if (err)
        *err = e.data();
    return code;
}

} // namespace

void TestServerFailures::dueCommandAsksForTheServerPassword_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("exitCode");
    // Each row gives the answers typed in order, how many prompts are expected, and the exit code.
    QTest::newRow("asked, then taken") << QStringList{u"right"_s} << 1 << 0;
    QTest::newRow("asked again after a refusal") << QStringList{u"wrong"_s, u"right"_s} << 2 << 0;
    // With no answers, QList::value gives an empty string: one prompt, then exit code 3.
    QTest::newRow("nobody to ask") << QStringList{} << 1 << 3;
    // The command stops after three refusals, so the fourth answer, the right one, is never asked
    // for.
    QTest::newRow("three refusals") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"right"_s} << 3 << 3;
}

// tellmont due on a server book whose server wants a password that neither
// ~/.pgpass nor PGPASSWORD gives: asked on the terminal, again after a refusal.
void TestServerFailures::dueCommandAsksForTheServerPassword()
{
    QFETCH(QStringList, answers);
    QFETCH(int, asked);
    QFETCH(int, exitCode);
    addKeyholder();
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    QStringList prompts;
    QByteArray out;
    // The book itself has no password; only the server password source records its prompts and
    // answers from the list.
    const int code = dueOfShop(
        address(m_book->serverAddress().schema, u"keyholder"_s), [](const QString &) { return QString(); },
        [&](const QString &prompt) {
            prompts << prompt;
            return answers.value(prompts.size() - 1);
        },
        &out);
    QCOMPARE(code, exitCode);
    QCOMPARE(prompts.size(), asked);
    // The first prompt names the role and the database it is for.
    QVERIFY2(prompts.first().contains(u"The password of keyholder for the database tellmont_test"_s),
             qPrintable(prompts.first()));
    if (code == 0)
        QVERIFY(out.startsWith("{"));
    removeKeyholder();
}

void TestServerFailures::dueCommandAsksForTheBooksOwnPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("right") << u"ab12"_s << 0;
    QTest::newRow("wrong") << u"ab13"_s << 3;
}

// A server book's own password is asked by tellmont due on a computer whose
// list holds the book without one.
void TestServerFailures::dueCommandAsksForTheBooksOwnPassword()
{
    QFETCH(QString, typed);
    QFETCH(int, exitCode);
    // Only a hash of ab12 is stored in the book; the rows below check the right text and one that
    // differs in its last character.
    WriteBookPassword(m_book.get(), HashPassword(u"ab12"_s));
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    QStringList asked;
    QByteArray out, err;
    const int code = dueOfShop(
        m_book->serverAddress(),
        [&](const QString &name) {
            asked << name;
            return typed;
        },
        [](const QString &) { return QString(); }, &out, &err);
    // Asked exactly once, by the name the book was registered under.
    QCOMPARE(asked, QStringList{u"Shop"_s});
    QCOMPARE(code, exitCode);
    if (code != 0)
        QCOMPARE(err.trimmed(), QByteArray("Invalid Password!"));
    m_book->Execute(u"delete from xt_tc_Setting"_s);
}

QTEST_GUILESS_MAIN(TestServerFailures)
#include "tst_serverfailures.moc"
