/*
 * Keeps one process-wide session on an account book. OpenSession deletes any earlier session and
 * tries to lock the book file. If another program holds the file, the installed prompt decides
 * between read-only and cancel. It then builds a Tdm whose seven named queries all run on its
 * single Connection, and connects it. Connect checks that the book's tables exist, upgrades the
 * schema, and only then records the connection string. A DbError goes to the installed error sink,
 * or to the log when none is installed, and requests termination. Termination sets a flag and
 * exits the application with code 1.
 */
#include "Tdm.h"

#include "AutoBackup.h"
#include "BookLock.h"
#include "BookSchema.h"
#include "Connection.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "Query.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

// Has the application object as its Qt parent and is also deleted by CloseSession. The destructor
// clears it only when the instance being destroyed is the current one.
Tdm *dm = nullptr;
// Written only after the tables check and the upgrade both succeed, so a book that fails to open
// leaves the previous value in place.
QString CurrentConnectionString;

namespace {
// Stays set until ResetTermination; nothing else clears it.
bool g_terminationRequested = false;
SessionErrorSink g_errorSink = nullptr;
LockedBookPrompt g_lockedPrompt = nullptr;
// Cleared at the start of each OpenSession. It is set only when a held book is neither opened nor
// opened read-only.
bool g_openCancelled = false;

// An empty file is a valid empty database to SQLite; without the tables of a
// book every window would fail later with "no such table".
void RequireBookTables(Connection *connection)
{
    // Both sides are compared in lower case, so a table stored as XT_TD_PAYMENT still matches
    // xt_td_Payment.
    static const QStringList tables = {u"xt_td_Payment"_s, u"xt_tc_Group"_s, u"xt_tc_Due"_s};
    Query present(connection);
    present.setSql(u"select lower(name) from sqlite_master where type='table'"_s);
    present.Open();
    QStringList names;
    for (int r = 0; r < present.RecordCount(); ++r)
        names << present.value(r, 0).toString();
    for (const QString &table : tables) {
        if (!names.contains(table.toLower())) {
            // The connection is closed before throwing, so the catch in Connect leaves it closed.
            connection->Close();
            throw DbError(u"The file is not an account book: the table "_s + table + u" is missing."_s);
        }
    }
}
}

void SetLockedBookPrompt(LockedBookPrompt prompt)
{
    g_lockedPrompt = prompt;
}

void SetSessionErrorSink(SessionErrorSink sink)
{
    g_errorSink = sink;
}

Tdm::Tdm(QObject *owner, const QString &)
    : QObject(owner)
{
    // Every query is built on this one connection and is parented to the Tdm, so all of them go
    // away with it.
    adc = new Connection(this);
    adc->setObjectName(u"adc"_s);
    auto make = [this](const char *name) {
        auto *q = new Query(adc, this);
        q->setObjectName(QLatin1String(name));
        return q;
    };
    AQ_Query = make("AQ_Query");
    AQ_Query1 = make("AQ_Query1");
    AQ_Query2 = make("AQ_Query2");
    AQ_Query3 = make("AQ_Query3");
    AQ_Query4 = make("AQ_Query4");
    dmasp = make("dmasp");
    aqtmp = make("aqtmp");
}

void Tdm::setLock(std::unique_ptr<BookLock> lock)
{
    m_lock = std::move(lock);
}

Tdm::~Tdm()
{
    // The lock goes after the connection, never before.
    adc->Close();
    // Destroying a Tdm that is not the current session leaves dm pointing at the one that is.
    if (dm == this)
        dm = nullptr;
}

bool Tdm::Connect(const QString &fileName)
{
    try {
        const QString text = BuildConnectionString(fileName);
        // Closed before the new string is set, so calling Connect again on the same Tdm reopens
        // from a closed state.
        adc->Close();
        adc->setConnectionString(text);
        adc->Open();
        // The tables are checked before the upgrade, so the upgrade never runs on a file that
        // lacks the book's tables.
        RequireBookTables(adc);
        BookSchema::Upgrade(adc);
        CurrentConnectionString = text;
        return true;
    } catch (const DbError &e) {
        // Only DbError is caught here; any other exception passes to the caller.
        const QString text = u"Error Message:\r\r"_s + e.text();
        if (g_errorSink)
            g_errorSink(text);
        else
            qWarning().noquote() << text;
        RequestTermination();
        return false;
    }
}

void Tdm::RunSql(Query *query, const QString &sql, int mode)
{
    // Closing first lets a query that is already open take new SQL.
    query->Close();
    query->setSql(sql);
    if (mode == 0)
        query->ExecSql();
    else if (mode == 1)
        query->Open();
}

bool OpenSession(const QString &fileName)
{
    CloseSession();
    g_openCancelled = false;
    // The path is taken from the built and parsed connection string, so the lock names the same
    // file the connection will open.
    const QString path = ParseConnectionString(BuildConnectionString(fileName)).dataSource;
    auto lock = std::make_unique<BookLock>(path);
    bool readOnly = false;
    // A missing file is left to the connection, which reports it.
    if (QFileInfo(path).isFile() && !lock->tryLock()) {
        // tryLock also fails when no lock can be made at all. That case skips the prompt and opens
        // writable without a lock.
        if (lock->heldByOther()) {
            // With no prompt installed, a held book is treated as a Cancel answer.
            const LockedBookAnswer answer = g_lockedPrompt
                ? g_lockedPrompt(QFileInfo(path).completeBaseName(), lock->holder())
                : LockedBookAnswer::Cancel;
            if (answer != LockedBookAnswer::ReadOnly) {
                g_openCancelled = true;
                return false;
            }
            readOnly = true;
        }
        // A folder where no lock can be made (read-only) is opened without one.
        lock.reset();
    }
    // dm is set even when Connect then fails; the next OpenSession or CloseSession deletes that
    // session.
    dm = new Tdm(QCoreApplication::instance(), fileName);
    // Set before Connect, so the connection opens read-only from the start.
    dm->adc->setReadOnly(readOnly);
    dm->setLock(std::move(lock));
    if (!dm->Connect(fileName))
        return false;
    // A failed copy never stops the user; the main window reports it once.
    AutoBackup::RunForOpenedBook(dm->adc->databasePath());
    return true;
}

bool OpenCancelled()
{
    return g_openCancelled;
}

bool SessionReadOnly()
{
    // False when no session exists.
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
