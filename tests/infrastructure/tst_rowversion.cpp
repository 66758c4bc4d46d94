#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/NextCode.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/due/DueBook.h"
#include "core/due/DueSchedule.h"
#include "core/due/OccurrenceBook.h"
#include "core/data/BookCopy.h"
#include "core/data/ConnectionString.h"
#include "TestEngine.h"
#include "TestLayout.h"
#include "TwoPeople.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// What one person does to item 1 of the sample after both have read it.
enum class Act { Edit, Delete };

// The delete of a list window: the version the list read is checked in the
// transaction that runs the delete.
void deleteItem(Connection *c, const QVariant &version)
{
    WriteTransaction transaction(c);
    RowVersion::CheckRowVersion(c, u"xt_td_Payment"_s, u"IncID"_s, u"1"_s, version);
    c->Execute(u"delete from xt_td_Payment where 1=1  and IncID=1"_s);
    transaction.commit();
}

// One person's editor on item 1, as read before either acted.
struct Reading
{
    std::unique_ptr<Query> row;
    QVariant listVersion;
};

Reading readItem(Connection *c)
{
    Reading r;
    r.row = std::make_unique<Query>(c);
    r.row->setSql(u"select * from xt_td_Payment where IncID=1"_s);
    r.row->Open();
    Query list(c);
    list.setSql(u"select * from xt_vd_Payment where IncID=1"_s);
    list.Open();
    r.listVersion = list.value(u"RowVersion"_s);
    return r;
}

void act(Reading &r, Act what, const QString &description)
{
    if (what == Act::Edit) {
        r.row->Edit();
        r.row->setValue(u"Description"_s, description);
        r.row->Post();
    } else {
        deleteItem(r.row->connection(), r.listVersion);
    }
}

} // namespace

class TestRowVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        const QString sample = m_dir->path() + u"db/Sample.tqx"_s;
        if (!TestOnServer()) {
            QVERIFY(OpenTwoPeople(sample, &m_people));
            m_connectionString = ConnectionStringForPath(sample);
            return;
        }
        // On the server: the sample's rows in a fresh server book.
        m_book = std::make_unique<TestBook>();
        QVERIFY2(m_book->error().isEmpty(), qPrintable(m_book->error()));
        Connection file;
        file.setConnectionString(ConnectionStringForPath(sample));
        file.Open();
        BookCopy::Copy(&file, m_book->connection());
        QVERIFY(OpenTwoPeopleWith(m_book->connectionString(), &m_people));
        m_connectionString = m_book->connectionString();
    }

    void cleanup()
    {
        m_people = {};
        m_book.reset();
        m_dir.reset();
    }

    // Both read item 1; the first acts and succeeds; the second acts on what
    // it read: refused with the text that tells what happened, and the book
    // keeps the first person's result.
    void secondActOnARowIsChecked_data()
    {
        QTest::addColumn<Act>("first");
        QTest::addColumn<Act>("second");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QVariant>("stored"); // the description kept; null: the row is gone
        QTest::newRow("edit-edit") << Act::Edit << Act::Edit << RowVersion::ChangedText() << QVariant(u"first"_s);
        QTest::newRow("edit-delete") << Act::Edit << Act::Delete << RowVersion::DeleteChangedText()
                                     << QVariant(u"first"_s);
        QTest::newRow("delete-edit") << Act::Delete << Act::Edit << RowVersion::DeletedText() << QVariant();
        QTest::newRow("delete-delete") << Act::Delete << Act::Delete << RowVersion::DeleteGoneText() << QVariant();
    }

    void secondActOnARowIsChecked()
    {
        QFETCH(Act, first);
        QFETCH(Act, second);
        QFETCH(QString, refusal);
        QFETCH(QVariant, stored);
        Reading one = readItem(m_people.first.get());
        Reading two = readItem(m_people.second.get());

        act(one, first, u"first"_s);
        try {
            act(two, second, u"second"_s);
            QFAIL("the second act was not refused");
        } catch (const RowConflict &e) {
            QCOMPARE(e.text(), refusal);
        }
        Query now(m_people.first.get());
        now.setSql(u"select Description, RowVersion from xt_td_Payment where IncID=1"_s);
        now.Open();
        QCOMPARE(now.IsEmpty(), stored.isNull());
        if (!stored.isNull()) {
            QCOMPARE(now.text(u"Description"_s), stored.toString());
            QCOMPARE(now.value(u"RowVersion"_s).toLongLong(), 1);
        }
    }

    // A writer that leaves the version alone (psql, the sqlite3 shell, a
    // program of the site's) still moves it on: the editor that read the row
    // before is refused, as for a change of another Tellmont.
    void outsideWriterIsCaught()
    {
        Reading one = readItem(m_people.first.get());
        QCOMPARE(m_people.second->Execute(u"update xt_td_Payment set Description = 'outside' where IncID = 1"_s), 1);
        one.row->Edit();
        one.row->setValue(u"Description"_s, u"mine"_s);
        try {
            one.row->Post();
            QFAIL("a save over an outside change went through");
        } catch (const RowConflict &e) {
            QCOMPARE(e.kind(), RowConflict::Changed);
        }
        Query now(m_people.first.get());
        now.setSql(u"select Description, RowVersion from xt_td_Payment where IncID=1"_s);
        now.Open();
        QCOMPARE(now.text(u"Description"_s), u"outside"_s);
        QCOMPARE(now.value(u"RowVersion"_s).toLongLong(), 1);
        // A writer that moves the version itself moves it once.
        m_people.second->Execute(u"update xt_td_Payment set Description = 'again', RowVersion = RowVersion + 1 "
                                 "where IncID = 1"_s);
        now.Requery();
        QCOMPARE(now.value(u"RowVersion"_s).toLongLong(), 2);
    }

    // After a save the editor holds the new version, so the same person can
    // save again; a refused save leaves the typed values pending.
    void savedRowKeepsItsVersion()
    {
        Reading one = readItem(m_people.first.get());
        Reading two = readItem(m_people.second.get());
        act(one, Act::Edit, u"first"_s);
        act(one, Act::Edit, u"first again"_s);
        QCOMPARE(one.row->value(u"RowVersion"_s).toLongLong(), 2);

        two.row->Edit();
        two.row->setValue(u"Description"_s, u"second"_s);
        QVERIFY_THROWS_EXCEPTION(RowConflict, two.row->Post());
        QCOMPARE(two.row->state(), Query::State::Edit);
        QCOMPARE(two.row->text(u"Description"_s), u"second"_s);
    }

    // Two people add an account at once and were shown the same code: both
    // rows are stored, under different codes.
    void twoInsertsWithTheSameCodeBothSucceed()
    {
        QStringList codes;
        std::unique_ptr<Query> rows[2];
        for (int n = 0; n < 2; ++n) {
            Connection *c = m_people.person(n + 1);
            Query max(c);
            max.setSql(u"select max(AccountID) from xt_tc_Account"_s);
            max.Open();
            rows[n] = std::make_unique<Query>(c);
            rows[n]->setSql(u"select * from xt_tc_account where 1=2 "_s);
            rows[n]->Open();
            rows[n]->Append();
            rows[n]->setValue(u"AccountID"_s, NextCodeAfter(max.value(0, 0).toString(), 4));
            rows[n]->setValue(u"AccountName"_s, u"person %1"_s.arg(n + 1));
        }
        QCOMPARE(rows[0]->text(u"AccountID"_s), rows[1]->text(u"AccountID"_s));
        try {
            for (auto &row : rows)
                codes << PostWithNextCode(row.get(), u"xt_tc_account"_s, u"AccountID"_s, 4, {});
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.text()));
        }
        QVERIFY(codes.at(0) != codes.at(1));
        Query stored(m_people.first.get());
        stored.setSql(u"select AccountID, AccountName, RowVersion from xt_tc_Account where AccountName like 'person %'"
                      " order by AccountID"_s);
        stored.Open();
        QCOMPARE(stored.RecordCount(), 2);
        QCOMPARE(stored.value(0, 0).toString(), codes.at(0));
        QCOMPARE(stored.value(1, 0).toString(), codes.at(1));
        QCOMPARE(rows[1]->value(u"RowVersion"_s).toLongLong(), 0);
    }

    // An occurrence recorded by someone else since the list was read is not
    // overwritten by a state chosen over the old list.
    void occurrenceRecordedMeanwhileIsKept()
    {
        const QDate due(2024, 1, 25);
        const OccurrenceState paid{1, due, OccurrenceState::Paid, due, Money::fromUnits(10000), {}};
        OccurrenceBook::SaveOver(m_people.second.get(), paid, nullptr);
        QVERIFY_THROWS_EXCEPTION(
            RowConflict, OccurrenceBook::SaveOver(m_people.first.get(), {1, due, OccurrenceState::Skipped, {}, {}, {}},
                                                  nullptr));
        const OccurrenceStates states = OccurrenceBook::ReadAll(m_people.first.get());
        QCOMPARE(states.find(1, due)->State, OccurrenceState::Paid);
        // Over what is stored now, the change goes through.
        OccurrenceBook::SaveOver(m_people.first.get(), {1, due, OccurrenceState::Skipped, {}, {}, {}},
                                 states.find(1, due));
        QCOMPARE(OccurrenceBook::ReadAll(m_people.second.get()).find(1, due)->State, OccurrenceState::Skipped);
    }

    // Putting an occurrence back to the schedule removes only the state that
    // was read: one recorded anew or removed meanwhile is left as it is stored.
    void occurrencePutBackOverWhatWasRead_data()
    {
        QTest::addColumn<int>("meanwhile"); // 0 nothing, 1 recorded anew, 2 put back
        QTest::addColumn<int>("refused");   // -1 none, else the RowConflict kind
        QTest::addColumn<bool>("storedAfter");
        QTest::newRow("as read") << 0 << -1 << false;
        QTest::newRow("recorded anew") << 1 << int(RowConflict::Changed) << true;
        QTest::newRow("already put back") << 2 << int(RowConflict::Deleted) << false;
    }
    void occurrencePutBackOverWhatWasRead()
    {
        QFETCH(int, meanwhile);
        QFETCH(int, refused);
        QFETCH(bool, storedAfter);
        const QDate due(2024, 1, 25);
        OccurrenceBook::SaveOver(m_people.first.get(), {1, due, OccurrenceState::Skipped, {}, {}, {}}, nullptr);
        const OccurrenceState seen = *OccurrenceBook::ReadAll(m_people.first.get()).find(1, due);
        const OccurrenceStates theirs = OccurrenceBook::ReadAll(m_people.second.get());
        if (meanwhile == 1)
            OccurrenceBook::SaveOver(m_people.second.get(), {1, due, OccurrenceState::Paid, due, Money::fromUnits(10000), {}},
                                     theirs.find(1, due));
        else if (meanwhile == 2)
            OccurrenceBook::RemoveOver(m_people.second.get(), *theirs.find(1, due));
        std::optional<RowConflict::Kind> kind;
        try {
            OccurrenceBook::RemoveOver(m_people.first.get(), seen);
        } catch (const RowConflict &conflict) {
            kind = conflict.kind();
        }
        QCOMPARE(kind ? int(*kind) : -1, refused);
        const OccurrenceStates now = OccurrenceBook::ReadAll(m_people.second.get());
        const OccurrenceState *after = now.find(1, due);
        QCOMPARE(after != nullptr, storedAfter);
        if (after)
            QCOMPARE(after->State, OccurrenceState::Paid);
    }

    // A check and the write after it are one step for everyone else: a second
    // writer of the same subject waits until the first has committed, also
    // where there is no row yet to lock.
    void writersOfOneSubjectWaitForEachOther()
    {
        WriteTransaction first(m_people.first.get());
        first.hold(u"StartingBalance"_s);
        std::atomic<bool> committed{false};
        std::atomic<bool> sawCommitted{false};
        QString failure;
        std::thread second([&] {
            try {
                Connection other;
                other.setConnectionString(m_connectionString);
                other.Open();
                WriteTransaction transaction(&other);
                transaction.hold(u"StartingBalance"_s);
                sawCommitted = committed.load();
                transaction.commit();
            } catch (const DbError &e) {
                failure = e.text();
            }
        });
        QThread::msleep(400);
        committed = true;
        first.commit();
        second.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(sawCommitted);
    }

    // A due list refreshed while someone else's save is under way reads the
    // book as it was before that save, whole; after it, the save whole.
    void dueListRefreshDuringASaveIsConsistent()
    {
        const QDate due(2024, 1, 25);
        DueList list;
        list.RefreshDueList(m_people.first.get());
        QVERIFY(!list.States.find(1, due));
        const StartingBalance before = list.Start;
        {
            WriteTransaction save(m_people.second.get());
            m_people.second->Execute(u"delete from xt_tc_Setting where Name like 'StartingBalance%'"_s);
            m_people.second->Execute(u"insert into xt_tc_Setting (Name, Value) values "
                                     "('StartingBalance', '123'), ('StartingBalanceDate', '2024-01-01')"_s);
            m_people.second->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State) "
                                     "values (1, '2024-01-25', 'S')"_s);
            list.RefreshDueList(m_people.first.get());
            QVERIFY(!list.States.find(1, due));
            QCOMPARE(list.Start.isSet, before.isSet);
            QCOMPARE(list.Start.amount, before.amount);
            save.commit();
        }
        list.RefreshDueList(m_people.first.get());
        QVERIFY(list.States.find(1, due));
        QVERIFY(list.Start.isSet);
        QCOMPARE(list.Start.amount, Money::fromUnits(1230000));
    }

    // The starting balance dialog saves over the value it showed only.
    void startingBalanceChangedMeanwhileIsKept()
    {
        const StartingBalance shown = ReadStartingBalance(m_people.first.get());
        const StartingBalance theirs{true, Money::fromUnits(5000000), QDate(2024, 2, 1)};
        WriteStartingBalance(m_people.second.get(), theirs, &shown);
        QVERIFY_THROWS_EXCEPTION(RowConflict, WriteStartingBalance(m_people.first.get(),
                                                                   StartingBalance{true, Money::fromUnits(1), QDate(2024, 3, 1)},
                                                                   &shown));
        QCOMPARE(ReadStartingBalance(m_people.first.get()).amount, theirs.amount);
    }

private:
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<TestBook> m_book;
    TwoPeople m_people;
    QString m_connectionString;
};

QTEST_GUILESS_MAIN(TestRowVersion)
#include "tst_rowversion.moc"
