#pragma once

#include "TestEngine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <QPointer>

#include <memory>

class Connection;
class QProcess;
struct sqlite3;

using namespace Qt::Literals::StringLiterals;

// A temporary copy of the runtime layout (db, ini, rep, help, Picvault.rcc)
// that ProgramDir() points at for the lifetime of the object.
class TempProgramDir
{
public:
    TempProgramDir();
    ~TempProgramDir();
    QString path() const; // with trailing '/'
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// The python3 that can import the module, the system's first: Debian's
// python3-<module> packages belong to it, and another python3 earlier on PATH
// may hide it. Empty when none can.
QString PythonWith(const QString &module);

// Runs a reader script (read_docx.py, read_xls.py...) with python on args and
// takes the JSON object it prints. A failed run, output that is no JSON and
// each entry of the object's "problems" list are told as warnings; any of
// them gives false.
bool ReadBackJson(const QString &python, const QString &script, const QStringList &args, QJsonObject *out);

// The bytes of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString &path);
// Every file and folder below dir, hidden ones too, as paths relative to it,
// sorted: what a failed write must not leave behind.
QStringList FilesBelow(const QString &dir);

// Opens a session on a book of the temporary layout and fills the current-account
// record as opening from the registry would. Returns false when the book cannot be connected.
bool OpenTestBook(const QString &fileName = u"Sample.tqx"_s, const QString &accountName = u"Sample"_s);

// A fresh book of the test's engine (TestBook) holding the rows of a book
// file; null, with a warning, when it cannot be made.
std::unique_ptr<TestBook> ServerCopyOf(const QString &bookFile);
// Runs one statement on the book of the connection string past every
// connection of the program: a select gives the first value of its first
// row, anything else is executed. Invalid, with a warning, on a failure.
QVariant RunOnBook(const QString &connectionString, const QString &sql);

// The statements that take a book of the current layout back to layout 4:
// versions moved on by Tellmont's own saves only.
QStringList LayoutFourStatements();
// The statements that take a book of the current layout back to layout 3:
// no version on the contract clauses. The layout number is left to the caller.
QStringList LayoutThreeStatements();
// The statements that take a book of the current layout back to layout 2:
// no row versions, and the views as they were then. The layout number itself
// is left to the caller.
QStringList LayoutTwoStatements();

// A direct look at a book past every connection of the program: the first
// value of the statement's first row; invalid when there is none.
QVariant PeekScalar(const QString &bookFile, const QString &sql);
// Runs statements on a book past the program's session and its lock.
void ChangeBook(const QString &bookFile, const QStringList &statements);

// Another program on a book: a second process of the running test program
// that takes the book's lock as every program of the system does, and holds
// it until its input closes. Null when it could not take the lock. The test's
// main() must call RunBookHolder first.
std::unique_ptr<QProcess> HoldBookInOtherProcess(const QString &bookFile);
// Whether another program could take the book's lock now; it gives it back.
bool OtherProgramCanTakeBook(const QString &bookFile);
// In a process started by HoldBookInOtherProcess: holds the lock and gives the
// exit code. Gives -1 in any other process.
int RunBookHolder(int argc, char **argv);

// A folder on a small file system that a test fills up, so the next write fails
// as on a full disk. As root it is a 64 KiB tmpfs mounted over the folder
// (unmounted again by the destructor; a larger one on request); otherwise, on Linux, fill() sets a file
// size limit of 0 for the process (lifted by release() and the destructor), so
// every write to a file fails. skipReason() says why neither is possible.
class FullDisk
{
public:
    // Mounts over dir, which must exist and should be empty; kib is the size of
    // the file system when one is mounted.
    explicit FullDisk(const QString &dir, int kib = 64);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isValid() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    bool mounted() const { return m_mounted; }
    // Takes the remaining room, so that the next write fails.
    bool fill();
    // Gives the room back.
    void release();

private:
    QString m_dir;
    QString m_skipReason;
    bool m_mounted = false;
    bool m_limited = false;
    quint64 m_oldLimit = 0;
};

// Records the text of every statement a connection runs while it lives,
// with the values bound to it in their places.
class StatementLog
{
public:
    explicit StatementLog(Connection *connection);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    bool isValid() const { return m_db != nullptr || !m_server.isNull(); }
    QStringList startingWith(const QString &prefix) const;
    const QStringList &all() const { return m_statements; }
    // The statements as they were prepared, with their marks: what the
    // database read as SQL.
    QStringList textsStartingWith(const QString &prefix) const;

private:
    static int trace(unsigned, void *context, void *, void *text);

    sqlite3 *m_db = nullptr;
    QPointer<Connection> m_server;
    QStringList m_statements;
    QStringList m_texts;
};
