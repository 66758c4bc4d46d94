/*
 * Runs the built `due` command end to end and compares what it writes with what DueListModel
 * computes in-process. Each test copies the launcher, and usually the window program, into a fresh
 * TempProgramDir layout and starts them as child processes with a trimmed environment. JSON or CSV
 * output is saved and read back through a Python script into a QJsonObject. The expected list
 * comes from opening the test book in this process, taking a snapshot and closing the session
 * before the child runs. Further tests cover error exit codes, failed writes, a book held
 * elsewhere, byte-exact digests, which libraries load, and how the launcher hands other arguments
 * to the window program. main lets the same binary act as a book holder instead of running tests.
 */
#include "core/accounts/PasswordHash.h"
#include "core/data/Tdm.h"
#include "core/due/DueListModel.h"
#include "TestLayout.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// `tellmont due` run as a user's script runs it, on a copy of the sample book,
// read back with Python's json and csv modules and held against the list the
// model computes for the same period.
class TestDueCommand : public QObject
{
    Q_OBJECT

private:
    // The outcome of one child run. code stays -1 when the process does not finish in time or does
    // not exit normally. out keeps raw bytes for hashing and reading back, and err is stderr
    // decoded as UTF-8.
    struct Run
    {
        int code = -1;
        QByteArray out;
        QString err;
    };

    // Interpreter that has the csv module, and the read_due.py path; both are set in initTestCase.
    QString m_python;
    QString m_script;

    // The program copied beside the temporary layout, so a registered name
    // finds the layout's registry.
    static QString program(const TempProgramDir &dir) { return dir.path() + u"tellmont"_s; }

    // The window program sits beside the launcher under a fixed name.
    static QString windowProgram(const TempProgramDir &dir) { return dir.path() + u"tellmont-window"_s; }
    // The launcher finds it by its own real path.
    static QString realWindowProgram(const TempProgramDir &dir)
    {
        // canonicalFilePath resolves links in the directory, so this matches both /proc's exe link
        // and the path the launcher prints.
        return QFileInfo(dir.path()).canonicalFilePath() + u"/tellmont-window"_s;
    }

    // Binary paths come from the TELLMONT_BINARY and TELLMONT_WINDOW_BINARY macros. withWindow
    // false leaves the window program out, and any failed copy makes the result false.
    static bool install(const TempProgramDir &dir, bool withWindow = true)
    {
        return QFile::copy(QString::fromUtf8(TELLMONT_BINARY), program(dir))
            && (!withWindow || QFile::copy(QString::fromUtf8(TELLMONT_WINDOW_BINARY), windowProgram(dir)));
    }

    // Runs `due` with the given arguments. TELLMONT_PASSWORD is set only when password is not
    // null, so an empty but non-null string still sets it. extraEnvironment entries are
    // NAME=value.
    static Run run(const TempProgramDir &dir, const QStringList &arguments, const QString &password = QString(),
                   const QStringList &extraEnvironment = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No display of any kind: the command needs none.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TELLMONT_PASSWORD"})
            environment.remove(QString::fromLatin1(name));
        if (!password.isNull())
            environment.insert(u"TELLMONT_PASSWORD"_s, password);
        for (const QString &pair : extraEnvironment)
            environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        process.setProcessEnvironment(environment);
        process.start(program(dir), QStringList{u"due"_s} + arguments);
        // The child sees end of input at once, so a password prompt reads no line.
        process.closeWriteChannel();
        Run result;
        // After 60 s, or on a crash, the result keeps code -1 and empty output.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.code = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Writes the captured output to due.<format> in the layout, then has the Python script parse
    // it by format into out. A short write gives false before the script runs.
    bool readBack(const TempProgramDir &dir, const QByteArray &output, const QString &format, QJsonObject *out)
    {
        const QString file = dir.path() + u"due."_s + format;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(output) != output.size())
            return false;
        f.close();
        return ReadBackJson(m_python, m_script, {file, format}, out);
    }

    // A value that does not parse, a missing one included, becomes Money::fromUnits(-1).
    static Money amount(const QJsonValue &value)
    {
        bool ok = false;
        const Money m = Money::fromString(value.toString(), &ok);
        return ok ? m : Money::fromUnits(-1);
    }

    // Computes the 2025 list in-process from the session's open book, with the given group filter.
    // It must run between OpenTestBook and CloseSession because it reads dm->adc.
    static DueSnapshot expected(const QString &groups)
    {
        DueListModel model;
        model.rebuild([&groups](DueList &due) {
            due.PeriodBegin = QDate(2025, 1, 1);
            due.PeriodEnd = QDate(2025, 12, 31);
            due.SetGroups(groups, QString());
            due.RefreshDueList(dm->adc);
        });
        return model.snapshot();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QFINDTESTDATA looks beside the test source, as set by QTEST_SET_MAIN_SOURCE_PATH in
        // main.
        m_script = QFINDTESTDATA("read_due.py");
        QVERIFY2(!m_script.isEmpty(), "read_due.py not found beside the test source");
        // Empty when no python3 with the csv module is found.
        m_python = PythonWith(u"csv"_s);
        QVERIFY2(!m_python.isEmpty(), "python3 is needed to read the output back");
    }

    void outputIsTheModelsList_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("byPath");
        QTest::addColumn<QString>("groups");
        // The date of the starting balance; none when null.
        QTest::addColumn<QDate>("starting");
        // A date before the period, so the starting balance is carried into the opening.
        const QDate before(2024, 6, 1);
        QTest::newRow("json, registered name, every group, balance carried")
            << u"json"_s << false << QString() << before;
        QTest::newRow("csv, book path, every group") << u"csv"_s << true << QString() << QDate();
        QTest::newRow("json, book path, two groups, balance carried") << u"json"_s << true << u"1,3"_s << before;
        QTest::newRow("csv, registered name, one group") << u"csv"_s << false << u"6"_s << before;
        QTest::newRow("json, starting balance inside the year")
            << u"json"_s << false << QString() << QDate(2025, 6, 10);
    }

    void outputIsTheModelsList()
    {
        QFETCH(QString, format);
        QFETCH(bool, byPath);
        QFETCH(QString, groups);
        QFETCH(QDate, starting);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(install(dir));
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        // Quotes, a comma, a line break and letters beyond ASCII in both formats.
        ChangeBook(book, {u"update xt_td_Payment set Description='Market stall, \"Saturday\"\nsales – Ü' "
                          "where IncID in (12, 16)"_s});

        QVERIFY(OpenTestBook());
        if (starting.isValid())
            WriteStartingBalance(dm->adc, {true, Money::fromString(u"-1000.55"_s), starting});
        const DueSnapshot want = expected(groups);
        // The session is closed before the child opens the same book. heldBookIsReadReadOnly shows
        // that a book held elsewhere is opened read-only.
        CloseSession();
        QVERIFY(!want.rows.isEmpty());
        // A starting date after 1 January lies inside the period: no opening, but a "starting"
        // entry. A null date is not later, so a null one gives neither.
        const bool inside = starting > QDate(2025, 1, 1);
        QCOMPARE(want.hasOpening, starting.isValid() && !inside);
        QCOMPARE(want.startsInside, inside);
        if (want.hasOpening)
            QVERIFY(!want.opening.isZero());

        QStringList arguments = {u"--book"_s, byPath ? book : u"Sample"_s, u"--from"_s, u"2025-01-01"_s,
                                 u"--to"_s, u"2025-12-31"_s};
        if (!groups.isEmpty())
            arguments << u"--groups"_s << groups;
        // JSON with a registered name passes no --format, so those rows check that JSON is the
        // default.
        if (format == u"csv" || byPath)
            arguments << u"--format"_s << format;
        const Run got = run(dir, arguments);
        QVERIFY2(got.code == 0, qPrintable(u"exit %1: %2"_s.arg(got.code).arg(got.err)));
        QJsonObject read;
        QVERIFY(readBack(dir, got.out, format, &read));

        // Only JSON carries the period and the totals; CSV gives rows alone.
        if (format == u"json") {
            QCOMPARE(read.value(u"from"_s).toString(), u"2025-01-01"_s);
            QCOMPARE(read.value(u"to"_s).toString(), u"2025-12-31"_s);
            QCOMPARE(amount(read.value(u"opening"_s)), want.opening);
            QCOMPARE(amount(read.value(u"income"_s)), want.income);
            QCOMPARE(amount(read.value(u"expense"_s)), want.expense);
            QCOMPARE(amount(read.value(u"ending"_s)), want.ending);
            // The "starting" object appears only for a starting balance inside the period, with
            // its ISO date and amount.
            QCOMPARE(read.contains(u"starting"_s), inside);
            if (inside) {
                const QJsonObject start = read.value(u"starting"_s).toObject();
                QCOMPARE(start.value(u"date"_s).toString(), starting.toString(Qt::ISODate));
                QCOMPARE(amount(start.value(u"amount"_s)), Money::fromString(u"-1000.55"_s));
            }
        }
        const QJsonArray rows = read.value(u"rows"_s).toArray();
        QCOMPARE(rows.size(), want.rows.size());
        // Rows are compared in order and field by field: income is Charge, expense is Payment,
        // item is PaymentIncID.
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonObject row = rows.at(r).toObject();
            const DueRow &due = want.rows.at(r);
            QCOMPARE(QDate::fromString(row.value(u"date"_s).toString(), Qt::ISODate), due.Date);
            QCOMPARE(row.value(u"description"_s).toString(), due.Description);
            QCOMPARE(amount(row.value(u"income"_s)), due.Charge);
            QCOMPARE(amount(row.value(u"expense"_s)), due.Payment);
            QCOMPARE(amount(row.value(u"balance"_s)), due.Balance);
            QCOMPARE(row.value(u"status"_s).toString(), due.Status);
            QCOMPARE(row.value(u"item"_s).toString(), due.PaymentIncID);
        }
    }

    void errorsExitWithTheirCode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("password"); // null: TELLMONT_PASSWORD unset
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Usage errors expect exit 2 and book errors exit 3; message is a substring expected on
        // stderr.
        const QStringList period = {u"--from"_s, u"2025-01-01"_s, u"--to"_s, u"2025-01-31"_s};
        const QStringList sample = QStringList{u"--book"_s, u"Sample"_s} + period;
        QTest::newRow("nothing given") << QStringList() << QString() << 2 << u"--book, --from and --to are needed."_s;
        QTest::newRow("no period") << QStringList{u"--book"_s, u"Sample"_s} << QString() << 2
                                   << u"--book, --from and --to are needed."_s;
        QTest::newRow("date not ISO") << QStringList{u"--book"_s, u"Sample"_s, u"--from"_s, u"1/1/25"_s, u"--to"_s,
                                                     u"2025-01-31"_s}
                                      << QString() << 2 << u"is not a date YYYY-MM-DD"_s;
        QTest::newRow("no such day") << QStringList{u"--book"_s, u"Sample"_s, u"--from"_s, u"2025-02-30"_s,
                                                    u"--to"_s, u"2025-03-31"_s}
                                     << QString() << 2 << u"is not a date YYYY-MM-DD"_s;
        QTest::newRow("period backwards") << QStringList{u"--book"_s, u"Sample"_s, u"--from"_s, u"2025-02-01"_s,
                                                         u"--to"_s, u"2025-01-31"_s}
                                          << QString() << 2 << u"The period ends before it begins."_s;
        QTest::newRow("unknown option") << sample + QStringList{u"--year"_s, u"2025"_s} << QString() << 2
                                        << u"Unknown option --year."_s;
        QTest::newRow("option without value") << sample + QStringList{u"--format"_s} << QString() << 2
                                              << u"--format needs a value."_s;
        QTest::newRow("option twice") << sample + QStringList{u"--from"_s, u"2025-02-01"_s} << QString() << 2
                                      << u"--from is given twice."_s;
        QTest::newRow("unknown format") << sample + QStringList{u"--format"_s, u"xml"_s} << QString() << 2
                                        << u"is neither json nor csv"_s;
        // Text that is not a comma list of numbers is refused before any book is opened.
        QTest::newRow("group not a number") << sample + QStringList{u"--groups"_s, u"1) or (1=1"_s} << QString() << 2
                                            << u"is not a list of group numbers"_s;
        QTest::newRow("no such registered book") << QStringList{u"--book"_s, u"Nobody"_s} + period << QString() << 3
                                                 << u"No account book is registered as \"Nobody\""_s;
        // {dir} is replaced with the layout's path in the test itself.
        QTest::newRow("no such book file") << QStringList{u"--book"_s, u"{dir}db/Gone.tqx"_s} + period << QString()
                                           << 3 << u"nor is there such a book file"_s;
        // An empty message is contained in any stderr, so only the code and a non-empty stderr are
        // checked here.
        QTest::newRow("a file that is no book") << QStringList{u"--book"_s, u"{dir}db/Notes.tqx"_s} + period
                                                << QString() << 3 << QString();
        QTest::newRow("wrong password") << QStringList{u"--book"_s, u"Locked"_s} + period << u"guess"_s << 3
                                        << u"Invalid Password!"_s;
        QTest::newRow("wrong password, book by its path")
            << QStringList{u"--book"_s, u"{dir}db/Locked.tqx"_s} + period << u"guess"_s << 3 << u"Invalid Password!"_s;
        // The right password opens the book, and the default JSON output is checked.
        QTest::newRow("right password") << QStringList{u"--book"_s, u"Locked"_s} + period << u"s3cret"_s << 0
                                        << QString();
        // Standard input ends without a line and TELLMONT_PASSWORD is not set.
        QTest::newRow("no password to read") << QStringList{u"--book"_s, u"Locked"_s} + period << QString() << 3
                                             << u"No password given"_s;
    }

    void errorsExitWithTheirCode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, message);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(install(dir));
        // A .tqx file that holds plain text, for the "no book" case.
        QFile notes(dir.path() + u"db/Notes.tqx"_s);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a book\n");
        notes.close();
        // A second registered book, kept by a password.
        QVERIFY(QFile::copy(dir.path() + u"db/Sample.tqx"_s, dir.path() + u"db/Locked.tqx"_s));
        // Registers a book named Locked in Account.tqx with the hash of s3cret as its password.
        ChangeBook(dir.path() + u"db/Account.tqx"_s,
                   {u"insert into xt_tc_Account(AccountName, CreateDate, LastName, PWD) values ('Locked', "
                    "'2026-01-05 09:30:00', '.tqx', '%1')"_s.arg(HashPassword(u"s3cret"_s))});
        for (QString &argument : arguments)
            argument.replace(u"{dir}"_s, dir.path());

        const Run got = run(dir, arguments, password);
        QVERIFY2(got.code == code, qPrintable(u"exit %1: %2"_s.arg(got.code).arg(got.err)));
        QVERIFY2(got.err.contains(message), qPrintable(got.err));
        // A failure writes nothing to stdout and something to stderr. A success begins a JSON
        // object with "from" first.
        if (code != 0) {
            QVERIFY(got.out.isEmpty());
            QVERIFY(!got.err.trimmed().isEmpty());
        } else {
            QVERIFY(got.out.startsWith("{\"from\":\"2025-01-01\""));
        }
    }

    void failedWriteIsAFailure_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("smallDisk");
        for (const QString &format : {u"json"_s, u"csv"_s}) {
            // Each format is tried against /dev/full and against a small file system that fills
            // up.
            QTest::newRow(qPrintable(u"/dev/full, "_s + format)) << format << false;
            QTest::newRow(qPrintable(u"a full small disk, "_s + format)) << format << true;
        }
    }

    // A list that cannot be written all the way is exit 4 with a message,
    // never a success with the file cut short.
    void failedWriteIsAFailure()
    {
        QFETCH(QString, format);
        QFETCH(bool, smallDisk);
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(install(dir));
        // On Linux every write to /dev/full fails with "no space left".
        QString target = u"/dev/full"_s;
        std::unique_ptr<FullDisk> disk;
        QTemporaryDir mount;
        if (smallDisk) {
            disk = std::make_unique<FullDisk>(mount.path(), 64);
            // A small file system needs mounting rights, so the case is skipped rather than
            // failed.
            if (!disk->mounted())
                QSKIP("needs a small file system of its own (run as root)");
            target = mount.filePath(u"due."_s + format);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"TELLMONT_PASSWORD"_s);
        process.setProcessEnvironment(environment);
        // stdout goes straight to the target, so the child's own writes are what fail.
        process.setStandardOutputFile(target);
        // Eleven years of the sample: far more than the small disk holds.
        process.start(program(dir), {u"due"_s, u"--book"_s, u"Sample"_s, u"--from"_s, u"2020-01-01"_s, u"--to"_s,
                                     u"2030-12-31"_s, u"--format"_s, format});
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Exit 4 with this message prefix, and the process ends normally rather than crashing.
        QVERIFY2(process.exitCode() == 4, qPrintable(err));
        QVERIFY2(err.startsWith(u"The due list could not be written: "_s), qPrintable(err));
    }

    // While another process holds the book, `due` still exits 0, says "read-only" on stderr and
    // gives every row.
    void heldBookIsReadReadOnly()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(install(dir));
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        QVERIFY(OpenTestBook());
        const DueSnapshot want = expected(QString());
        CloseSession();

        const std::unique_ptr<QProcess> holder = HoldBookInOtherProcess(book);
        QVERIFY(holder);
        const Run got = run(dir, {u"--book"_s, u"Sample"_s, u"--from"_s, u"2025-01-01"_s, u"--to"_s,
                                  u"2025-12-31"_s, u"--format"_s, u"csv"_s});
        // The holder is let go only after the run, so the book stays held for the whole of it.
        holder->closeWriteChannel();
        holder->waitForFinished(10000);
        QVERIFY2(got.code == 0, qPrintable(u"exit %1: %2"_s.arg(got.code).arg(got.err)));
        QVERIFY2(got.err.contains(u"read-only"_s), qPrintable(got.err));
        QJsonObject read;
        QVERIFY(readBack(dir, got.out, u"csv"_s, &read));
        QCOMPARE(read.value(u"rows"_s).toArray().size(), want.rows.size());
    }
    // Without recorded states and day rules the list is the one the program
    // gave before they existed, row for row: the digests were taken from the
    // program of then on the same books.
    void plainBooksGiveTheListOfBefore_data()
    {
        // items 0 uses the sample book as registered; otherwise a generated book is used.
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("sample book, twelve years") << 0 << u"2024-01-01"_s << u"2035-12-31"_s
            << QByteArray("bb448e6bae2240e0d1900de8e900fc682f7cf6627c7ccf6b6c49bc1e9cdab744");
        QTest::newRow("a thousand generated items, ten years") << 1000 << u"2026-01-01"_s << u"2035-12-31"_s
            << QByteArray("7990ed5d770358a1c60f59635c1a3e023eeb348aa56a5f2c42a0a1d3c067f7b8");
    }
    void plainBooksGiveTheListOfBefore()
    {
        QFETCH(int, items);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QByteArray, digest);
        TempProgramDir dir;
        QVERIFY(install(dir));
        QString book = u"Sample"_s;
        // make_book.py fills a copy of Blank.tqx with the given number of items; the last argument
        // is passed as it stands.
        if (items > 0) {
            book = dir.path() + u"generated.tqx"_s;
            QVERIFY(QFile::copy(dir.path() + u"db/Blank.tqx"_s, book));
            QProcess make;
            make.start(m_python, {QFINDTESTDATA("make_book.py"), book, QString::number(items), u"7"_s});
            QVERIFY(make.waitForFinished(60000));
            QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        }
        // No --format, so the default JSON is hashed. Any changed byte in stdout changes the
        // SHA-256 and fails the row.
        const Run r = run(dir, {u"--book"_s, book, u"--from"_s, from, u"--to"_s, to});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(QCryptographicHash::hash(r.out, QCryptographicHash::Sha256).toHex(), digest);
    }


    // The dynamic linker's own list of what it loads, dlopen()ed plug-ins too:
    // a script's machine may have no widget or GUI library at all.
    void dueLoadsNoGuiLibrary()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(install(dir));
        // LD_DEBUG=libs makes the glibc dynamic linker log each library it loads to stderr.
        const Run got = run(dir,
                            {u"--book"_s, u"Sample"_s, u"--from"_s, u"2025-01-01"_s, u"--to"_s, u"2025-01-31"_s},
                            QString(), {u"LD_DEBUG=libs"_s});
        QVERIFY2(got.code == 0, qPrintable(u"exit %1: %2"_s.arg(got.code).arg(got.err)));
        // The list is there at all: the core library is in it.
        QVERIFY2(got.err.contains(u"libQt6Core.so"_s), qPrintable(got.err.left(2000)));
        for (const QString &library : {u"libQt6Widgets"_s, u"libQt6Gui"_s})
            QVERIFY2(!got.err.contains(library), qPrintable(library));
        // The window program must not be started either.
        QVERIFY(!got.err.contains(u"tellmont-window"_s));
    }

    // Everything but `due` is the window program's: started beside the
    // launcher with the arguments as given, it loads the widgets.
    void otherArgumentsStartTheWindowProgram()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(install(dir));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window program load its widgets without a display.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        const QStringList arguments{u"Sample"_s, u"two words"_s};
        process.start(program(dir), arguments);
        QVERIFY(process.waitForStarted(10000));
        const QString proc = u"/proc/%1/"_s.arg(process.processId());
        bool windowUp = false;
        QDeadlineTimer deadline(30000);
        // Polls every 50 ms for up to 30 s while the process runs. The same process id must come
        // to show the window program as its executable with the widgets library mapped, so the
        // launcher replaces itself rather than starting a child.
        while (!windowUp && !deadline.hasExpired() && process.state() == QProcess::Running) {
            QFile maps(proc + u"maps"_s);
            windowUp = QFileInfo(proc + u"exe"_s).symLinkTarget() == realWindowProgram(dir)
                && maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Widgets");
            if (!windowUp)
                QTest::qWait(50);
        }
        QFile cmdline(proc + u"cmdline"_s);
        // Read while the process is alive; /proc's cmdline holds the arguments, each ended by a
        // NUL.
        const QByteArray given = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
        // It is still up a moment later: it waits at the gate.
        const bool stayed = windowUp && !process.waitForFinished(1000);
        process.kill();
        process.waitForFinished(10000);
        QVERIFY2(windowUp, process.readAllStandardError().constData());
        QVERIFY(stayed);
        // argv[0] stays the launcher's path and the arguments pass unchanged, "two words" as one.
        // The expected bytes are .../tellmont, Sample and two words, each ended by a NUL.
        QCOMPARE(given, (QStringList{program(dir)} + arguments).join(QChar(0)).toUtf8() + '\0');
    }

    void missingWindowProgramIsSaid()
    {
        TempProgramDir dir;
        QVERIFY(dir.isValid());
        // Without the window program, the launcher exits 1. It names the canonical path it looked
        // for and the system's "No such file or directory" text.
        QVERIFY(install(dir, false));
        QProcess process;
        process.start(program(dir), QStringList());
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(realWindowProgram(dir)), qPrintable(err));
        QVERIFY2(err.contains(u"No such file or directory"_s), qPrintable(err));
    }
};

int main(int argc, char **argv)
{
    // When RunBookHolder returns zero or more, that value is the exit code and no test runs.
    if (const int held = RunBookHolder(argc, argv); held >= 0)
        return held;
    QCoreApplication app(argc, argv);
    TestDueCommand test;
    // Sets the source path QFINDTESTDATA searches, since main is written out instead of using
    // QTEST_MAIN.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_duecommand.moc"
