/*
 * Checks how recorded states reshape a monthly schedule. EffectiveOccurrences turns a window's
 * scheduled dates plus the stored states into shown rows that do or do not count. StatesDelta
 * gives the change those states make to the window's scheduled sum. february looks at one month
 * under one state each, deltaAgreesWithTheRows checks the two functions against each other over
 * every span of whole months, and storedStates covers the OccurrenceStates container and the
 * validity rules of a state. OnFirst serves as the schedule test, and FirstsIn lists the scheduled
 * dates in a window.
 */
#include "core/due/OccurrenceState.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A rent of 500 due on the 1st of every month of 2026.
const Money Rent = Money::fromUnits(500 * Money::Scale);

// Decides whether a date is on the schedule: only the 1st of a month in the rent's year, so states
// stored for the 15th are off it.
bool OnFirst(QDate d)
{
    return d.year() == 2026 && d.day() == 1;
}

// Starts at the 1st of begin's month and steps a month at a time. The check against begin drops
// that first date when the window starts mid-month. A window of one February gives exactly one
// date.
QList<QDate> FirstsIn(QDate begin, QDate end)
{
    QList<QDate> dates;
    for (QDate d(begin.year(), begin.month(), 1); d <= end; d = d.addMonths(1))
        if (d >= begin && OnFirst(d))
            dates << d;
    return dates;
}

// Every state belongs to item 1. The amount is given in whole units and scaled here, so the
// default 0 gives a zero Money.
OccurrenceState State(QDate due, OccurrenceState::Kind kind, QDate actual = {}, qint64 amount = 0)
{
    return {1, due, kind, actual, Money::fromUnits(amount * Money::Scale), QString()};
}

// One shown row, reduced to what the expectations need: the date, the amount in whole units, the
// status text, and whether the row counts.
struct Shown
{
    QDate date;
    qint64 amount;
    QString status; // empty: no state
    bool counts;
    // The defaulted comparison lets QCOMPARE compare whole lists of rows.
    bool operator==(const Shown &) const = default;
};

} // namespace

// These types serve as QTest data columns, so they must be registered meta types.
Q_DECLARE_METATYPE(QList<OccurrenceState>)
Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(QList<Shown>)

QT_BEGIN_NAMESPACE
namespace QTest {
// QCOMPARE uses this to print a Shown when it reports a mismatch. QTest frees the returned buffer
// with delete[], hence qstrdup.
template <> char *toString(const Shown &s)
{
    return qstrdup(QStringLiteral("%1 %2 %3 %4")
                       .arg(s.date.toString(Qt::ISODate)).arg(s.amount).arg(s.status).arg(s.counts)
                       .toUtf8().constData());
}
} // namespace QTest
QT_END_NAMESPACE

class tst_OccurrenceState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // February 2026 of the monthly rent under one state each.
    void february_data()
    {
        QTest::addColumn<QList<OccurrenceState>>("states");
        QTest::addColumn<QList<Shown>>("shown");
        QTest::addColumn<int>("unmatched");
        const QDate jan(2026, 1, 1), feb(2026, 2, 1), mar(2026, 3, 1);
        // With no state, the one scheduled row shows at 500 and counts.
        QTest::newRow("no state") << QList<OccurrenceState>{} << QList<Shown>{{feb, 500, {}, true}} << 0;
        QTest::newRow("February skipped")
            << QList<OccurrenceState>{State(feb, OccurrenceState::Skipped)}
            << QList<Shown>{{feb, 500, u"Skipped"_s, false}} << 0;
        // A payment dated inside the window adds a Paid row on its own date beside the window's
        // scheduled row, so February counts 1000.
        QTest::newRow("January paid late, in February")
            << QList<OccurrenceState>{State(jan, OccurrenceState::Paid, QDate(2026, 2, 3), 500)}
            << QList<Shown>{{feb, 500, {}, true}, {QDate(2026, 2, 3), 500, u"Paid"_s, true}} << 0;
        // An occurrence paid before the window leaves it entirely: not even its scheduled row
        // shows.
        QTest::newRow("February paid early, in January")
            << QList<OccurrenceState>{State(feb, OccurrenceState::Paid, QDate(2026, 1, 30), 500)}
            << QList<Shown>{} << 0;
        QTest::newRow("March paid in February")
            << QList<OccurrenceState>{State(mar, OccurrenceState::Paid, QDate(2026, 2, 27), 480)}
            << QList<Shown>{{feb, 500, {}, true}, {QDate(2026, 2, 27), 480, u"Paid"_s, true}} << 0;
        // Changed replaces the amount on the scheduled date, and the row still counts.
        QTest::newRow("February changed")
            << QList<OccurrenceState>{State(feb, OccurrenceState::Changed, QDate(2026, 2, 1), 512)}
            << QList<Shown>{{feb, 512, u"Changed"_s, true}} << 0;
        // The item now falls on the 1st; states stored for the 15th were made before.
        QTest::newRow("paid off the schedule still counts")
            << QList<OccurrenceState>{State(QDate(2026, 1, 15), OccurrenceState::Paid, QDate(2026, 2, 16), 500)}
            << QList<Shown>{{feb, 500, {}, true}, {QDate(2026, 2, 16), 500, u"Paid"_s, true}} << 0;
        // Off the schedule, only Paid states take effect. The other two kinds are not applied and
        // are reported through the unmatched count instead.
        QTest::newRow("skipped and changed off the schedule are not applied")
            << QList<OccurrenceState>{State(QDate(2026, 2, 15), OccurrenceState::Skipped),
                                      State(QDate(2026, 3, 15), OccurrenceState::Changed, QDate(2026, 2, 20), 9)}
            << QList<Shown>{{feb, 500, {}, true}} << 2;
    }
    void february()
    {
        QFETCH(QList<OccurrenceState>, states);
        QFETCH(QList<Shown>, shown);
        QFETCH(int, unmatched);
        const QDate begin(2026, 2, 1), end(2026, 2, 28);
        // Starts at -1 so the test can see that the count was written, even when it is zero.
        int off = -1;
        const QList<EffectiveOccurrence> rows =
            EffectiveOccurrences(FirstsIn(begin, end), states, OnFirst, Rent, begin, end, &off);
        QList<Shown> got;
        // Whole units come from a division; the amounts used here have no fraction.
        for (const EffectiveOccurrence &o : rows)
            got.append({o.Date, o.Amount.units() / Money::Scale,
                        o.State ? OccurrenceState::StatusText(*o.State) : QString(), o.Counts});
        QCOMPARE(got, shown);
        QCOMPARE(off, unmatched);
    }

    // The sum a period counts equals the scheduled sum plus StatesDelta, for
    // every split of the year: what one month loses another gains.
    void deltaAgreesWithTheRows_data()
    {
        QTest::addColumn<QList<OccurrenceState>>("states");
        QTest::newRow("paid late") << QList<OccurrenceState>{
            State(QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 2, 3), 500)};
        QTest::newRow("skipped, changed, paid early") << QList<OccurrenceState>{
            State(QDate(2026, 3, 1), OccurrenceState::Skipped),
            State(QDate(2026, 5, 1), OccurrenceState::Changed, QDate(2026, 5, 1), 612),
            State(QDate(2026, 8, 1), OccurrenceState::Paid, QDate(2026, 7, 29), 499)};
        QTest::newRow("off the schedule") << QList<OccurrenceState>{
            State(QDate(2026, 4, 15), OccurrenceState::Paid, QDate(2026, 4, 16), 70),
            State(QDate(2026, 6, 15), OccurrenceState::Skipped)};
    }
    void deltaAgreesWithTheRows()
    {
        QFETCH(QList<OccurrenceState>, states);
        // Covers every span from one whole month up to twelve: 78 pairs of first and last month.
        for (int first = 1; first <= 12; ++first) {
            for (int last = first; last <= 12; ++last) {
                const QDate begin(2026, first, 1);
                // The end is the day before the 1st after the last month, so a span of February
                // alone ends on the 28th.
                const QDate end = QDate(2026, last, 1).addMonths(1).addDays(-1);
                Money counted;
                for (const EffectiveOccurrence &o :
                     EffectiveOccurrences(FirstsIn(begin, end), states, OnFirst, Rent, begin, end))
                    if (o.Counts)
                        counted += o.Amount;
                Money delta;
                QVERIFY(StatesDelta(states, OnFirst, Rent, begin, end, &delta));
                const Money scheduled = Money::fromUnits(Rent.units() * FirstsIn(begin, end).size());
                // For the late payment, February alone counts 1000 against 500 scheduled, so its
                // delta must be +500. January, where that occurrence shows no row, must give -500,
                // so the two months together balance.
                QCOMPARE(counted, scheduled + delta);
            }
        }
    }

    void storedStates()
    {
        OccurrenceStates all;
        // Inserting a state for an item and due date already held replaces it, so three inserts
        // leave two states.
        all.insert(State(QDate(2026, 3, 1), OccurrenceState::Skipped));
        all.insert(State(QDate(2026, 1, 1), OccurrenceState::Skipped));
        all.insert(State(QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 1, 2), 5));
        QCOMPARE(all.size(), 2);
        // ofItem lists states by due date: the January state comes first although March was
        // inserted before it.
        QCOMPARE(all.ofItem(1).first().DueDate, QDate(2026, 1, 1));
        QCOMPARE(all.find(1, QDate(2026, 1, 1))->State, OccurrenceState::Paid);
        QVERIFY(!all.find(1, QDate(2026, 2, 1)));
        QVERIFY(all.ofItem(2).isEmpty());

        // Skipped must have no date of its own, Paid needs an amount above zero, and Changed needs
        // a date.
        QVERIFY(State(QDate(2026, 1, 1), OccurrenceState::Skipped).isValid());
        QVERIFY(!State(QDate(2026, 1, 1), OccurrenceState::Skipped, QDate(2026, 1, 1)).isValid());
        QVERIFY(!State(QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 1, 1), 0).isValid());
        QVERIFY(!State(QDate(2026, 1, 1), OccurrenceState::Changed, QDate(), 5).isValid());
        // KindOf reads the one-letter codes and is case-sensitive: lower-case p is not Paid.
        QCOMPARE(OccurrenceState::KindOf(u"P"), std::optional(OccurrenceState::Paid));
        QVERIFY(!OccurrenceState::KindOf(u"p"));
    }
};

QTEST_GUILESS_MAIN(tst_OccurrenceState)
#include "tst_occurrencestate.moc"
