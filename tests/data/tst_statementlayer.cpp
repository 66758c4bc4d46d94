// Every statement of the statement layer runs on the test's engine (a book
// file, and on the server run a server book) against a book with rows: a
// statement whose text one engine cannot run fails here, not in front of a user.
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/ServerBook.h"
#include "core/data/SqlDialect.h"
#include "core/statements/StatementCatalogue.h"
#include "pactoria/core/ClauseStatements.h"

#include "TestEngine.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(SqlClause)

namespace {

// One row in every table the statements read, with the keys the catalogue names.
void fill(Connection *c)
{
    c->Execute(u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, HasEnd, GroupID, FrequencyID) "
               "values (?, ?, ?, ?, ?, ?, ?)"_s,
               {u"Rent"_s, u"500.00"_s, u"0"_s, u"2026-03-01"_s, u"0"_s, 1, u"05"_s});
    c->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State) values (?, ?, ?)"_s,
               {1, u"2026-04-01"_s, u"S"_s});
    c->Execute(u"insert into xt_td_Contact ([first], [last]) values (?, ?)"_s, {u"Ann"_s, u"O'Brien"_s});
    c->Execute(u"insert into xt_tc_Account (AccountID, AccountName) values (?, ?)"_s, {u"0001"_s, u"A"_s});
    c->Execute(u"insert into product (产品名称, 型号) values (?, ?)"_s, {u"钢管"_s, u"X1"_s});
    c->Execute(u"insert into supplier (供方名称) values (?)"_s, {u"供方"_s});
    c->Execute(u"insert into customer (客户名称) values (?)"_s, {u"客户"_s});
    c->Execute(u"insert into Contract_role (合同编码, 合同序号, 条款序号, 条款名称, 条款内容) values (?, ?, ?, ?, ?)"_s,
               {1, 1, u"1"_s, u"名称"_s, u"内容"_s});
}

bool isRead(const SqlClause &s)
{
    return s.text.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive);
}

} // namespace

class TestStatementLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStatementRuns_data()
    {
        QTest::addColumn<SqlClause>("statement");
        for (const CataloguedStatement &c : BookStatementCatalogue())
            QTest::newRow(qPrintable(c.name)) << c.statement;
        for (const auto &[name, statement] : ClauseStatements::Catalogue())
            QTest::newRow(qPrintable(u"contract: "_s + name)) << statement;
    }

    void everyStatementRuns()
    {
        QFETCH(SqlClause, statement);
        QVERIFY(!statement.text.trimmed().isEmpty());
        QCOMPARE(statement.text.count(u'?'), statement.values.size());
        QCOMPARE(statement.serverText().count(u'?'), statement.values.size());
        TestBook book;
        QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
        Connection *c = book.connection();
        fill(c);
        // Writes are undone: every statement meets the same rows.
        Transaction transaction(c);
        try {
            if (isRead(statement)) {
                Query q(c);
                q.setSql(statement);
                q.Open();
                QVERIFY(q.Active());
            } else {
                QVERIFY(c->Execute(statement) >= 0);
            }
        } catch (const DbError &e) {
            QFAIL(qPrintable(u"%1\n%2"_s.arg(c->translate(statement), e.text())));
        }
    }

    // The server's first layout is the file's, table for table and column for column.
    void serverLayoutMatchesTheFiles()
    {
        const SqlDialect::Spellings file = SqlDialect::LayoutSpellings(ServerBook::FirstLayoutStatements());
        const SqlDialect::Spellings server = SqlDialect::LayoutSpellings(ServerBook::FirstServerLayoutStatements());
        QStringList fileTables = file.keys();
        QStringList serverTables = server.keys();
        fileTables.sort();
        serverTables.sort();
        QCOMPARE(serverTables, fileTables);
        for (const QString &table : std::as_const(fileTables)) {
            QStringList a = file.value(table).keys();
            QStringList b = server.value(table).keys();
            a.sort();
            b.sort();
            QCOMPARE(b, a);
        }
    }
};

QTEST_GUILESS_MAIN(TestStatementLayer)
#include "tst_statementlayer.moc"
