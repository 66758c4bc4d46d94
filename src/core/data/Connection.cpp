/*
 * Wraps one database connection over either engine: a SQLite book file through Qt's QSQLITE
 * driver, or a PostgreSQL schema through QPSQL, whose statements run straight on the libpq handle
 * via ServerStatement. Setting the connection string picks the engine. Open and openServer prepare
 * the session, while Execute and ExecuteMany first revive a dropped server link and refuse writes
 * on a read-only connection. Transaction tells the connection when work begins and ends, so that
 * EnsureServerConnection never reconnects in the middle of a unit of work. Each Connection
 * registers a QSqlDatabase under a name of its own and removes it when destroyed.
 */
#include "core/data/Connection.h"

#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/ServerStatement.h"
#include "core/data/SqliteFunctions.h"
#include "core/data/SqlDialect.h"
#include "core/values/StoredValue.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// The atomic counter keeps names unique across threads: tellmont-0, tellmont-1 and so on.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return u"tellmont-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

// The database's own message is preferred; the driver's general text is used only when that is
// empty.
QString errorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

// Why a server refused a connection, by what libpq knows rather than by its
// words: the connection is made once more, with libpq's verbose errors that
// carry the SQLSTATE.
DbFailure connectFailure(const ServerBookAddress &a, const QString &password)
{
    // The byte arrays live in locals because keys and values keep raw pointers into them until
    // PQconnectStartParams has read them.
    const QByteArray host = a.host.toUtf8(), port = QByteArray::number(a.port), database = a.database.toUtf8(),
                     user = a.user.toUtf8(), pass = password.toUtf8();
    std::vector<const char *> keys, values;
    // An empty value is left out, so libpq falls back to its own default for that parameter.
    auto add = [&](const char *key, const QByteArray &value) {
        if (value.isEmpty())
            return;
        keys.push_back(key);
        values.push_back(value.constData());
    };
    add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", user);
    add("password", pass);
    add("connect_timeout", QByteArrayLiteral("10"));
    // Both arrays end in a null entry, as PQconnectStartParams expects; the final 0 means dbname
    // is taken literally rather than parsed as a connection string.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn)
        return DbFailure::Other;
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    // A 12-second deadline, longer than the 10-second connect_timeout, ends the polling even when
    // libpq itself does not give up.
    const QDeadlineTimer deadline(12000);
    // Polling starts in the writing state, as libpq's non-blocking connect expects. The loop ends
    // on OK, FAILED, a bad status or the deadline, sleeping 2 ms between polls instead of waiting
    // on the socket.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(conn) != CONNECTION_BAD && status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED
           && !deadline.hasExpired()) {
        status = PQconnectPoll(conn);
        if (status == PGRES_POLLING_READING || status == PGRES_POLLING_WRITING)
            QThread::msleep(2);
    }
    DbFailure failure = DbFailure::Other;
    // A missing password is checked first, because the caller can ask the user for one. Otherwise
    // a refused connection is classed by the SQLSTATE in the verbose message; a success or a
    // timeout stays Other.
    if (PQconnectionNeedsPassword(conn))
        failure = DbFailure::PasswordNeeded;
    else if (PQstatus(conn) == CONNECTION_BAD)
        failure = ServerStatement::FailureOfSqlState(
            ServerStatement::SqlStateOfVerboseText(QString::fromUtf8(PQerrorMessage(conn))));
    PQfinish(conn);
    return failure;
}
}

Connection::Connection(QObject *parent)
    : QObject(parent), m_name(nextConnectionName())
{
}

// The QSqlDatabase copy lives in an inner scope so that it is gone before removeDatabase, which Qt
// requires of a connection being removed.
Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::setConnectionString(const QString &text)
{
    m_connectionString = text;
    // The engine is fixed here, when the string is set; Open and translate rely on it.
    m_engine = ParseConnectionString(text).isServer() ? Engine::Server : Engine::File;
}

ServerBookAddress Connection::serverAddress() const
{
    return ParseConnectionString(m_connectionString).serverAddress();
}

QString Connection::translate(const SqlClause &statement) const
{
    // A server statement gets its server text with names quoted for PostgreSQL; a file statement
    // runs its plain text.
    return m_engine == Engine::Server ? SqlDialect::QuoteNames(statement.serverText()) : statement.text;
}

QString Connection::databasePath() const
{
    return ParseConnectionString(m_connectionString).dataSource;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::Connected() const
{
    const QSqlDatabase db = database();
    return db.isValid() && db.isOpen();
}

void Connection::Open()
{
    // Open does nothing on an open connection, so a new read-only mode takes effect only after
    // Close.
    if (Connected())
        return;
    if (m_engine == Engine::Server) {
        openServer(false);
        return;
    }
    const QString path = databasePath();
    // These checks come before SQLite sees the path, so a missing file or a folder gets a clear
    // message instead of a driver error.
    if (path.isEmpty())
        throw DbError(u"No database file is named in the connection string."_s);
    const QFileInfo info(path);
    if (info.isDir())
        throw DbError(u"'%1' is a folder, not a database file."_s.arg(path));
    if (!info.exists() || !info.isFile())
        throw DbError(u"Could not find file '%1'."_s.arg(path));

    // After a Close, the database already registered under this name is reused; addDatabase runs
    // only on the first open.
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                      : QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    if (!db.isValid())
        throw DbError(u"The SQLite driver is not available."_s);
    // mode=rw: open an existing file only, never create a new database.
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + (m_readOnly ? u"?mode=ro"_s : u"?mode=rw"_s));
    // QSQLITE_OPEN_URI makes the driver honour the file URL and its mode; the busy timeout waits
    // up to 5000 ms for a file another connection has locked instead of failing at once.
    db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open())
        throw DbError(u"Cannot open '%1': %2"_s.arg(path, errorText(db.lastError())));
    // SQLite reads the file lazily: touch the schema so that a damaged or
    // foreign file fails here and not at the first list.
    QSqlQuery probe(db);
    // On failure the probe is finished before close, so no active statement is left on the handle.
    if (!probe.exec(u"select count(*) from sqlite_master"_s)) {
        const QString text = errorText(probe.lastError());
        probe.finish();
        db.close();
        throw DbError(u"Cannot open '%1': %2"_s.arg(path, text));
    }
    probe.finish();
    // The custom functions belong to the open handle, so they are registered again on every open.
    RegisterSqliteFunctions(db);
    // Clearing the flag allows EnsureServerConnection to reconnect this connection again after a
    // drop.
    m_closedOnPurpose = false;
    Q_EMIT opened();
}

void Connection::OpenNewSchema()
{
    if (m_engine != Engine::Server)
        throw DbError(u"Only a server book is made in a new schema."_s);
    if (Connected())
        throw DbError(u"The connection is open already."_s);
    openServer(true);
}

void Connection::openServer(bool newSchema)
{
    const ServerBookAddress a = serverAddress();
    const QString where = u"database '%1' on %2"_s.arg(a.database, a.host.isEmpty() ? u"localhost"_s : a.host);
    // The address is checked before any driver is touched.
    if (a.database.isEmpty() || a.schema.isEmpty())
        throw DbError(u"The connection string names no database or no schema of the server book."_s);
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                      : QSqlDatabase::addDatabase(u"QPSQL"_s, m_name);
    if (!db.isValid())
        throw DbError(u"The PostgreSQL driver is not available (install libqt6sql6-psql)."_s);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(a.database);
    db.setUserName(a.user);
    db.setPassword(m_password);
    db.setConnectOptions(u"connect_timeout=10;application_name=Tellmont"_s);
    // The libpq probe connects a second time only to class the failure, for example password
    // needed; the message itself comes from Qt.
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        throw DbError(u"Cannot connect to %1: %2"_s.arg(where, text), connectFailure(a, m_password));
    }
    // fail closes the database before it throws, so a session with the wrong schema or settings
    // never stays open and Connected() turns false.
    auto fail = [&](const QString &text, DbFailure failure = DbFailure::Other) {
        db.close();
        throw DbError(text, failure);
    };
    bool exists = false;
    try {
        const ServerStatement::Result r = ServerStatement::Run(
            serverHandle(), u"select 1 from pg_namespace where nspname = ?"_s, {SqlDialect::ServerName(a.schema)});
        exists = PQntuples(r.get()) > 0;
    } catch (const DbError &e) {
        fail(u"Cannot open the book in %1: %2"_s.arg(where, e.text()), e.failure());
    }
    // A new book needs an absent schema, while opening an existing book needs it present.
    if (newSchema && exists)
        fail(u"The schema '%1' already exists in %2; a new book needs a schema of its own."_s.arg(a.schema, where));
    if (!newSchema && !exists)
        fail(u"There is no book '%1' in %2 (no such schema)."_s.arg(a.schema, where));
    const QString schema = SqlDialect::QuotedServerName(a.schema);
    // What the statements rely on, whatever the server, the database or the
    // role set: a backslash is a plain character in a literal, texts travel
    // as UTF-8, dates read as ISO, names are the book's schema's.
    QStringList setup;
    // The schema is created before search_path is set, so the path can name it.
    if (newSchema)
        setup << u"create schema "_s + schema;
    setup << u"set standard_conforming_strings = on"_s << u"set client_encoding = 'UTF8'"_s
          << u"set search_path to "_s + schema
          << u"set statement_timeout = "_s + QString::number(StatementTimeoutSeconds * 1000)
          << u"set datestyle to ISO, YMD"_s << u"set intervalstyle = postgres"_s
          << u"set escape_string_warning = off"_s
          // The server's notices (a cascade, an implicit index) are no news to a user.
          << u"set client_min_messages to warning"_s;
    // On a read-only connection the server itself also refuses writes in every transaction.
    if (m_readOnly)
        setup << u"set default_transaction_read_only = on"_s;
    PGconn *conn = serverHandle();
    try {
        for (const QString &sql : std::as_const(setup))
            ServerStatement::Run(conn, sql, {});
        // And checked: a setting the server would not take is not assumed.
        const ServerStatement::Result r = ServerStatement::Run(
            conn,
            u"select current_setting('standard_conforming_strings'), current_setting('client_encoding'), "
            "current_setting('DateStyle'), current_schema()"_s,
            {});
        const QStringList got = {QString::fromUtf8(PQgetvalue(r.get(), 0, 0)), QString::fromUtf8(PQgetvalue(r.get(), 0, 1)),
                                 QString::fromUtf8(PQgetvalue(r.get(), 0, 2)), QString::fromUtf8(PQgetvalue(r.get(), 0, 3))};
        // The session is checked against these values: the DateStyle reads back as "ISO, YMD", and
        // the schema is compared in its stored form.
        const QStringList wanted = {u"on"_s, u"UTF8"_s, u"ISO, YMD"_s, SqlDialect::ServerName(a.schema)};
        if (got != wanted)
            fail(u"Cannot open the book '%1' in %2: the session keeps settings Tellmont cannot work with "
                 "(standard_conforming_strings, client_encoding, DateStyle, schema: %3)."_s.arg(a.schema, where,
                                                                                             got.join(u", "_s)));
    } catch (const DbError &e) {
        fail(u"Cannot open the book '%1' in %2: %3"_s.arg(a.schema, where, e.text()), e.failure());
    }
    m_closedOnPurpose = false;
    Q_EMIT opened();
}

void Connection::Close()
{
    // Close clears the lost state and marks the closing as deliberate, so EnsureServerConnection
    // never reopens it; closed is emitted only when it was actually open.
    m_lost = false;
    m_closedOnPurpose = true;
    QSqlDatabase db = database();
    if (db.isValid() && db.isOpen()) {
        db.close();
        Q_EMIT closed();
    }
}

QString Connection::ReadOnlyText()
{
    return u"The account book is open read-only, because another Tellmont has it open. Nothing was saved."_s;
}

void Connection::setReadOnly(bool on, const QString &refusal)
{
    m_readOnly = on;
    m_refusal = on ? refusal : QString();
}

QString Connection::readOnlyRefusal() const
{
    // An empty refusal falls back to the text for a book held by another program.
    return m_refusal.isEmpty() ? ReadOnlyText() : m_refusal;
}

void Connection::RequireWritable() const
{
    if (m_readOnly)
        throw DbError(readOnlyRefusal());
}

QString Connection::LostText()
{
    return u"The connection to the server was lost, so this step was not saved; what you typed is kept. "
           "Try again: Tellmont connects anew."_s;
}

PGconn *Connection::serverHandle() const
{
    if (m_engine != Engine::Server || !Connected())
        return nullptr;
    // The driver's handle is cast only when its type name is one of the two accepted spellings;
    // anything else yields null.
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

bool Connection::serverConnectionBroken() const
{
    const PGconn *conn = serverHandle();
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

bool Connection::InTransaction() const
{
    if (!Connected())
        return false;
    if (m_engine == Engine::Server) {
        const PGconn *conn = serverHandle();
        // Any state other than idle (active, in a transaction, failed transaction) counts as
        // inside a transaction.
        return conn && PQtransactionStatus(conn) != PQTRANS_IDLE;
    }
    const QVariant handle = database().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        if (sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData()))
            return sqlite3_get_autocommit(h) == 0;
    return false;
}

DbError Connection::failure(const DbError &error) const
{
    // A server error counts as a lost connection when it says so or when libpq now reports the
    // link as bad.
    const bool lost = m_engine == Engine::Server
        && (error.failure() == DbFailure::ConnectionLost || serverConnectionBroken());
    if (!lost)
        return error;
    // m_lost makes the next EnsureServerConnection reconnect; the new error keeps the original
    // text after LostText, as well as its SQLSTATE.
    m_lost = true;
    return DbError(LostText() + u"\r\r"_s + error.text(), DbFailure::ConnectionLost, error.sqlState());
}

void Connection::EnsureServerConnection()
{
    // File books, and connections closed on purpose, are never reconnected here.
    if (m_engine != Engine::Server || m_closedOnPurpose)
        return;
    // libpq learns that the server went away (restarted, dropped the
    // connection) only when it next talks to it. After a pause, before a new
    // unit of work, an empty statement asks, so the step the user takes next
    // goes through on a new connection instead of failing first.
    if (Connected() && !m_lost && m_transactions == 0 && m_sinceLastStep.isValid()
        && m_sinceLastStep.hasExpired(IdleProbeMilliseconds)) {
        // The empty statement is sent only when the session is idle; its result is discarded,
        // because all that matters is that libpq updates PQstatus if the link is gone.
        if (PGconn *conn = serverHandle(); conn && PQtransactionStatus(conn) == PQTRANS_IDLE)
            PQclear(PQexec(conn, ""));
    }
    // The timer restarts on every call, so the probe runs only after IdleProbeMilliseconds without
    // any step.
    m_sinceLastStep.start();
    if (Connected() && !m_lost && !serverConnectionBroken())
        return;
    // Inside a transaction a new connection would silently lose the statements already run, so the
    // step fails instead.
    if (m_transactions > 0)
        throw DbError(LostText(), DbFailure::ConnectionLost);
    if (Connected())
        database().close();
    // While the server is still away this says it cannot connect, and the
    // next step tries again.
    m_lost = true;
    openServer(false);
    m_lost = false;
}

int Connection::Execute(const SqlClause &statement)
{
    const QString &sql = statement.text;
    const QVariantList &values = statement.values;
    // The server link is revived before the open check, and writes are refused before any
    // statement runs, so a read-only connection rejects every Execute.
    EnsureServerConnection();
    if (!Connected())
        throw DbError(u"Operation is not allowed when the object is closed."_s);
    RequireWritable();
    if (m_engine == Engine::Server) {
        traceStatement(sql, values);
        try {
            const ServerStatement::Result r = ServerStatement::Run(serverHandle(), translate(statement), values);
            // PQcmdTuples gives an empty string for a statement without a row count, which toInt
            // turns into 0.
            return QByteArray(PQcmdTuples(r.get())).toInt();
        } catch (const DbError &e) {
            throw failure(e);
        }
    }
    QSqlQuery q(database());
    bool done = false;
    const QString text = sql;
    // Without values the text runs directly; otherwise it is prepared and bound by position. A
    // failed prepare leaves done false, and lastError reports it.
    if (values.isEmpty()) {
        done = q.exec(text);
    } else if (q.prepare(text)) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        done = q.exec();
    }
    if (!done)
        throw DbError(errorText(q.lastError()));
    return q.numRowsAffected();
}

void Connection::ExecuteMany(const SqlClause &statement, const QList<QVariantList> &rows)
{
    const QString &sql = statement.text;
    EnsureServerConnection();
    if (!Connected())
        throw DbError(u"Operation is not allowed when the object is closed."_s);
    RequireWritable();
    // An empty batch returns only after the checks above, so a closed or read-only connection
    // still throws.
    if (rows.isEmpty())
        return;
    if (m_engine == Engine::Server) {
        // Each row is traced on its own before the whole batch goes to the server in one RunMany.
        for (const QVariantList &values : rows)
            traceStatement(sql, values);
        const QString text = translate(statement);
        try {
            ServerStatement::RunMany(serverHandle(), text, rows);
        } catch (const DbError &e) {
            throw failure(e);
        }
        return;
    }
    QSqlQuery q(database());
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    // One prepared statement serves every row; bindValue by index overwrites the previous row's
    // values. The first failing row throws, and rows already run stay unless the caller's
    // transaction rolls back.
    for (const QVariantList &values : rows) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            throw DbError(errorText(q.lastError()));
    }
}

void Connection::ContinueNumbering(const QString &table)
{
    // Only a server book's identity columns need their numbering moved on.
    if (m_engine != Engine::Server)
        return;
    // An identity's sequence does not see rows inserted with their keys.
    QSqlQuery q(database());
    q.prepare(u"select column_name from information_schema.columns "
              "where table_schema = current_schema() and table_name = ? and is_identity = 'YES'"_s);
    q.addBindValue(SqlDialect::ServerName(table));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString();
    q.finish();
    const QString quotedTable = SqlDialect::QuotedServerName(table);
    for (const QString &column : std::as_const(columns)) {
        QSqlQuery set(database());
        // setval with is_called false makes max + 1 the next value: keys up to 41 give 42, and an
        // empty table gives 1. The sequence is looked up by the quoted table name and the plain
        // column name.
        set.prepare(u"select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) from %2"_s.arg(
            SqlDialect::QuotedServerName(column), quotedTable));
        set.addBindValue(quotedTable);
        set.addBindValue(column);
        if (!set.exec())
            throw DbError(errorText(set.lastError()));
    }
}

Transaction::Transaction(Connection *connection)
    : m_connection(connection)
{
    // Any reconnect happens before BEGIN, because once the transaction is counted a lost link
    // throws instead of reconnecting.
    m_connection->EnsureServerConnection();
    QSqlDatabase db = m_connection->database();
    if (!db.transaction())
        throw DbError(errorText(db.lastError()));
    // The transaction is counted only after BEGIN succeeded, so a failed begin leaves the count
    // unchanged.
    m_connection->enterTransaction();
}

Transaction::~Transaction()
{
    // Without a commit, as when an exception leaves the scope, the work is rolled back and the
    // connection is told the transaction ended.
    if (!m_done) {
        m_connection->database().rollback();
        m_connection->leaveTransaction();
    }
}

void Transaction::commit()
{
    QSqlDatabase db = m_connection->database();
    // A failed commit throws with m_done still false, so the destructor rolls back and ends the
    // count.
    if (!db.commit())
        throw DbError(errorText(db.lastError()));
    m_done = true;
    m_connection->leaveTransaction();
}
