#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// A named database connection opened from a connection string (the data layer's
// counterpart of an ADO connection). Failures throw DbError.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text) { m_connectionString = text; }
    QString connectionString() const { return m_connectionString; }

    // Opens the file named by the connection string; never creates it.
    void Open();
    void Close();
    bool Connected() const;
    // Runs a statement that returns no rows; gives the number of rows changed.
    // The values, when given, are bound to its ? placeholders in order.
    int Execute(const QString &sql, const QVariantList &values = {});
    // Runs one statement for each list of values, prepared once.
    void ExecuteMany(const QString &sql, const QList<QVariantList> &rows);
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

    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }
    QString databasePath() const;

Q_SIGNALS:
    void opened();
    void closed();

private:
    QString m_name;
    QString m_connectionString;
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
