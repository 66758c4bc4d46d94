// tellmont copy: a book into a new book file or a new server book, entered
// in the list of books, with its password; a copy that cannot be made leaves
// nothing behind. On the server's run the server targets and a server book as
// the source are tried too.
#include "core/commands/CopyCommand.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/BookPassword.h"
#include "core/accounts/PasswordHash.h"
#include "core/data/BookCopy.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "AccountTestSupport.h"
#include "TestEngine.h"
#include "TestLayout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Outcome of one copy run: the exit code (left at -1 until the command returns), both captured
// output streams, and the books whose password was asked for.
struct Run
{
    int code = -1;
    QString out;
    QString err;
    QStringList asked; // the books whose password was asked
};

// Runs the command with in-memory buffers instead of the console. The first callback records each
// book it is asked about and returns the same password for all of them. The second callback always
// returns an empty string.
Run copy(const QStringList &arguments, const QString &password = QString())
{
    Run r;
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    r.code = RunCopyCommand(
        arguments, out, err,
        [&](const QString &name) {
            r.asked << name;
            return password;
        },
        [](const QString &) { return QString(); });
    // Both buffers are decoded as UTF-8.
    r.out = QString::fromUtf8(out.data());
    r.err = QString::fromUtf8(err.data());
    return r;
}

// Collects the figures of every table in BookCopy::Tables order, so two lists compare table by
// table.
QList<BookCopy::TableFigures> figures(const QString &connectionString)
{
    Connection c;
    c.setConnectionString(connectionString);
    c.Open();
    QList<BookCopy::TableFigures> all;
    for (const QString &table : BookCopy::Tables())
        all << BookCopy::FiguresOf(&c, table);
    return all;
}

// The registry's entry of a book: its password hash; null when it is not listed.
QString listedPassword(const QString &name)
{
    // The error text from the registry read is ignored; an unreadable registry simply lists no
    // books.
    QString error;
    for (const RegisteredBook &b : RegisteredBooks(&error))
        if (b.name == name)
            return b.password.isNull() ? u""_s : b.password;
    return QString();
}

QStringList listedNames()
{
    QString error;
    QStringList names;
    for (const RegisteredBook &b : RegisteredBooks(&error))
        names << b.name;
    return names;
}

// The test cluster's place comes from environment variables, with only the schema given by the
// caller; an unset port reads as 0.
ServerBookAddress clusterAddress(const QString &schema)
{
    return {qEnvironmentVariable("TELLMONT_PG_HOST"), qEnvironmentVariableIntValue("TELLMONT_PG_PORT"),
            qEnvironmentVariable("TELLMONT_PG_DATABASE"), qEnvironmentVariable("TELLMONT_PG_USER"), schema};
}

// Builds the --to-server flag followed by its five flag-value pairs, in the order the command is
// given them here.
QStringList serverArguments(const ServerBookAddress &a)
{
    return {u"--to-server"_s, u"--host"_s, a.host,          u"--port"_s,   QString::number(a.port),
            u"--database"_s,  a.database,  u"--user"_s,     a.user,        u"--schema"_s,
            a.schema};
}

} // namespace

class TestCopyCommand : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // A complete, valid server place; element 3 is the port's value.
        const QStringList place = {u"--host"_s, u"/tmp"_s, u"--port"_s, u"5432"_s, u"--database"_s, u"d"_s,
                                   u"--user"_s, u"u"_s,    u"--schema"_s, u"s"_s};
        QTest::newRow("nothing") << QStringList() << u"--book is missing."_s;
        QTest::newRow("no target") << QStringList{u"--book"_s, u"Sample"_s}
                                   << u"Give either --to-file PATH or --to-server with the server's place."_s;
        QTest::newRow("both targets") << QStringList{u"--book"_s, u"Sample"_s, u"--to-file"_s, u"x.tqx"_s,
                                                     u"--to-server"_s} + place
                                      << u"Give either --to-file PATH or --to-server with the server's place."_s;
        QTest::newRow("unknown") << QStringList{u"--book"_s, u"Sample"_s, u"--to-dir"_s, u"x"_s}
                                 << u"Unknown argument \"--to-dir\"."_s;
        QTest::newRow("value missing") << QStringList{u"--book"_s, u"--to-file"_s, u"x.tqx"_s}
                                       << u"--book needs a value."_s;
        QTest::newRow("twice") << QStringList{u"--book"_s, u"a"_s, u"--book"_s, u"b"_s} << u"--book is given twice."_s;
        QTest::newRow("name with a file") << QStringList{u"--book"_s, u"Sample"_s, u"--to-file"_s, u"x.tqx"_s,
                                                         u"--name"_s, u"X"_s}
                                          << u"--name belongs to --to-server."_s;
        QStringList badPort = place;
        // Only the port value is replaced, so the port is the one thing wrong with these
        // arguments.
        badPort[3] = u"54x"_s;
        QTest::newRow("port") << QStringList{u"--book"_s, u"Sample"_s, u"--to-server"_s} + badPort
                              << u"The port \"54x\" is not a number from 1 to 65535."_s;
        // The reason is empty here, so this row checks only the exit code, the usage text and that
        // nothing was made or listed.
        QTest::newRow("a name the list has") << QStringList{u"--book"_s, u"Sample"_s, u"--to-server"_s} + place
                                                    + QStringList{u"--name"_s, u"sample"_s}
                                             << QString();
    }

    // Told with the usage, exit 2, and nothing made or listed.
    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        // Snapshots of the files and registry names, compared after the run to show that bad
        // arguments change nothing.
        const QStringList before = FilesBelow(m_dir->path());
        const QStringList listed = listedNames();
        const Run r = copy(arguments);
        QCOMPARE(r.code, int(CopyBadArguments));
        if (!reason.isEmpty())
            QVERIFY2(r.err.startsWith(reason + u'\n'), qPrintable(r.err));
        QVERIFY2(r.err.contains(u"usage: tellmont copy"_s), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(FilesBelow(m_dir->path()), before);
        QCOMPARE(listedNames(), listed);
    }

    void toFile_data()
    {
        QTest::addColumn<bool>("inDbFolder");
        QTest::addColumn<bool>("withPassword");
        QTest::newRow("into the db folder: listed") << true << false;
        QTest::newRow("into the db folder, with the book's password") << true << true;
        QTest::newRow("elsewhere: a file only") << false << false;
    }

    void toFile()
    {
        QFETCH(bool, inDbFolder);
        QFETCH(bool, withPassword);
        // The password, when used, is written as a hash into the registry's Sample row, so the
        // command has to ask for it before copying.
        const QString hash = withPassword ? HashPassword(u"ab12"_s) : QString();
        if (withPassword)
            ExecRegistry(SqlClause{u"update xt_tc_Account set PWD=? where AccountName=?"_s, {hash, u"Sample"_s}});
        QTemporaryDir elsewhere;
        const QString target = inDbFolder ? m_dir->path() + u"db/Moved.tqx"_s : elsewhere.filePath(u"moved.tqx"_s);
        // "ab12" is the answer to every password question; the asked list shows whether any
        // question came.
        const Run r = copy({u"--book"_s, u"Sample"_s, u"--to-file"_s, target}, u"ab12"_s);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.asked, withPassword ? QStringList{u"Sample"_s} : QStringList());
        // The copy must hold the same figures, table by table, as the source book file.
        QCOMPARE(figures(ConnectionStringForPath(target)),
                 figures(ConnectionStringForPath(m_dir->path() + u"db/Sample.tqx"_s)));
        if (inDbFolder) {
            // A copy into the db folder is listed under the file's base name and carries the
            // source's hash, which is empty when the source had none.
            QVERIFY2(r.out.endsWith(u"is in the list of books as \"Moved\".\n"_s), qPrintable(r.out));
            QCOMPARE(listedPassword(u"Moved"_s), hash);
        } else {
            // A copy outside the db folder is only a file, with no registry entry under any case
            // of its name.
            QVERIFY(!listedNames().contains(u"moved"_s, Qt::CaseInsensitive));
        }
    }

    void failuresLeaveNothing_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("code");
        QTest::newRow("no such book") << u"Nobody"_s << QString() << u"db/Nobody2.tqx"_s << int(CopySourceNotOpened);
        QTest::newRow("wrong password") << u"Locked"_s << u"zz99"_s << u"db/Locked2.tqx"_s
                                        << int(CopySourceNotOpened);
        QTest::newRow("file there already") << u"Sample"_s << QString() << u"db/Blank.tqx"_s << int(CopyFailed);
        QTest::newRow("folder missing") << u"Sample"_s << QString() << u"no/such/folder/x.tqx"_s << int(CopyFailed);
    }

    void failuresLeaveNothing()
    {
        QFETCH(QString, book);
        QFETCH(QString, password);
        QFETCH(QString, target);
        QFETCH(int, code);
        // "Locked" is a file copy of Sample listed with a hash of "ab12"; the "wrong password" row
        // answers "zz99" for it.
        QVERIFY(QFile::copy(m_dir->path() + u"db/Sample.tqx"_s, m_dir->path() + u"db/Locked.tqx"_s));
        ExecRegistry(InsertAccountSql(u"Locked"_s, NewEntryDate(), BookSuffix(), HashPassword(u"ab12"_s)));
        const QStringList before = FilesBelow(m_dir->path());
        // The bytes of Blank.tqx are kept to show that a target already present is not
        // overwritten.
        const QByteArray blank = ReadFileBytes(m_dir->path() + u"db/Blank.tqx"_s);
        const QStringList listed = listedNames();
        const Run r = copy({u"--book"_s, book, u"--to-file"_s, m_dir->path() + target}, password);
        QCOMPARE(r.code, code);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(r.out.isEmpty());
        // Each failure leaves the files, the content of Blank.tqx and the registry names exactly
        // as before.
        QCOMPARE(FilesBelow(m_dir->path()), before);
        QCOMPARE(ReadFileBytes(m_dir->path() + u"db/Blank.tqx"_s), blank);
        QCOMPARE(listedNames(), listed);
    }

    // A file book to a new server book and back again, passwords and all.
    void toServerAndBack()
    {
        // Runs only against the test cluster; the file-only cases run without it.
        if (!TestOnServer())
            QSKIP("needs the test cluster: runs as tst_copycommand_Pg");
        const QString hash = HashPassword(u"ab12"_s);
        ExecRegistry(SqlClause{u"update xt_tc_Account set PWD=? where AccountName=?"_s, {hash, u"Sample"_s}});
        // The process id in the schema name keeps concurrent runs in separate schemas.
        const ServerBookAddress place = clusterAddress(u"copy_%1"_s.arg(QCoreApplication::applicationPid()));
        const QString sample = ConnectionStringForPath(m_dir->path() + u"db/Sample.tqx"_s);

        Run r = copy(QStringList{u"--book"_s, u"Sample"_s} + serverArguments(place) + QStringList{u"--name"_s, u"On server"_s},
                     u"ab12"_s);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.endsWith(u"is in the list of books as \"On server\".\n"_s), qPrintable(r.out));
        const QString server = ServerConnectionString(place);
        QList<BookCopy::TableFigures> copied = figures(server);
        QList<BookCopy::TableFigures> original = figures(sample);
        // The server book holds its password among its settings: one row more there.
        QCOMPARE(copied.size(), original.size());
        for (qsizetype i = 0; i < copied.size(); ++i)
            if (copied.at(i).table.compare(u"xt_tc_Setting"_s, Qt::CaseInsensitive) != 0)
                QCOMPARE(copied.at(i), original.at(i));
        {
            Connection book;
            book.setConnectionString(server);
            book.Open();
            // The server book keeps the source's hash itself, and "ab12" verifies against it.
            const std::optional<QString> kept = ReadBookPassword(&book);
            QVERIFY(kept && VerifyPassword(u"ab12"_s, *kept));
        }
        // The registry entry for the server book is listed with an empty password.
        QCOMPARE(listedPassword(u"On server"_s), QString(u""_s));

        // A second copy into the same schema is refused; the first stays whole.
        r = copy(QStringList{u"--book"_s, u"Sample"_s} + serverArguments(place) + QStringList{u"--name"_s, u"Again"_s},
                 u"ab12"_s);
        QCOMPARE(r.code, int(CopyFailed));
        // The refusal names the existing schema; no "Again" entry is listed, and the first copy's
        // figures are unchanged.
        QVERIFY2(r.err.contains(u"already exists"_s), qPrintable(r.err));
        QVERIFY(!listedNames().contains(u"Again"_s));
        QCOMPARE(figures(server), copied);

        // Back into a file: asked for the server book's own password, listed with it.
        r = copy({u"--book"_s, u"On server"_s, u"--to-file"_s, m_dir->path() + u"db/Back.tqx"_s}, u"ab12"_s);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.asked, QStringList{u"On server"_s});
        QVERIFY(VerifyPassword(u"ab12"_s, listedPassword(u"Back"_s)));
        // The file copy matches the server copy's figures, including the extra settings row it
        // brought back.
        QCOMPARE(figures(ConnectionStringForPath(m_dir->path() + u"db/Back.tqx"_s)), copied);

        Connection admin;
        admin.setConnectionString(server);
        admin.Open();
        // The test schema is dropped with everything in it, so the next run can create it again.
        admin.Execute(u"drop schema "_s + place.schema + u" cascade"_s);
    }
};

QTEST_GUILESS_MAIN(TestCopyCommand)
#include "tst_copycommand.moc"
