/*
 * Test scaffolding around the program's runtime layout and its books. TempProgramDir copies the
 * layout into a temporary folder and points ProgramDir() at it. OpenTestBook then opens a session
 * on one of its books; on server runs it does so through a server copy that a static holder keeps
 * until the application goes. Other helpers read or change a book past the program's session and
 * take a book back to older layouts. Others record the statements a connection runs, fill a disk,
 * run Python readers and hold a book's lock in a second process of the same test program.
 */
#include "TestLayout.h"
#include <QStandardPaths>

#include "core/base/ProgramDir.h"
#include "core/data/BookCopy.h"
#include "core/data/BookOpening.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "ClauseText.h"
#include "TestEngine.h"

#include <QCoreApplication>
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/CurrentAccount.h"
#include "core/data/Tdm.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

// Copies every file below from into the same relative place below to, making folders as needed. It
// stops with false at the first file QFile::copy refuses, one already at the destination included.
// Each copy becomes owner-writable and readable by all, so a test can change a file whose source
// was read-only.
static bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + u'/' + rel;
        if (QFileInfo(src).isDir()) {
            QDir().mkpath(dst);
        } else {
            QDir().mkpath(QFileInfo(dst).path());
            if (!QFile::copy(src, dst))
                return false;
            QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    return true;
}

TempProgramDir::TempProgramDir()
{
    const QString layout = QString::fromUtf8(TELLMONT_LAYOUT_DIR);
    m_valid = m_dir.isValid();
    // Each subtree is copied only while all before it succeeded; the first failure leaves m_valid
    // false and skips the rest.
    for (const char *sub : {"db", "rep", "help"})
        m_valid = m_valid && copyTree(layout + u'/' + QLatin1String(sub), m_dir.path() + u'/' + QLatin1String(sub));
    QDir().mkpath(m_dir.path() + u"/ini"_s);
    QDir().mkpath(m_dir.path() + u"/backup"_s);
    // ini and backup start empty. Picvault.rcc is copied only when the layout has it, and a failed
    // copy leaves the folder valid.
    if (QFile::exists(layout + u"/Picvault.rcc"_s))
        QFile::copy(layout + u"/Picvault.rcc"_s, m_dir.path() + u"/Picvault.rcc"_s);
    SetProgramDir(m_dir.path());
}

TempProgramDir::~TempProgramDir()
{
    // Session and account are cleared while ProgramDir() still names the folder; the folder itself
    // goes afterwards, when m_dir is destroyed.
    CloseSession();
    ClearCurrentAccount();
    SetProgramDir(QString());
}

QString TempProgramDir::path() const
{
    return m_dir.path() + u'/';
}

QStringList LayoutFourStatements()
{
    QStringList sql;
    // One RowVersion trigger is dropped on each of nine tables; the RowVersion columns stay.
    for (const QString &table : {u"xt_tc_Group"_s, u"xt_td_Payment"_s, u"xt_td_Occurrence"_s, u"xt_td_Contact"_s,
                                 u"xt_tc_Account"_s, u"product"_s, u"supplier"_s, u"customer"_s,
                                 u"Contract_role"_s})
        sql << u"DROP TRIGGER "_s + table + u"_RowVersion"_s;
    return sql;
}

QStringList LayoutThreeStatements()
{
    return LayoutFourStatements() << u"ALTER TABLE Contract_role DROP COLUMN RowVersion"_s;
}

QStringList LayoutTwoStatements()
{
    QStringList sql = LayoutThreeStatements();
    // The three views are dropped before any RowVersion column goes and are made again afterwards
    // in their layout-2 shape. Contract_role is absent from the column list because
    // LayoutThreeStatements already dropped its column.
    sql << u"DROP VIEW xt_vd_Payment"_s << u"DROP VIEW xt_vd_Contact"_s << u"DROP VIEW xt_vc_Account"_s;
    for (const QString &table : {u"xt_tc_Group"_s, u"xt_td_Payment"_s, u"xt_td_Occurrence"_s, u"xt_td_Contact"_s,
                                 u"xt_tc_Account"_s, u"product"_s, u"supplier"_s, u"customer"_s})
        sql << u"ALTER TABLE "_s + table + u" DROP COLUMN RowVersion"_s;
    sql << u"CREATE VIEW xt_vd_Payment AS "
           "SELECT p.IncID AS IncID, p.Description AS Description, p.Amount AS Amount, p.Type AS Type, "
           "p.DateBegin AS DateBegin, p.DateEnd AS DateEnd, p.HasEnd AS HasEnd, p.GroupID AS GroupID, "
           "g.GroupName AS GroupName, p.FrequencyID AS FrequencyID, d.Frequency AS Frequency, "
           "p.AccountID AS AccountID, "
           "CASE WHEN p.Type = '1' THEN 'Income' ELSE 'Expense' END AS Kind, "
           "CASE WHEN p.HasEnd = '1' THEN p.DateEnd ELSE 'no end' END AS Ends "
           "FROM xt_td_Payment p "
           "LEFT OUTER JOIN xt_tc_Group g ON g.GroupID = p.GroupID "
           "LEFT OUTER JOIN xt_tc_Due d ON d.FrequencyID = p.FrequencyID"_s
        << u"CREATE VIEW xt_vd_Contact AS "
           "SELECT ContactID AS ContactID, first AS first, middle AS Middle, last AS Last, "
           "display AS Display, title AS Title, nickName AS Nickname, \"E-mail\" AS \"E-mail\", "
           "Home_Mobile AS Home_Mobile, Home_Phone AS Home_Phone, Home_City AS Home_City, "
           "Home_Country AS Home_Country, Business_Company AS Business_Company, "
           "Business_JobTitle AS Business_JobTitle, Business_Phone AS Business_Phone, remark AS Remark "
           "FROM xt_td_Contact"_s
        << u"CREATE VIEW xt_vc_Account AS "
           "SELECT AccountID AS AccountID, AccountName AS AccountName, BeginBalance AS BeginBalance, "
           "Remark AS Remark, CreateDate AS CreateDate, AccountName AS AccoutName FROM xt_tc_Account"_s;
    return sql;
}

namespace {

// The server copy of the book a window test runs on; replaced by the next
// one, dropped before the application goes.
std::unique_ptr<TestBook> &serverCopy()
{
    // A function-local static, so the post routine is registered once, on the first call.
    // qAddPostRoutine runs it while the QCoreApplication is destroyed, so the held server schema
    // is dropped before the application goes.
    static std::unique_ptr<TestBook> book;
    static const bool cleared = [] {
        qAddPostRoutine([] { serverCopy().reset(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return book;
}

// The book file's rows in a fresh server book, opened as the session.
bool openServerCopy(const QString &fileName)
{
    // If the session cannot open, the fresh book is destroyed on return, dropping its schema. Only
    // a book that opened replaces the held one, whose own schema is dropped then.
    std::unique_ptr<TestBook> book = ServerCopyOf(ProgramDir() + u"db/"_s + fileName);
    if (!book)
        return false;
    try {
        OpenServerSession(book->connectionString(), QString());
    } catch (const DbError &e) {
        qWarning().noquote() << "the server copy of" << fileName << "failed:" << e.text();
        return false;
    }
    serverCopy() = std::move(book);
    return true;
}

} // namespace

std::unique_ptr<TestBook> ServerCopyOf(const QString &bookFile)
{
    // Made with TestBook's defaults, the current layout on the test's engine, so on a run without
    // the server engine the copy is itself a book file.
    auto book = std::make_unique<TestBook>();
    if (!book->error().isEmpty()) {
        qWarning().noquote() << "no server book:" << book->error();
        return nullptr;
    }
    try {
        Connection file;
        file.setConnectionString(ConnectionStringForPath(bookFile));
        file.Open();
        // Rows go from the opened book file into the fresh book; any DbError gives null with a
        // warning.
        BookCopy::Copy(&file, book->connection());
        file.Close();
    } catch (const DbError &e) {
        qWarning().noquote() << "the server copy of" << bookFile << "failed:" << e.text();
        return nullptr;
    }
    return book;
}

QVariant RunOnBook(const QString &connectionString, const QString &sql)
{
    Connection c;
    c.setConnectionString(connectionString);
    try {
        c.Open();
        // Only text that starts with select, case and leading blanks aside, is read as a query. "
        // SELECT count(*) from t" gives its value, while "with x as (...) select ..." is executed
        // and gives an invalid QVariant.
        if (!sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive)) {
            c.Execute(sql);
            return QVariant();
        }
        Query q(&c);
        q.setSql(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.value(0, 0);
    } catch (const DbError &e) {
        qWarning().noquote() << "RunOnBook:" << e.text();
        return QVariant();
    }
}

bool OpenTestBook(const QString &fileName, const QString &accountName)
{
    // On the server's run a window test works on the same book's server copy.
    if (TestOnServer() ? !openServerCopy(fileName) : !OpenSession(fileName))
        return false;
    // Either way of opening fills the account record alike: the id is always 1, and the path lies
    // under ProgramDir()'s db folder.
    CurrentAccountName = accountName;
    CurrentAccountID = u"1"_s;
    CurrentAccountFile = fileName;
    CurrentAccountPath = ProgramDir() + u"db/"_s + fileName;
    return true;
}

#include <QProcess>

#include <QCoreApplication>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

static bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // True only when the tool finishes within 10 seconds, without a crash and with exit code 0; a
    // tool that cannot start counts as a failure.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

FullDisk::FullDisk(const QString &dir, int kib)
    : m_dir(dir)
{
#ifdef Q_OS_LINUX
    // Only root tries the mount, sized from kib: 64 gives size=64k. A non-root run or a failed
    // mount falls through to the file size limit.
    if (::geteuid() == 0 && runTool(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=%1k"_s.arg(kib), u"tmpfs"_s, dir})) {
        m_mounted = true;
        return;
    }
    // Without a mount, a file size limit makes every write to a file fail.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above so a write past the limit fails with an error instead of ending the
    // process. Here the limit is only read, to learn that limits work; fill() sets it.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        m_skipReason = u"cannot mount a small file system here, nor limit the file size"_s;
#else
    m_skipReason = u"a full disk is simulated on Linux only"_s;
#endif
}

FullDisk::~FullDisk()
{
    // release() removes the zeros file before the unmount; if a plain umount fails, it is retried
    // as a lazy one.
    release();
    if (m_mounted && !runTool(u"umount"_s, {m_dir}))
        runTool(u"umount"_s, {u"-l"_s, m_dir});
}

bool FullDisk::fill()
{
    if (!isValid())
        return false;
#ifdef Q_OS_LINUX
    // Without a mount, the current soft limit is saved for release() and set to 0; the result is
    // whether the new limit took.
    if (!m_mounted) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        m_oldLimit = limit.rlim_cur;
        limit.rlim_cur = 0;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return m_limited;
    }
#endif
    QFile zeros(m_dir + u"/zeros"_s);
    // Unbuffered and appending, so each write reaches the file system at once and a short write
    // shows the room is gone.
    if (!zeros.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, '\0');
    // 4 KiB blocks take the room until one is written short, then single bytes take whatever the
    // last block left.
    while (zeros.write(block) == block.size()) {
    }
    while (zeros.write("\0", 1) == 1) {
    }
    zeros.close();
    // Any byte more must fail now.
    QFile probe(m_dir + u"/probe"_s);
    // Full only when a new file opens and its first byte is refused; a probe that cannot even be
    // created counts as not full.
    const bool full = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) != 1;
    probe.close();
    probe.remove();
    return full;
}

void FullDisk::release()
{
#ifdef Q_OS_LINUX
    // Restores the soft limit fill() saved. A mounted tmpfs stays mounted, and only its zeros file
    // is removed.
    if (m_limited) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = m_oldLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        m_limited = false;
    }
#endif
    if (m_mounted)
        QFile::remove(m_dir + u"/zeros"_s);
}

#include <sqlite3.h>

StatementLog::StatementLog(Connection *connection)
{
    // Only a driver handle whose type name is sqlite3* is taken as a SQLite handle; any other
    // leaves m_db null.
    const QVariant handle = connection->database().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
    if (m_db) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::trace, this);
        return;
    }
    // A connection that is neither SQLite nor a server leaves the log empty and isValid() false.
    if (connection->engine() != Connection::Engine::Server)
        return;
    // A server book: the program's statements as the connection runs them,
    // each value written where its mark stands, as SQLite writes it.
    m_server = connection;
    // The callback captures this, so the destructor clears it. m_server is a QPointer, so a
    // connection already destroyed is not touched.
    connection->setStatementTrace([this](const QString &sql, const QVariantList &values) {
        m_statements << ClauseText({sql, values});
        m_texts << sql;
    });
}

StatementLog::~StatementLog()
{
    if (m_db)
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    if (m_server)
        m_server->setStatementTrace({});
}

QStringList StatementLog::startingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &s : m_statements)
        if (s.startsWith(prefix, Qt::CaseInsensitive))
            out << s;
    return out;
}

QStringList StatementLog::textsStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &s : m_texts)
        if (s.startsWith(prefix, Qt::CaseInsensitive))
            out << s;
    return out;
}

int StatementLog::trace(unsigned, void *context, void *statement, void *text)
{
    // With its bound values written where their marks stand, so that a test
    // reads what ran; a trigger's comment as it is.
    const char *sql = static_cast<const char *>(text);
    // SQLite passes the prepared text, or for a trigger a comment starting with --, which is kept
    // unexpanded. The expanded copy is SQLite-allocated and freed below, and sqlite3_free takes a
    // null too.
    char *expanded = qstrncmp(sql, "--", 2) == 0 ? nullptr : sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    auto *log = static_cast<StatementLog *>(context);
    log->m_statements << QString::fromUtf8(expanded ? expanded : sql);
    log->m_texts << QString::fromUtf8(sql);
    sqlite3_free(expanded);
    return 0;
}

bool ReadBackJson(const QString &python, const QString &script, const QStringList &args, QJsonObject *out)
{
    const QString name = QFileInfo(script).fileName();
    if (python.isEmpty() || script.isEmpty()) {
        qWarning().noquote() << "no python3 or no" << name << "to read the file back";
        return false;
    }
    // Runs the script with args after it, allowing 300000 ms, five minutes. A timeout, crash or
    // non-zero exit is warned with the script's standard error and gives false.
    QProcess p;
    p.start(python, QStringList{script} + args);
    // Long workbooks take xlrd minutes on a loaded machine.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << name << "failed:" << QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    QJsonParseError error;
    *out = QJsonDocument::fromJson(p.readAllStandardOutput(), &error).object();
    // Output that parses but is no object gives an empty object with no error, and so no problems
    // and true.
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << name << "printed no JSON:" << error.errorString();
        return false;
    }
    const QJsonArray problems = out->value(u"problems"_s).toArray();
    for (const QJsonValue &problem : problems)
        qWarning().noquote() << name << "found:" << problem.toString();
    return problems.isEmpty();
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FilesBelow(const QString &dir)
{
    const QDir base(dir);
    QStringList names;
    // Folders are listed as well as files, hidden and system entries too, each relative to dir as
    // in a/b.txt. The list is sorted so two listings compare directly.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << base.relativeFilePath(it.next());
    names.sort();
    return names;
}

QString PythonWith(const QString &module)
{
    // /usr/bin/python3 is tried before the one found on PATH. A candidate that exists must import
    // the module and exit 0 within 30 seconds.
    for (const QString &candidate : {u"/usr/bin/python3"_s, QStandardPaths::findExecutable(u"python3"_s)}) {
        if (candidate.isEmpty() || !QFile::exists(candidate))
            continue;
        QProcess probe;
        probe.start(candidate, {u"-c"_s, u"import "_s + module});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return QString();
}

QVariant PeekScalar(const QString &bookFile, const QString &sql)
{
    QVariant result;
    const QString name = u"peek"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(bookFile);
        if (db.open()) {
            QSqlQuery q(sql, db);
            if (q.next())
                result = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

void ChangeBook(const QString &bookFile, const QStringList &statements)
{
    // Nothing is caught: a failure to open or of a statement goes to the caller, and the
    // statements after it do not run.
    Connection connection;
    connection.setConnectionString(ConnectionStringForPath(bookFile));
    connection.Open();
    for (const QString &sql : statements)
        connection.Execute(sql);
}

bool OtherProgramCanTakeBook(const QString &bookFile)
{
    const std::unique_ptr<QProcess> holder = HoldBookInOtherProcess(bookFile);
    if (!holder)
        return false;
    // Closing the holder's input ends its read loop, so it returns and gives the lock back; true
    // when it exits within 10 seconds.
    holder->closeWriteChannel();
    return holder->waitForFinished(10000);
}

std::unique_ptr<QProcess> HoldBookInOtherProcess(const QString &bookFile)
{
    auto holder = std::make_unique<QProcess>();
    // Starts this same test executable with --hold-book. It gives null unless the first output
    // within 10 seconds begins with held, which a holder that failed to lock never prints.
    holder->start(QCoreApplication::applicationFilePath(), {u"--hold-book"_s, bookFile});
    if (!holder->waitForReadyRead(10000) || !holder->readAll().startsWith("held"))
        return nullptr;
    return holder;
}

int RunBookHolder(int argc, char **argv)
{
    // Exactly two arguments, the first --hold-book; anything else gives -1 so main() carries on as
    // a test.
    if (argc != 3 || qstrcmp(argv[1], "--hold-book") != 0)
        return -1;
    QCoreApplication app(argc, argv);
    const BookAccess access = AcquireBook(QString::fromLocal8Bit(argv[2]));
    if (!access.lock)
        return 2;
    std::fputs("held\n", stdout);
    // Flushed at once so the parent's waitForReadyRead sees held while this process waits.
    std::fflush(stdout);
    char line[64];
    // Reads input until it closes; access lives until the return, so the lock is held that long.
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}
