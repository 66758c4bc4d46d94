/*
 * Tests OccurrenceBook, which stores one state per item and due date in a test book. Save adds or
 * replaces a state and throws DbError for an incomplete one, ReadAll returns all states for lookup
 * by item and due date, CountOfItem counts one item's states, and Remove and RemoveAllOfItem
 * delete one state or all of an item's states. Each test opens a fresh book inside its own
 * TempProgramDir, and cleanup closes the session afterwards, so no state carries over between
 * tests or data rows.
 */
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Tdm.h"
#include "core/due/OccurrenceBook.h"
#include "TestEngine.h"
#include "TestLayout.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes the fields in aggregate order; actual date, amount and note default to empty, which a
// Skipped state needs.
OccurrenceState State(qint64 item, QDate due, OccurrenceState::Kind kind, QDate actual = {}, Money amount = {},
                      const QString &note = {})
{
    return {item, due, kind, actual, amount, note};
}

// States must attach to an existing item, and the smallest stored IncID is one.
qint64 FirstItem()
{
    return PeekBook(dm->adc, {u"select min(IncID) from xt_td_Payment"_s}).toLongLong();
}

} // namespace

class tst_OccurrenceBook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row, so each one starts without an open
    // session.
    void cleanup() { CloseSession(); }

    void savedStatesReadBack()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        const qint64 item = FirstItem();
        const QDate jan(2026, 1, 1), feb(2026, 2, 1);
        const Money paid = Money::fromString(u"1234.5678"_s);
        // The emoji is one character but two UTF-16 units, so the note is 204 characters long; a
        // cut counted in units would split the emoji.
        const QString longNote = QString(199, u'x') + u"\U0001F600"_s + u"tail"_s;
        OccurrenceBook::Save(dm->adc, State(item, jan, OccurrenceState::Paid, QDate(2026, 1, 3), paid, longNote));
        OccurrenceBook::Save(dm->adc, State(item, feb, OccurrenceState::Skipped));
        // A second save of one occurrence replaces its state.
        OccurrenceBook::Save(dm->adc, State(item, feb, OccurrenceState::Changed, feb, Money::fromString(u"7"_s)));

        // The count is two, not three, because the third save replaced the second month's state
        // instead of adding one.
        const OccurrenceStates all = OccurrenceBook::ReadAll(dm->adc);
        QCOMPARE(all.size(), 2);
        const OccurrenceState *p = all.find(item, jan);
        QVERIFY(p);
        QCOMPARE(p->State, OccurrenceState::Paid);
        QCOMPARE(p->ActualDate, QDate(2026, 1, 3));
        QCOMPARE(p->ActualAmount, paid);
        // Cut at 200 whole characters: the emoji is the 200th.
        QCOMPARE(p->Note, QString(199, u'x') + u"\U0001F600"_s);
        // The kind of the replacing save, Changed, is what reads back.
        QCOMPARE(all.find(item, feb)->State, OccurrenceState::Changed);
        QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, item), 2);
        // Stored as the date alone: ISO text in a file, a date on a server.
        const QString paidOn = u"select DueDate from xt_td_Occurrence where State = 'P'"_s;
        // A server returns the column as a date. The file is read directly through its path, and
        // there the date is text. Either way it must carry no time of day.
        if (TestOnServer())
            QCOMPARE(PeekBook(dm->adc, paidOn).toDate(), jan);
        else
            QCOMPARE(PeekScalar(dm->adc->databasePath(), paidOn).toString(), u"2026-01-01"_s);

        OccurrenceBook::Remove(dm->adc, item, jan);
        // Removing a state that is already gone raises no error; the count below shows that only
        // one removal took effect.
        OccurrenceBook::Remove(dm->adc, item, jan);
        QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, item), 1);
    }

    void incompleteStateIsRefused_data()
    {
        // The kind travels as an int and is cast back, so the column needs no meta type for the
        // Kind enum.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("actual");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule: Paid and Changed need an actual date and an amount above zero,
        // and Skipped must have neither. The expected text is the DbError message.
        QTest::newRow("paid without date") << int(OccurrenceState::Paid) << QDate() << u"5"_s
                                           << u"Enter the date it was paid or moved to."_s;
        QTest::newRow("changed to nothing") << int(OccurrenceState::Changed) << QDate(2026, 1, 2) << u"0"_s
                                            << u"Enter an amount above zero."_s;
        QTest::newRow("skipped with amount") << int(OccurrenceState::Skipped) << QDate() << u"5"_s
                                             << u"A skipped occurrence has no date or amount of its own."_s;
    }
    void incompleteStateIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QDate, actual);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        const qint64 item = FirstItem();
        const QDate due(2026, 1, 1);
        // A valid state is stored first, so the test can show that the refused save leaves it
        // untouched.
        OccurrenceBook::Save(dm->adc, State(item, due, OccurrenceState::Skipped));
        try {
            OccurrenceBook::Save(dm->adc, State(item, due, OccurrenceState::Kind(kind), actual,
                                                Money::fromString(amount)));
            // Reached only if Save did not throw.
            QFAIL("saved");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), message);
        }
        // The state before stays.
        QCOMPARE(OccurrenceBook::ReadAll(dm->adc).find(item, due)->State, OccurrenceState::Skipped);
    }

    void removingAllStatesOfAnItem()
    {
        TempProgramDir dir;
        QVERIFY(OpenTestBook());
        const qint64 item = FirstItem();
        OccurrenceBook::Save(dm->adc, State(item, QDate(2026, 1, 1), OccurrenceState::Skipped));
        OccurrenceBook::Save(dm->adc, State(item, QDate(2026, 2, 1), OccurrenceState::Skipped));
        // The next item's state must survive removing all states of the first item.
        OccurrenceBook::Save(dm->adc, State(item + 1, QDate(2026, 1, 1), OccurrenceState::Skipped));
        OccurrenceBook::RemoveAllOfItem(dm->adc, item);
        QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, item), 0);
        QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, item + 1), 1);
    }
};

QTEST_GUILESS_MAIN(tst_OccurrenceBook)
#include "tst_occurrencebook.moc"
