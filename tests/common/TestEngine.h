#pragma once

#include "core/data/SqlText.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Connection;

// The engine a data-layer test runs on: a file book, or a server book when
// TELLMONT_TEST_ENGINE=pg (the tests' CMake registration sets it, with
// TELLMONT_PG_HOST / _PORT / _DATABASE / _USER of the throwaway cluster).
bool TestOnServer();

// A fresh book on the test's engine, open on connection(): a new file in a
// temporary folder, or a new schema of the test database, dropped again by the
// destructor. Made as the program makes a book: the first layout
// (data/Blank.sql), then, for Current, BookSchema's upgrade steps.
class TestBook
{
public:
    enum class Layout { First, Current };
    // The test's engine, or a book file whatever the engine (to set beside a server book).
    enum class Engine { OfTheTest, File };
    explicit TestBook(Layout layout = Layout::Current, Engine engine = Engine::OfTheTest);
    ~TestBook();
    TestBook(const TestBook &) = delete;
    TestBook &operator=(const TestBook &) = delete;

    // Empty when the book was made; otherwise why not.
    QString error() const { return m_error; }
    Connection *connection() const { return m_connection.get(); }
    // For a second connection to the same book.
    QString connectionString() const { return m_connectionString; }

private:
    QTemporaryDir m_dir;
    QString m_connectionString;
    std::unique_ptr<Connection> m_connection;
    QString m_error;
    bool m_server = false;
};

// Faults a test puts into a book on either engine.

// A trigger named name that refuses each event ("insert", "update" or
// "delete") of the table's rows with message; only of the rows for which
// when holds (a condition on old. or new., as both engines write it) when
// given. DropRefusal takes it away again.
void AddRefusal(Connection *c, const QString &name, const QString &table, const QString &event,
                const QString &message, const QString &when = QString());
void DropRefusal(Connection *c, const QString &name, const QString &table);
// Whether a failure's text as the user is shown it says the database's own
// message: the message itself from a book file; from a server the message
// after its severity, with the server's context lines after it.
bool SaysDatabaseMessage(const QString &shown, const QString &message);
// Whether a failure's text says that the table or view is missing.
bool SaysRelationMissing(const QString &shown, const QString &relation);
// Drops a table of the book whose views read it: the views go with it on a server.
void DropTableOfViews(Connection *c, const QString &table);

// One value of the statement's first row, read past the program's session on
// another connection to the same book (a file or a server book); invalid
// when there is none or the statement fails.
QVariant PeekBook(Connection *c, const SqlClause &statement);
