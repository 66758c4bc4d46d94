#pragma once

#include <QObject>
#include <QString>

#include <memory>

class BookLock;
class Connection;
class Query;

// The session on the open account book: the connection adc and the shared queries.
class Tdm : public QObject
{
    Q_OBJECT
public:
    // The file name is accepted and not used: Connect makes the connection.
    Tdm(QObject *owner, const QString &fileName);
    ~Tdm() override;

    // Opens adc on the book file in the db folder. On failure shows
    // "Error Message:" + CR CR + the error text, requests termination and returns false.
    bool Connect(const QString &fileName);
    // Closes the query and replaces its SQL; mode 0 executes it, mode 1 opens it,
    // any other mode leaves it closed.
    static void RunSql(Query *query, const QString &sql, int mode);

    Query *AQ_Query;
    Query *AQ_Query1;
    Query *AQ_Query2;
    Query *AQ_Query3;
    Query *AQ_Query4;
    Query *dmasp;
    Query *aqtmp;
    Connection *adc;

    // The lock on the book while this session holds it (none when read-only).
    void setLock(std::unique_ptr<BookLock> lock);

private:
    std::unique_ptr<BookLock> m_lock;
};

// How the session tells the user that a book cannot be opened. The widgets
// library installs its message box; without it the text goes to the log.
using SessionErrorSink = void (*)(const QString &text);
void SetSessionErrorSink(SessionErrorSink sink);

// What to do with a book that another program holds: the widgets library asks
// the user; without a prompt the opening is cancelled.
enum class LockedBookAnswer { ReadOnly, Cancel };
using LockedBookPrompt = LockedBookAnswer (*)(const QString &bookName, const QString &holder);
void SetLockedBookPrompt(LockedBookPrompt prompt);

// The process-wide session; null until the first book is opened.
extern Tdm *dm;
// The connection string of the last book the session opened.
extern QString CurrentConnectionString;

// Destroys the current session, creates a new one and connects it to the book.
// A book that another program holds opens read-only or not at all, as the
// prompt answers; OpenCancelled() then tells a cancel from a failure.
bool OpenSession(const QString &fileName);
bool OpenCancelled();
// The open book can only be read (another program holds it).
bool SessionReadOnly();
void CloseSession();

// Asks the application to end: every event loop returns and no new one runs.
void RequestTermination();
bool TerminationRequested();
// Tests only: forget an earlier request.
void ResetTermination();
