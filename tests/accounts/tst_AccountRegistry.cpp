/*
 * Qt Test suite for the account registry and the book files around it. It covers generated SQL
 * text, name filtering, password hashing and checking, creating, deleting and copying book files,
 * upgrading or refusing registry layouts, and server book addresses. Each file test makes a fresh
 * TempProgramDir, which provides a db folder with the registry, the Blank template and a Sample
 * book, and checks both results and the files left behind. Each slot ending in _data fills the
 * table that the slot of the same base name runs once per row.
 */
#include "core/accounts/AccountRegistry.h"
#include "core/accounts/PasswordHash.h"
#include "core/accounts/RegistrySchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/base/ProgramDir.h"
#include "ClauseText.h"
#include "AccountTestSupport.h"
#include "TestLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestAccountRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statements_data();
    void statements();
    void nameFilter_data();
    void nameFilter();
    void passwordHash();
    void verifyPassword_data();
    void verifyPassword();
    void createBookFile();
    void createCollidesInAnyCase_data();
    void createCollidesInAnyCase();
    void createFailsWithReason_data();
    void createFailsWithReason();
    void createInReadOnlyFolder();
    void deleteBookFile();
    void copyNeverOverwrites();
    void registryOfTheFirstLayoutIsUpgraded();
    void newerRegistryIsRefused();
    void serverBookRegistered();
    void serverPlaceProblems_data();
    void serverPlaceProblems();
};

namespace {

// Replaces the layout's registry with one of the first layout, as older
// programs made it, from the same script.
bool WriteFirstLayoutRegistry(const QString &file)
{
    // Removed first, so the script builds the old layout into an empty file.
    QFile::remove(file);
    QFile script(QStringLiteral(TELLMONT_SOURCE_DIR "/data/Account.sql"));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    QStringList statements;
    QString current;
    // Lines starting with "--" are skipped, and a statement ends only at a line whose trimmed text
    // ends in ';'. Text after the last such line is dropped.
    for (const QString &line : QString::fromUtf8(script.readAll()).split(u'\n')) {
        if (line.trimmed().startsWith(u"--"_s))
            continue;
        current += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            statements << current;
            current.clear();
        }
    }
    bool ok = true;
    {
        // A named connection keeps the default one free. The inner scope drops the handle before
        // removeDatabase, which Qt needs to release the connection without a warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"first layout"_s);
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString &statement : std::as_const(statements))
            ok = ok && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(u"first layout"_s);
    return ok;
}

// Column names of the listing query, in the order the registry returns them.
QStringList ColumnsOf(Connection *connection)
{
    Query q(connection);
    q.setSql(ListAccountsSql());
    q.Open();
    QStringList names;
    for (const Field &f : q.fields())
        names << f.name;
    return names;
}

} // namespace

// An older registry gets the server columns after a copy of it, byte for
// byte, beside it; its books stay and are book files.
void TestAccountRegistry::registryOfTheFirstLayoutIsUpgraded()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    const QString registry = dir.path() + u"db/Account.tqx"_s;
    QVERIFY(WriteFirstLayoutRegistry(registry));
    const QByteArray before = FileBytes(registry);

    Connection connection;
    OpenRegistry(&connection);
    QCOMPARE(RegistrySchema::Version(&connection), RegistrySchema::CurrentVersion);
    // The first upgrade leaves a .bak-0 copy identical to the file before it.
    QCOMPARE(FileBytes(registry + u".bak-0"_s), before);
    QCOMPARE(ColumnsOf(&connection),
             (QStringList{u"AccountID"_s, u"AccountName"_s, u"CreateDate"_s, u"LastName"_s, u"PWD"_s, u"Kind"_s,
                          u"Host"_s, u"Port"_s, u"DatabaseName"_s, u"UserName"_s, u"SchemaName"_s}));
    Query rows(&connection);
    rows.setSql(ListAccountsSql());
    rows.Open();
    QCOMPARE(rows.RecordCount(), 1);
    QCOMPARE(rows.text(u"AccountName"_s), u"Sample"_s);
    // A book from the old layout is kept as a file book and has no server address.
    QCOMPARE(rows.text(u"Kind"_s), u"F"_s);
    QVERIFY(!ServerPlaceOf(rows).has_value());

    // Opened again: nothing more to do, no second copy.
    OpenRegistry(&connection);
    // A registry already at the current layout is neither copied nor changed again.
    QVERIFY(!QFileInfo::exists(registry + u".bak-1"_s));
    QCOMPARE(QDir(dir.path() + u"db"_s).entryList({u"Account.tqx.bak*"_s}).size(), 1);
}

void TestAccountRegistry::newerRegistryIsRefused()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    const QString registry = dir.path() + u"db/Account.tqx"_s;
    // The test treats layout 7 as one from a newer program.
    ChangeBook(registry, {u"PRAGMA user_version = 7"_s});
    const QByteArray before = FileBytes(registry);
    Connection connection;
    try {
        OpenRegistry(&connection);
        QFAIL("a registry of a newer layout was opened");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(u"newer version of the program (layout 7"_s), qPrintable(e.text()));
    }
    // The refusal leaves no open connection, the file untouched and no backup behind.
    QVERIFY(!connection.Connected());
    QCOMPARE(FileBytes(registry), before);
    QVERIFY(QDir(dir.path() + u"db"_s).entryList({u"Account.tqx.bak*"_s}).isEmpty());
}

void TestAccountRegistry::serverBookRegistered()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    Connection connection;
    OpenRegistry(&connection);
    // The fields are host, port, database, user and schema. The host is a socket folder, and the
    // quotes in the schema and hash check that quoting survives storage.
    const ServerBookAddress place{u"/run/postgresql"_s, 5433, u"firm"_s, u"anna"_s, u"O'Brien's books"_s};
    connection.Execute(InsertServerAccountSql(u"Shop"_s, u"2026-12-13 10:00:00"_s, place, u"hash'"_s));
    Query rows(&connection);
    rows.setSql(ListAccountsSql());
    rows.Open();
    QVERIFY(rows.Locate(u"AccountName"_s, u"Shop"_s));
    QCOMPARE(rows.text(u"Kind"_s), u"S"_s);
    QCOMPARE(rows.text(u"PWD"_s), u"hash'"_s);
    // A server book has no file, so its LastName stays empty.
    QCOMPARE(rows.text(u"LastName"_s), QString());
    const std::optional<ServerBookAddress> read = ServerPlaceOf(rows);
    QVERIFY(read.has_value());
    QCOMPARE(*read, place);
}

void TestAccountRegistry::serverPlaceProblems_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("problem");
    // Empty text means "no problem".
    const QString ok;
    QTest::newRow("usable") << u"db.example.org"_s << 5432 << u"firm"_s << u"shop"_s << ok;
    // A host of blanks counts as missing.
    QTest::newRow("no host") << u"  "_s << 5432 << u"firm"_s << u"shop"_s
                             << u"Give the server's host name (or the folder of its socket)."_s;
    QTest::newRow("port 0") << u"h"_s << 0 << u"firm"_s << u"shop"_s
                            << u"The port must be a number from 1 to 65535."_s;
    QTest::newRow("port too high") << u"h"_s << 65536 << u"firm"_s << u"shop"_s
                                   << u"The port must be a number from 1 to 65535."_s;
    QTest::newRow("no database") << u"h"_s << 5432 << QString() << u"shop"_s << u"Give the database name."_s;
    QTest::newRow("no schema") << u"h"_s << 5432 << u"firm"_s << QString() << u"Give the book's schema name."_s;
    // 22 Chinese characters are 66 bytes in UTF-8.
    QTest::newRow("schema cut short by the server")
        << u"h"_s << 5432 << u"firm"_s << QString(22, QChar(0x8d26))
        << u"The book's schema name is longer than PostgreSQL allows (63 bytes)."_s;
    // 21 characters of 3 bytes each make 63 bytes, exactly the limit.
    QTest::newRow("21 Chinese characters fit") << u"h"_s << 5432 << u"firm"_s << QString(21, QChar(0x8d26)) << ok;
}

void TestAccountRegistry::serverPlaceProblems()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, schema);
    QFETCH(QString, problem);
    QCOMPARE(ServerPlaceProblem({host, port, database, u"anna"_s, schema}), problem);
}

void TestAccountRegistry::statements_data()
{
    // Each with its values written where they are bound.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list") << ListAccountsSql() << u"select * from xt_tc_Account"_s;
    QTest::newRow("insert")
        << ClauseText(InsertAccountSql(u"Home"_s, u"5/1/26 9:30 AM"_s, u".tqx"_s, u"pbkdf2"_s))
        << u"insert into xt_tc_Account(AccountName ,CreateDate,lastName,pwd) values ('Home','5/1/26 9:30 AM','.tqx','pbkdf2')"_s;
    // Each single quote is doubled, including one at the end of a value.
    QTest::newRow("insert quotes doubled")
        << ClauseText(InsertAccountSql(u"O'Brien"_s, u"d'"_s, u".tqx"_s, QString()))
        << u"insert into xt_tc_Account(AccountName ,CreateDate,lastName,pwd) values ('O''Brien','d''','.tqx','')"_s;
    // The id is written without quotes.
    QTest::newRow("delete") << ClauseText(DeleteAccountSql(u"12"_s)) << u"delete from xt_tc_Account where AccountID=12"_s;
    QTest::newRow("update") << ClauseText(UpdatePasswordSql(u"a'b"_s, u"3"_s))
                            << u"update xt_tc_Account set pwd='a''b' where AccountID=3"_s;
}

void TestAccountRegistry::statements()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(sql, expected);
}

void TestAccountRegistry::nameFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Only ASCII letters, digits, blanks and underscores are kept: "Züri 北京" keeps "Zri " with its
    // trailing blank. A name is valid exactly when filtering leaves it unchanged.
    QTest::newRow("hyphen") << u"a-b"_s << u"ab"_s;
    QTest::newRow("blanks, digits, underscore") << u"my book_2"_s << u"my book_2"_s;
    QTest::newRow("apostrophe and dot") << u"Bob's.x"_s << u"Bobsx"_s;
    QTest::newRow("letters outside A to Z") << u"Züri 北京"_s << u"Zri "_s;
    QTest::newRow("path separators") << u"../x\\y"_s << u"xy"_s;
}

void TestAccountRegistry::nameFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(FilterAccountName(typed), kept);
    QCOMPARE(IsValidAccountName(typed), typed == kept);
}

void TestAccountRegistry::passwordHash()
{
    // Two hashes of the same password differ because each has its own salt, yet both verify. The
    // text starts with the scheme and iteration count, and an empty password hashes to empty text.
    const QString a = HashPassword(u"Pw9"_s);
    const QString b = HashPassword(u"Pw9"_s);
    QVERIFY(a != u"Pw9"_s);
    QVERIFY(!a.contains(u"Pw9"_s));
    QVERIFY(a.startsWith(u"pbkdf2-sha256$%1$"_s.arg(PasswordHashIterations())));
    QVERIFY(IsPasswordHash(a));
    QVERIFY2(a != b, "every hash gets its own salt");
    QVERIFY(VerifyPassword(u"Pw9"_s, a));
    QVERIFY(VerifyPassword(u"Pw9"_s, b));
    QVERIFY(HashPassword(QString()).isEmpty());
}

void TestAccountRegistry::verifyPassword_data()
{
    // A fixed salt and a small count keep the table fast; the count is read from the store.
    const QString stored = HashPassword(u"Pw9"_s, QByteArrayLiteral("0123456789abcdef"), 1000);
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right") << u"Pw9"_s << stored << true;
    QTest::newRow("case differs") << u"pW9"_s << stored << false;
    QTest::newRow("longer") << u"Pw9x"_s << stored << false;
    QTest::newRow("empty against a hash") << QString() << stored << false;
    // An empty password matches only an empty stored value.
    QTest::newRow("no password") << QString() << QString() << true;
    QTest::newRow("text against no password") << u"x"_s << QString() << false;
    // Verifies because the iteration count is read from the stored text, not from
    // PasswordHashIterations.
    QTest::newRow("other iteration count")
        << u"Pw9"_s << HashPassword(u"Pw9"_s, QByteArrayLiteral("salt"), 1200) << true;
    // Changing the count in the text changes the derived key, so the password no longer matches.
    QTest::newRow("iteration count changed") << u"Pw9"_s << QString(stored).replace(u"$1000$"_s, u"$1001$"_s) << false;
    // A stored value that is not a hash is compared as plain text, case-sensitively.
    QTest::newRow("row written by hand") << u"abc"_s << u"abc"_s << true;
    QTest::newRow("row written by hand, case") << u"ABC"_s << u"abc"_s << false;
}

void TestAccountRegistry::verifyPassword()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, matches);
    QCOMPARE(VerifyPassword(typed, stored), matches);
}

void TestAccountRegistry::createBookFile()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    QString message;
    // A new book is a byte-for-byte copy of the Blank template.
    QCOMPARE(CreateBookFile(u"my book"_s, &message), BookFileResult::Done);
    QVERIFY(message.isEmpty());
    QCOMPARE(FileBytes(dir.path() + u"db/my book.tqx"_s), FileBytes(dir.path() + u"db/Blank.tqx"_s));

    // A new book has groups to file its first items under.
    QStringList groups;
    {
        // Opened on its own named connection, closed by the scope end before removeDatabase.
        QSqlDatabase book = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"new book"_s);
        book.setDatabaseName(dir.path() + u"db/my book.tqx"_s);
        QVERIFY(book.open());
        QSqlQuery q(u"select GroupName from xt_tc_Group order by GroupID"_s, book);
        while (q.next())
            groups << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(u"new book"_s);
    QCOMPARE(groups, QStringList({u"Household"_s, u"Housing"_s, u"Transport"_s, u"Salary"_s, u"Other"_s}));
}

// The name test ignores case and includes the template and registry files, so "blank" and
// "ACCOUNT" are taken too.
void TestAccountRegistry::createCollidesInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("same case") << u"Sample"_s;
    QTest::newRow("lower case") << u"sample"_s;
    QTest::newRow("upper case") << u"SAMPLE"_s;
    QTest::newRow("the template") << u"blank"_s;
    QTest::newRow("the registry") << u"ACCOUNT"_s;
}

void TestAccountRegistry::createCollidesInAnyCase()
{
    QFETCH(QString, name);
    TempProgramDir dir;
    const QDir db(dir.path() + u"db"_s);
    const QStringList before = db.entryList(QDir::Files);
    const QByteArray sample = FileBytes(db.filePath(u"Sample.tqx"_s));
    QString message;
    // A taken name returns NameUsed with no message, and no file is created or changed.
    QCOMPARE(CreateBookFile(name, &message), BookFileResult::NameUsed);
    QVERIFY(message.isEmpty());
    QCOMPARE(db.entryList(QDir::Files), before);
    QCOMPARE(FileBytes(db.filePath(u"Sample.tqx"_s)), sample);
}

void TestAccountRegistry::createFailsWithReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removeTemplate");
    QTest::addColumn<QString>("reason");
    // A missing template, or a name containing a path, fails with a message that names the db
    // folder and the reason, and leaves both folders as they were.
    QTest::newRow("template missing") << u"Home"_s << true << u"Blank.tqx"_s;
    QTest::newRow("name with a path") << u"../Home"_s << false << u"letters, digits"_s;
}

void TestAccountRegistry::createFailsWithReason()
{
    QFETCH(QString, name);
    QFETCH(bool, removeTemplate);
    QFETCH(QString, reason);
    TempProgramDir dir;
    if (removeTemplate)
        QVERIFY(QFile::remove(dir.path() + u"db/Blank.tqx"_s));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList beforeDb = QDir(dir.path() + u"db"_s).entryList(QDir::Files);
    QString message;
    QCOMPARE(CreateBookFile(name, &message), BookFileResult::Failed);
    QVERIFY2(message.contains(QDir::toNativeSeparators(DbFolder())), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(QDir(dir.path() + u"db"_s).entryList(QDir::Files), beforeDb);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestAccountRegistry::createInReadOnlyFolder()
{
    TempProgramDir dir;
    const QString db = dir.path() + u"db"_s;
    // Read and execute only. A process that can still write, such as root, makes the test
    // meaningless, so it is skipped.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(db).isWritable();
    if (writable) {
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("the folder stays writable (running as root)");
    }
    QString message;
    const BookFileResult result = CreateBookFile(u"Home"_s, &message);
    // Write permission is restored before the checks, because a failing QCOMPARE returns at once
    // and the temporary folder must still be removable.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(result, BookFileResult::Failed);
    QVERIFY2(message.contains(u"not writable"_s), qPrintable(message));
    QVERIFY(!QFileInfo::exists(db + u"/Home.tqx"_s));
}

void TestAccountRegistry::deleteBookFile()
{
    TempProgramDir dir;
    QCOMPARE(CreateBookFile(u"Home"_s), BookFileResult::Done);
    // Deletion matches names without regard to case. A second delete reports Missing, while the
    // registry, the template and an open book are refused as InUse and stay on disk.
    QCOMPARE(DeleteBookFile(u"home"_s), BookFileResult::Done);
    QVERIFY(!QFileInfo::exists(dir.path() + u"db/Home.tqx"_s));
    QCOMPARE(DeleteBookFile(u"Home"_s), BookFileResult::Missing);
    QCOMPARE(DeleteBookFile(u"account"_s), BookFileResult::InUse);
    QCOMPARE(DeleteBookFile(u"Blank"_s), BookFileResult::InUse);
    QVERIFY(QFileInfo::exists(dir.path() + u"db/Account.tqx"_s));
    QVERIFY(QFileInfo::exists(dir.path() + u"db/Blank.tqx"_s));

    QVERIFY(OpenTestBook(u"Sample.tqx"_s, u"Sample"_s));
    QCOMPARE(DeleteBookFile(u"Sample"_s), BookFileResult::InUse);
    QVERIFY(QFileInfo::exists(dir.path() + u"db/Sample.tqx"_s));
}

void TestAccountRegistry::copyNeverOverwrites()
{
    TempProgramDir dir;
    QTemporaryDir target;
    const QString existing = target.filePath(u"kept.tqx"_s);
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    QString reason;
    // A copy never replaces an existing target and never creates missing folders. After both
    // refusals, only the original file remains, with its bytes unchanged.
    QVERIFY(!CopyBookFile(dir.path() + u"db/Sample.tqx"_s, existing, &reason));
    QVERIFY2(reason.contains(u"already exists"_s), qPrintable(reason));
    QCOMPARE(FileBytes(existing), QByteArrayLiteral("precious"));
    QVERIFY(!CopyBookFile(dir.path() + u"db/Sample.tqx"_s, target.filePath(u"no/such/folder/x.tqx"_s), &reason));
    QVERIFY2(reason.contains(u"does not exist"_s), qPrintable(reason));
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{u"kept.tqx"_s});
}

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(TestAccountRegistry)
#include "tst_AccountRegistry.moc"
