#include "core/data/RowVersion.h"

#include "core/data/Connection.h"
#include "core/data/QueryReader.h"
#include "core/data/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isSqlite(const QSqlDatabase &db)
{
    return db.driverName() == u"QSQLITE"_s;
}

bool isSqlite(Connection *connection)
{
    return isSqlite(connection->database());
}

// The stored version of the row, null when the row is gone. A server locks the
// row it reads for the rest of the transaction; SQLite's write lock already holds it.
// The names are the program's; a server reads the statement through the dialect.
QVariant storedVersion(const QSqlDatabase &db, const QString &table, const QString &keyField, const QVariant &key,
                       bool lockRow)
{
    const QString sql = u"select "_s + RowVersion::Field + u" from ["_s + table + u"] where ["_s + keyField + u"] = ?"_s;
    QSqlQuery q(db);
    q.prepare(isSqlite(db) ? sql : SqlDialect::QuoteNames(sql) + (lockRow ? u" for update"_s : QString()));
    q.addBindValue(key);
    if (!q.exec())
        throw DbError(DriverErrorText(q.lastError()));
    if (!q.next())
        return QVariant();
    // A version emptied by hand reads as 0, as the column's default gives.
    const QVariant v = q.value(0);
    return v.isNull() ? QVariant(0LL) : QVariant(v.toLongLong());
}

} // namespace

bool RowVersion::IsField(const QString &name)
{
    return name.compare(Field, Qt::CaseInsensitive) == 0;
}

QString RowVersion::ChangedText()
{
    return u"Someone else changed this record since you opened it, so your changes were not saved. "
           "What is stored now is the other person's."_s;
}

QString RowVersion::DeletedText()
{
    return u"Someone else deleted this record since you opened it, so your changes were not saved."_s;
}

QString RowVersion::DeleteChangedText()
{
    return u"Someone else changed this record since the list was read, so it was not deleted. "
           "The list now shows it as it is stored."_s;
}

QString RowVersion::DeleteGoneText()
{
    return u"Someone else has already deleted this record."_s;
}

RowConflict RowVersion::SaveConflict(const QSqlDatabase &db, const QString &table, const QString &keyField,
                                     const QVariant &key)
{
    if (storedVersion(db, table, keyField, key, false).isNull())
        return RowConflict(RowConflict::Deleted, DeletedText());
    return RowConflict(RowConflict::Changed, ChangedText());
}

void RowVersion::CheckRowVersion(Connection *connection, const QString &table, const QString &keyField,
                                 const QVariant &key, const QVariant &version, Guarding guarding)
{
    const bool save = guarding == Guarding::Save;
    const QVariant stored = storedVersion(connection->database(), table, keyField, key, true);
    if (stored.isNull())
        throw RowConflict(RowConflict::Deleted, save ? DeletedText() : DeleteGoneText());
    if (stored.toLongLong() != (version.isNull() ? 0 : version.toLongLong()))
        throw RowConflict(RowConflict::Changed, save ? ChangedText() : DeleteChangedText());
}

WriteTransaction::WriteTransaction(Connection *connection)
    : m_connection(connection)
{
    m_connection->RequireWritable();
    // A deferred SQLite transaction that reads first cannot always write later;
    // taking the write lock at the start waits for the other writer instead.
    if (isSqlite(m_connection)) {
        m_connection->Execute(u"BEGIN IMMEDIATE"_s);
        return;
    }
    m_connection->EnsureServerConnection();
    QSqlDatabase db = m_connection->database();
    if (!db.transaction())
        throw DbError(DriverErrorText(db.lastError()));
    m_connection->enterTransaction();
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    if (isSqlite(m_connection)) {
        QSqlQuery(u"ROLLBACK"_s, m_connection->database());
    } else {
        m_connection->database().rollback();
        m_connection->leaveTransaction();
    }
}

void WriteTransaction::hold(const QString &name)
{
    if (isSqlite(m_connection))
        return;
    // A lock of the transaction on the name within the book's schema; the
    // server lets it go at commit or rollback.
    QSqlQuery q(m_connection->database());
    q.prepare(u"select pg_advisory_xact_lock(hashtext(current_schema()), hashtext(?))"_s);
    q.addBindValue(name);
    if (!q.exec())
        throw DbError(DriverErrorText(q.lastError()));
}

void WriteTransaction::commit()
{
    if (isSqlite(m_connection)) {
        m_connection->Execute(u"COMMIT"_s);
    } else {
        QSqlDatabase db = m_connection->database();
        if (!db.commit())
            throw DbError(DriverErrorText(db.lastError()));
        m_connection->leaveTransaction();
    }
    m_done = true;
}

ReadTransaction::ReadTransaction(Connection *connection)
    : m_connection(connection)
{
    // SQLite keeps its read lock from the first read to the end; a server
    // needs a snapshot for the whole transaction.
    m_connection->EnsureServerConnection();
    QSqlQuery q(m_connection->database());
    m_active = q.exec(isSqlite(m_connection) ? u"BEGIN"_s : u"BEGIN ISOLATION LEVEL REPEATABLE READ"_s);
}

ReadTransaction::~ReadTransaction()
{
    if (m_active)
        QSqlQuery(u"COMMIT"_s, m_connection->database());
}
