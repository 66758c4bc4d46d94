#pragma once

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
