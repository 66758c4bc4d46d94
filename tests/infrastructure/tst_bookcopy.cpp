/*
 * Tests that BookCopy carries every table of one book into another and that the result is checked
 * as one unit. init opens the sample file book in a temporary program folder as the source, adds
 * rows the sample lacks, and then makes a TestBook whose connection is the target. Most tests
 * capture figures() of a book, run a copy, and compare the figures again. Some tests also rebuild
 * due lists on both books and compare them, while others drive CopyBookToFile and
 * CopyToServerBook. Tests that depend on the engine check TestOnServer, and either skip or leave
 * out data rows.
 */
#include "core/data/BookCopy.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/ServerBooks.h"
#include "core/data/ServerBook.h"

#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/due/DueSchedule.h"
#include "TestEngine.h"
#include "TestLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// A book copied into another: every table whole, checked, in one unit. The
// sample file book goes into a new book on the test's engine, and back into
// a new file book.
class TestBookCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyTableOfABookIsCopied();
    void copyHasTheBooksRowsAndDueList();
    void failureLeavesTheTargetAsItWas_data();
    void failureLeavesTheTargetAsItWas();
    void differentLayoutsAreRefused();
    void copiedBackToAFile();
    void copyToANewFile_data();
    void copyToANewFile();
    void copyToANewServerBook();
    void thousandItemsOverTenYearsGiveTheSameDueList();

private:
    // Opens a connection to a file in the temporary folder's db subfolder; the caller owns it.
    std::unique_ptr<Connection> open(const QString &file);
    // One entry per table from BookCopy::FiguresOf, in BookCopy::Tables order.
    QList<BookCopy::TableFigures> figures(Connection *connection);

    // Owns the temporary program folder, which holds every book file the test opens.
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<Connection> m_source;
    std::unique_ptr<TestBook> m_book;
    // Borrowed from m_book, which owns it; it is valid only between init and cleanup.
    Connection *m_target = nullptr;
};

std::unique_ptr<Connection> TestBookCopy::open(const QString &file)
{
    auto c = std::make_unique<Connection>();
    // The path is built from the temporary folder, so each test works on its own copy of the
    // files.
    c->setConnectionString(ConnectionStringForPath(m_dir->path() + u"db/"_s + file));
    c->Open();
    return c;
}

QList<BookCopy::TableFigures> TestBookCopy::figures(Connection *connection)
{
    QList<BookCopy::TableFigures> all;
    // The order follows Tables(), so two lists are equal only when every table's figures match
    // pair by pair.
    for (const QString &table : BookCopy::Tables())
        all << BookCopy::FiguresOf(connection, table);
    return all;
}

void TestBookCopy::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    // The inserts below change only this temporary copy of the sample.
    m_source = open(u"Sample.tqx"_s);
    // What the sample lacks: an occurrence state, a starting balance, a
    // contact, catalogue rows with Chinese names, amounts at four decimals.
    for (const QString &sql :
         {u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount, Note) "
           "values (3, '2025-01-01', 'P', '2025-01-03', 1450.0001, 'late')"_s,
          u"insert into xt_tc_Setting values ('StartingBalance', '-1000.55')"_s,
          u"insert into xt_tc_Setting values ('StartingBalanceDate', '2024-06-01')"_s,
          u"insert into xt_td_Contact (first, last, [E-mail]) values ('Anna', 'O''Brien', 'a@b.c')"_s,
          u"insert into product (产品名称, 型号, 计量单位) values ('螺丝', 'M4', '个')"_s,
          u"insert into xt_tc_Account (AccountID, AccountName, BeginBalance, Remark, CreateDate) "
           "values ('9001', 'Bank', 12345678901.2345, NULL, '2026-01-01')"_s})
        m_source->Execute(sql);
    // The target is made only after the source rows exist; an empty error() means it is ready to
    // use.
    m_book = std::make_unique<TestBook>();
    QVERIFY2(m_book->error().isEmpty(), qPrintable(m_book->error()));
    m_target = m_book->connection();
}

void TestBookCopy::cleanup()
{
    // Released in reverse order of creation: the target pointer goes before the book that owns it,
    // and the folder goes after the connections whose files lie in it.
    m_target = nullptr;
    m_book.reset();
    m_source.reset();
    m_dir.reset();
}

// A table added to the layout and forgotten in the copy would be lost on the way.
void TestBookCopy::everyTableOfABookIsCopied()
{
    Query q(m_target);
    // The server lists base tables of the current schema, while the file engine lists
    // sqlite_master tables except its own sqlite_ tables.
    q.setSql(TestOnServer() ? u"select table_name from information_schema.tables "
                               "where table_schema = current_schema() and table_type = 'BASE TABLE'"_s
                             : u"select name from sqlite_master where type = 'table' and name not like 'sqlite_%'"_s);
    q.Open();
    QStringList tables;
    for (int r = 0; r < q.RecordCount(); ++r)
        tables << q.value(r, 0).toString().toLower();
    QStringList copied;
    for (const QString &table : BookCopy::Tables())
        copied << table.toLower();
    // Both lists are sorted, so only the set of names is compared, not their order.
    copied.sort();
    tables.sort();
    QCOMPARE(copied, tables);
}

void TestBookCopy::copyHasTheBooksRowsAndDueList()
{
    const QList<BookCopy::TableFigures> before = figures(m_source.get());
    // The target must differ from the source at the start; otherwise equal figures after the copy
    // would prove nothing.
    QVERIFY(before != figures(m_target));
    QList<std::pair<qint64, qint64>> steps;
    // Each progress report is recorded, and returning true lets the copy go on.
    BookCopy::Copy(m_source.get(), m_target, [&](qint64 done, qint64 total) {
        steps << std::pair{done, total};
        return true;
    });
    QCOMPARE(figures(m_target), before);
    QVERIFY(!steps.isEmpty());
    // The progress must start at 0 and end with done equal to total.
    QCOMPARE(steps.first().first, 0);
    QCOMPARE(steps.last().first, steps.last().second);

    // The copy's due list is the book's, row for row.
    auto due = [](Connection *c) {
        DueList list;
        list.PeriodBegin = QDate(2025, 1, 1);
        list.PeriodEnd = QDate(2025, 12, 31);
        list.RefreshDueList(c);
        return list;
    };
    const DueList a = due(m_source.get());
    const DueList b = due(m_target);
    // The sample must give more than 100 rows, so the row-by-row check covers a real list.
    QVERIFY(a.RecordCount() > 100);
    QCOMPARE(b.RecordCount(), a.RecordCount());
    QCOMPARE(b.OpeningBalance(), a.OpeningBalance());
    QCOMPARE(b.EndingBalance(), a.EndingBalance());
    for (int r = 0; r < a.RecordCount(); ++r) {
        QCOMPARE(b.rows().at(r).Date, a.rows().at(r).Date);
        QCOMPARE(b.rows().at(r).Balance, a.rows().at(r).Balance);
        QCOMPARE(b.rows().at(r).Status, a.rows().at(r).Status);
    }
}

// Each row gives the statements run on the target before the copy, the callback call at which to
// cancel (-1 never), and text the error must contain.
void TestBookCopy::failureLeavesTheTargetAsItWas_data()
{
    QTest::addColumn<QStringList>("breakTarget");
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<QString>("message");
    // The last table cannot take the rows: everything before it goes back too.
    QTest::newRow("a table of the target refuses the rows")
        << QStringList{u"drop table Contract_role"_s, u"create table Contract_role (IncID INTEGER)"_s} << -1
        << u"Contract_role"_s;
    // With cancelAt 1, the first callback call returns true (0 != 1) and the second returns false.
    QTest::newRow("cancelled after the first part") << QStringList() << 1 << BookCopy::CancelledText();
    QTest::newRow("cancelled before anything") << QStringList() << 0 << BookCopy::CancelledText();
    // The rows below use SQLite trigger syntax and rowid, so they apply only to file books.
    if (TestOnServer())
        return;
    // Triggers stand in for a target that stores something else than it was given.
    QTest::newRow("rows lost on the way")
        << QStringList{u"create trigger lose after insert on units begin "
                       "delete from units where rowid = new.rowid; end"_s}
        << -1 << u"The copy of units holds 0 rows instead of 10; nothing was copied."_s;
    // Adding 0.0001 to IncID 3 changes only the fourth decimal, and the amount check must still
    // catch it.
    QTest::newRow("an amount changed on the way")
        << QStringList{u"create trigger bump after insert on xt_td_Payment when new.IncID = 3 begin "
                       "update xt_td_Payment set Amount = Amount + 0.0001 where IncID = new.IncID; end"_s}
        << -1 << u"The amounts of the copy of xt_td_Payment do not add up to the book's; nothing was copied."_s;
    QTest::newRow("a text changed on the way")
        << QStringList{u"create trigger rename after insert on xt_td_Contact begin "
                       "update xt_td_Contact set last = 'Brien' where ContactID = new.ContactID; end"_s}
        << -1 << u"The copy of xt_td_Contact differs from the book's rows; nothing was copied."_s;
}

void TestBookCopy::failureLeavesTheTargetAsItWas()
{
    QFETCH(QStringList, breakTarget);
    QFETCH(int, cancelAt);
    QFETCH(QString, message);
    // Contract_role needs a row for its copy to fail.
    m_source->Execute(u"insert into Contract_role (合同编码, 合同序号, 条款序号, 条款名称, 条款内容) "
                      "values (1, 1, '一', '标的', '内容')"_s);
    for (const QString &sql : breakTarget)
        m_target->Execute(sql);
    // These figures are taken after breaking the target and before the copy, so they describe the
    // target as it was.
    const QList<BookCopy::TableFigures> before = figures(m_target);
    int calls = 0;
    try {
        // calls++ != cancelAt compares the call's index before counting it; with -1 it is never
        // equal, so only the broken target can stop the copy.
        BookCopy::Copy(m_source.get(), m_target, [&](qint64, qint64) { return calls++ != cancelAt; });
        QFAIL("the copy went through");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
    // After any failure or cancel, every table of the target has the figures it had before.
    QCOMPARE(figures(m_target), before);
}

void TestBookCopy::differentLayoutsAreRefused()
{
    if (TestOnServer())
        QSKIP("a server book's layout is set by its schema's comment; the file book shows the check");
    // The layout number of the file target is set to 1, so it no longer matches the source's
    // CurrentVersion.
    m_target->Execute(u"PRAGMA user_version = 1"_s);
    const QList<BookCopy::TableFigures> before = figures(m_target);
    try {
        BookCopy::Copy(m_source.get(), m_target);
        QFAIL("books of different layouts were copied");
    } catch (const DbError &e) {
        // The message names the source's layout first and the target's second.
        QCOMPARE(e.text(), u"The books have different layouts (%1 and 1); open both with this program first."_s.arg(
                               BookSchema::CurrentVersion));
    }
    QCOMPARE(figures(m_target), before);
}

// From the test's engine into a new file book: the same rows as the sample's,
// and new rows are numbered after the copied ones.
void TestBookCopy::copiedBackToAFile()
{
    // Round trip: the sample goes into the target, then the target goes into Back.tqx, a copy of
    // the blank book.
    BookCopy::Copy(m_source.get(), m_target);
    QVERIFY(QFile::copy(m_dir->path() + u"db/Blank.tqx"_s, m_dir->path() + u"db/Back.tqx"_s));
    const std::unique_ptr<Connection> back = open(u"Back.tqx"_s);
    BookCopy::Copy(m_target, back.get());
    // After two copies, the file book's figures still equal the sample's.
    QCOMPARE(figures(back.get()), figures(m_source.get()));

    // On both copies a new group takes the sample's highest GroupID plus 1, so the key counters
    // continue after the copied rows.
    for (Connection *c : {m_target, back.get()}) {
        c->Execute(u"insert into xt_tc_Group (GroupName) values ('New')"_s);
        Query q(c);
        q.setSql(u"select max(GroupID), count(*) from xt_tc_Group"_s);
        q.Open();
        Query s(m_source.get());
        s.setSql(u"select max(GroupID) from xt_tc_Group"_s);
        s.Open();
        QCOMPARE(q.value(0, 0).toLongLong(), s.value(0, 0).toLongLong() + 1);
    }
}

// fileThere puts a file with the output name in place first; cancelAt 2 cancels at the third
// progress call.
void TestBookCopy::copyToANewFile_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("written") << false << -1;
    QTest::newRow("a file of that name stays") << true << -1;
    QTest::newRow("cancelled") << false << 2;
}

// The book on the test's engine into a new book file: whole and checked, or
// no file at all, and never over another file.
void TestBookCopy::copyToANewFile()
{
    QFETCH(bool, fileThere);
    QFETCH(int, cancelAt);
    BookCopy::Copy(m_source.get(), m_target);
    QTemporaryDir out;
    const QString file = out.filePath(u"Copy.tqx"_s);
    // Bytes that are not a book, so the test can check they are left unchanged.
    if (fileThere) {
        QFile other(file);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a book");
    }
    QString reason;
    int calls = 0;
    // Returns whether the file was written, and fills reason when it was not.
    const bool done
        = CopyBookToFile(m_target, file, &reason, [&](qint64, qint64) { return calls++ != cancelAt; });
    // Hidden files are counted too; the folder holds one file when the earlier file stayed or the
    // copy succeeded, and none otherwise.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), fileThere || done ? 1 : 0);
    if (fileThere) {
        QVERIFY(!done);
        QCOMPARE(reason, u"a file named \"Copy.tqx\" already exists"_s);
        QCOMPARE(ReadFileBytes(file), QByteArray("not a book"));
        return;
    }
    if (cancelAt >= 0) {
        QVERIFY(!done);
        QCOMPARE(reason, BookCopy::CancelledText());
        return;
    }
    // On success the new file is reopened, and its figures must equal the sample's, since the
    // target received exactly the sample's rows.
    QVERIFY2(done, qPrintable(reason));
    Connection copy;
    copy.setConnectionString(ConnectionStringForPath(file));
    copy.Open();
    QCOMPARE(figures(&copy), figures(m_source.get()));
}

// A new server book with the file book's rows; one that fails or is
// cancelled leaves no schema behind, and an existing one is not touched.
void TestBookCopy::copyToANewServerBook()
{
    // Runs only against the server engine.
    if (!TestOnServer())
        QSKIP("needs the test cluster: runs as tst_bookcopy_Pg");
    // The server address comes from the environment, and the schema name holds this process's id,
    // for example copy_4242.
    const ServerBookAddress fresh{qEnvironmentVariable("TELLMONT_PG_HOST"),
                                  qEnvironmentVariableIntValue("TELLMONT_PG_PORT"),
                                  qEnvironmentVariable("TELLMONT_PG_DATABASE"), qEnvironmentVariable("TELLMONT_PG_USER"),
                                  u"copy_%1"_s.arg(QCoreApplication::applicationPid())};
    // Counts pg_namespace entries with the schema's name through the target connection; exactly
    // one means the schema exists.
    auto schemaThere = [&] {
        Query q(m_target);
        q.setSql(u"select count(*) from pg_namespace where nspname = '%1'"_s.arg(fresh.schema));
        q.Open();
        return q.value(0, 0).toInt() == 1;
    };
    try {
        // The callback returns true only while done is 0, so the copy goes on after its first
        // report and is cancelled at the next one.
        CopyToServerBook(m_source.get(), fresh, QString(), QString(), [](qint64 done, qint64) { return done == 0; });
        QFAIL("a cancelled copy went through");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), BookCopy::CancelledText());
    }
    // The cancelled copy left no schema behind.
    QVERIFY(!schemaThere());

    // Empty strings are passed in both QString positions.
    CopyToServerBook(m_source.get(), fresh, QString(), QString());
    QVERIFY(schemaThere());
    Connection copy;
    copy.setConnectionString(ServerConnectionString(fresh));
    copy.Open();
    QCOMPARE(figures(&copy), figures(m_source.get()));

    // A second copy into an existing schema must be refused and must leave the first copy's rows
    // unchanged.
    try {
        CopyToServerBook(m_source.get(), fresh, QString(), QString());
        QFAIL("a second book went into the same schema");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(u"already exists"_s), qPrintable(e.text()));
    }
    QCOMPARE(figures(&copy), figures(m_source.get()));
    // The test's schema is removed so the cluster is left as it was found.
    ServerBook::Drop(&copy);
}

// A generated book of a thousand items of every frequency, with day rules
// and recorded occurrences, on the test's engine: its due list over ten
// years is the file book's, row for row, to the cent.
void TestBookCopy::thousandItemsOverTenYearsGiveTheSameDueList()
{
    // The sample's payments are replaced with 1000 generated items.
    m_source->Execute(u"delete from xt_td_Payment"_s);
    // The recursive CTE yields i = 1..1000. For i = 1, Amount is 7919 % 500000 / 100.0 + 0.0001 =
    // 79.1901, so the amounts reach the fourth decimal. Type alternates by i % 2, start dates
    // spread over 900 days from 2020-01-01, and end dates over 1500 days from 2026-01-01. Every
    // third item has an end, GroupID runs 1..5, and FrequencyID runs '01'..'10'. DayRule is 'L',
    // '2TUE' or empty by i % 4, and ShiftRule is 'B' every third item.
    m_source->Execute(
        u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, GroupID, FrequencyID, "
        "AccountID, DayRule, ShiftRule) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
        "select 'Item ' || i, ((i * 7919) % 500000) / 100.0 + 0.0001 * (i % 7), i % 2, "
        "date('2020-01-01', '+' || (i % 900) || ' days'), date('2026-01-01', '+' || (i % 1500) || ' days'), "
        "i % 3 = 0, 1 + i % 5, printf('%02d', 1 + i % 10), 1, "
        "case i % 4 when 0 then 'L' when 1 then '2TUE' else '' end, case i % 3 when 0 then 'B' else '' end "
        "from n"_s);
    // Every 50th item gets a recorded 'P' occurrence on its start date: paid three days later, one
    // more than its amount.
    m_source->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount, Note) "
                      "select IncID, DateBegin, 'P', date(DateBegin, '+3 days'), Amount + 1, 'late' "
                      "from xt_td_Payment where IncID % 50 = 0"_s);
    BookCopy::Copy(m_source.get(), m_target);
    auto due = [](Connection *c) {
        DueList list;
        list.PeriodBegin = QDate(2020, 1, 1);
        list.PeriodEnd = QDate(2029, 12, 31);
        // A starting balance of 1000.5 on 2019-12-01 is set on the list itself, the same for both
        // books.
        list.Start = {true, Money::fromString(u"1000.5"_s), QDate(2019, 12, 1)};
        list.RefreshDueList(c);
        return list;
    };
    const DueList file = due(m_source.get());
    const DueList copy = due(m_target);
    // The ten-year list must hold more than 10000 rows.
    QVERIFY(file.RecordCount() > 10000);
    QCOMPARE(copy.RecordCount(), file.RecordCount());
    QCOMPARE(copy.Income(), file.Income());
    QCOMPARE(copy.Expense(), file.Expense());
    QCOMPARE(copy.EndingBalance(), file.EndingBalance());
    // Stops at the first differing row and shows its index with the date, description and balance
    // of both rows.
    for (int r = 0; r < file.RecordCount(); ++r) {
        const DueRow &a = file.rows().at(r);
        const DueRow &b = copy.rows().at(r);
        if (a.Date != b.Date || a.Description != b.Description || a.Charge != b.Charge || a.Payment != b.Payment
            || a.Balance != b.Balance || a.Status != b.Status)
            QFAIL(qPrintable(u"row %1 differs: %2 %3 %4 / %5 %6 %7"_s.arg(r)
                                 .arg(a.Date.toString(Qt::ISODate), a.Description, a.Balance.toString(),
                                      b.Date.toString(Qt::ISODate), b.Description, b.Balance.toString())));
    }
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestBookCopy)
#include "tst_bookcopy.moc"
