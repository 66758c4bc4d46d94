#pragma once

#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/SqlText.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

// A named database connection opened from a connection string (the data layer's
// counterpart of an ADO connection). Failures throw DbError.
class Connection : public QObject
{
    Q_OBJECT
public:
    // A book is a file (SQLite) or a schema on a PostgreSQL server, by the
    // provider of the connection string.
    enum class Engine { File, Server };

    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text);
    QString connectionString() const { return m_connectionString; }
    Engine engine() const { return m_engine; }
    // The server book's address (Engine::Server only).
    ServerBookAddress serverAddress() const;
    // The password for the next Open of a server book; kept in memory only.
    // Without one libpq looks in ~/.pgpass and PGPASSWORD.
    void setPassword(const QString &password) { m_password = password; }
    // A second connection to the same server book opens with the password
    // the first was given.
    void sharePasswordOf(const Connection &other) { m_password = other.m_password; }

    // Opens the file named by the connection string; never creates it. A server
    // book: connects, refuses a schema that is not there, and runs every
    // statement in the book's schema with a time-out (StatementTimeoutSeconds).
    void Open();
    // Opens a server book that is not there yet: creates its schema (empty),
    // refusing one that exists. For the book's builder (ServerBook).
    void OpenNewSchema();
    static constexpr int StatementTimeoutSeconds = 30;
    // The statement as this connection's database reads it: its file text for
    // a file; for a server its server text, with the names quoted as
    // PostgreSQL keeps them (SqlDialect::QuoteNames) and nothing else changed.
    // Every statement given to Execute and to a Query goes through here.
    QString translate(const SqlClause &statement) const;
    void Close();
    bool Connected() const;
    // A server book whose connection broke (the server restarted, the network
    // went away) is connected anew before the next unit of work: a statement
    // outside a transaction, or a new transaction. Inside a transaction it
    // throws LostText(), so nothing of the unit is written half. Throws
    // DbError when the server cannot be reached.
    void EnsureServerConnection();
    static QString LostText();
    // A statement's failure as the user is told it: a broken server
    // connection says so first and is connected anew at the next step.
    DbError failure(const DbError &error) const;
    // The server book's libpq connection; null for a file or a closed book.
    struct pg_conn *serverHandle() const;
    // Whether a transaction is open on the connection, whoever began it.
    bool InTransaction() const;
    // Units of work in progress (Transaction and the row-version transactions).
    void enterTransaction() { ++m_transactions; }
    void leaveTransaction() { --m_transactions; }
    // Runs a statement that returns no rows; gives the number of rows changed.
    // The values, when given, are bound to its ? placeholders in order.
    int Execute(const SqlClause &statement);
    int Execute(const QString &sql, const QVariantList &values = {}) { return Execute(SqlClause{sql, values}); }
    // Runs one statement for each list of values, prepared once.
    void ExecuteMany(const SqlClause &statement, const QList<QVariantList> &rows);
    void ExecuteMany(const QString &sql, const QList<QVariantList> &rows) { ExecuteMany(SqlClause{sql, {}}, rows); }
    // After rows were written with their numbered keys given: new rows of the
    // table are numbered after the highest key stored. A file book numbers so
    // by itself.
    void ContinueNumbering(const QString &table);

    // A read-only connection opens the file for reading only and refuses every
    // write before the database sees it, saying why it is read-only (refusal;
    // ReadOnlyText when none is given).
    void setReadOnly(bool on, const QString &refusal = QString());
    bool readOnly() const { return m_readOnly; }
    static QString ReadOnlyText();
    QString readOnlyRefusal() const;
    // Throws DbError with readOnlyRefusal on a read-only connection.
    void RequireWritable() const;

    // Tests: called with the program's text and values of every statement a
    // server book's connection runs through Execute, ExecuteMany and a Query's
    // read (a file book's statements are traced by SQLite itself).
    using StatementTrace = std::function<void(const QString &sql, const QVariantList &values)>;
    void setStatementTrace(StatementTrace trace) { m_trace = std::move(trace); }
    void traceStatement(const QString &sql, const QVariantList &values) const
    {
        if (m_trace)
            m_trace(sql, values);
    }

    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }
    QString databasePath() const;

Q_SIGNALS:
    void opened();
    void closed();

private:
    void openServer(bool newSchema);

    QString m_name;
    QString m_connectionString;
    Engine m_engine = Engine::File;
    int m_transactions = 0;
    // Set by a failure that says the server connection is gone.
    mutable bool m_lost = false;
    // Closed by Close(): not connected anew by the next step.
    bool m_closedOnPurpose = true;
    // Since the last step began: after a pause the server is asked whether the connection still holds.
    QElapsedTimer m_sinceLastStep;
    static constexpr int IdleProbeMilliseconds = 1000;
    bool serverConnectionBroken() const;
    QString m_password;
    StatementTrace m_trace;
    bool m_readOnly = false;
    QString m_refusal;
};

// Runs several statements as one unit: rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(Connection *connection);
    ~Transaction();
    void commit();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection *m_connection;
    bool m_done = false;
};
