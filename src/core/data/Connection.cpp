#include "core/data/Connection.h"

#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/SqlDialect.h"
#include "core/values/StoredValue.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace {
QString nextConnectionName()
{
    static QAtomicInt counter;
    return u"tellmont-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}
}

Connection::Connection(QObject *parent)
    : QObject(parent), m_name(nextConnectionName())
{
}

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
    m_engine = ParseConnectionString(text).isServer() ? Engine::Server : Engine::File;
}

ServerBookAddress Connection::serverAddress() const
{
    return ParseConnectionString(m_connectionString).serverAddress();
}

QString Connection::translate(const QString &sql) const
{
    return m_engine == Engine::Server ? SqlDialect::ToPostgres(sql) : sql;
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
    if (Connected())
        return;
    if (m_engine == Engine::Server) {
        openServer(false);
        return;
    }
    const QString path = databasePath();
    if (path.isEmpty())
        throw DbError(u"No database file is named in the connection string."_s);
    const QFileInfo info(path);
    if (info.isDir())
        throw DbError(u"'%1' is a folder, not a database file."_s.arg(path));
    if (!info.exists() || !info.isFile())
        throw DbError(u"Could not find file '%1'."_s.arg(path));

    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                      : QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    if (!db.isValid())
        throw DbError(u"The SQLite driver is not available."_s);
    // mode=rw: open an existing file only, never create a new database.
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)
                       + (m_readOnly ? u"?mode=ro"_s : u"?mode=rw"_s));
    db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open())
        throw DbError(u"Cannot open '%1': %2"_s.arg(path, errorText(db.lastError())));
    // SQLite reads the file lazily: touch the schema so that a damaged or
    // foreign file fails here and not at the first list.
    QSqlQuery probe(db);
    if (!probe.exec(u"select count(*) from sqlite_master"_s)) {
        const QString text = errorText(probe.lastError());
        probe.finish();
        db.close();
        throw DbError(u"Cannot open '%1': %2"_s.arg(path, text));
    }
    probe.finish();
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
    if (!db.open())
        throw DbError(u"Cannot connect to %1: %2"_s.arg(where, errorText(db.lastError())));
    auto fail = [&](const QString &text) {
        db.close();
        throw DbError(text);
    };
    QSqlQuery q(db);
    q.prepare(u"select 1 from pg_namespace where nspname = ?"_s);
    q.addBindValue(SqlDialect::ServerName(a.schema));
    if (!q.exec())
        fail(u"Cannot open the book in %1: %2"_s.arg(where, errorText(q.lastError())));
    const bool exists = q.next();
    q.finish();
    if (newSchema && exists)
        fail(u"The schema '%1' already exists in %2; a new book needs a schema of its own."_s.arg(a.schema, where));
    if (!newSchema && !exists)
        fail(u"There is no book '%1' in %2 (no such schema)."_s.arg(a.schema, where));
    const QString schema = SqlDialect::QuotedServerName(a.schema);
    QStringList setup;
    if (newSchema)
        setup << u"create schema "_s + schema;
    setup << u"set search_path to "_s + schema
          << u"set statement_timeout = "_s + QString::number(StatementTimeoutSeconds * 1000)
          << u"set datestyle to ISO, YMD"_s
          // The server's notices (a cascade, an implicit index) are no news to a user.
          << u"set client_min_messages to warning"_s;
    if (m_readOnly)
        setup << u"set default_transaction_read_only = on"_s;
    for (const QString &sql : std::as_const(setup))
        if (!q.exec(sql))
            fail(u"Cannot open the book '%1' in %2: %3"_s.arg(a.schema, where, errorText(q.lastError())));
    Q_EMIT opened();
}

void Connection::Close()
{
    m_lost = false;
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

bool Connection::serverConnectionBroken() const
{
    if (m_engine != Engine::Server || !Connected())
        return false;
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return false;
    const PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

QString Connection::failureText(const QString &driverText) const
{
    // libpq may still call the connection good right after the server's
    // goodbye; its words tell.
    static const QStringList gone = {u"terminating connection"_s, u"server closed the connection"_s,
                                     u"no connection to the server"_s, u"connection to server was lost"_s,
                                     u"could not receive data from server"_s, u"could not send data to server"_s};
    bool lost = serverConnectionBroken();
    for (const QString &words : gone)
        lost = lost || (m_engine == Engine::Server && driverText.contains(words, Qt::CaseInsensitive));
    if (!lost)
        return driverText;
    m_lost = true;
    return LostText() + u"\r\r"_s + driverText;
}

void Connection::EnsureServerConnection()
{
    if (m_engine != Engine::Server)
        return;
    // A connection closed on purpose stays closed.
    if (Connected() ? !m_lost && !serverConnectionBroken() : !m_lost)
        return;
    if (m_transactions > 0)
        throw DbError(LostText());
    if (Connected())
        database().close();
    // While the server is still away this says it cannot connect, and the
    // next step tries again.
    openServer(false);
    m_lost = false;
}

int Connection::Execute(const QString &sql, const QVariantList &values)
{
    EnsureServerConnection();
    if (!Connected())
        throw DbError(u"Operation is not allowed when the object is closed."_s);
    RequireWritable();
    QSqlQuery q(database());
    bool done = false;
    const QString text = translate(sql);
    if (values.isEmpty()) {
        done = q.exec(text);
    } else if (q.prepare(text)) {
        for (const QVariant &v : values)
            q.addBindValue(m_engine == Engine::Server ? StoredValue::toServer(v) : v);
        done = q.exec();
    }
    if (!done)
        throw DbError(failureText(errorText(q.lastError())));
    return q.numRowsAffected();
}

void Connection::ExecuteMany(const QString &sql, const QList<QVariantList> &rows)
{
    EnsureServerConnection();
    if (!Connected())
        throw DbError(u"Operation is not allowed when the object is closed."_s);
    RequireWritable();
    if (rows.isEmpty())
        return;
    QSqlQuery q(database());
    if (!q.prepare(translate(sql)))
        throw DbError(failureText(errorText(q.lastError())));
    for (const QVariantList &values : rows) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, m_engine == Engine::Server ? StoredValue::toServer(values.at(i)) : values.at(i));
        if (!q.exec())
            throw DbError(failureText(errorText(q.lastError())));
    }
}

void Connection::ContinueNumbering(const QString &table)
{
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
    m_connection->EnsureServerConnection();
    QSqlDatabase db = m_connection->database();
    if (!db.transaction())
        throw DbError(errorText(db.lastError()));
    m_connection->enterTransaction();
}

Transaction::~Transaction()
{
    if (!m_done) {
        m_connection->database().rollback();
        m_connection->leaveTransaction();
    }
}

void Transaction::commit()
{
    QSqlDatabase db = m_connection->database();
    if (!db.commit())
        throw DbError(errorText(db.lastError()));
    m_done = true;
    m_connection->leaveTransaction();
}
