/*
 * Tests the session layer: building and parsing connection strings, opening a book with
 * OpenSession and what a failed open shows, and the Query class with its field types, Locate,
 * sorting, bookmarks, Append, Edit, Post and Cancel, the RunSql modes, and how it behaves when
 * Requery fails or the session is closed. Each test first creates a TempProgramDir, so it runs
 * against a fresh program folder with its db folder. Most tests then open a book with OpenTestBook
 * and work through the global dm and its adc connection. Tests that need a second writer open
 * their own Connection on the same connection string.
 */
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/values/Money.h"
#include "core/base/ProgramDir.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectionString()
    {
        TempProgramDir dir;
        // The built string puts the book in the db folder directly under the program folder;
        // dir.path() already ends with a separator, so "db/" is simply appended to it.
        const QString text = BuildConnectionString(u"Home.tqx"_s);
        QCOMPARE(text, u"Provider=Microsoft.Jet.OLEDB.4.0;User ID=admin;Data Source="_s + dir.path()
                           + u"db/Home.tqx;Mode=ReadWrite;Jet OLEDB:Database Password=kpw794;"_s);
        QVERIFY(text.endsWith(u"db/Home.tqx;Mode=ReadWrite;Jet OLEDB:Database Password=kpw794;"_s));
        // Parsing gives back each part that was built, so the two functions are inverses for this
        // string.
        const ConnectionStringParts parts = ParseConnectionString(text);
        QCOMPARE(parts.provider, u"Microsoft.Jet.OLEDB.4.0"_s);
        QCOMPARE(parts.userId, u"admin"_s);
        QCOMPARE(parts.dataSource, dir.path() + u"db/Home.tqx"_s);
        QCOMPARE(parts.mode, u"ReadWrite"_s);
        QCOMPARE(parts.password, u"kpw794"_s);
        // The default string is the one built for Account.tqx.
        QCOMPARE(RegistryConnectionString(), BuildConnectionString(u"Account.tqx"_s));
        // Keys compare without regard to case; blanks in the path survive.
        const auto other = ParseConnectionString(u"data source=/x/my book.tqx;JET OLEDB:DATABASE PASSWORD=p;"_s);
        QCOMPARE(other.dataSource, u"/x/my book.tqx"_s);
        QCOMPARE(other.password, u"p"_s);
    }

    void connectOpensTheBookAndSetsTheString()
    {
        TempProgramDir dir;
        MessageRecorder messages;
        // A successful open connects dm->adc, stores the built string in CurrentConnectionString,
        // shows no message and asks for no termination.
        QVERIFY(OpenSession(u"Sample.tqx"_s));
        QVERIFY(dm && dm->adc->Connected());
        QCOMPARE(CurrentConnectionString, BuildConnectionString(u"Sample.tqx"_s));
        QCOMPARE(messages.count(), 0);
        QVERIFY(!TerminationRequested());
    }

    void connectFailureShowsErrorAndRequestsTermination_data()
    {
        // Each row is a file that cannot be opened as a book: one that is missing, one that is
        // empty, one holding plain text, and one with a 16-byte SQLite file header followed by
        // junk bytes.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("not a database") << QByteArray("This is a letter, not an account book.\n").repeated(200) << true;
        QTest::newRow("empty header of a damaged book") << QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x7f') << true;
    }

    void connectFailureShowsErrorAndRequestsTermination()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        TempProgramDir dir;
        MessageRecorder messages;
        const QString file = dir.path() + u"db/Broken.tqx"_s;
        if (create) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // A sentinel value, so the test can show that a failed open leaves the current string
        // unchanged.
        CurrentConnectionString = u"before"_s;
        QVERIFY(!OpenSession(u"Broken.tqx"_s));
        QVERIFY(TerminationRequested());
        // The termination request is cleared right after it is checked, so later tests start
        // without it.
        ResetTermination();
        QCOMPARE(messages.count(), 1);
        const MessageRequest m = messages.messages().first();
        // Exactly one message is shown: it starts with "Error Message:" and two carriage returns,
        // has some reason after that, contains no line feed, and uses an information icon with no
        // owner window.
        QVERIFY2(m.text.startsWith(u"Error Message:\r\r"_s), qPrintable(m.text));
        QVERIFY(m.text.size() > u"Error Message:\r\r"_s.size());
        QVERIFY(!m.text.contains(u'\n'));
        QCOMPARE(m.caption, u"Message"_s);
        QCOMPARE(m.icon, QMessageBox::Information);
        QCOMPARE(m.owner, nullptr);
        QCOMPARE(CurrentConnectionString, u"before"_s);
        // The file is left as it was: a failed open never creates or changes a book.
        QCOMPARE(QFile::exists(file), create);
        if (create) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    void queryTypesLocateAndSort()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
        Connection *adc = dm->adc;
        // Four payments in IncID order: rent, salary, Bonus and apples. Salary and Bonus have the
        // same amount, so the sort below falls through to its second key.
        adc->Execute(u"insert into xt_tc_Group(GroupID,GroupName) values (100,'Home')"_s);
        adc->Execute(u"insert into xt_td_Payment(Description,Amount,Type,DateBegin,DateEnd,HasEnd,GroupID,FrequencyID,AccountID) "
                                    "values ('rent',500,'0','2011-03-01','2011-03-01','0',100,'05',1),"
                                    "('salary',1234.5678,'1','2011-03-25','2012-01-31','1',100,'05',1),"
                                    "('Bonus',1234.5678,'1','2011-02-01','2011-02-01','1',100,'01',1),"
                                    "('apples',-2.5,'0','2011-03-01','2011-03-01','0',100,'02',1)"_s);
        Query q(adc);
        q.setSql(u"select * from xt_vd_Payment where 1=1  order by IncID"_s);
        q.Open();
        QCOMPARE(q.RecordCount(), 4);
        QCOMPARE(q.field(q.fieldIndex(u"IncID"_s)).type, FieldType::Integer);
        QCOMPARE(q.field(q.fieldIndex(u"amount"_s)).type, FieldType::Money);
        QCOMPARE(q.field(q.fieldIndex(u"DateBegin"_s)).type, FieldType::Date);
        QCOMPARE(q.field(q.fieldIndex(u"GroupName"_s)).type, FieldType::Text);
        QVERIFY(q.field(q.fieldIndex(u"Amount"_s)).isNumeric());
        QVERIFY(!q.field(q.fieldIndex(u"DateBegin"_s)).isNumeric());
        // Money keeps four decimals, so 1234.5678 is stored as 12345678 units.
        QCOMPARE(q.value(1, q.fieldIndex(u"Amount"_s)).value<Money>(), Money::fromUnits(12345678));
        QCOMPARE(q.value(0, q.fieldIndex(u"DateBegin"_s)).toDate(), QDate(2011, 3, 1));
        QCOMPARE(q.value(0, q.fieldIndex(u"GroupName"_s)).toString(), u"Home"_s);

        // Locate ignores case in both the field name and the value by default; RecNo is one-based,
        // so salary at row index 1 gives RecNo 2.
        QVERIFY(q.Locate(u"description"_s, u"SALARY"_s));
        QCOMPARE(q.RecNo(), 2);
        QVERIFY(!q.Locate(u"Description"_s, u"SALARY"_s, Qt::CaseSensitive));
        QVERIFY(!q.Locate(u"Description"_s, u"nothing"_s));
        // A failed Locate leaves the current record where it was.
        QCOMPARE(q.RecNo(), 2);
        QVERIFY(q.Locate(u"IncID"_s, 3));
        // IncID 3 is Bonus; the bookmark is taken before sorting so that it can be checked after
        // the sort is cleared.
        const Query::Bookmark mark = q.GetBookmark();

        // Several fields: amount descending, then description ascending (text without regard to case).
        q.setSort(u"Amount DESC ,Description ASC"_s);
        QStringList order;
        for (int r = 0; r < q.RecordCount(); ++r)
            order << q.value(r, q.fieldIndex(u"Description"_s)).toString();
        // Amount descending puts the two rows of 1234.5678 first, Bonus before salary because b
        // comes before s regardless of case, then rent at 500 and apples at -2.5.
        QCOMPARE(order, QStringList({u"Bonus"_s, u"salary"_s, u"rent"_s,
                                     u"apples"_s}));
        QCOMPARE(q.text(u"Description"_s), u"Bonus"_s); // the current row stays
        // By Type ascending, rent and apples come first because both have '0'. They tie on
        // DateBegin too, and rent stays ahead. Salary (2011-03-25) comes before Bonus (2011-02-01)
        // because dates are descending.
        q.setSort(u"Type ASC,DateBegin DESC "_s);
        order.clear();
        for (int r = 0; r < q.RecordCount(); ++r)
            order << q.value(r, q.fieldIndex(u"Description"_s)).toString();
        QCOMPARE(order, QStringList({u"rent"_s, u"apples"_s, u"salary"_s,
                                     u"Bonus"_s}));
        // An empty sort brings back the order of the select, so the first row is rent again.
        q.setSort(QString());
        QCOMPARE(q.value(0, 1).toString(), u"rent"_s);
        // The bookmark still finds Bonus after two sorts and a reset.
        QVERIFY(q.GotoBookmark(mark));
        QCOMPARE(q.text(u"Description"_s), u"Bonus"_s);

        q.Last();
        QVERIFY(!q.Eof());
        q.Next();
        QVERIFY(q.Eof());
        // Moving past the last record sets Eof but leaves RecNo on the last record, 4.
        QCOMPARE(q.RecNo(), 4);
    }

    // Each cell as stored (its declared type and the value SQLite keeps) read
    // into the field's type; null where the value does not convert.
    void cellsReadIntoTheFieldType_data()
    {
        // When declared is empty, the literal is selected as an expression, so the column has no
        // declared type and its type is taken from the value. Money values are in units of
        // 1/10000: 12 gives 120000, -249.63 gives -2496300, 0.1 + 0.2 gives exactly 3000, and
        // 0.00005 gives 1. Values outside Money's range read as null.
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QVariant>("expected");
        const QVariant none;
        QTest::newRow("integer") << u"INTEGER"_s << u"42"_s << QVariant(qlonglong(42));
        // Text in an INTEGER column reads as 0, not as null.
        QTest::newRow("integer, text") << u"INTEGER"_s << u"'abc'"_s << QVariant(qlonglong(0));
        QTest::newRow("integer, null") << u"INTEGER"_s << u"null"_s << none;
        QTest::newRow("float, whole") << u"FLOAT"_s << u"3"_s << QVariant(3.0);
        QTest::newRow("float") << u"FLOAT"_s << u"2.25"_s << QVariant(2.25);
        QTest::newRow("money, whole") << u"CURRENCY"_s << u"12"_s << QVariant::fromValue(Money::fromUnits(120000));
        QTest::newRow("money, real") << u"CURRENCY"_s << u"-249.63"_s << QVariant::fromValue(Money::fromUnits(-2496300));
        QTest::newRow("money, sum of reals") << u"CURRENCY"_s << u"0.1 + 0.2"_s << QVariant::fromValue(Money::fromUnits(3000));
        QTest::newRow("money, fifth decimal") << u"CURRENCY"_s << u"0.00005"_s << QVariant::fromValue(Money::fromUnits(1));
        QTest::newRow("money, text") << u"CURRENCY"_s << u"'12.5x'"_s << none;
        QTest::newRow("money, beyond") << u"CURRENCY"_s << u"1e300"_s << none;
        QTest::newRow("money, integer beyond") << u"CURRENCY"_s << u"9223372036854775807"_s << none;
        QTest::newRow("text") << u"VARCHAR(50)"_s << u"'Flat rent'"_s << QVariant(u"Flat rent"_s);
        QTest::newRow("text, non-ASCII") << u"VARCHAR(50)"_s << u"'房租 ü'"_s << QVariant(u"房租 ü"_s);
        QTest::newRow("text, empty") << u"VARCHAR(50)"_s << u"''"_s << QVariant(QString(u""_s));
        QTest::newRow("text, number") << u"TEXT"_s << u"7"_s << QVariant(u"7"_s);
        QTest::newRow("text, blob") << u"TEXT"_s << u"x'414243'"_s << QVariant(u"ABC"_s);
        QTest::newRow("text, null") << u"TEXT"_s << u"null"_s << none;
        QTest::newRow("boolean, 1") << u"BOOLEAN"_s << u"1"_s << QVariant(true);
        QTest::newRow("boolean, 0") << u"BOOLEAN"_s << u"0"_s << QVariant(false);
        // A BOOLEAN cell holding text with a leading blank still reads as true.
        QTest::newRow("boolean, text") << u"BOOLEAN"_s << u"' True'"_s << QVariant(true);
        QTest::newRow("date") << u"DATE"_s << u"'2011-03-01'"_s << QVariant(QDate(2011, 3, 1));
        QTest::newRow("date with time") << u"DATE"_s << u"'2011-03-01 10:20'"_s << QVariant(QDate(2011, 3, 1));
        // Dates that do not exist, year 0 and plain words read as null, while a date with a time
        // or with slashes keeps its day.
        QTest::newRow("date, no such day") << u"DATE"_s << u"'2011-02-30'"_s << none;
        QTest::newRow("date, year 0") << u"DATE"_s << u"'0000-01-01'"_s << none;
        QTest::newRow("date, other punctuation") << u"DATE"_s << u"'2011/03/01'"_s << QVariant(QDate(2011, 3, 1));
        QTest::newRow("date, text") << u"DATE"_s << u"'soon'"_s << none;
        QTest::newRow("datetime") << u"DATETIME"_s << u"'2011-03-01 10:20:30'"_s
                                  << QVariant(QDateTime(QDate(2011, 3, 1), QTime(10, 20, 30)));
        QTest::newRow("expression, date") << QString() << u"'2011-03-01'"_s << QVariant(QDate(2011, 3, 1));
        QTest::newRow("expression, text") << QString() << u"'no end'"_s << QVariant(u"no end"_s);
        QTest::newRow("expression, integer") << QString() << u"6 * 7"_s << QVariant(qlonglong(42));
        // Without a declared type, only text that reads as a valid date becomes a QDate; an
        // impossible day, a time part, or digits outside ASCII all stay text.
        QTest::newRow("expression, no such day") << QString() << u"'2011-02-30'"_s << QVariant(u"2011-02-30"_s);
        QTest::newRow("expression, date and time") << QString() << u"'2011-03-01 10:20'"_s
                                                   << QVariant(u"2011-03-01 10:20"_s);
        QTest::newRow("expression, ten characters") << QString() << u"'二〇一一-〇三-〇一'"_s
                                                    << QVariant(u"二〇一一-〇三-〇一"_s);
        QTest::newRow("expression, other digits") << QString() << u"'٢٠١١-٠٣-٠١'"_s << QVariant(u"٢٠١١-٠٣-٠١"_s);
    }

    void cellsReadIntoTheFieldType()
    {
        QFETCH(QString, declared);
        QFETCH(QString, literal);
        QFETCH(QVariant, expected);
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        Connection *adc = dm->adc;
        Query q(adc);
        // Selecting the literal directly gives the column no declared type.
        if (declared.isEmpty()) {
            q.setSql(u"select "_s + literal + u" as Cell"_s);
        } else {
            adc->Execute(u"create table Cells (Cell "_s + declared + u")"_s);
            adc->Execute(u"insert into Cells values ("_s + literal + u")"_s);
            q.setSql(u"select Cell from Cells"_s);
        }
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.field(0).name, u"Cell"_s);
        const QVariant v = q.value(0, 0);
        QCOMPARE(v.metaType(), expected.metaType());
        QCOMPARE(v.isNull(), expected.isNull());
        QCOMPARE(v, expected);
        // For strings, the test also checks whether the QString itself is null, so an empty cell
        // must read as an empty string that is not null.
        if (expected.typeId() == QMetaType::QString)
            QCOMPARE(v.toString().isNull(), expected.toString().isNull());
    }

    void failingStatementsGiveTheDatabaseText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing table") << u"select * from Nowhere"_s << u"no such table: Nowhere"_s;
        QTest::newRow("syntax") << u"select from"_s << uR"(near "from": syntax error)"_s;
        // The first row, abs(1), succeeds, and the overflow happens only when the second row is
        // computed; the test shows that an error raised partway through the rows still reaches the
        // caller with the database's text.
        QTest::newRow("at a later row") << u"select abs(v) from (select 1 as v union all select -9223372036854775807 - 1)"_s
                                        << u"integer overflow"_s;
    }

    void failingStatementsGiveTheDatabaseText()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        Query q(dm->adc);
        q.setSql(sql);
        try {
            q.Open();
            QFAIL("the statement did not fail");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), text);
        }
        // After the failure the query is left closed.
        QVERIFY(!q.Active());
    }

    void appendAndEditPostByKey()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
        Query q(dm->adc);
        // "where 1=2" gives the table's fields with no rows, so Append starts from an empty
        // result.
        q.setSql(u"select * from xt_td_payment where 1=2 "_s);
        q.Open();
        QVERIFY(q.IsEmpty());
        q.Append();
        // The apostrophe shows that Post escapes quotes in text values.
        q.setValue(u"Description"_s, u"it's rent"_s);
        q.setValue(u"Amount"_s, QVariant::fromValue(Money::fromString(u"500.10"_s)));
        q.setValue(u"Type"_s, u"0"_s);
        q.setValue(u"DateBegin"_s, QDate(2011, 3, 1));
        q.setValue(u"DateEnd"_s, QDate(2011, 3, 1));
        q.setValue(u"HasEnd"_s, u"0"_s);
        q.setValue(u"GroupID"_s, 7);
        q.setValue(u"FrequencyID"_s, u"05"_s);
        q.Post();
        // IncID is never set here; after Post the key the database chose is read back into the
        // row, and the query returns to Browse.
        const qlonglong id = q.value(u"IncID"_s).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(q.state(), Query::State::Browse);

        Query check(dm->adc);
        check.setSql(u"select * from xt_td_payment where IncID="_s + QString::number(id));
        check.Open();
        QCOMPARE(check.RecordCount(), 1);
        QCOMPARE(check.text(u"Description"_s), u"it's rent"_s);
        QCOMPARE(check.value(u"Amount"_s).value<Money>(), Money::fromUnits(5001000));
        QCOMPARE(check.value(u"DateBegin"_s).toDate(), QDate(2011, 3, 1));
        // A column never set on the appended row is stored as null.
        QVERIFY(check.value(u"AccountID"_s).isNull());

        check.Edit();
        check.setValue(u"Description"_s, u"rent"_s);
        check.setValue(u"DateEnd"_s, QDate(2012, 2, 29));
        check.Post();
        check.Requery();
        QCOMPARE(check.text(u"Description"_s), u"rent"_s);
        QCOMPARE(check.value(u"DateEnd"_s).toDate(), QDate(2012, 2, 29));
        // Edit changed only Description and DateEnd, so Amount keeps the value it was saved with.
        QCOMPARE(check.value(u"Amount"_s).value<Money>(), Money::fromUnits(5001000));

        // Cancel discards the pending row.
        q.Append();
        q.setValue(u"Description"_s, u"never"_s);
        q.Cancel();
        Query all(dm->adc);
        all.setSql(u"select * from xt_td_payment"_s);
        all.Open();
        // The cancelled append left nothing behind, so only the rent row exists.
        QCOMPARE(all.RecordCount(), 1);
    }

    void runSqlModes()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
        Query *q = dm->AQ_Query;
        // Mode 0 runs the statement without leaving the query open.
        dm->RunSql(q, u"insert into xt_tc_Group(GroupName) values ('Car')"_s, 0);
        QVERIFY(!q->Active());
        dm->RunSql(q, u"select * from xt_tc_Group"_s, 1);
        QVERIFY(q->Active());
        // The five groups of a new book and Car.
        QCOMPARE(q->RecordCount(), 6);
        // Mode 2 only stores the SQL; the query stays closed.
        dm->RunSql(q, u"select * from xt_tc_Due"_s, 2);
        QVERIFY(!q->Active());
        QCOMPARE(q->sql(), u"select * from xt_tc_Due"_s);
        // A failing statement in mode 1 throws and leaves the query closed.
        QVERIFY_THROWS_EXCEPTION(DbError, dm->RunSql(q, u"select * from no_such_table"_s, 1));
        QVERIFY(!q->Active());
    }

    void sessionSurvivesCloseAndReopen()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        Query q(dm->adc);
        q.setSql(u"select * from xt_tc_Group"_s);
        q.Open();
        const int groups = q.RecordCount();
        dm->adc->Close();
        // Once the connection is closed, Requery throws; after Connect opens the book again, the
        // same Query object reads the same rows.
        QVERIFY_THROWS_EXCEPTION(DbError, q.Requery());
        QVERIFY(dm->Connect(u"Sample.tqx"_s));
        q.Requery();
        QCOMPARE(q.RecordCount(), groups);
    }

    void failedRequeryKeepsTheRows()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        Connection *adc = dm->adc;
        adc->Execute(u"create table Fruit (ID integer primary key, Name text)"_s);
        adc->Execute(u"insert into Fruit(Name) values ('apple'),('cherry'),('banana')"_s);
        Query q(adc);
        q.setSql(u"select * from Fruit"_s);
        q.Open();
        // Sorting by name descending and moving to row 1 puts the query on banana, and the test
        // checks that a failed Requery keeps both the sort and the position.
        q.setSort(u"Name DESC"_s);
        q.setRow(1);
        const auto names = [&q] {
            QStringList list;
            for (int r = 0; r < q.RecordCount(); ++r)
                list << q.value(r, q.fieldIndex(u"Name"_s)).toString();
            return list;
        };
        const QStringList before = names();
        QCOMPARE(before, QStringList({u"cherry"_s, u"banana"_s, u"apple"_s}));
        QSignalSpy resets(&q, &Query::reset);

        // Renaming the table makes the next Requery fail.
        adc->Execute(u"alter table Fruit rename to Fruits"_s);
        try {
            q.Requery();
            QFAIL("Requery of a missing table did not throw");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(u"Fruit"_s), qPrintable(e.text()));
        }
        // A failed Requery keeps the query open in Browse, with its fields, rows, sort and current
        // row unchanged, and emits no reset signal.
        QVERIFY(q.Active());
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(q.fieldCount(), 2);
        QCOMPARE(names(), before);
        QCOMPARE(q.sort(), u"Name DESC"_s);
        QCOMPARE(q.row(), 1);
        QCOMPARE(q.text(u"Name"_s), u"banana"_s);
        QCOMPARE(resets.count(), 0);

        adc->Execute(u"alter table Fruits rename to Fruit"_s);
        adc->Execute(u"insert into Fruit(Name) values ('date')"_s);
        // A successful Requery emits one reset, applies the sort to the new rows so that date
        // comes first, and moves back to row 0.
        q.Requery();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(names(), QStringList({u"date"_s, u"cherry"_s, u"banana"_s, u"apple"_s}));
        QCOMPARE(q.row(), 0);
    }

    void queryOutlivingItsSessionFailsCleanly()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        Query closed(dm->adc);
        closed.setSql(u"select * from xt_tc_Group"_s);
        Query open(dm->adc);
        open.setSql(u"select * from xt_tc_Group"_s);
        open.Open();
        const int groups = open.RecordCount();
        QVERIFY(groups > 0);
        Query memory;
        // A query built with CreateDataSet never had a connection, so closing the session must not
        // affect it.
        memory.CreateDataSet({Field{u"Name"_s, FieldType::Text, {}}});

        CloseSession();
        // Closing the session detaches every query from its connection.
        QCOMPARE(open.connection(), nullptr);
        const auto errorOf = [](const std::function<void()> &call) {
            try {
                call();
            } catch (const DbError &e) {
                return e.text();
            }
            return QString();
        };
        const QString gone = u"The connection of the query is gone."_s;
        QCOMPARE(errorOf([&] { closed.Open(); }), gone);
        QCOMPARE(errorOf([&] { closed.ExecSql(); }), gone);
        // Every call that needs the database throws the same text, while the rows read earlier
        // stay readable and can still be edited locally.
        QCOMPARE(errorOf([&] { open.Requery(); }), gone);
        QCOMPARE(open.RecordCount(), groups);
        open.Edit();
        open.setValue(u"GroupName"_s, u"Renamed"_s);
        QCOMPARE(errorOf([&] { open.Post(); }), gone);

        // A query that never had a connection is not affected.
        memory.Append();
        memory.setValue(u"Name"_s, u"kept"_s);
        memory.Post();
        memory.Requery();
        QCOMPARE(memory.RecordCount(), 1);
        QCOMPARE(memory.text(u"Name"_s), u"kept"_s);
    }

    void postQuotesNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::newRow("column named like a keyword") << u"Orders"_s << u"ID"_s << u"order"_s;
        QTest::newRow("Offset") << u"Plan"_s << u"ID"_s << u"Offset"_s;
        QTest::newRow("blanks") << u"my table"_s << u"row no"_s << u"my note"_s;
        // The driver drops double quotes from column names of a result, so only the table has them.
        QTest::newRow("double quotes in the table") << u"odd \"t\" table"_s << u"row no"_s << u"order"_s;
    }

    void postQuotesNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, column);
        TempProgramDir dir;
        QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
        // Wraps a name in double quotes and doubles any quote inside it, which is how SQL quotes
        // identifiers.
        const auto quoted = [](QString name) { return u'"' + name.replace(u'"', u"\"\""_s) + u'"'; };
        dm->adc->Execute(u"create table %1 (%2 integer primary key, %3 text, Other text)"_s.arg(quoted(table),
                                                                                              quoted(key), quoted(column)));
        Query q(dm->adc);
        // The select names the table in brackets, while the insert and update that Post builds
        // must quote the table and column names on their own.
        q.setSql(u"select * from [%1]"_s.arg(table));
        q.Open();
        q.Append();
        q.setValue(column, u"first"_s);
        q.setValue(u"Other"_s, u"x"_s);
        q.Post();
        // The key is read back after the insert, and the following Edit writes through that key.
        const qlonglong id = q.value(key).toLongLong();
        QVERIFY(id > 0);
        q.Edit();
        q.setValue(column, u"second"_s);
        q.Post();

        Query check(dm->adc);
        check.setSql(u"select %1, Other from %2 where %3=%4"_s.arg(quoted(column), quoted(table), quoted(key)).arg(id));
        check.Open();
        QCOMPARE(check.RecordCount(), 1);
        QCOMPARE(check.value(0, 0).toString(), u"second"_s);
        QCOMPARE(check.value(0, 1).toString(), u"x"_s);
    }

    void postOfARowDeletedMeanwhileFails()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        Query q(dm->adc);
        // Mode 1 of RunSql opens the query on the one group that the other connection deletes
        // below.
        dm->RunSql(&q, u"select * from xt_tc_group where groupID=2"_s, 1);
        q.Edit();
        q.setValue(u"GroupName"_s, u"Wages"_s);
        // Another connection, as another program would, deletes the row.
        Connection other;
        other.setConnectionString(dm->adc->connectionString());
        other.Open();
        other.Execute(u"delete from xt_tc_group where groupID=2"_s);
        // The first Post is expected to throw; the second one repeats the attempt so that its text
        // can be checked against the text for a deleted row.
        QVERIFY_THROWS_EXCEPTION(DbError, q.Post());
        try {
            q.Post();
        } catch (const DbError &e) {
            QCOMPARE(e.text(), RowVersion::DeletedText());
        }
        // A refused Post keeps the query in Edit with the typed value still pending.
        QCOMPARE(q.state(), Query::State::Edit);
        QCOMPARE(q.text(u"GroupName"_s), u"Wages"_s);
    }

    void aFolderIsNotTakenForAMissingFile()
    {
        TempProgramDir dir;
        QVERIFY(QDir(dir.path() + u"db"_s).mkdir(u"Folder.tqx"_s));
        Connection connection;
        connection.setConnectionString(BuildConnectionString(u"Folder.tqx"_s));
        // A folder named like a book must be refused with a message saying it is a folder, rather
        // than being treated as a missing file.
        try {
            connection.Open();
            QFAIL("a folder was opened as a database");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(u"is a folder"_s), qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
