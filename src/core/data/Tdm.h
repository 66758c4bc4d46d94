#pragma once

#include "core/data/BookOpening.h"
#include "core/data/SqlText.h"

#include <QObject>
#include <QString>
#include <QVariantList>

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

    // Opens adc on the book file in the db folder, with the access the session
    // took on it (see OpenSession). On failure shows
    // "Error Message:" + CR CR + the error text, requests termination and returns false.
    bool Connect(const QString &fileName);
    // Closes the query and replaces its SQL; mode 0 executes it, mode 1 opens it,
    // any other mode leaves it closed. The values are bound to its ? marks in order.
    static void RunSql(Query *query, const QString &sql, int mode, const QVariantList &values = {});
    static void RunSql(Query *query, const SqlClause &statement, int mode);

    Query *AQ_Query;
    Query *AQ_Query4;
    Connection *adc;

    // How the session may use its book: the lock (none when read-only).
    void setAccess(BookAccess access);

private:
    BookAccess m_access;
};

// How the session tells the user that a book cannot be opened. The widgets
// library installs its message box; without it the text goes to the log.
using SessionErrorSink = void (*)(const QString &text);
void SetSessionErrorSink(SessionErrorSink sink);

// The process-wide session; null until the first book is opened.
extern Tdm *dm;
// The connection string of the last book the session opened.
extern QString CurrentConnectionString;

// Destroys the current session, creates a new one and connects it to the book.
// A book that another program holds opens read-only or not at all, as the
// prompt answers; OpenCancelled() then tells a cancel from a failure. A book
// that cannot be locked or written opens read-only, and the user is told why.
bool OpenSession(const QString &fileName);
bool OpenCancelled();
// Opens a session on a server book: the connection string names it, and the
// password (empty: libpq looks in ~/.pgpass and PGPASSWORD) stays with the
// connection only, in memory. The session before stays until the new one is
// open: a book that cannot be opened throws DbError and changes nothing.
void OpenServerSession(const QString &connectionString, const QString &password);
// The open book can only be read (another program holds it, no lock could be
// made, or its file cannot be written).
bool SessionReadOnly();
void CloseSession();

// Asks the application to end: every event loop returns and no new one runs.
void RequestTermination();
bool TerminationRequested();
// Tests only: forget an earlier request.
void ResetTermination();
