/*
 * Makes the books that data-layer tests run on: a book file, or a fresh schema of the test
 * database, chosen by environment variables. It also gives tests helpers that work on either
 * engine for refusing triggers, failure texts and a look from a second connection. TestBook's
 * constructor puts any failure into m_error instead of throwing, so a test checks error() before
 * using connection(). Its destructor drops a server schema and closes the connection.
 */
#include "TestEngine.h"

#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/ServerBook.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

bool TestOnServer()
{
    // Only the exact value "pg" selects the server; an unset or any other value means book files.
    return qEnvironmentVariable("TELLMONT_TEST_ENGINE") == u"pg"_s;
}

namespace {

// A schema of its own for each book of each test process.
QString nextSchema()
{
    static QAtomicInt counter;
    // Process id plus a counter shared by all threads, so parallel test processes and several
    // books of one process get distinct schemas: tst_4121_0, then tst_4121_1.
    return u"tst_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

TestBook::TestBook(Layout layout, Engine engine)
    : m_connection(std::make_unique<Connection>()), m_server(TestOnServer() && engine == Engine::OfTheTest)
{
    try {
        if (m_server) {
            ServerBookAddress a;
            a.host = qEnvironmentVariable("TELLMONT_PG_HOST");
            a.port = qEnvironmentVariableIntValue("TELLMONT_PG_PORT");
            a.database = qEnvironmentVariable("TELLMONT_PG_DATABASE");
            a.user = qEnvironmentVariable("TELLMONT_PG_USER");
            a.schema = nextSchema();
            if (a.host.isEmpty() || a.database.isEmpty()) {
                m_error = u"TELLMONT_PG_HOST and TELLMONT_PG_DATABASE are not set"_s;
                return;
            }
            m_connectionString = ServerConnectionString(a);
            m_connection->setConnectionString(m_connectionString);
            // A current-layout server book returns right after ServerBook::Create, skipping the
            // first-layout statements and the upgrade below.
            if (layout == Layout::Current) {
                ServerBook::Create(m_connection.get());
                return;
            }
            m_connection->OpenNewSchema();
        } else {
            const QString path = m_dir.filePath(u"book.tqx"_s);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                m_error = file.errorString();
                return;
            }
            file.close();
            m_connectionString = ConnectionStringForPath(path);
            m_connection->setConnectionString(m_connectionString);
            m_connection->Open();
        }
        // Committed only after every first-layout statement succeeded; a DbError from any of them
        // ends up in m_error, as do those of the opening above.
        Transaction transaction(m_connection.get());
        for (const QString &sql : m_server ? ServerBook::FirstServerLayoutStatements()
                                           : ServerBook::FirstLayoutStatements())
            m_connection->Execute(sql);
        transaction.commit();
        if (layout == Layout::Current)
            BookSchema::Upgrade(m_connection.get(), false);
    } catch (const DbError &e) {
        m_error = e.text();
    }
}

TestBook::~TestBook()
{
    // Only a server book with a live connection has a schema to drop. A failed drop is swallowed
    // so it does not leave the destructor, and Close runs either way.
    if (m_server && m_connection->Connected()) {
        try {
            m_connection->setReadOnly(false);
            m_connection->Execute(u"drop schema "_s + m_connection->serverAddress().schema + u" cascade"_s);
        } catch (const DbError &) {
        }
    }
    m_connection->Close();
}

namespace {

bool onServer(Connection *c)
{
    return c->engine() == Connection::Engine::Server;
}

} // namespace

void AddRefusal(Connection *c, const QString &name, const QString &table, const QString &event,
                const QString &message, const QString &when)
{
    // Single quotes are doubled for the SQL literal: can't becomes can''t.
    QString quoted = message;
    quoted.replace(u'\'', u"''"_s);
    if (!onServer(c)) {
        c->Execute(u"create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end"_s.arg(
            name, event, table, when.isEmpty() ? QString() : u"when "_s + when, quoted));
        return;
    }
    // The server raises from a function named after the trigger, so r1 gives r1_refuse. It uses a
    // row trigger whose condition is parenthesised: when old.id = 1 becomes when (old.id = 1).
    c->Execute(u"create function %1_refuse() returns trigger language plpgsql as $$ "
               "begin raise exception '%2'; end $$"_s.arg(name, quoted));
    c->Execute(u"create trigger %1 before %2 on %3 for each row %4 execute function %1_refuse()"_s.arg(
        name, event, table, when.isEmpty() ? QString() : u"when ("_s + when + u')'));
}

void DropRefusal(Connection *c, const QString &name, const QString &table)
{
    if (!onServer(c)) {
        c->Execute(u"drop trigger "_s + name);
        return;
    }
    c->Execute(u"drop trigger %1 on %2"_s.arg(name, table));
    c->Execute(u"drop function %1_refuse()"_s.arg(name));
}

bool SaysDatabaseMessage(const QString &shown, const QString &message)
{
    if (!TestOnServer())
        return shown == message;
    // On a server the message must follow a prefix ending in a colon. With "ERROR:  boom" and
    // "boom" it is found at 8, and the trimmed "ERROR:" ends with ':'. Only the first occurrence
    // is checked, and a message at position 0 gives false.
    const qsizetype at = shown.indexOf(message);
    return at > 0 && shown.left(at).trimmed().endsWith(u':');
}

bool SaysRelationMissing(const QString &shown, const QString &relation)
{
    if (!TestOnServer())
        return shown == u"no such table: "_s + relation;
    // Lower-cased, as the server names an unquoted relation in its message.
    return shown.contains(u"relation \""_s + relation.toLower() + u"\" does not exist"_s);
}

void DropTableOfViews(Connection *c, const QString &table)
{
    c->Execute(u"drop table "_s + table + (onServer(c) ? u" cascade"_s : QString()));
}

QVariant PeekBook(Connection *c, const SqlClause &statement)
{
    // A separate Connection on the same connection string reads outside the program's session; a
    // DbError or an empty result gives an invalid QVariant.
    Connection other;
    other.setConnectionString(c->connectionString());
    try {
        other.Open();
        Query q(&other);
        q.setSql(statement);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.value(0, 0);
    } catch (const DbError &) {
        return QVariant();
    }
}
