// A book's layout on the engine the test runs on: made from the first layout
// and brought up to date by the one list of upgrade steps; a newer layout is
// refused untouched. On the server also what opening a server book refuses.
#include "TestEngine.h"

#include "core/data/BookOpening.h"
#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/ServerBook.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how a book's layout is created, upgraded and guarded, on whichever engine the test runs
// on. Each test builds a TestBook, stops at once if its error text is not empty, then reads
// through Connection and Query. scalar gives the first cell of a query's result, or a null
// QVariant when there are no rows. setVersion writes a layout number where the engine keeps it:
// the schema's comment on a server, user_version in a file. testServer reads a server address from
// TELLMONT_PG_* environment variables. The server-only tests skip themselves when TestOnServer()
// is false.
QVariant scalar(Connection *c, const QString &sql)
{
    Query q(c);
    q.setSql(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.value(0, 0);
}

void setVersion(Connection *c, int version)
{
    if (c->engine() == Connection::Engine::Server)
        c->Execute(u"comment on schema %1 is 'Tellmont book layout %2'"_s.arg(c->serverAddress().schema).arg(version));
    else
        c->Execute(u"PRAGMA user_version = %1"_s.arg(version));
}

ServerBookAddress testServer()
{
    ServerBookAddress a;
    a.host = qEnvironmentVariable("TELLMONT_PG_HOST");
    a.port = qEnvironmentVariableIntValue("TELLMONT_PG_PORT");
    a.database = qEnvironmentVariable("TELLMONT_PG_DATABASE");
    a.user = qEnvironmentVariable("TELLMONT_PG_USER");
    return a;
}

} // namespace

class TestServerBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows the first layout brings, in the tables of every version.
    void newBookIsCurrent_data()
    {
        // Each row pairs a query with the value it must return on a new book; both sides are
        // compared as text.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("frequencies") << u"select count(*) from xt_tc_Due"_s << QVariant(10);
        QTest::newRow("groups") << u"select count(*) from xt_tc_Group"_s << QVariant(5);
        // The first layout brings 10 units and 10 frequencies, so the counts match by design and
        // do not show one table copied into the other.
        QTest::newRow("units") << u"select count(*) from units"_s << QVariant(10);
        // Offset is bracketed because it is a reserved word; on a server the dialect turns
        // [Offset] into "offset".
        QTest::newRow("yearly offset") << u"select [Offset] from xt_tc_Due where FrequencyID = '10'"_s << QVariant(12);
        QTest::newRow("first group") << u"select GroupName from xt_tc_Group where GroupID = 1"_s
                                     << QVariant(u"Household"_s);
        // A count of 0 on an empty table still proves the table exists, because a query on a
        // missing table throws instead.
        QTest::newRow("settings table") << u"select count(*) from xt_tc_Setting"_s << QVariant(0);
        QTest::newRow("occurrences table") << u"select count(*) from xt_td_Occurrence"_s << QVariant(0);
        // count(DayRule) on the empty table only proves that the column exists: the query would
        // fail if an upgrade step had not added it.
        QTest::newRow("day rule column") << u"select count(DayRule) from xt_td_Payment"_s << QVariant(0);
        QTest::newRow("clause version column") << u"select count(RowVersion) from Contract_role"_s << QVariant(0);
    }

    void newBookIsCurrent()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        TestBook book;
        // The book's own error text is shown when building it failed, so the later checks never
        // run on a broken book.
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        QCOMPARE(BookSchema::Version(book.connection()), BookSchema::CurrentVersion);
        // Comparing as text lets a count of 10 match whatever integer type each engine returns.
        QCOMPARE(scalar(book.connection(), sql).toString(), value.toString());
    }

    // The steps' checks hold on both engines: an occurrence state must fit its values.
    void occurrenceChecksHold()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Connection *c = book.connection();
        // Every insert below targets the same six columns, so each call changes only the bound
        // values.
        const QString insert = u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount, Note) "
                               "values (?, ?, ?, ?, ?, ?)"_s;
        // Bound as the occurrence book binds them: dates and amounts as texts.
        c->Execute(insert, {1, u"2024-05-01"_s, u"P"_s, u"2024-05-02"_s, u"1.5"_s, u"paid"_s});
        // Refused: state S is given an actual date but no amount.
        QVERIFY_THROWS_EXCEPTION(DbError, c->Execute(insert, {1, u"2024-06-01"_s, u"S"_s, u"2024-06-02"_s,
                                                              QVariant(), QVariant()}));
        // Refused: a paid state whose amount is "0".
        QVERIFY_THROWS_EXCEPTION(DbError, c->Execute(insert, {1, u"2024-07-01"_s, u"P"_s, u"2024-07-01"_s,
                                                              u"0"_s, QVariant()}));
        // Refused: this row uses the same item and due date as the row that was stored.
        QVERIFY_THROWS_EXCEPTION(DbError, c->Execute(insert, {1, u"2024-05-01"_s, u"S"_s, QVariant(), QVariant(),
                                                              QVariant()}));
        Query q(c);
        q.setSql(u"select IncID, DueDate, State, ActualDate, ActualAmount, Note from xt_td_Occurrence"_s);
        q.Open();
        // A count of 1 shows that none of the three refused inserts left a row.
        QCOMPARE(q.RecordCount(), 1);
        // The date is bound as text but must come back as a QDate on both engines.
        QCOMPARE(q.value(u"DueDate"_s), QVariant(QDate(2024, 5, 1)));
        // The text "1.5" comes back as Money of 15000 units, so one whole amount is 10000 units.
        QCOMPARE(q.value(u"ActualAmount"_s), QVariant::fromValue(Money::fromUnits(15000)));
    }

    // A book of the first layout is brought up to date with its rows kept.
    void firstLayoutIsUpgraded()
    {
        TestBook book(TestBook::Layout::First);
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Connection *c = book.connection();
        // A book of the first layout reports version 0 before anything upgrades it.
        QCOMPARE(BookSchema::Version(c), 0);
        // The row uses only the first layout's columns, so it can be written before the upgrade.
        c->Execute(u"insert into xt_td_Payment (Description, Amount, Type, HasEnd, DateEnd, FrequencyID) "
                   "values ('Rent', 500, '0', '1', '2030-06-30', '05')"_s);
        // Opened as the program opens a book.
        Connection opened;
        opened.setConnectionString(book.connectionString());
        // OpenBook runs on a second Connection built from the same connection string, so the
        // upgrade happens the way the program opens a book.
        QVERIFY(!OpenBook(&opened).cancelled);
        // From here on, every check reads through the connection that did the upgrade.
        c = &opened;
        QCOMPARE(BookSchema::Version(c), BookSchema::CurrentVersion);
        Query q(c);
        q.setSql(u"select * from xt_vd_Payment"_s);
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        // The view turns the stored codes into words: Type '0' reads as Expense and FrequencyID
        // '05' as Monthly.
        QCOMPARE(q.value(u"Kind"_s), QVariant(u"Expense"_s));
        QCOMPARE(q.value(u"Ends"_s), QVariant(QDate(2030, 6, 30)));
        QCOMPARE(q.value(u"Frequency"_s), QVariant(u"Monthly"_s));
        // The row that existed before the upgrade gets an empty DayRule, not null.
        QCOMPARE(scalar(c, u"select DayRule from xt_td_Payment"_s), QVariant(u""_s));
    }

    void newerLayoutIsRefusedUntouched()
    {
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Connection *c = book.connection();
        // Stores a layout number one above the newest this program knows.
        setVersion(c, BookSchema::CurrentVersion + 1);
        // The row count is taken before the upgrade attempt, so the check at the end shows nothing
        // was rebuilt.
        const QVariant tables = scalar(c, u"select count(*) from xt_tc_Due"_s);
        try {
            BookSchema::Upgrade(c);
            QFAIL("a newer layout was taken");
        } catch (const DbError &e) {
            // The message names both layout numbers. With CurrentVersion at N it reads "layout
            // N+1; this program knows up to N".
            QCOMPARE(e.text(), u"The book was made by a newer version of the program (layout %1; this program knows "
                               "up to %2). It was not changed; open it with the newer program."_s
                                   .arg(BookSchema::CurrentVersion + 1)
                                   .arg(BookSchema::CurrentVersion));
        }
        // The refused book keeps its newer number, so a newer program can still open it.
        QCOMPARE(BookSchema::Version(c), BookSchema::CurrentVersion + 1);
        QCOMPARE(scalar(c, u"select count(*) from xt_tc_Due"_s), tables);
    }

    // Opening a server book: each wrong part of its address is told, nothing is made.
    void serverRefusals_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("message");
        // The schema is wrong in every row. Each later row also breaks the database or the host,
        // so the message shows which part failed first.
        QTest::newRow("no schema") << u"schema"_s << u"no such schema"_s;
        QTest::newRow("no database") << u"database"_s << u"Cannot connect to database 'no_such_db'"_s;
        // Only the generic prefix is checked: with no server, no database name can be reported.
        QTest::newRow("no server") << u"host"_s << u"Cannot connect to database"_s;
    }

    void serverRefusals()
    {
        if (!TestOnServer())
            QSKIP("a server book's address");
        QFETCH(QString, part);
        QFETCH(QString, message);
        ServerBookAddress a = testServer();
        a.schema = u"no_such_book"_s;
        if (part == u"database"_s)
            a.database = u"no_such_db"_s;
        if (part == u"host"_s)
            a.host = QDir::tempPath() + u"/no-server-here"_s;
        Connection c;
        c.setConnectionString(ServerConnectionString(a));
        QCOMPARE(c.engine(), Connection::Engine::Server);
        try {
            c.Open();
            QFAIL("opened");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        // A refused open leaves the connection closed.
        QVERIFY(!c.Connected());
    }

    // A new book never takes a schema that is there: the book in it stays as it was.
    void existingSchemaIsNotTaken()
    {
        if (!TestOnServer())
            QSKIP("a server book's schema");
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        // Leaves 1 group of the 5 the first layout brings. If Create rebuilt the schema, the count
        // would be back at 5.
        book.connection()->Execute(u"delete from xt_tc_Group where GroupID > 1"_s);
        Connection second;
        second.setConnectionString(book.connectionString());
        QVERIFY_THROWS_EXCEPTION(DbError, ServerBook::Create(&second));
        // The refused Create leaves the second connection closed.
        QVERIFY(!second.Connected());
        QCOMPARE(scalar(book.connection(), u"select count(*) from xt_tc_Group"_s).toInt(), 1);
        QCOMPARE(BookSchema::Version(book.connection()), BookSchema::CurrentVersion);
    }

    // Statements run in the book's schema and are stopped when they take too long.
    void sessionIsSetUp()
    {
        if (!TestOnServer())
            QSKIP("a server session");
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Connection *c = book.connection();
        // The session's search path is the book's schema, so unqualified table names resolve
        // inside it.
        QCOMPARE(scalar(c, u"select current_schema()"_s).toString(), c->serverAddress().schema);
        // The session's statement timeout is thirty seconds.
        QCOMPARE(scalar(c, u"show statement_timeout"_s).toString(), u"30s"_s);
        QCOMPARE(scalar(c, u"show default_transaction_read_only"_s).toString(), u"off"_s);

        // A read-only book is read-only for the server as well, not only for the program.
        Connection reader;
        reader.setConnectionString(book.connectionString());
        // Read-only has to be set before Open, so the server session starts read-only.
        reader.setReadOnly(true);
        reader.Open();
        QCOMPARE(scalar(&reader, u"show default_transaction_read_only"_s).toString(), u"on"_s);
        // The read-only session can still read all 5 groups.
        QCOMPARE(scalar(&reader, u"select count(*) from xt_tc_Group"_s).toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(TestServerBook)
#include "tst_serverbook.moc"
