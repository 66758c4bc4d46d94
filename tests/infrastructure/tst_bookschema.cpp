/*
 * Tests BookSchema. The shipped books are at CurrentVersion. Older layouts, rebuilt from the
 * sample by makeVersion, are upgraded on open without an error, keep their old rows, and leave a
 * byte-identical backup named BackupName(book, old version). The file also checks the
 * occurrence-state rules, the refusal of newer books, and the rollback of a failed upgrade. A
 * read-only connection is not upgraded or changed. init sends session errors to g_error through
 * recordError, so each test can check what was reported.
 */
#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/base/ProgramDir.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestLayout.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

namespace {

// The last session error text, cleared in init.
QString g_error;
void recordError(const QString &text)
{
    g_error = text;
}

QByteArray digest(const QString &file)
{
    // The digest is the SHA-256 of the whole file; a file that cannot be opened gives an empty
    // array, which never equals a real digest.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList columns(const QString &view)
{
    Query q(dm->adc);
    // where 1=2 returns no rows but still gives the field list, so the names come back in column
    // order.
    dm->RunSql(&q, u"select * from "_s + view + u" where 1=2"_s, 1);
    QStringList names;
    for (const Field &f : q.fields())
        names << f.name;
    return names;
}

// Turns a copy of the current sample book back into the layout of an older
// version: 3 without the clauses' versions, 2 also without row versions, 1
// also without the occurrence states and day rules, 0 also without the
// settings table and the readable columns of the item list.
void makeVersion(const QString &fileName, int version, const QString &paymentView = u"view"_s)
{
    QVERIFY(OpenTestBook(fileName));
    // Version 3 uses LayoutThreeStatements, and versions 0 to 2 use LayoutTwoStatements before any
    // further steps.
    for (const QString &sql : version == 3 ? LayoutThreeStatements() : LayoutTwoStatements())
        dm->adc->Execute(sql);
    if (version >= 2) {
        dm->adc->Execute(u"PRAGMA user_version = %1"_s.arg(version));
        // VACUUM rebuilds the file after the changes, before the session is closed.
        dm->adc->Execute(u"VACUUM"_s);
        CloseSession();
        return;
    }
    dm->adc->Execute(u"DROP TABLE xt_td_Occurrence"_s);
    dm->adc->Execute(u"ALTER TABLE xt_td_Payment DROP COLUMN ShiftRule"_s);
    dm->adc->Execute(u"ALTER TABLE xt_td_Payment DROP COLUMN DayRule"_s);
    if (version == 0) {
        dm->adc->Execute(u"DROP VIEW xt_vd_Payment"_s);
        // "table" makes xt_vd_Payment a table instead of a view, which failedUpgradeIsRolledBack
        // uses to make the upgrade fail.
        if (paymentView == u"view"_s)
            dm->adc->Execute(u"CREATE VIEW xt_vd_Payment AS SELECT p.IncID AS IncID, p.Description AS Description, "
                             "p.Amount AS Amount, p.Type AS Type FROM xt_td_Payment p"_s);
        else
            dm->adc->Execute(u"CREATE TABLE xt_vd_Payment (IncID INTEGER)"_s);
        dm->adc->Execute(u"DROP TABLE xt_tc_Setting"_s);
    }
    dm->adc->Execute(u"PRAGMA user_version = %1"_s.arg(version));
    dm->adc->Execute(u"VACUUM"_s);
    CloseSession();
}

void makeVersion0(const QString &fileName, const QString &paymentView = u"view"_s)
{
    makeVersion(fileName, 0, paymentView);
}

// The columns of every table and view of the book, joined as a select list.
QHash<QString, QString> columnLists(Connection *c)
{
    Query names(c);
    names.setSql(u"select name from sqlite_master where type in ('table', 'view') and name not like 'sqlite_%'"_s);
    names.Open();
    QHash<QString, QString> lists;
    for (int r = 0; r < names.RecordCount(); ++r) {
        const QString table = names.value(r, 0).toString();
        Query q(c);
        // Reads only the column names; these are quoted so that names such as E-mail or Chinese
        // names can be used in a select list.
        q.setSql(u"select * from "_s + table + u" where 1=2"_s);
        q.Open();
        QStringList columns;
        for (const Field &f : q.fields())
            columns << u'"' + f.name + u'"';
        lists.insert(table, columns.join(u", "_s));
    }
    return lists;
}

// Every row of every table and view the given columns of a table excepted, as text.
QStringList contents(Connection *c, const QHash<QString, QString> &columnsOf = {})
{
    Query names(c);
    names.setSql(u"select name from sqlite_master where type in ('table', 'view') "
                 "and name not like 'sqlite_%' order by name"_s);
    names.Open();
    QStringList out;
    for (int r = 0; r < names.RecordCount(); ++r) {
        const QString table = names.value(r, 0).toString();
        Query q(c);
        // A table missing from columnsOf is read with *, so tables added by an upgrade add their
        // rows, if any, with every column.
        q.setSql(u"select "_s + columnsOf.value(table, u"*"_s) + u" from "_s + table);
        q.Open();
        for (int row = 0; row < q.RecordCount(); ++row) {
            QStringList cells{table};
            for (int col = 0; col < q.fields().size(); ++col)
                cells << q.value(row, col).toString();
            // Each row becomes one line: the table name, then the cells, joined by |.
            out << cells.join(u'|');
        }
    }
    // The lines are sorted, so row order does not affect the comparison.
    out.sort();
    return out;
}

} // namespace

class TestBookSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { g_error.clear(); SetSessionErrorSink(recordError); }
    void cleanup() { ResetTermination(); }

    void shippedBooksAreCurrent_data()
    {
        QTest::addColumn<QString>("book");
        QTest::newRow("blank") << u"Blank.tqx"_s;
        QTest::newRow("sample") << u"Sample.tqx"_s;
    }

    void shippedBooksAreCurrent()
    {
        QFETCH(QString, book);
        TempProgramDir dir;
        QVERIFY(OpenTestBook(book));
        QCOMPARE(BookSchema::Version(dm->adc), BookSchema::CurrentVersion);
        const QStringList names = columns(u"xt_vd_Payment"_s);
        // The view's last three columns must be Kind, Ends and RowVersion.
        QCOMPARE(names.mid(names.size() - 3), QStringList({u"Kind"_s, u"Ends"_s, u"RowVersion"_s}));
        // A book already current gets no backup.
        QVERIFY(!QFile::exists(BookSchema::BackupName(dm->adc->databasePath(), 0)));
    }

    // A book of the previous layout opens without a word, is brought up to
    // date, and a copy of it as it was stays beside it.
    void olderBookIsUpgraded()
    {
        TempProgramDir dir;
        makeVersion0(u"Sample.tqx"_s);
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        // The digest is taken before opening, so it describes the old file.
        const QByteArray before = digest(book);

        QVERIFY(OpenTestBook());
        QVERIFY(g_error.isEmpty());
        QCOMPARE(BookSchema::Version(dm->adc), BookSchema::CurrentVersion);
        Query q(dm->adc);
        dm->RunSql(&q, u"select Kind, Ends from xt_vd_Payment where IncID in (1, 3, 9) order by IncID"_s, 1);
        QCOMPARE(q.RecordCount(), 3);
        // Row 0 (IncID 1) reads as Income, and row 1 (IncID 3) as Expense.
        QCOMPARE(q.value(0, 0).toString(), u"Income"_s);
        QCOMPARE(q.value(1, 0).toString(), u"Expense"_s);
        QCOMPARE(q.value(0, 1).toString(), u"no end"_s);
        // IncID 1 has no end, while IncID 9 ends on 2029-04-30.
        QCOMPARE(q.value(2, 1), QVariant(QDate(2029, 4, 30)));
        // The settings table, dropped for version 0, is back and can be written.
        dm->adc->Execute(u"insert into xt_tc_Setting (Name, Value) values ('x', '1')"_s);
        CloseSession();

        QCOMPARE(digest(BookSchema::BackupName(book, 0)), before);
        // Opened again: nothing more to do, no second copy.
        QVERIFY(QFile::remove(BookSchema::BackupName(book, 0)));
        QVERIFY(OpenTestBook());
        CloseSession();
        QVERIFY(!QFile::exists(BookSchema::BackupName(book, 0)));
    }

    // A book of the layout before occurrence states: the copy beside it is the
    // old file byte for byte; the new table and columns are there, empty; the
    // rest reads as before.
    void version1BookGainsOccurrenceStates()
    {
        TempProgramDir dir;
        makeVersion(u"Sample.tqx"_s, 1);
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QByteArray before = digest(book);
        QStringList oldContents;
        QHash<QString, QString> oldColumns;
        {
            // A separate read-only connection captures the old rows and columns without a session.
            Connection c;
            c.setConnectionString(u"Data Source="_s + book + u";"_s);
            c.setReadOnly(true);
            c.Open();
            oldContents = contents(&c);
            oldColumns = columnLists(&c);
        }
        QVERIFY(!oldContents.isEmpty());

        QVERIFY(OpenTestBook());
        QVERIFY(g_error.isEmpty());
        QCOMPARE(BookSchema::Version(dm->adc), BookSchema::CurrentVersion);
        const QStringList payment = columns(u"xt_td_Payment"_s);
        QCOMPARE(payment.mid(payment.size() - 3), QStringList({u"DayRule"_s, u"ShiftRule"_s, u"RowVersion"_s}));
        QCOMPARE(columns(u"xt_td_Occurrence"_s), QStringList({u"IncID"_s, u"DueDate"_s, u"State"_s, u"ActualDate"_s,
                                                            u"ActualAmount"_s, u"Note"_s, u"RowVersion"_s}));
        Query rules(dm->adc);
        dm->RunSql(&rules, u"select count(*) from xt_td_Payment where DayRule <> '' or ShiftRule <> ''"_s, 1);
        // The new rule columns are empty for every existing item.
        QCOMPARE(rules.value(0, 0).toInt(), 0);
        // Reading only the old columns, every old row must come back unchanged.
        QStringList now = contents(dm->adc, oldColumns);
        QCOMPARE(now, oldContents);
        CloseSession();
        QCOMPARE(digest(BookSchema::BackupName(book, 1)), before);
    }

    // A book of layout 2 or 3: every row a window edits (from 3 on, the
    // contract clauses too) gets version 0 and the lists read it; nothing else
    // changes, and the old file stays beside it.
    void olderBookGainsRowVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("gaining");
        // From layout 2 every listed table and view gains RowVersion; from layout 3 only
        // Contract_role does.
        QTest::newRow("layout 2") << 2
                                  << QStringList{u"xt_tc_Group"_s, u"xt_td_Payment"_s, u"xt_td_Occurrence"_s,
                                                 u"xt_td_Contact"_s, u"xt_tc_Account"_s, u"product"_s,
                                                 u"supplier"_s, u"customer"_s, u"xt_vd_Payment"_s,
                                                 u"xt_vd_Contact"_s, u"xt_vc_Account"_s, u"Contract_role"_s};
        QTest::newRow("layout 3") << 3 << QStringList{u"Contract_role"_s};
    }

    void olderBookGainsRowVersions()
    {
        QFETCH(int, version);
        QFETCH(QStringList, gaining);
        TempProgramDir dir;
        makeVersion(u"Sample.tqx"_s, version);
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QByteArray before = digest(book);
        QStringList oldContents;
        QHash<QString, QString> oldColumns;
        {
            Connection c;
            c.setConnectionString(u"Data Source="_s + book + u";"_s);
            c.setReadOnly(true);
            c.Open();
            oldContents = contents(&c);
            oldColumns = columnLists(&c);
        }
        for (const QString &table : std::as_const(gaining))
            QVERIFY2(!oldColumns.value(table).contains(u"RowVersion"_s), qPrintable(table));
        // The sample has more than one clause row, so the contents check covers Contract_role
        // rows.
        QVERIFY(oldContents.filter(u"Contract_role|"_s).size() > 1);

        QVERIFY(OpenTestBook());
        QVERIFY(g_error.isEmpty());
        QCOMPARE(BookSchema::Version(dm->adc), BookSchema::CurrentVersion);
        for (const QString &table : std::as_const(gaining)) {
            QVERIFY2(columns(table).contains(u"RowVersion"_s), qPrintable(table));
            Query q(dm->adc);
            // Every gained RowVersion must be 0.
            dm->RunSql(&q, u"select count(*) from "_s + table + u" where RowVersion <> 0"_s, 1);
            QCOMPARE(q.value(0, 0).toInt(), 0);
        }
        QCOMPARE(columns(u"Contract_role"_s).last(), u"RowVersion"_s);
        QCOMPARE(contents(dm->adc, oldColumns), oldContents);
        CloseSession();
        QCOMPARE(digest(BookSchema::BackupName(book, version)), before);
    }

    // The table keeps one state per occurrence, and a state carries exactly
    // what it needs.
    void occurrenceStatesAreChecked_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("stored");
        // Stored states: 'S' with no date, amount or note; 'P' with a date and a positive amount;
        // 'C' with a date and an amount. The refused rows break one of these rules each.
        QTest::newRow("skipped") << u"(1, '2026-01-01', 'S', NULL, NULL, NULL)"_s << true;
        QTest::newRow("paid") << u"(1, '2026-01-01', 'P', '2026-01-03', 500, 'late')"_s << true;
        QTest::newRow("changed") << u"(1, '2026-01-01', 'C', '2026-01-01', 512.5, NULL)"_s << true;
        QTest::newRow("unknown state") << u"(1, '2026-01-01', 'X', NULL, NULL, NULL)"_s << false;
        QTest::newRow("skipped with amount") << u"(1, '2026-01-01', 'S', NULL, 5, NULL)"_s << false;
        QTest::newRow("paid without date") << u"(1, '2026-01-01', 'P', NULL, 500, NULL)"_s << false;
        QTest::newRow("paid nothing") << u"(1, '2026-01-01', 'P', '2026-01-03', 0, NULL)"_s << false;
        QTest::newRow("changed negative") << u"(1, '2026-01-01', 'C', '2026-01-03', -1, NULL)"_s << false;
    }
    void occurrenceStatesAreChecked()
    {
        QFETCH(QString, values);
        QFETCH(bool, stored);
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        bool ok = true;
        try {
            dm->adc->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount, Note) values "_s + values);
        } catch (const DbError &) {
            ok = false;
        }
        QCOMPARE(ok, stored);
        if (stored) {
            // A second state for the same occurrence is refused.
            QVERIFY_THROWS_EXCEPTION(DbError, dm->adc->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount, Note) values "_s + values));
        }
        CloseSession();
    }

    // Beside another program the book is read as it is, neither copied nor changed.
    void readOnlyBookIsLeftAsItIs()
    {
        TempProgramDir dir;
        makeVersion0(u"Sample.tqx"_s);
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QByteArray before = digest(book);
        {
            Connection c;
            c.setConnectionString(u"Data Source="_s + book + u";"_s);
            c.setReadOnly(true);
            c.Open();
            // Upgrade on a read-only connection leaves the version at 0; the digest check below
            // shows the file is untouched and no backup is made.
            BookSchema::Upgrade(&c);
            QCOMPARE(BookSchema::Version(&c), 0);
        }
        QCOMPARE(digest(book), before);
        QVERIFY(!QFile::exists(BookSchema::BackupName(book, 0)));
    }

    void newerBookIsRefusedUntouched()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        // The version is set one past the current one.
        dm->adc->Execute(u"PRAGMA user_version = %1"_s.arg(BookSchema::CurrentVersion + 1));
        CloseSession();
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QByteArray before = digest(book);

        QVERIFY(!OpenTestBook());
        // The session error must begin with the "Error Message:" heading and two carriage returns.
        QVERIFY2(g_error.startsWith(u"Error Message:\r\r"_s), qPrintable(g_error));
        QVERIFY2(g_error.contains(u"newer version of the program"_s), qPrintable(g_error));
        CloseSession();
        QCOMPARE(digest(book), before);
    }

    // A step that fails leaves the book as it was, at its old version.
    void failedUpgradeIsRolledBack()
    {
        TempProgramDir dir;
        makeVersion0(u"Sample.tqx"_s, u"table"_s);
        // With xt_vd_Payment made a table, the upgrade step fails and the open is refused.
        QVERIFY(!OpenTestBook());
        QVERIFY2(g_error.contains(u"DROP TABLE"_s, Qt::CaseInsensitive), qPrintable(g_error));
        CloseSession();

        Connection c;
        c.setConnectionString(u"Data Source="_s + dir.path() + u"db/Sample.tqx;"_s);
        c.Open();
        // After the failure the version is still 0 and xt_tc_Setting was not recreated, so the
        // earlier steps were undone.
        QCOMPARE(BookSchema::Version(&c), 0);
        Query q(&c);
        q.setSql(u"select count(*) from sqlite_master where name = 'xt_tc_Setting'"_s);
        q.Open();
        QCOMPARE(q.value(0, 0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBookSchema)
#include "tst_bookschema.moc"
