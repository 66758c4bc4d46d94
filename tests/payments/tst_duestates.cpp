#include "core/due/BalanceSeries.h"
#include "core/due/DueListModel.h"
#include "core/due/DueSchedule.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// A household's plan, counted by hand: 10,000.00 in the bank on 1 January
// 2026, rent of 500.00 on the 1st of every month, a salary of 3,000.00 on
// the 25th.
namespace {

const FrequencyRule Monthly{1, u"M"_s, u"0"_s};

Money M(const char *text)
{
    return Money::fromString(QString::fromLatin1(text));
}

PaymentItem Item(qint64 id, const QString &description, const char *amount, bool income, QDate begin)
{
    PaymentItem item;
    item.IncID = id;
    item.Description = description;
    item.Amount = M(amount);
    item.Type = income ? u"1"_s : u"0"_s;
    item.DateBegin = begin;
    item.HasEnd = u"0"_s;
    item.FrequencyID = u"05"_s;
    return item;
}

const QList<PaymentItem> Household = {
    Item(1, u"Rent"_s, "500", false, QDate(2026, 1, 1)),
    Item(2, u"Salary"_s, "3000", true, QDate(2026, 1, 25)),
};

OccurrenceState State(qint64 item, QDate due, OccurrenceState::Kind kind, QDate actual = {}, const char *amount = "0")
{
    return {item, due, kind, actual, M(amount), QString()};
}

DueList Month(int month, const QList<OccurrenceState> &states, const QList<PaymentItem> &items = Household)
{
    DueList due;
    due.PeriodBegin = QDate(2026, month, 1);
    due.PeriodEnd = due.PeriodBegin.addMonths(1).addDays(-1);
    due.Start = {true, M("10000"), QDate(2026, 1, 1)};
    for (const OccurrenceState &s : states)
        due.States.insert(s);
    due.Build(items, [](const PaymentItem &) { return &Monthly; });
    return due;
}

DueList Period(QDate from, QDate to, StartingBalance start)
{
    DueList due;
    due.PeriodBegin = from;
    due.PeriodEnd = to;
    due.Start = start;
    due.Build(Household, [](const PaymentItem &) { return &Monthly; });
    return due;
}

QStringList Rows(const DueList &due)
{
    QStringList out;
    for (const DueRow &r : due.rows())
        out << u"%1 %2 %3 %4 %5"_s.arg(r.Date.toString(Qt::ISODate), r.Description,
                                       (r.Charge - r.Payment).toString(), r.Balance.toString(), r.Status);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<OccurrenceState>)

class tst_DueStates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every month's ending (no Ignore marks) is the next month's opening, with
    // any states.
    void endingIsNextOpening_data()
    {
        QTest::addColumn<QList<OccurrenceState>>("states");
        QTest::newRow("none") << QList<OccurrenceState>{};
        QTest::newRow("rent of January paid on 3 February")
            << QList<OccurrenceState>{State(1, QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 2, 3), "500")};
        QTest::newRow("salary of March skipped")
            << QList<OccurrenceState>{State(2, QDate(2026, 3, 25), OccurrenceState::Skipped)};
        QTest::newRow("rent of May changed and paid early in April")
            << QList<OccurrenceState>{
                   State(1, QDate(2026, 5, 1), OccurrenceState::Changed, QDate(2026, 4, 28), "520")};
    }
    void endingIsNextOpening()
    {
        QFETCH(QList<OccurrenceState>, states);
        for (int month = 1; month < 12; ++month) {
            const DueList now = Month(month, states);
            const DueList next = Month(month + 1, states);
            QCOMPARE(next.OpeningBalance(), now.EndingBalance());
        }
    }

    void paidLateMovesToTheNextMonth()
    {
        const QList<OccurrenceState> late{State(1, QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 2, 3), "500")};
        const DueList january = Month(1, late);
        QCOMPARE(Rows(january), QStringList({u"2026-01-25 Salary 3000 13000 count"_s}));
        QCOMPARE(january.EndingBalance(), M("13000"));
        const DueList february = Month(2, late);
        QCOMPARE(february.OpeningBalance(), M("13000"));
        QCOMPARE(Rows(february), QStringList({u"2026-02-01 Rent -500 12500 count"_s,
                                              u"2026-02-03 Rent -500 12000 Paid"_s,
                                              u"2026-02-25 Salary 3000 15000 count"_s}));
        QCOMPARE(february.rows().at(1).DueDate, QDate(2026, 1, 1));
        QCOMPARE(february.Expense(), M("1000"));
    }

    // A skipped salary lowers every later opening by exactly its amount, and
    // shows on its date with the balance of the row before.
    void skippedSalaryCountsNowhere()
    {
        const QList<OccurrenceState> skipped{State(2, QDate(2026, 3, 25), OccurrenceState::Skipped)};
        const DueList march = Month(3, skipped);
        QCOMPARE(Rows(march), QStringList({u"2026-03-01 Rent -500 14500 count"_s,
                                           u"2026-03-25 Salary 3000 14500 Skipped"_s}));
        QCOMPARE(march.Income(), Money());
        QCOMPARE(march.EndingBalance(), M("14500"));
        for (int month = 4; month <= 12; ++month)
            QCOMPARE(Month(month, {}).OpeningBalance() - Month(month, skipped).OpeningBalance(), M("3000"));
    }

    void changedAmountReplacesTheScheduledOne()
    {
        const QList<OccurrenceState> changed{
            State(1, QDate(2026, 2, 1), OccurrenceState::Changed, QDate(2026, 2, 1), "520.25")};
        const DueList february = Month(2, changed);
        QCOMPARE(Rows(february).first(), u"2026-02-01 Rent -520.25 11979.75 Changed"_s);
        QCOMPARE(february.Expense(), M("520.25"));
        QCOMPARE(Month(3, changed).OpeningBalance(), Month(3, {}).OpeningBalance() - M("20.25"));
    }

    // The rent now starts on the 15th; the payment recorded for the old 1 January
    // still counts, the skip recorded for the old 1 February is not applied.
    void statesOfAnEditedItem()
    {
        QList<PaymentItem> edited = Household;
        edited[0].DateBegin = QDate(2026, 1, 15);
        const QList<OccurrenceState> states{
            State(1, QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 1, 2), "500"),
            State(1, QDate(2026, 2, 1), OccurrenceState::Skipped)};
        const DueList january = Month(1, states, edited);
        QCOMPARE(Rows(january), QStringList({u"2026-01-02 Rent -500 9500 Paid"_s,
                                             u"2026-01-15 Rent -500 9000 count"_s,
                                             u"2026-01-25 Salary 3000 12000 count"_s}));
        QCOMPARE(january.StateNotes().size(), 1);
        QVERIFY2(january.StateNotes().first().startsWith(u"1 recorded occurrence(s) of the item 1 \"Rent\""_s),
                 qPrintable(january.StateNotes().first()));
        QCOMPARE(Month(2, states, edited).OpeningBalance(), M("12000"));
    }

    // Ignore stays a what-if mark on top: a paid row can be ignored and comes
    // back as paid; a skipped row has nothing to ignore.
    void ignoreOnRecordedRows()
    {
        DueList february = Month(2, {State(1, QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 2, 3), "500"),
                                     State(2, QDate(2026, 2, 25), OccurrenceState::Skipped)});
        const Money ending = february.EndingBalance();
        february.ToggleIgnore(1);
        QCOMPARE(february.rows().at(1).Status, u"Ignore"_s);
        QCOMPARE(february.EndingBalance(), ending + M("500"));
        february.ToggleIgnore(1);
        QCOMPARE(february.rows().at(1).Status, u"Paid"_s);
        QCOMPARE(february.EndingBalance(), ending);
        february.ToggleIgnore(2);
        QCOMPARE(february.rows().at(2).Status, u"Skipped"_s);
        QCOMPARE(february.EndingBalance(), ending);
    }

    // Day rules: the salary on the last working day (last day, Friday before).
    void dayRulesPlaceTheMonthsDate()
    {
        QList<PaymentItem> items{Item(2, u"Salary"_s, "3000", true, QDate(2026, 1, 25))};
        items[0].DayRule = *ParseDayRule(u"L");
        items[0].ShiftRule = WeekendShift::Before;
        QStringList dates;
        for (int month = 1; month <= 6; ++month) {
            const DueList list = Month(month, {}, items);
            for (const DueRow &r : list.rows())
                dates << r.Date.toString(Qt::ISODate);
        }
        // 31 January 2026 is a Saturday, 28 February a Saturday, 31 May a Sunday.
        QCOMPARE(dates, QStringList({u"2026-01-30"_s, u"2026-02-27"_s, u"2026-03-31"_s, u"2026-04-30"_s,
                                     u"2026-05-29"_s, u"2026-06-30"_s}));
        QCOMPARE(DueOccurrenceCount(items[0], &Monthly, QDate(2026, 1, 1), QDate(2026, 6, 30)), 6);
        // The second Tuesday, from a start after January's.
        items[0].DayRule = *ParseDayRule(u"2TUE");
        items[0].ShiftRule = WeekendShift::None;
        QCOMPARE(Month(1, {}, items).RecordCount(), 0);
        QCOMPARE(Month(2, {}, items).rows().first().Date, QDate(2026, 2, 10));
        // A date moved into the next month counts there.
        items[0].DayRule = *ParseDayRule(u"L");
        items[0].ShiftRule = WeekendShift::After;
        items[0].DateBegin = QDate(2026, 2, 1);
        QCOMPARE(Month(2, {}, items).RecordCount(), 0);
        QCOMPARE(Rows(Month(3, {}, items)).size(), 2); // 28 February on 2 March, and 31 March
        QCOMPARE(Month(3, {}, items).rows().first().Date, QDate(2026, 3, 2));
        // A shift never brings a date before the item's start.
        items[0].ShiftRule = WeekendShift::Before;
        items[0].DateBegin = QDate(2026, 5, 30);
        QCOMPARE(Month(5, {}, items).RecordCount(), 0);
        QCOMPARE(Month(6, {}, items).rows().first().Date, QDate(2026, 6, 30));
    }

    // The chart counts a paid row as any counted one and leaves a skipped one out.
    void chartOfRecordedRows()
    {
        DueList february = Month(2, {State(1, QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 2, 3), "480"),
                                     State(2, QDate(2026, 2, 25), OccurrenceState::Skipped)});
        const QList<BalancePoint> points = BalancePoints(SnapshotOf(february));
        QCOMPARE(points.size(), 2);
        QCOMPARE(points.at(1).date, QDate(2026, 2, 3));
        QCOMPARE(points.at(1).expense, M("480"));
        QCOMPARE(points.at(1).ignoredExpense, Money());
        QCOMPARE(points.last().balance, february.EndingBalance());
        // The paid row is marked on its date, and only there.
        QCOMPARE(points.at(0).paid, 0);
        QCOMPARE(points.at(1).paid, 1);
    }

    // A starting balance dated inside the shown period: the rows before it run
    // from zero, the running balance starts again from it on its date, and the
    // list ends where the period after it opens.
    void startingBalanceInsideThePeriod_data()
    {
        QTest::addColumn<QDate>("startDate");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("ending");
        // 20 December 2025 to 28 February 2026; 10,000.00 in the bank.
        QTest::newRow("between two rows")
            << QDate(2026, 1, 15)
            << QStringList{u"2026-01-01 Rent -500 -500 count"_s, u"2026-01-25 Salary 3000 13000 count"_s,
                           u"2026-02-01 Rent -500 12500 count"_s, u"2026-02-25 Salary 3000 15500 count"_s}
            << u"15500"_s;
        QTest::newRow("on a row's date: the row counts after it")
            << QDate(2026, 2, 1)
            << QStringList{u"2026-01-01 Rent -500 -500 count"_s, u"2026-01-25 Salary 3000 2500 count"_s,
                           u"2026-02-01 Rent -500 9500 count"_s, u"2026-02-25 Salary 3000 12500 count"_s}
            << u"12500"_s;
        QTest::newRow("on the last day, no row after it")
            << QDate(2026, 2, 28)
            << QStringList{u"2026-01-01 Rent -500 -500 count"_s, u"2026-01-25 Salary 3000 2500 count"_s,
                           u"2026-02-01 Rent -500 2000 count"_s, u"2026-02-25 Salary 3000 5000 count"_s}
            << u"10000"_s;
    }
    void startingBalanceInsideThePeriod()
    {
        QFETCH(QDate, startDate);
        QFETCH(QStringList, rows);
        QFETCH(QString, ending);
        const StartingBalance start{true, M("10000"), startDate};
        DueList due = Period(QDate(2025, 12, 20), QDate(2026, 2, 28), start);
        QVERIFY(due.StartsInside());
        QVERIFY(!due.HasOpeningBalance());
        QCOMPARE(due.OpeningBalance(), Money());
        QCOMPARE(Rows(due), rows);
        QCOMPARE(due.Income(), M("6000"));
        QCOMPARE(due.Expense(), M("1000"));
        QCOMPARE(due.EndingBalance(), Money::fromString(ending));
        QCOMPARE(Period(QDate(2026, 3, 1), QDate(2026, 3, 31), start).OpeningBalance(), due.EndingBalance());

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const DueList::OpeningLine line = due.OpeningLineOf(english);
        QVERIFY(line.shown);
        QCOMPARE(line.label, u"Starting balance on "_s + english.toString(startDate, QLocale::ShortFormat));
        QCOMPARE(line.amount, M("10000"));
        QVERIFY(due.StartingBalanceNote(english).contains(english.toString(startDate, QLocale::ShortFormat)));

        // The chart has a point on the starting date with the starting balance
        // (or the balance after that date's rows).
        const QList<BalancePoint> points = BalancePoints(SnapshotOf(due));
        const auto at = std::find_if(points.cbegin(), points.cend(), [&](const BalancePoint &p) { return p.starting; });
        QVERIFY(at != points.cend());
        QCOMPARE(at->date, startDate);
        QCOMPARE(std::count_if(points.cbegin(), points.cend(), [](const BalancePoint &p) { return p.starting; }), 1);
        QVERIFY(std::is_sorted(points.cbegin(), points.cend(),
                               [](const BalancePoint &a, const BalancePoint &b) { return a.date < b.date; }));

        // Ignoring the rent before the starting date leaves the ending as it is.
        due.ToggleIgnore(0);
        QCOMPARE(due.EndingBalance(), Money::fromString(ending));
        due.ToggleIgnore(0);
        QCOMPARE(due.rows().at(0).Status, u"count"_s);
    }

    // A starting balance on the period's first day or before it is the opening
    // balance as always; one after the period is not applied at all.
    void startingBalanceOutsideThePeriod_data()
    {
        QTest::addColumn<QDate>("startDate");
        QTest::addColumn<QString>("opening");
        QTest::newRow("on the first day") << QDate(2026, 1, 1) << u"10000"_s;
        QTest::newRow("before it") << QDate(2025, 12, 1) << u"10000"_s;
        QTest::newRow("after it") << QDate(2026, 3, 1) << u"0"_s;
    }
    void startingBalanceOutsideThePeriod()
    {
        QFETCH(QDate, startDate);
        QFETCH(QString, opening);
        const DueList due = Period(QDate(2026, 1, 1), QDate(2026, 2, 28), {true, M("10000"), startDate});
        QVERIFY(!due.StartsInside());
        QCOMPARE(due.OpeningBalance(), Money::fromString(opening));
        QCOMPARE(due.EndingBalance(), due.OpeningBalance() + M("5000"));
        QCOMPARE(due.OpeningLineOf().label, u"Opening balance"_s);
        QVERIFY(due.StartingBalanceNote().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_DueStates)
#include "tst_duestates.moc"
