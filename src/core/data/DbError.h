#pragma once

#include <stdexcept>
#include <QString>

// What kind of failure a database reported. A server's is told by its
// SQLSTATE (or by libpq's state of the connection), never by its words, which
// follow the server's and the client's language.
enum class DbFailure {
    Other,
    // The server connection went away (class 08, an administrator's shutdown, a dropped socket).
    ConnectionLost,
    // The server wants a password and none was given.
    PasswordNeeded,
    // The server refused the user or the password (class 28).
    Authentication,
    // The user lacks a right (42501).
    MissingRight,
    // The statement ran past its time (57014).
    TimeOut,
    // Another transaction got in the way; the step can be tried again (40001, 40P01).
    Serialization,
    // A row points at one that is not there, or one still pointed at was deleted (23503).
    ForeignKey,
};

// Thrown by the data layer for a connection or statement the database refuses.
// The text is the driver's own; the application-level handler shows it.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, DbFailure failure = DbFailure::Other, const QString &sqlState = QString())
        : std::runtime_error(text.toStdString()), m_text(text), m_failure(failure), m_sqlState(sqlState) {}
    QString text() const { return m_text; }
    DbFailure failure() const { return m_failure; }
    // The server's SQLSTATE; empty for a file book and for failures the client found.
    QString sqlState() const { return m_sqlState; }

private:
    QString m_text;
    DbFailure m_failure;
    QString m_sqlState;
};

// A save or delete refused because someone else changed or deleted the row
// since it was read: nothing was written. The text says which.
class RowConflict : public DbError
{
public:
    enum Kind { Changed, Deleted };
    RowConflict(Kind kind, const QString &text)
        : DbError(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
