// Two people saving the contract clauses of one book: a clause someone else
// saved or deleted since it was read is not overwritten unseen.
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "pactoria/core/ContractClauses.h"
#include "TestEngine.h"
#include "TwoPeople.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

enum class Act { Edit, Delete };

QList<ContractClause> readClauses(Connection *c)
{
    Query q(c);
    return ReadContractClauses(&q, u"1"_s);
}

void writeClauses(Connection *c, QList<ContractClause> &clauses)
{
    Query q(c);
    WriteContractClauses(&q, clauses);
}

// The stored text and version of a clause; empty when it is gone.
QVariantList stored(Connection *c, const QString &id)
{
    Query q(c);
    q.setSql(u"select 条款内容, RowVersion from Contract_role where IncID="_s + id);
    q.Open();
    if (q.IsEmpty())
        return {};
    return {q.text(u"条款内容"_s), q.value(u"RowVersion"_s).toLongLong()};
}

} // namespace

class TestContractClauses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_book = std::make_unique<TestBook>();
        QVERIFY2(m_book->error().isEmpty(), qPrintable(m_book->error()));
        for (int n = 1; n <= 3; ++n)
            m_book->connection()->Execute(u"insert into Contract_role (合同编码, 合同序号, 条款序号, 条款名称, 条款内容) "
                                          "values (1, ?, ?, ?, ?)"_s,
                                          {n, u"第%1条"_s.arg(n), u"名称%1"_s.arg(n), u"内容%1"_s.arg(n)});
        QVERIFY(OpenTwoPeopleWith(m_book->connectionString(), &m_people));
    }

    void cleanup()
    {
        m_people = {};
        m_book.reset();
    }

    // Both read the clauses; the first changes or deletes the second clause;
    // the second person then saves all three over what they read: the first
    // clause is stored, the second refused with the text that tells what
    // happened and kept as the first person left it, the third not tried.
    void saveOverAClauseChangedMeanwhileIsRefused_data()
    {
        QTest::addColumn<Act>("first");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("edit-edit") << Act::Edit << RowVersion::ChangedText();
        QTest::newRow("delete-edit") << Act::Delete << RowVersion::DeletedText();
    }

    void saveOverAClauseChangedMeanwhileIsRefused()
    {
        QFETCH(Act, first);
        QFETCH(QString, refusal);
        QList<ContractClause> one = readClauses(m_people.first.get());
        QList<ContractClause> two = readClauses(m_people.second.get());
        QCOMPARE(two.size(), 3);
        const QString id = one.at(1).id;

        if (first == Act::Edit) {
            QList<ContractClause> mine{one.at(1)};
            mine[0].content = u"first"_s;
            writeClauses(m_people.first.get(), mine);
        } else {
            m_people.first->Execute(u"delete from Contract_role where IncID=?"_s, {id.toLongLong()});
        }
        for (ContractClause &c : two)
            c.content = u"second"_s;
        try {
            writeClauses(m_people.second.get(), two);
            QFAIL("the save over a clause changed meanwhile went through");
        } catch (const RowConflict &e) {
            QCOMPARE(e.text(), refusal);
        }
        Connection *c = m_people.first.get();
        QCOMPARE(stored(c, two.at(0).id), QVariantList({u"second"_s, 1LL}));
        QCOMPARE(stored(c, id), first == Act::Edit ? QVariantList({u"first"_s, 1LL}) : QVariantList());
        QCOMPARE(stored(c, two.at(2).id), QVariantList({u"内容3"_s, 0LL}));
        // The saved clause holds its new version, the refused one what was read.
        QCOMPARE(two.at(0).version, QVariant(1LL));
        QCOMPARE(two.at(1).version, QVariant(0LL));
    }

    // Each save of a changed clause moves its version on, and the saver's
    // list with it: the same person saves again without reading, the other
    // after reading. A clause saved as it was read is not written.
    void savesMoveTheVersionsOn()
    {
        QList<ContractClause> one = readClauses(m_people.first.get());
        Query q(m_people.first.get());
        one[2].content = u"first"_s;
        WriteContractClauses(&q, one);
        one[2].content = u"again"_s;
        WriteContractClauses(&q, one);
        QCOMPARE(one.at(0).version, QVariant(0LL));
        QCOMPARE(one.at(2).version, QVariant(2LL));
        QCOMPARE(stored(m_people.first.get(), one.at(0).id), QVariantList({u"内容1"_s, 0LL}));

        QList<ContractClause> two = readClauses(m_people.second.get());
        QCOMPARE(two.at(2).version, QVariant(2LL));
        QCOMPARE(two.at(2).content, u"again"_s);
        two[2].content = u"second"_s;
        writeClauses(m_people.second.get(), two);
        QCOMPARE(stored(m_people.first.get(), two.at(2).id), QVariantList({u"second"_s, 3LL}));
    }

    // Two people changing different clauses both succeed: a clause one of them
    // did not change is not written back over the other's newer text.
    void differentClausesChangedAtOnceAreBothKept()
    {
        QList<ContractClause> one = readClauses(m_people.first.get());
        QList<ContractClause> two = readClauses(m_people.second.get());
        one[0].content = u"first"_s;
        two[1].content = u"second"_s;
        writeClauses(m_people.first.get(), one);
        writeClauses(m_people.second.get(), two);
        Connection *c = m_people.first.get();
        QCOMPARE(stored(c, one.at(0).id), QVariantList({u"first"_s, 1LL}));
        QCOMPARE(stored(c, one.at(1).id), QVariantList({u"second"_s, 1LL}));
        QCOMPARE(stored(c, one.at(2).id), QVariantList({u"内容3"_s, 0LL}));
    }

    // A book opened without its upgrade has no versions: its clauses are
    // saved unchecked, as before.
    void bookWithoutVersionsSaves()
    {
        m_people = {};
        m_book->connection()->Execute(TestOnServer() ? u"DROP TRIGGER Contract_role_RowVersion ON Contract_role"_s
                                                     : u"DROP TRIGGER Contract_role_RowVersion"_s);
        m_book->connection()->Execute(u"ALTER TABLE Contract_role DROP COLUMN RowVersion"_s);
        // Connections opened on the book as it is now, not on the layout they read before.
        QVERIFY(OpenTwoPeopleWith(m_book->connectionString(), &m_people));
        QList<ContractClause> one = readClauses(m_people.first.get());
        QList<ContractClause> two = readClauses(m_people.second.get());
        QCOMPARE(one.size(), 3);
        QVERIFY(one.at(1).version.isNull());
        one[1].content = u"first"_s;
        two[1].content = u"second"_s;
        writeClauses(m_people.first.get(), one);
        writeClauses(m_people.second.get(), two);
        const QList<ContractClause> now = readClauses(m_people.first.get());
        QCOMPARE(now.at(1).content, u"second"_s);
        QVERIFY(now.at(1).version.isNull());
    }

private:
    std::unique_ptr<TestBook> m_book;
    TwoPeople m_people;
};

QTEST_GUILESS_MAIN(TestContractClauses)
#include "tst_contractclauses.moc"
