/*
 * Keeps the process-wide session: one Tdm, reached through dm, owning the connection adc and two
 * shared queries. OpenSession closes any session, acquires the book, builds a Tdm, connects it,
 * shows the access notice and starts a backup. OpenServerSession instead opens the new session
 * fully before it drops the old one. A failed Connect sends its text to the installed sink or to
 * the log and requests termination through a flag and QCoreApplication::exit.
 */
#include "core/data/Tdm.h"

#include "core/data/AutoBackup.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"

#include <QCoreApplication>
#include <QDebug>

#include <memory>

using namespace Qt::Literals::StringLiterals;

Tdm *dm = nullptr;
QString CurrentConnectionString;

namespace {
bool g_terminationRequested = false;
SessionErrorSink g_errorSink = nullptr;
// Set only when the acquire prompt was cancelled; both open functions clear it.
bool g_openCancelled = false;
}

void SetSessionErrorSink(SessionErrorSink sink)
{
    g_errorSink = sink;
}

Tdm::Tdm(QObject *owner, const QString &)
    : QObject(owner)
{
    // adc and both queries are QObject children of this session, so they are deleted with it; the
    // queries run on adc.
    adc = new Connection(this);
    adc->setObjectName(u"adc"_s);
    auto make = [this](const char *name) {
        auto *q = new Query(adc, this);
        q->setObjectName(QLatin1String(name));
        return q;
    };
    AQ_Query = make("AQ_Query");
    AQ_Query4 = make("AQ_Query4");
}

void Tdm::setAccess(BookAccess access)
{
    m_access = std::move(access);
}

Tdm::~Tdm()
{
    // The lock goes after the connection, never before.
    adc->Close();
    // dm is cleared only when it still names this object, so destroying a failed replacement in
    // OpenServerSession leaves the current session in place.
    if (dm == this)
        dm = nullptr;
}

bool Tdm::Connect(const QString &fileName)
{
    try {
        const QString text = BuildConnectionString(fileName);
        // Closing first lets Connect be called again on an open session.
        adc->Close();
        adc->setConnectionString(text);
        OpenAcquiredBook(adc, m_access);
        // Updated only after the open succeeded, so a failure keeps the previous string.
        CurrentConnectionString = text;
        return true;
    } catch (const DbError &e) {
        const QString text = u"Error Message:\r\r"_s + e.text();
        if (g_errorSink)
            g_errorSink(text);
        else
            qWarning().noquote() << text;
        RequestTermination();
        return false;
    }
}

void Tdm::RunSql(Query *query, const QString &sql, int mode, const QVariantList &values)
{
    RunSql(query, SqlClause{sql, values}, mode);
}

void Tdm::RunSql(Query *query, const SqlClause &statement, int mode)
{
    query->Close();
    query->setSql(statement);
    // Any other mode leaves the query closed with its new SQL.
    if (mode == 0)
        query->ExecSql();
    else if (mode == 1)
        query->Open();
}

bool OpenSession(const QString &fileName)
{
    // The old session goes before the new book is acquired, so a cancel or an acquire failure
    // leaves dm null.
    CloseSession();
    g_openCancelled = false;
    // The lock is taken on the data source parsed out of the built connection string.
    BookAccess access = AcquireBook(ParseConnectionString(BuildConnectionString(fileName)).dataSource);
    if (access.cancelled) {
        g_openCancelled = true;
        return false;
    }
    dm = new Tdm(QCoreApplication::instance(), fileName);
    dm->setAccess(access);
    // After a failed Connect, dm still points to the new, unconnected session.
    if (!dm->Connect(fileName))
        return false;
    ShowBookNotice(access);
    // A failed copy never stops the user; the main window reports it once.
    AutoBackup::RunForOpenedBook(dm->adc->databasePath());
    return true;
}

void OpenServerSession(const QString &connectionString, const QString &password)
{
    auto next = std::make_unique<Tdm>(QCoreApplication::instance(), QString());
    next->adc->setConnectionString(connectionString);
    next->adc->setPassword(password);
    // No lock: the server keeps its users apart, row by row.
    OpenAcquiredBook(next->adc, BookAccess());
    // Reached only when the open did not throw; on a throw, the unique_ptr deletes the new session
    // and the old one stays.
    CloseSession();
    g_openCancelled = false;
    dm = next.release();
    CurrentConnectionString = connectionString;
}

bool OpenCancelled()
{
    return g_openCancelled;
}

bool SessionReadOnly()
{
    // False when there is no session.
    return dm && dm->adc->readOnly();
}

void CloseSession()
{
    delete dm;
    dm = nullptr;
}

void RequestTermination()
{
    g_terminationRequested = true;
    // exit(1) makes the running event loop return 1; the flag lets code outside that loop see the
    // request.
    QCoreApplication::exit(1);
}

bool TerminationRequested()
{
    return g_terminationRequested;
}

void ResetTermination()
{
    g_terminationRequested = false;
}
