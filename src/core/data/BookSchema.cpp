#include "core/data/BookSchema.h"

#include "core/base/SafeFile.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/SqlDialect.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// One statement of an upgrade step: a book file's (SQLite) text and, where
// a server needs another, the server's beside it (none: the same text, its
// names quoted as PostgreSQL keeps them). An empty text: nothing to run on
// that engine.
struct Statement
{
    Statement(const QString &sql) : sql(sql) {}
    Statement(const QString &sql, const QString &server) : sql(sql), server(server) {}
    QString sql;
    QString server;
};

// The item list's view: Ends is the end date or 'no end' (a server mixes them
// only as texts), with the row version from layout 3 on.
QString PaymentView(bool server, bool rowVersion)
{
    return u"CREATE VIEW xt_vd_Payment AS "
           "SELECT p.IncID AS IncID, p.Description AS Description, p.Amount AS Amount, p.Type AS Type, "
           "p.DateBegin AS DateBegin, p.DateEnd AS DateEnd, p.HasEnd AS HasEnd, p.GroupID AS GroupID, "
           "g.GroupName AS GroupName, p.FrequencyID AS FrequencyID, d.Frequency AS Frequency, "
           "p.AccountID AS AccountID, "
           "CASE WHEN p.Type = '1' THEN 'Income' ELSE 'Expense' END AS Kind, "_s
        + (server ? u"CASE WHEN p.HasEnd = '1' THEN to_char(p.DateEnd, 'YYYY-MM-DD') ELSE 'no end' END AS Ends"_s
                  : u"CASE WHEN p.HasEnd = '1' THEN p.DateEnd ELSE 'no end' END AS Ends"_s)
        + (rowVersion ? u", p.RowVersion AS RowVersion "_s : u" "_s)
        + u"FROM xt_td_Payment p "
          "LEFT OUTER JOIN xt_tc_Group g ON g.GroupID = p.GroupID "
          "LEFT OUTER JOIN xt_tc_Due d ON d.FrequencyID = p.FrequencyID"_s;
}

// What happened to single occurrences, with the engine's type of amounts.
QString occurrenceTable(const QString &amountType)
{
    return u"CREATE TABLE xt_td_Occurrence ("
           "IncID INTEGER NOT NULL, "
           "DueDate DATE NOT NULL, "
           "State VARCHAR(1) NOT NULL CHECK (State IN ('S', 'P', 'C')), "
           "ActualDate DATE, "
           "ActualAmount "_s
        + amountType
        + u", "
          "Note VARCHAR(200), "
          "PRIMARY KEY (IncID, DueDate), "
          "CHECK ((State = 'S' AND ActualDate IS NULL AND ActualAmount IS NULL) OR "
          "(State <> 'S' AND ActualDate IS NOT NULL AND ActualAmount > 0)))"_s;
}

// The collation a server book's searches compare under: Unicode's case
// folding where the server has ICU, else the database's own character type.
QString caseFoldingCollation()
{
    return u"DO $$ "
           "BEGIN "
           "CREATE COLLATION tm_fold (provider = icu, locale = 'und'); "
           "EXCEPTION WHEN others THEN "
           "EXECUTE format('CREATE COLLATION tm_fold (provider = libc, locale = %L)', "
           "(SELECT datctype FROM pg_database WHERE datname = current_database())); "
           "END $$"_s;
}

// The tables whose rows carry a version (layouts 3 and 4).
const QStringList &versionedTables()
{
    static const QStringList tables = {u"xt_tc_Group"_s, u"xt_td_Payment"_s, u"xt_td_Occurrence"_s,
                                       u"xt_td_Contact"_s, u"xt_tc_Account"_s, u"product"_s,
                                       u"supplier"_s, u"customer"_s, u"Contract_role"_s};
    return tables;
}

// A version moves on with every change of its row, whoever writes: an
// update that leaves the version as it was (another program, psql, the
// sqlite3 shell) advances it, so an editor that read the row before is
// refused as it is for a change Tellmont made.
QList<Statement> rowVersionTriggers()
{
    QList<Statement> out;
    // A file book's trigger needs no function.
    out << Statement(QString(),
                     u"CREATE OR REPLACE FUNCTION tm_next_row_version() RETURNS trigger LANGUAGE plpgsql AS $$ "
                     "BEGIN "
                     "IF NEW.rowversion IS NOT DISTINCT FROM OLD.rowversion THEN "
                     "NEW.rowversion := coalesce(OLD.rowversion, 0) + 1; "
                     "END IF; "
                     "RETURN NEW; "
                     "END $$"_s);
    for (const QString &table : versionedTables())
        out << Statement(u"CREATE TRIGGER "_s + table + u"_RowVersion AFTER UPDATE ON "_s + table
                             + u" FOR EACH ROW WHEN NEW.RowVersion = OLD.RowVersion BEGIN UPDATE "_s + table
                             + u" SET RowVersion = OLD.RowVersion + 1 WHERE rowid = NEW.rowid; END"_s,
                         u"CREATE TRIGGER "_s + table + u"_RowVersion BEFORE UPDATE ON "_s + table
                             + u" FOR EACH ROW EXECUTE FUNCTION tm_next_row_version()"_s);
    return out;
}

// The statements that take a book from version n to n + 1, at index n; the
// same list for both engines.
const QList<QList<Statement>> &steps()
{
    static const QList<QList<Statement>> s = {
        // 0 -> 1: book settings; the item list gets readable kind and end columns.
        {
            {u"CREATE TABLE IF NOT EXISTS xt_tc_Setting (Name VARCHAR(50) PRIMARY KEY NOT NULL, Value TEXT)"_s,
             u"CREATE TABLE IF NOT EXISTS xt_tc_Setting (Name VARCHAR(50) PRIMARY KEY NOT NULL, Value varchar)"_s},
            u"DROP VIEW IF EXISTS xt_vd_Payment"_s,
            {PaymentView(false, false), PaymentView(true, false)},
        },
        // 1 -> 2: what happened to single occurrences; the day rules of monthly items.
        {
            {occurrenceTable(u"CURRENCY"_s), occurrenceTable(u"numeric(19,4)"_s)},
            u"ALTER TABLE xt_td_Payment ADD COLUMN DayRule VARCHAR(4) DEFAULT ''"_s,
            u"ALTER TABLE xt_td_Payment ADD COLUMN ShiftRule VARCHAR(1) DEFAULT ''"_s,
        },
        // 2 -> 3: a version on every row a window edits, so that a save or a
        // delete can tell whether someone else changed the row since it was
        // read; the lists read it through their views.
        {
            u"ALTER TABLE xt_tc_Group ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"ALTER TABLE xt_td_Payment ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"ALTER TABLE xt_td_Occurrence ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"ALTER TABLE xt_td_Contact ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"ALTER TABLE xt_tc_Account ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"ALTER TABLE product ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"ALTER TABLE supplier ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"ALTER TABLE customer ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
            u"DROP VIEW IF EXISTS xt_vd_Payment"_s,
            {PaymentView(false, true), PaymentView(true, true)},
            u"DROP VIEW IF EXISTS xt_vd_Contact"_s,
            u"CREATE VIEW xt_vd_Contact AS "
            "SELECT ContactID AS ContactID, first AS first, middle AS Middle, last AS Last, "
            "display AS Display, title AS Title, nickName AS Nickname, \"E-mail\" AS \"E-mail\", "
            "Home_Mobile AS Home_Mobile, Home_Phone AS Home_Phone, Home_City AS Home_City, "
            "Home_Country AS Home_Country, Business_Company AS Business_Company, "
            "Business_JobTitle AS Business_JobTitle, Business_Phone AS Business_Phone, remark AS Remark, "
            "RowVersion AS RowVersion "
            "FROM xt_td_Contact"_s,
            u"DROP VIEW IF EXISTS xt_vc_Account"_s,
            u"CREATE VIEW xt_vc_Account AS "
            "SELECT AccountID AS AccountID, AccountName AS AccountName, BeginBalance AS BeginBalance, "
            "Remark AS Remark, CreateDate AS CreateDate, AccountName AS AccoutName, RowVersion AS RowVersion "
            "FROM xt_tc_Account"_s,
        },
        // 3 -> 4: the contract plug-in's clauses are edited in its window too.
        {
            u"ALTER TABLE Contract_role ADD COLUMN RowVersion INTEGER NOT NULL DEFAULT 0"_s,
        },
        // 4 -> 5: versions advanced by the book itself.
        rowVersionTriggers(),
        // 5 -> 6: a server book's searches fold the case of every letter,
        // also in a database whose character type is C (ILIKE folds only
        // ASCII there); a file book's like does so already.
        {
            Statement(QString(), caseFoldingCollation()),
        },
    };
    return s;
}

} // namespace

QString BookSchema::FreeBackupName(const QString &bookFile, int version)
{
    const QString name = BookSchema::BackupName(bookFile, version);
    if (!QFileInfo::exists(name))
        return name;
    // A copy from an earlier attempt stays as it is.
    return name + u'-' + QDateTime::currentDateTime().toString(u"yyyyMMddHHmmsszzz"_s);
}

namespace {

// A server book's layout version is kept in its schema's comment, "Tellmont
// book layout <n>" (PostgreSQL has no user_version; the comment is there
// before any table of the book and goes with the schema); none is version 0.
constexpr QStringView ServerVersionPrefix = u"Tellmont book layout ";

int serverVersion(Connection *connection)
{
    Query q(connection);
    q.setSql(u"select obj_description(oid, 'pg_namespace') from pg_namespace where nspname = current_schema()"_s);
    q.Open();
    const QString comment = q.IsEmpty() ? QString() : q.value(0, 0).toString();
    return comment.startsWith(ServerVersionPrefix) ? comment.mid(ServerVersionPrefix.size()).toInt() : 0;
}

} // namespace

QStringList BookSchema::StepStatements()
{
    QStringList out;
    for (const QList<Statement> &step : steps())
        for (const Statement &statement : step)
            if (!statement.sql.isEmpty())
                out << statement.sql;
    return out;
}

int BookSchema::Version(Connection *connection)
{
    if (connection->engine() == Connection::Engine::Server)
        return serverVersion(connection);
    Query q(connection);
    q.setSql(u"PRAGMA user_version"_s);
    q.Open();
    return q.IsEmpty() ? 0 : q.value(0, 0).toInt();
}

QString BookSchema::BackupName(const QString &bookFile, int version)
{
    return bookFile + u".bak-"_s + QString::number(version);
}

void BookSchema::Upgrade(Connection *connection, bool makeBackup)
{
    static_assert(CurrentVersion >= 1);
    Q_ASSERT(steps().size() == CurrentVersion);
    const int version = Version(connection);
    if (version > CurrentVersion)
        throw DbError(u"The book was made by a newer version of the program (layout %1; this program knows up to %2). "
                      "It was not changed; open it with the newer program."_s
                          .arg(version)
                          .arg(CurrentVersion));
    // A book opened read-only beside another program is read as it is.
    if (version == CurrentVersion || connection->readOnly())
        return;
    const bool server = connection->engine() == Connection::Engine::Server;
    // A server book's upgrade is one transaction, its tables' changes included: no copy is needed.
    if (makeBackup && !server) {
        const QString book = connection->databasePath();
        QString error;
        if (!SafeFile::Copy(book, BookSchema::FreeBackupName(book, version), &error))
            throw DbError(u"The book could not be brought up to date, because its copy could not be made. "_s + error);
    }
    Transaction transaction(connection);
    for (int v = version; v < CurrentVersion; ++v)
        for (const Statement &statement : steps().at(v)) {
            if (!(server ? statement.server.isEmpty() && statement.sql.isEmpty() : statement.sql.isEmpty()))
                connection->Execute(SqlClause{statement.sql, {}, statement.server});
        }
    if (server)
        connection->Execute(u"comment on schema "_s + SqlDialect::QuotedServerName(connection->serverAddress().schema)
                            + u" is '"_s + ServerVersionPrefix.toString() + QString::number(CurrentVersion) + u"'"_s);
    else
        connection->Execute(u"PRAGMA user_version = "_s + QString::number(CurrentVersion));
    transaction.commit();
}
