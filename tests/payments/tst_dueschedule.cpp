/*
 * Tests the due-schedule code. It checks month arithmetic that clamps the day, the expansion of
 * one payment item under a frequency rule into dated rows within a period, and the agreement of
 * DueOccurrenceCount with that expansion. It then checks how a DueList sorts rows and keeps
 * running balances, ignore toggles, and its row-count and money-range limits. Database cases open
 * a blank book in a temporary program directory, insert payments with bare SQL, and check refresh,
 * group filters, amount validation, period shifting and the starting balance stored in
 * xt_tc_Setting. The static row limit is shared by every case, so rowLimit restores it with a
 * scope guard.
 */
#include "core/due/DueSchedule.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QUuid>

#include <limits>

using namespace Qt::Literals::StringLiterals;

// Registers the types so they can serve as QTest data columns.
Q_DECLARE_METATYPE(PaymentItem)
Q_DECLARE_METATYPE(FrequencyRule)

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// An invalid end makes the end equal to the begin with HasEnd "0"; a valid end sets HasEnd "1".
// FrequencyID is never read by ExpandItem, which is given the rule directly.
PaymentItem makeItem(QDate begin, const QString &type = u"0"_s, const QString &amount = u"100"_s,
                     QDate end = QDate(), qint64 id = 1, const QString &description = u"Item"_s)
{
    PaymentItem item;
    item.IncID = id;
    item.Description = description;
    item.Amount = Money::fromString(amount);
    item.Type = type;
    item.DateBegin = begin;
    item.DateEnd = end.isValid() ? end : begin;
    item.HasEnd = end.isValid() ? u"1"_s : u"0"_s;
    item.FrequencyID = u"05"_s;
    return item;
}

// Arguments are in the order offset, days type, loop time; the loop time defaults to "0".
FrequencyRule makeRule(int offset, const QString &daysType, const QString &loopTime = u"0"_s)
{
    return FrequencyRule{offset, daysType, loopTime};
}

// Keeps the rows' order, so a comparison also checks how they were sorted.
QList<QDate> datesOf(const QList<DueRow> &rows)
{
    QList<QDate> dates;
    for (const DueRow &r : rows)
        dates << r.Date;
    return dates;
}

// Gives the braced lists, including the empty range({}), a concrete QList<QDate> type for the data
// columns.
QList<QDate> range(std::initializer_list<QDate> dates)
{
    return QList<QDate>(dates);
}

} // namespace

class tst_DueSchedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addMonths_data();
    void addMonths();
    void expand_data();
    void expand();
    void rowFields();
    void sortKeepsItemOrderWithinADate_data();
    void sortKeepsItemOrderWithinADate();
    void balanceAndIgnore();
    void shiftPeriodDates_data();
    void shiftPeriodDates();
    void refreshFromBook();
    void frequencyLookupFollowsTheColumn();
    void amountsReadFromTheBook_data();
    void amountsReadFromTheBook();
    void sumsAtAndPastTheRange_data();
    void sumsAtAndPastTheRange();
    void countMatchesExpansion_data();
    void countMatchesExpansion();
    void rowLimit_data();
    void rowLimit();
    void centuryOfWeeklyItemsIsRefused();
    void spanPeriods_data();
    void spanPeriods();
    void openingBalanceCarriesTheStartForward();
    void openingBalanceOfPeriods_data();
    void openingBalanceOfPeriods();
    void startingBalanceIsWrittenWhole();
};

void tst_DueSchedule::addMonths_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("expected");

    // The day is clamped to the last day of the target month: 31 January plus one month is 28
    // February, or 29 February in a leap year.
    QTest::newRow("31 Jan to Feb") << d(2011, 1, 31) << 1 << d(2011, 2, 28);
    QTest::newRow("31 Jan to leap Feb") << d(2012, 1, 31) << 1 << d(2012, 2, 29);
    QTest::newRow("back to Feb") << d(2011, 3, 31) << -1 << d(2011, 2, 28);
    QTest::newRow("to a 30-day month") << d(2011, 5, 31) << 1 << d(2011, 6, 30);
    QTest::newRow("over the year end") << d(2011, 12, 31) << 2 << d(2012, 2, 29);
    // Minus 13 months is one year and one month back: January 2011 becomes December 2009, and day
    // 31 fits.
    QTest::newRow("back over two year ends") << d(2011, 1, 31) << -13 << d(2009, 12, 31);
    QTest::newRow("leap day a year on") << d(2012, 2, 29) << 12 << d(2013, 2, 28);
    // 25 months is two years and one month, so 15 January 2011 becomes 15 February 2013.
    QTest::newRow("many months") << d(2011, 1, 15) << 25 << d(2013, 2, 15);
    QTest::newRow("zero") << d(2011, 4, 30) << 0 << d(2011, 4, 30);
    QTest::newRow("invalid stays invalid") << QDate() << 1 << QDate();
}

void tst_DueSchedule::addMonths()
{
    QFETCH(QDate, date);
    QFETCH(int, n);
    QFETCH(QDate, expected);
    QCOMPARE(AddMonths(date, n), expected);
}

void tst_DueSchedule::expand_data()
{
    QTest::addColumn<PaymentItem>("item");
    QTest::addColumn<FrequencyRule>("rule");
    QTest::addColumn<bool>("hasRule");
    QTest::addColumn<QDate>("periodBegin");
    QTest::addColumn<QDate>("periodEnd");
    QTest::addColumn<QList<QDate>>("expected");

    // Single-occurrence rule with offset 0, no days type and loop time "1"; the others step every
    // 1 or 2 weeks or every month.
    const FrequencyRule once = makeRule(0, QString(), u"1"_s);
    const FrequencyRule weekly = makeRule(1, u"W"_s);
    const FrequencyRule fortnightly = makeRule(2, u"W"_s);
    const FrequencyRule monthly = makeRule(1, u"M"_s);
    const QDate pb = d(2011, 3, 1);
    const QDate pe = d(2011, 3, 31);

    QTest::newRow("once on period begin") << makeItem(pb) << once << true << pb << pe << range({pb});
    QTest::newRow("once on period end") << makeItem(pe) << once << true << pb << pe << range({pe});
    QTest::newRow("once a day before") << makeItem(d(2011, 2, 28)) << once << true << pb << pe << range({});
    QTest::newRow("once a day after") << makeItem(d(2011, 4, 1)) << once << true << pb << pe << range({});
    // A once item gives its begin date even though its end lies before it, unlike the weekly "end
    // before begin" case, which gives nothing.
    QTest::newRow("once ignores a past end")
        << makeItem(d(2011, 3, 15), u"0"_s, u"1"_s, d(2011, 1, 1)) << once << true << pb << pe << range({d(2011, 3, 15)});

    QTest::newRow("end the day before period begin")
        << makeItem(d(2011, 2, 1), u"0"_s, u"1"_s, d(2011, 2, 28)) << weekly << true << pb << pe << range({});
    // From 1 February, four weeks on is 1 March, the period begin and the end. Starting a day
    // later, the next date is 2 March, past the end.
    QTest::newRow("end on period begin, due that day")
        << makeItem(d(2011, 2, 1), u"0"_s, u"1"_s, pb) << weekly << true << pb << pe << range({pb});
    QTest::newRow("end on period begin, not due that day")
        << makeItem(d(2011, 2, 2), u"0"_s, u"1"_s, pb) << weekly << true << pb << pe << range({});
    QTest::newRow("end before begin")
        << makeItem(d(2011, 3, 10), u"0"_s, u"1"_s, d(2011, 3, 5)) << weekly << true << pb << pe << range({});

    // Weekly from Monday 3 January reaches February on the 7th, then every seven days until the
    // 28th.
    QTest::newRow("weekly from before the period")
        << makeItem(d(2011, 1, 3)) << weekly << true << d(2011, 2, 1) << d(2011, 2, 28)
        << range({d(2011, 2, 7), d(2011, 2, 14), d(2011, 2, 21), d(2011, 2, 28)});
    QTest::newRow("weekly from inside the period")
        << makeItem(d(2011, 2, 10)) << weekly << true << d(2011, 2, 1) << d(2011, 2, 28)
        << range({d(2011, 2, 10), d(2011, 2, 17), d(2011, 2, 24)});
    // Fortnightly from 3 January falls on the 17th and the 31st, so 10–16 January holds none and
    // 17–23 January holds the 17th.
    QTest::newRow("fortnightly off week")
        << makeItem(d(2011, 1, 3)) << fortnightly << true << d(2011, 1, 10) << d(2011, 1, 16) << range({});
    QTest::newRow("fortnightly on week")
        << makeItem(d(2011, 1, 3)) << fortnightly << true << d(2011, 1, 17) << d(2011, 1, 23) << range({d(2011, 1, 17)});
    // The occurrence after the end of 6 February would be 7 February, so nothing falls in the
    // period.
    QTest::newRow("weekly next occurrence after end")
        << makeItem(d(2011, 1, 3), u"0"_s, u"1"_s, d(2011, 2, 6)) << weekly << true << d(2011, 2, 1) << d(2011, 2, 28)
        << range({});
    QTest::newRow("weekly end inside the period")
        << makeItem(d(2011, 1, 3), u"0"_s, u"1"_s, d(2011, 2, 14)) << weekly << true << d(2011, 2, 1) << d(2011, 2, 28)
        << range({d(2011, 2, 7), d(2011, 2, 14)});

    const QList<QDate> monthEnds2011 = range({d(2011, 1, 31), d(2011, 2, 28), d(2011, 3, 31), d(2011, 4, 30)});
    // Each month is clamped against the begin day and not the previous occurrence: after 28
    // February, March is back to the 31st.
    QTest::newRow("31st, period starts at begin")
        << makeItem(d(2011, 1, 31)) << monthly << true << d(2011, 1, 1) << d(2011, 4, 30) << monthEnds2011;
    QTest::newRow("31st, period starts after begin")
        << makeItem(d(2011, 1, 31)) << monthly << true << d(2011, 2, 1) << d(2011, 4, 30) << monthEnds2011.mid(1);
    QTest::newRow("31st, leap February")
        << makeItem(d(2011, 1, 31)) << monthly << true << d(2012, 2, 1) << d(2012, 2, 29) << range({d(2012, 2, 29)});
    QTest::newRow("31st, leap year from before")
        << makeItem(d(2011, 1, 31)) << monthly << true << d(2012, 1, 1) << d(2012, 4, 30)
        << range({d(2012, 1, 31), d(2012, 2, 29), d(2012, 3, 31), d(2012, 4, 30)});
    QTest::newRow("31st, leap year from begin")
        << makeItem(d(2012, 1, 31)) << monthly << true << d(2012, 1, 1) << d(2012, 4, 30)
        << range({d(2012, 1, 31), d(2012, 2, 29), d(2012, 3, 31), d(2012, 4, 30)});
    // January 1900 stepped month by month reaches February 2100, which has 28 days because 2100 is
    // not a leap year.
    QTest::newRow("31st, a century on, 2100 not leap")
        << makeItem(d(1900, 1, 31)) << monthly << true << d(2100, 2, 1) << d(2100, 3, 31)
        << range({d(2100, 2, 28), d(2100, 3, 31)});
    // From 15 May 2010 every three months gives August, November, then February, May, August and
    // November 2011.
    QTest::newRow("quarterly from May")
        << makeItem(d(2010, 5, 15)) << makeRule(3, u"M"_s) << true << d(2011, 1, 1) << d(2011, 12, 31)
        << range({d(2011, 2, 15), d(2011, 5, 15), d(2011, 8, 15), d(2011, 11, 15)});
    // From 10 January 2011 every five months gives June 2011, November 2011, April 2012, September
    // 2012 and February 2013; only the two in 2012 fall in the period.
    QTest::newRow("every 5 months")
        << makeItem(d(2011, 1, 10)) << makeRule(5, u"M"_s) << true << d(2012, 1, 1) << d(2012, 12, 31)
        << range({d(2012, 4, 10), d(2012, 9, 10)});
    QTest::newRow("every 13 months")
        << makeItem(d(2011, 1, 10)) << makeRule(13, u"M"_s) << true << d(2012, 1, 1) << d(2013, 12, 31)
        << range({d(2012, 2, 10), d(2013, 3, 10)});
    // A yearly item from 29 February clamps to 28 February in common years and returns to the 29th
    // in 2016.
    QTest::newRow("yearly from a leap day")
        << makeItem(d(2012, 2, 29)) << makeRule(12, u"M"_s) << true << d(2013, 1, 1) << d(2016, 12, 31)
        << range({d(2013, 2, 28), d(2014, 2, 28), d(2015, 2, 28), d(2016, 2, 29)});
    // The end of 14 March cuts off the 15 March occurrence.
    QTest::newRow("monthly end inside the period")
        << makeItem(d(2011, 1, 15), u"0"_s, u"1"_s, d(2011, 3, 14)) << monthly << true << d(2011, 1, 1) << d(2011, 12, 31)
        << range({d(2011, 1, 15), d(2011, 2, 15)});
    QTest::newRow("monthly after period end") << makeItem(d(2011, 4, 1)) << monthly << true << pb << pe << range({});

    // A period whose begin lies after its end gives no rows for any kind of rule.
    QTest::newRow("reversed period, once") << makeItem(d(2011, 3, 15)) << once << true << pe << pb << range({});
    QTest::newRow("reversed period, weekly") << makeItem(d(2011, 1, 3)) << weekly << true << pe << pb << range({});
    QTest::newRow("reversed period, monthly") << makeItem(d(2011, 1, 3)) << monthly << true << pe << pb << range({});

    // Rules that cannot be expanded give no rows: a zero or negative offset, an offset of INT_MAX
    // weeks or months, an unknown days type, a lowercase "m" (the days type is matched by case)
    // and a null rule.
    QTest::newRow("offset 0") << makeItem(d(2011, 1, 3)) << makeRule(0, u"M"_s) << true << pb << pe << range({});
    QTest::newRow("offset -1") << makeItem(d(2011, 1, 3)) << makeRule(-1, u"W"_s) << true << pb << pe << range({});
    QTest::newRow("weekly offset at int maximum")
        << makeItem(d(2011, 1, 3)) << makeRule(std::numeric_limits<int>::max(), u"W"_s) << true << pb << pe << range({});
    QTest::newRow("monthly offset at int maximum")
        << makeItem(d(2011, 1, 3)) << makeRule(std::numeric_limits<int>::max(), u"M"_s) << true << pb << pe << range({});
    QTest::newRow("days type X") << makeItem(d(2011, 1, 3)) << makeRule(1, u"X"_s) << true << pb << pe << range({});
    QTest::newRow("days type case counts") << makeItem(d(2011, 1, 3)) << makeRule(1, u"m"_s) << true << pb << pe << range({});
    QTest::newRow("no frequency row") << makeItem(d(2011, 3, 3)) << FrequencyRule() << false << pb << pe << range({});
}

void tst_DueSchedule::expand()
{
    QFETCH(PaymentItem, item);
    QFETCH(FrequencyRule, rule);
    QFETCH(bool, hasRule);
    QFETCH(QDate, periodBegin);
    QFETCH(QDate, periodEnd);
    QFETCH(QList<QDate>, expected);

    QList<DueRow> rows;
    ExpandItem(item, hasRule ? &rule : nullptr, periodBegin, periodEnd, rows);
    QCOMPARE(datesOf(rows), expected);
    // For every case, the count must match the number of rows the expansion appended.
    QCOMPARE(DueOccurrenceCount(item, hasRule ? &rule : nullptr, periodBegin, periodEnd), qint64(rows.size()));
}

void tst_DueSchedule::rowFields()
{
    const QString longText = QString(205, u'x');
    const FrequencyRule weekly = makeRule(1, u"W"_s);
    QList<DueRow> rows;
    // ExpandItem appends to rows. Two weekly items in March 2011, from the 1st (1, 8, 15, 22, 29)
    // and from the 2nd (2, 9, 16, 23, 30), give ten rows.
    ExpandItem(makeItem(d(2011, 3, 1), u"1"_s, u"1234.5678"_s, QDate(), 42, longText), &weekly, d(2011, 3, 1),
               d(2011, 3, 31), rows);
    ExpandItem(makeItem(d(2011, 3, 2), u"0"_s, u"40"_s, QDate(), 7, u"Rent"_s), &weekly, d(2011, 3, 1),
               d(2011, 3, 31), rows);
    QCOMPARE(rows.size(), 10);

    const DueRow &income = rows.first();
    // A description of 205 characters is cut to its first 200.
    QCOMPARE(income.Description, longText.left(200));
    // An income item (type "1") puts its amount in Charge and leaves Payment zero; an expense does
    // the reverse.
    QCOMPARE(income.Charge, Money::fromString(u"1234.5678"_s));
    QCOMPARE(income.Payment, Money());
    QCOMPARE(income.Status, u"count"_s);
    QCOMPARE(income.PaymentIncID, u"42"_s);
    // ExpandItem leaves Balance zero; running balances are filled in by DueList::Build.
    QCOMPARE(income.Balance, Money());
    const DueRow &expense = rows.last();
    QCOMPARE(expense.Charge, Money());
    QCOMPARE(expense.Payment, Money::fromString(u"40"_s));
    QCOMPARE(expense.PaymentIncID, u"7"_s);

    // Matches an uppercase, braced GUID of version 4 with a variant digit of 8, 9, A or B.
    static const QRegularExpression guid(
        u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"_s);
    QSet<QString> keys;
    for (const DueRow &r : rows) {
        QVERIFY2(guid.match(r.PKText()).hasMatch(), qPrintable(r.PKText()));
        keys.insert(r.PKText());
    }
    // Every row has its own key.
    QCOMPARE(keys.size(), rows.size());
    // The text must be the one QUuid itself gives for the same value.
    const QUuid parsed(rows.first().PKText());
    QCOMPARE(parsed, rows.first().PK);
    QCOMPARE(parsed.toString(QUuid::WithBraces).toUpper(), rows.first().PKText());
    // QUuid::Random is version 4, the version the pattern requires.
    QCOMPARE(parsed.version(), QUuid::Random);
}

void tst_DueSchedule::sortKeepsItemOrderWithinADate_data()
{
    QTest::addColumn<QDate>("onceDate");
    QTest::addColumn<QStringList>("expected");
    // Rows within a few weeks sort by counting days, rows decades apart by comparison.
    QTest::newRow("short span") << d(2011, 3, 1)
                                << QStringList({u"2011-03-01 B"_s, u"2011-03-01 Z"_s, u"2011-03-07 A"_s,
                                                u"2011-03-07 C"_s, u"2011-03-14 A"_s, u"2011-03-14 C"_s,
                                                u"2011-03-15 B"_s, u"2011-03-21 A"_s, u"2011-03-21 C"_s});
    // Moving Z back to 1900 keeps the same item order on each date while the span sorted grows to
    // more than a century.
    QTest::newRow("long span") << d(1900, 1, 1)
                               << QStringList({u"1900-01-01 Z"_s, u"2011-03-01 B"_s, u"2011-03-07 A"_s,
                                               u"2011-03-07 C"_s, u"2011-03-14 A"_s, u"2011-03-14 C"_s,
                                               u"2011-03-15 B"_s, u"2011-03-21 A"_s, u"2011-03-21 C"_s});
}

void tst_DueSchedule::sortKeepsItemOrderWithinADate()
{
    QFETCH(QDate, onceDate);
    QFETCH(QStringList, expected);
    const FrequencyRule weekly = makeRule(1, u"W"_s);
    const FrequencyRule fortnightly = makeRule(2, u"W"_s);
    const FrequencyRule once = makeRule(0, QString(), u"1"_s);
    // A and C are weekly from 7 March, B is fortnightly from 1 March (1 and 15), and Z falls once
    // on onceDate. On a shared date, rows follow the item order: B before Z, A before C.
    const QList<PaymentItem> items = {
        makeItem(d(2011, 3, 7), u"0"_s, u"1"_s, QDate(), 1, u"A"_s),
        makeItem(d(2011, 3, 1), u"0"_s, u"1"_s, QDate(), 2, u"B"_s),
        makeItem(d(2011, 3, 7), u"0"_s, u"1"_s, QDate(), 3, u"C"_s),
        makeItem(onceDate, u"0"_s, u"1"_s, QDate(), 4, u"Z"_s),
    };
    DueList list;
    list.PeriodBegin = d(1900, 1, 1);
    list.PeriodEnd = d(2011, 3, 21);
    list.Build(items, [&](const PaymentItem &item) {
        return item.IncID == 4 ? &once : item.IncID == 2 ? &fortnightly : &weekly;
    });
    QStringList order;
    for (const DueRow &r : list.rows())
        order << r.Date.toString(Qt::ISODate) + u' ' + r.Description;
    QCOMPARE(order, expected);
}

void tst_DueSchedule::balanceAndIgnore()
{
    const FrequencyRule once = makeRule(0, QString(), u"1"_s);
    // Given out of date order, as the database may return them.
    const QList<PaymentItem> items = {
        makeItem(d(2011, 3, 20), u"0"_s, u"200"_s, QDate(), 3),
        makeItem(d(2011, 3, 1), u"1"_s, u"1000"_s, QDate(), 1),
        makeItem(d(2011, 3, 5), u"0"_s, u"300"_s, QDate(), 2),
    };
    DueList list;
    list.PeriodBegin = d(2011, 3, 1);
    list.PeriodEnd = d(2011, 3, 31);
    list.Build(items, [&](const PaymentItem &) { return &once; });

    // Build sorts the rows by date even though the items arrive out of order. The balances then
    // run 1000, 1000 − 300 = 700 and 700 − 200 = 500.
    QCOMPARE(datesOf(list.rows()), range({d(2011, 3, 1), d(2011, 3, 5), d(2011, 3, 20)}));
    QList<Money> balances;
    for (const DueRow &r : list.rows())
        balances << r.Balance;
    const QList<Money> expectedBalances = {Money::fromString(u"1000"_s), Money::fromString(u"700"_s),
                                           Money::fromString(u"500"_s)};
    QCOMPARE(balances, expectedBalances);
    QCOMPARE(list.Income(), Money::fromString(u"1000"_s));
    QCOMPARE(list.Expense(), Money::fromString(u"500"_s));
    QCOMPARE(list.EndingBalance(), Money::fromString(u"500"_s));

    // Ignoring the 300 rent raises the ending balance to 800. Income, Expense and that row's own
    // Balance keep their values.
    list.ToggleIgnore(1);
    QCOMPARE(list.rows().at(1).Status, u"Ignore"_s);
    QCOMPARE(list.EndingBalance(), Money::fromString(u"800"_s));
    QCOMPARE(list.Income(), Money::fromString(u"1000"_s));
    QCOMPARE(list.Expense(), Money::fromString(u"500"_s));
    QCOMPARE(list.rows().at(1).Balance, Money::fromString(u"700"_s));
    list.ToggleIgnore(1);
    QCOMPARE(list.rows().at(1).Status, u"count"_s);
    QCOMPARE(list.EndingBalance(), Money::fromString(u"500"_s));

    // Ignoring the 1000 income as well gives 500 − 1000 = −500; also ignoring the 200 expense
    // gives −300.
    list.ToggleIgnore(0);
    QCOMPARE(list.EndingBalance(), Money::fromString(u"-500"_s));
    list.ToggleIgnore(2);
    QCOMPARE(list.EndingBalance(), Money::fromString(u"-300"_s));

    // Indexes outside 0..2 leave everything as it was.
    list.ToggleIgnore(-1);
    list.ToggleIgnore(3);
    QCOMPARE(list.EndingBalance(), Money::fromString(u"-300"_s));

    // A reversed period rebuilds to an empty list with zero totals, and toggling on that empty
    // list changes nothing.
    list.PeriodBegin = d(2011, 3, 31);
    list.PeriodEnd = d(2011, 3, 1);
    list.Build(items, [&](const PaymentItem &) { return &once; });
    QCOMPARE(list.RecordCount(), 0);
    QCOMPARE(list.Income(), Money());
    QCOMPARE(list.Expense(), Money());
    QCOMPARE(list.EndingBalance(), Money());
    list.ToggleIgnore(0);
    QCOMPARE(list.EndingBalance(), Money());
}

void tst_DueSchedule::shiftPeriodDates_data()
{
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("newBegin");
    QTest::addColumn<QDate>("newEnd");

    // The cases show that a period of whole months moves to whole months (1–28 February becomes
    // 1–31 March). Otherwise each date moves as AddMonths would move it, so 15–28 February becomes
    // 15–28 March.
    QTest::newRow("January to February") << d(2011, 1, 1) << d(2011, 1, 31) << 1 << d(2011, 2, 1) << d(2011, 2, 28);
    QTest::newRow("February to March") << d(2011, 2, 1) << d(2011, 2, 28) << 1 << d(2011, 3, 1) << d(2011, 3, 31);
    QTest::newRow("leap February") << d(2012, 1, 1) << d(2012, 1, 31) << 1 << d(2012, 2, 1) << d(2012, 2, 29);
    QTest::newRow("back over the year") << d(2011, 1, 1) << d(2011, 1, 31) << -1 << d(2010, 12, 1) << d(2010, 12, 31);
    QTest::newRow("back from February") << d(2011, 2, 1) << d(2011, 2, 28) << -1 << d(2011, 1, 1) << d(2011, 1, 31);
    QTest::newRow("next year from leap February")
        << d(2012, 2, 1) << d(2012, 2, 29) << 12 << d(2013, 2, 1) << d(2013, 2, 28);
    QTest::newRow("prior year to leap February")
        << d(2013, 2, 1) << d(2013, 2, 28) << -12 << d(2012, 2, 1) << d(2012, 2, 29);
    QTest::newRow("part of a month") << d(2011, 1, 15) << d(2011, 1, 31) << 1 << d(2011, 2, 15) << d(2011, 2, 28);
    QTest::newRow("part of a month stays clamped")
        << d(2011, 2, 15) << d(2011, 2, 28) << 1 << d(2011, 3, 15) << d(2011, 3, 28);
    QTest::newRow("a quarter") << d(2011, 1, 1) << d(2011, 3, 31) << 1 << d(2011, 2, 1) << d(2011, 4, 30);
    // Reversed dates are moved one by one: the 31st clamps to 30 April and the 1st stays the 1st.
    QTest::newRow("reversed") << d(2011, 3, 31) << d(2011, 3, 1) << 1 << d(2011, 4, 30) << d(2011, 4, 1);
}

void tst_DueSchedule::shiftPeriodDates()
{
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(int, n);
    QFETCH(QDate, newBegin);
    QFETCH(QDate, newEnd);
    const auto [b, e] = ShiftPeriodDates(begin, end, n);
    QCOMPARE(b, newBegin);
    QCOMPARE(e, newEnd);
}

void tst_DueSchedule::refreshFromBook()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    MessageRecorder messages;
    // Every database case works on a fresh blank book inside the temporary directory.
    QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
    Connection *adc = dm->adc;

    adc->Execute(u"insert into xt_tc_Group (GroupName) values ('Home')"_s);
    adc->Execute(u"insert into xt_tc_Group (GroupName) values ('Work')"_s);
    Query groups(adc);
    // Group ids are assigned by the book, so they are read back by name, in id order.
    groups.setSql(u"select GroupID, GroupName from xt_tc_Group where GroupName in ('Home', 'Work') order by GroupID"_s);
    groups.Open();
    QCOMPARE(groups.RecordCount(), 2);
    const QString home = groups.value(0, 0).toString();
    const QString work = groups.value(1, 0).toString();

    const QString insert = u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                           u"GroupID, FrequencyID, AccountID) values ('%1', %2, '%3', '%4', '%5', '%6', %7, '%8', 1)"_s;
    // The payments get ids 1 to 4 in the order of these inserts: Salary, Rent, Lost, Gym.
    adc->Execute(insert.arg(u"Salary"_s, u"2500.5"_s, u"1"_s, u"2011-01-31"_s, u"2011-01-31"_s, u"0"_s, home, u"05"_s));
    adc->Execute(insert.arg(u"Rent"_s, u"800"_s, u"0"_s, u"2010-06-01"_s, u"2010-06-01"_s, u"0"_s, work, u"05"_s));
    // Lost uses frequency id "99" and yields no row below.
    adc->Execute(insert.arg(u"Lost"_s, u"5"_s, u"0"_s, u"2011-03-03"_s, u"2011-03-03"_s, u"0"_s, home, u"99"_s));
    // Gym runs weekly from 2 March with an end of 20 March, giving the 2nd, 9th and 16th; the 23rd
    // lies past the end.
    adc->Execute(insert.arg(u"Gym"_s, u"12.25"_s, u"0"_s, u"2011-03-02"_s, u"2011-03-20"_s, u"1"_s, work, u"02"_s));

    DueList list;
    // SetThisMonth sets the calendar month that holds the date and loads its rows, which the next
    // lines read.
    list.SetThisMonth(adc, d(2011, 3, 17));
    QCOMPARE(list.PeriodBegin, d(2011, 3, 1));
    QCOMPARE(list.PeriodEnd, d(2011, 3, 31));
    QStringList seen;
    for (const DueRow &r : list.rows())
        seen << r.Date.toString(Qt::ISODate) + u' ' + r.Description + u' ' + r.PaymentIncID;
    QCOMPARE(seen, QStringList({u"2011-03-01 Rent 2"_s, u"2011-03-02 Gym 4"_s, u"2011-03-09 Gym 4"_s,
                                u"2011-03-16 Gym 4"_s, u"2011-03-31 Salary 1"_s}));
    QCOMPARE(list.Income(), Money::fromString(u"2500.5"_s));
    // 800 rent plus 3 × 12.25 gym makes 836.75, and 2500.5 − 836.75 = 1663.75.
    QCOMPARE(list.Expense(), Money::fromString(u"836.75"_s));
    QCOMPARE(list.EndingBalance(), Money::fromString(u"1663.75"_s));
    QCOMPARE(list.rows().last().Balance, list.EndingBalance());

    // Filtering to Home leaves only Salary, because Lost gives no rows anyway.
    list.SetGroups(home, u"Home"_s);
    list.RefreshDueList(adc);
    QCOMPARE(datesOf(list.rows()), range({d(2011, 3, 31)}));

    list.SetGroups(home + u',' + work, u"Home,Work"_s);
    // Shifting by one month reloads April: Rent on the 1st and Salary clamped from the 31st to the
    // 30th.
    list.ShiftPeriod(1, adc);
    QCOMPARE(list.PeriodBegin, d(2011, 4, 1));
    QCOMPARE(list.PeriodEnd, d(2011, 4, 30));
    QCOMPARE(datesOf(list.rows()), range({d(2011, 4, 1), d(2011, 4, 30)}));

    // A failing statement leaves the list as it was.
    list.GroupFilter = {u" and NoSuchColumn in (?)"_s, {1}};
    QVERIFY_THROWS_EXCEPTION(DbError, list.RefreshDueList(adc));
    QCOMPARE(list.RecordCount(), 2);

    // No group has id −1, so the refresh yields an empty list with a zero balance.
    list.SetGroups(u"-1"_s, u"None"_s);
    list.RefreshDueList(adc);
    QCOMPARE(list.RecordCount(), 0);
    QCOMPARE(list.EndingBalance(), Money());
    // Nothing in this case produced a message through the recorder.
    QCOMPARE(messages.count(), 0);
}

// Frequencies are read in one statement; an id that matches only under the
// column's collation must still find its row, as a single look-up would.
void tst_DueSchedule::frequencyLookupFollowsTheColumn()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
    Connection *adc = dm->adc;
    // The table is rebuilt with a NOCASE key so that the payment's 'mq' matches 'MQ' only under
    // that collation.
    adc->Execute(u"drop table xt_tc_Due"_s);
    adc->Execute(u"create table xt_tc_Due (FrequencyID TEXT COLLATE NOCASE PRIMARY KEY, Frequency TEXT, "
                 u"DueName TEXT, Offset INTEGER, DaysType TEXT, LoopTime TEXT)"_s);
    adc->Execute(u"insert into xt_tc_Due values ('MQ', 'Quarterly', 'Quarterly', 3, 'M', '0')"_s);
    adc->Execute(u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, GroupID, "
                 u"FrequencyID, AccountID) values ('Water', 60, '0', '2011-01-10', '2011-01-10', '0', 1, 'mq', 1)"_s);

    DueList list;
    list.PeriodBegin = d(2011, 1, 1);
    list.PeriodEnd = d(2011, 12, 31);
    list.RefreshDueList(adc);
    // Quarterly from 10 January gives the 10th of January, April, July and October.
    QCOMPARE(datesOf(list.rows()), range({d(2011, 1, 10), d(2011, 4, 10), d(2011, 7, 10), d(2011, 10, 10)}));
}

// Each case stores one Amount as the book holds it (bare SQL, so REAL, INTEGER,
// text or null) beside a valid item; a bad amount is named once and yields no
// rows, and the other item is expanded as ever.
void tst_DueSchedule::amountsReadFromTheBook_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<qint64>("units");

    // Units are ten-thousandths, so 800 becomes 8,000,000. The amount limit is
    // 100,000,000,000,000: 5e14 still fits in Money but is refused as an amount.
    QTest::newRow("REAL of fifteen digits") << u"5803808737757.87"_s << true << qint64(58038087377578700);
    QTest::newRow("largest amount") << u"99999999999999.9"_s << true << qint64(999999999999999000);
    QTest::newRow("four decimals") << u"0.1234"_s << true << qint64(1234);
    QTest::newRow("whole number") << u"800"_s << true << qint64(8000000);
    QTest::newRow("zero") << u"0"_s << true << qint64(0);
    QTest::newRow("1e15") << u"1e15"_s << false << qint64(0);
    QTest::newRow("1e20") << u"1e20"_s << false << qint64(0);
    QTest::newRow("whole number beyond Money") << u"9223372036854775807"_s << false << qint64(0);
    QTest::newRow("beyond an amount, inside Money") << u"500000000000000"_s << false << qint64(0);
    // Sixteen significant digits are read as fifteen, 1234567890123.46, which is 12345678901234600
    // units.
    QTest::newRow("sixteen digits read to fifteen") << u"1234567890123.456"_s << true << qint64(12345678901234600);
    QTest::newRow("negative") << u"-100"_s << false << qint64(0);
    QTest::newRow("text") << u"'abc'"_s << false << qint64(0);
    QTest::newRow("null") << u"null"_s << false << qint64(0);
}

void tst_DueSchedule::amountsReadFromTheBook()
{
    QFETCH(QString, stored);
    QFETCH(bool, usable);
    QFETCH(qint64, units);

    TempProgramDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
    Connection *adc = dm->adc;
    const QString insert = u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                           u"GroupID, FrequencyID, AccountID) values ('%1', %2, '%3', '2011-01-10', "
                           u"'2011-01-10', '0', 1, '05', 1)"_s;
    // The odd amount is stored as an income with id 1, and Rent as an 800 expense with id 2. Both
    // use frequency "05", which in the blank book gives one row in each of January and February,
    // hence the counts of 2 and the expense of 1600.
    adc->Execute(insert.arg(u"Odd amount"_s, stored, u"1"_s));
    adc->Execute(insert.arg(u"Rent"_s, u"800"_s, u"0"_s));

    DueList list;
    list.PeriodBegin = d(2011, 1, 1);
    list.PeriodEnd = d(2011, 2, 28);
    list.RefreshDueList(adc);
    int oddRows = 0;
    for (const DueRow &r : list.rows())
        if (r.PaymentIncID == u"1"_s) {
            ++oddRows;
            QCOMPARE(r.Charge.units(), units);
        }
    QCOMPARE(oddRows, usable ? 2 : 0);
    QCOMPARE(list.Expense(), Money::fromString(u"1600"_s));
    // Income holds the odd amount twice when it is accepted, and nothing otherwise.
    QCOMPARE(list.Income().units(), usable ? 2 * units : 0);
    const QStringList problem = {u"The amount of the item 1 \"Odd amount\" is missing, negative or not a number "
                                 u"below 100,000,000,000,000 with at most 15 digits; the item is left out of the "
                                 u"due list."_s};
    QCOMPARE(list.Problems(), usable ? QStringList() : problem);

    // Named once: the next computation leaves it out without a word.
    list.ShiftPeriod(1, adc);
    QCOMPARE(list.Problems(), QStringList());
    // The shifted period, February to March, again holds two rent rows.
    QCOMPARE(list.Expense(), Money::fromString(u"1600"_s));
}

// Sums of amounts in the range run up to the range of Money; one unit more
// stops the computation and keeps the list as it was.
void tst_DueSchedule::sumsAtAndPastTheRange_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<int>("monthly");
    QTest::addColumn<bool>("fits");

    // Nine of the largest amount and two more make exactly 922,337,203,685,477.5807.
    QStringList top;
    for (int i = 0; i < 9; ++i)
        top << u"99999999999999.9"_s;
    top << u"22337203685478"_s << u"0.4807"_s;
    const QStringList past = top + QStringList{u"0.0001"_s};
    // Each case is checked as income and as expense. An expense total at the top gives an ending
    // balance of minus the maximum, which still fits.
    QTest::newRow("income at the top") << u"1"_s << top << 0 << true;
    QTest::newRow("income past the top") << u"1"_s << past << 0 << false;
    QTest::newRow("expense at the bottom") << u"0"_s << top << 0 << true;
    QTest::newRow("expense past the bottom") << u"0"_s << past << 0 << false;
    // 99,999,999,999,999 twelve times is about 1.2e15, past the range; nine times is
    // 899,999,999,999,991, which fits.
    QTest::newRow("largest amount monthly for a year") << u"1"_s << QStringList{u"99999999999999"_s} << 12 << false;
    QTest::newRow("largest amount monthly for nine months") << u"1"_s << QStringList{u"99999999999999"_s} << 9
                                                            << true;
}

void tst_DueSchedule::sumsAtAndPastTheRange()
{
    QFETCH(QString, type);
    QFETCH(QStringList, amounts);
    QFETCH(int, monthly);
    QFETCH(bool, fits);

    const FrequencyRule once = makeRule(0, QString(), u"1"_s);
    const FrequencyRule everyMonth = makeRule(1, u"M"_s);
    DueList list;
    list.PeriodBegin = d(2011, 1, 1);
    // The period runs for max(monthly, 1) whole months from 1 January, so the monthly rule gives
    // exactly that many rows per item.
    list.PeriodEnd = d(2011, 1, 1).addMonths(std::max(monthly, 1)).addDays(-1);
    const QList<PaymentItem> before = {makeItem(d(2011, 1, 1), u"1"_s, u"5"_s)};
    // The list first holds one income row of 5, so a refused build can be seen to keep it.
    list.Build(before, [&](const PaymentItem &) { return &once; });

    QList<PaymentItem> items;
    for (const QString &a : amounts)
        items << makeItem(d(2011, 1, 1), type, a, QDate(), items.size() + 1);
    const FrequencyRule *rule = monthly ? &everyMonth : &once;
    if (!fits) {
        try {
            list.Build(items, [&](const PaymentItem &) { return rule; });
            QFAIL("the sum left the range without an error");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), u"The amounts of the due list add up to more than 922,337,203,685,477.5807, the "
                               u"most this program can hold; choose a shorter period or fewer groups."_s);
        }
        // The refused build left the earlier row and its total in place.
        QCOMPARE(list.RecordCount(), 1);
        QCOMPARE(list.Income(), Money::fromString(u"5"_s));
        return;
    }
    list.Build(items, [&](const PaymentItem &) { return rule; });
    Money sum;
    for (const QString &a : amounts)
        for (int k = 0; k < std::max(monthly, 1); ++k)
            sum = sum + Money::fromString(a);
    QCOMPARE(list.Problems(), QStringList());
    // Each amount contributes max(monthly, 1) rows.
    QCOMPARE(list.RecordCount(), int(amounts.size()) * std::max(monthly, 1));
    QCOMPARE(type == u"1" ? list.Income() : list.Expense(), sum);
    QCOMPARE(list.EndingBalance(), type == u"1" ? sum : -sum);
    QCOMPARE(list.rows().last().Balance, list.EndingBalance());
    // Ignoring every row brings the ending balance back to zero without leaving the range.
    for (int r = 0; r < list.RecordCount(); ++r)
        list.ToggleIgnore(r);
    QCOMPARE(list.EndingBalance(), Money());
}

void tst_DueSchedule::countMatchesExpansion_data()
{
    QTest::addColumn<PaymentItem>("item");
    QTest::addColumn<FrequencyRule>("rule");
    QTest::addColumn<QDate>("periodBegin");
    QTest::addColumn<QDate>("periodEnd");

    // Each case pairs an item and rule with a period of almost thirty years and checks that
    // counting agrees with expansion at the edges: 1 November 2041 plus four weeks, and 29 March
    // 2013 monthly, both land on 29 November 2041, the last day, while the 30th lands a day past
    // it.
    const QDate pb = d(2013, 2, 10);
    const QDate pe = d(2041, 11, 29);
    QTest::newRow("weekly from before") << makeItem(d(2011, 1, 3)) << makeRule(1, u"W"_s) << pb << pe;
    QTest::newRow("every 5 weeks from inside") << makeItem(d(2014, 6, 30)) << makeRule(5, u"W"_s) << pb << pe;
    QTest::newRow("weekly ending inside") << makeItem(d(2011, 1, 3), u"1"_s, u"7"_s, d(2030, 4, 7))
                                          << makeRule(1, u"W"_s) << pb << pe;
    QTest::newRow("weekly on the last day") << makeItem(d(2041, 11, 1)) << makeRule(4, u"W"_s) << pb << pe;
    QTest::newRow("monthly on the 31st") << makeItem(d(2010, 1, 31)) << makeRule(1, u"M"_s) << pb << pe;
    QTest::newRow("every 7 months on the 29th") << makeItem(d(2012, 2, 29)) << makeRule(7, u"M"_s) << pb << pe;
    QTest::newRow("quarterly ending inside") << makeItem(d(2009, 11, 30), u"1"_s, u"7"_s, d(2033, 5, 29))
                                             << makeRule(3, u"M"_s) << pb << pe;
    QTest::newRow("monthly on the period's last day") << makeItem(d(2013, 3, 29)) << makeRule(1, u"M"_s) << pb << pe;
    QTest::newRow("monthly after the last day of its month") << makeItem(d(2013, 3, 30)) << makeRule(1, u"M"_s)
                                                             << pb << pe;
    QTest::newRow("end before begin") << makeItem(d(2020, 5, 5), u"1"_s, u"7"_s, d(2015, 1, 1))
                                      << makeRule(1, u"M"_s) << pb << pe;
}

void tst_DueSchedule::countMatchesExpansion()
{
    QFETCH(PaymentItem, item);
    QFETCH(FrequencyRule, rule);
    QFETCH(QDate, periodBegin);
    QFETCH(QDate, periodEnd);

    QList<DueRow> rows;
    ExpandItem(item, &rule, periodBegin, periodEnd, rows);
    QCOMPARE(DueOccurrenceCount(item, &rule, periodBegin, periodEnd), qint64(rows.size()));
}

void tst_DueSchedule::rowLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("fits");

    // The period below gives 2 * 53 = 106 rows.
    QTest::newRow("limit well above") << qint64(1000) << true;
    QTest::newRow("limit at the count") << qint64(106) << true;
    QTest::newRow("one row over") << qint64(105) << false;
    QTest::newRow("far over") << qint64(10) << false;
}

void tst_DueSchedule::rowLimit()
{
    QFETCH(qint64, limit);
    QFETCH(bool, fits);

    // The default limit is checked here because the guard below restores exactly this value.
    QCOMPARE(DueList::RowLimit(), qint64(2'000'000));
    const FrequencyRule once = makeRule(0, QString(), u"1"_s);
    const FrequencyRule weekly = makeRule(1, u"W"_s);
    DueList list;
    list.PeriodBegin = d(2011, 1, 1);
    list.PeriodEnd = d(2011, 12, 31);
    list.Build({makeItem(d(2011, 1, 1), u"1"_s, u"5"_s)}, [&](const PaymentItem &) { return &once; });
    const QUuid before = list.rows().first().PK;

    // Two weekly items over the year, Saturdays from 1 January: 53 each.
    const QList<PaymentItem> items = {makeItem(d(2011, 1, 1), u"1"_s, u"3"_s, QDate(), 1),
                                      makeItem(d(2010, 12, 25), u"0"_s, u"2"_s, QDate(), 2)};
    DueList::SetRowLimit(limit);
    // The limit is static and shared by every case, so the guard restores it even when a QCOMPARE
    // returns early.
    const auto restore = qScopeGuard([] { DueList::SetRowLimit(2'000'000); });
    if (fits) {
        list.Build(items, [&](const PaymentItem &) { return &weekly; });
        QCOMPARE(list.RecordCount(), 106);
        return;
    }
    try {
        list.Build(items, [&](const PaymentItem &) { return &weekly; });
        QFAIL("a period past the row limit was built");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), u"The period gives 106 rows, more than the due list can show (at most %1 rows); "
                           u"choose a shorter period or fewer groups."_s.arg(limit));
    }
    QCOMPARE(list.RecordCount(), 1);
    // The failed build kept the earlier row itself, the same key included, not a rebuilt copy.
    QCOMPARE(list.rows().first().PK, before);
    QCOMPARE(list.Income(), Money::fromString(u"5"_s));
}

void tst_DueSchedule::centuryOfWeeklyItemsIsRefused()
{
    // 3,000 weekly items over a century are some fifteen million rows; the
    // product limit refuses them before one is made.
    const FrequencyRule weekly = makeRule(1, u"W"_s);
    QList<PaymentItem> items;
    for (int i = 0; i < 3000; ++i)
        items << makeItem(d(2000, 1, 1).addDays(i % 7), u"0"_s, u"1"_s, QDate(), i + 1);
    DueList list;
    list.PeriodBegin = d(2000, 1, 1);
    list.PeriodEnd = d(2099, 12, 31);
    QVERIFY_THROWS_EXCEPTION(DbError, list.Build(items, [&](const PaymentItem &) { return &weekly; }));
    // The list was empty before the refused build, and stays so.
    QCOMPARE(list.RecordCount(), 0);
}

// A starting balance of 1,000 on 1 December, a monthly rent of 500 from
// 15 November and a weekly income of 100 from Friday 4 December.
void tst_DueSchedule::openingBalanceCarriesTheStartForward()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    MessageRecorder messages;
    QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
    Connection *adc = dm->adc;
    const QString insert = u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, "
                           u"GroupID, FrequencyID, AccountID) values ('%1', %2, '%3', '%4', '%4', '0', 1, '%5', 1)"_s;
    adc->Execute(insert.arg(u"Rent"_s, u"500"_s, u"0"_s, u"2026-11-15"_s, u"05"_s));
    adc->Execute(insert.arg(u"Wages"_s, u"100"_s, u"1"_s, u"2026-12-04"_s, u"02"_s));

    DueList list;
    // In January 2027 the wages fall on Fridays 1, 8, 15, 22 and 29 January, and the rent on the
    // 15th.
    list.SetThisMonth(adc, d(2027, 1, 10));
    const Money januaryWithout = list.EndingBalance();
    QCOMPARE(list.OpeningBalance(), Money());
    QCOMPARE(januaryWithout, Money::fromString(u"0"_s)); // 5 × 100 − 500

    StartingBalance start;
    start.isSet = true;
    start.amount = Money::fromString(u"1000"_s);
    start.date = d(2026, 12, 1);
    // The setting is written and read back unchanged before the list uses it.
    WriteStartingBalance(adc, start);
    const StartingBalance read = ReadStartingBalance(adc);
    QVERIFY(read.isSet);
    QCOMPARE(read.amount, start.amount);
    QCOMPARE(read.date, start.date);

    // December: rent on the 15th, wages on the 4th, 11th, 18th and 25th.
    list.RefreshDueList(adc);
    // The opening balance is 1000 − 500 + 4 × 100 = 900.
    QCOMPARE(list.OpeningBalance(), Money::fromString(u"900"_s));
    QStringList balances;
    for (const DueRow &r : list.rows())
        balances << r.Date.toString(u"MM-dd"_s) + u' ' + r.Balance.toString();
    // On 15 January the rent row comes before the wage row because the rent item was inserted
    // first. The balance dips to 600, then rises to 700.
    QCOMPARE(balances, QStringList({u"01-01 1000"_s, u"01-08 1100"_s, u"01-15 600"_s, u"01-15 700"_s,
                                    u"01-22 800"_s, u"01-29 900"_s}));
    QCOMPARE(list.Income(), Money::fromString(u"500"_s));
    QCOMPARE(list.Expense(), Money::fromString(u"500"_s));
    QCOMPARE(list.EndingBalance(), Money::fromString(u"900"_s));
    // Ignore moves the ending balance only, from the opening balance on.
    list.ToggleIgnore(2);
    QCOMPARE(list.EndingBalance(), Money::fromString(u"1400"_s));

    // A period before the starting date starts from zero, exactly as without one.
    list.SetThisMonth(adc, d(2026, 11, 20));
    QCOMPARE(list.OpeningBalance(), Money());
    // The first November row is the 15 November rent, taken from zero.
    QCOMPARE(list.rows().first().Balance, Money::fromString(u"-500"_s));
    // The period that begins on the starting date opens with the starting amount.
    list.ShiftPeriod(1, adc);
    // The November rent falls before the starting date, so it does not count toward December's
    // opening balance.
    QCOMPARE(list.OpeningBalance(), Money::fromString(u"1000"_s));

    // Cleared: today's figures again.
    WriteStartingBalance(adc, StartingBalance());
    QVERIFY(!ReadStartingBalance(adc).isSet);
    list.SetThisMonth(adc, d(2027, 1, 10));
    QCOMPARE(list.OpeningBalance(), Money());
    // January has the same ending balance as before any starting balance was written.
    QCOMPARE(list.EndingBalance(), januaryWithout);
    QCOMPARE(messages.count(), 0);
}

void tst_DueSchedule::openingBalanceOfPeriods_data()
{
    QTest::addColumn<QDate>("periodBegin");
    QTest::addColumn<QString>("expected");
    // 1,000 on 1 March 2026; +50 on the 10th of every month from January; −20 once on 10 March 2026.
    QTest::newRow("before the start") << d(2026, 2, 28) << u"0"_s;
    QTest::newRow("on the start") << d(2026, 3, 1) << u"1000"_s;
    QTest::newRow("on the first occurrence") << d(2026, 3, 10) << u"1000"_s;
    // An occurrence on the period's first day is not counted, but one the day before is: 1000 + 50
    // − 20 = 1030.
    QTest::newRow("the day after") << d(2026, 3, 11) << u"1030"_s;
    QTest::newRow("a year on") << d(2027, 3, 1) << u"1580"_s;
    // Occurrences in January and February 2026 fall before the start and are left out. A year on,
    // 12 × 50 − 20 gives 1580; twenty years on, 240 × 50 − 20 gives 12980.
    QTest::newRow("twenty years on") << d(2046, 3, 1) << u"12980"_s;
}

void tst_DueSchedule::openingBalanceOfPeriods()
{
    QFETCH(QDate, periodBegin);
    QFETCH(QString, expected);
    StartingBalance start{true, Money::fromString(u"1000"_s), d(2026, 3, 1)};
    PaymentItem monthly = makeItem(d(2026, 1, 10), u"1"_s, u"50"_s);
    PaymentItem once = makeItem(d(2026, 3, 10), u"0"_s, u"20"_s, QDate(), 2);
    once.FrequencyID = u"01"_s;
    const FrequencyRule month = makeRule(1, u"M"_s);
    const FrequencyRule single = makeRule(0, QString(), u"1"_s);
    // The once item is marked by its FrequencyID of "01"; every other item steps monthly.
    const auto ruleOf = [&](const PaymentItem &item) { return item.FrequencyID == u"01"_s ? &single : &month; };
    QCOMPARE(OpeningBalanceOf(start, {monthly, once}, ruleOf, periodBegin), Money::fromString(expected));
}

Q_DECLARE_METATYPE(PeriodSpan)

void tst_DueSchedule::spanPeriods_data()
{
    QTest::addColumn<PeriodSpan>("span");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("newBegin");
    QTest::addColumn<QDate>("newEnd");
    // months 0: the span that holds begin
    QTest::newRow("this quarter") << PeriodSpan::Quarter << d(2026, 8, 17) << QDate() << 0 << d(2026, 7, 1)
                                  << d(2026, 9, 30);
    QTest::newRow("next quarter over a 30th") << PeriodSpan::Quarter << d(2026, 7, 1) << d(2026, 9, 30) << 3
                                              << d(2026, 10, 1) << d(2026, 12, 31);
    QTest::newRow("prior year of quarters") << PeriodSpan::Quarter << d(2026, 1, 1) << d(2026, 3, 31) << -12
                                            << d(2025, 1, 1) << d(2025, 3, 31);
    QTest::newRow("year") << PeriodSpan::Year << d(2028, 2, 29) << QDate() << 0 << d(2028, 1, 1)
                          << d(2028, 12, 31);
    QTest::newRow("next year") << PeriodSpan::Year << d(2028, 1, 1) << d(2028, 12, 31) << 12 << d(2029, 1, 1)
                               << d(2029, 12, 31);
    QTest::newRow("twelve months") << PeriodSpan::TwelveMonths << d(2026, 12, 12) << QDate() << 0
                                   << d(2026, 12, 12) << d(2027, 12, 11);
    // Twelve months from 31 January end the day before the same date a year on, 30 January 2028.
    QTest::newRow("twelve months from 31 January") << PeriodSpan::TwelveMonths << d(2027, 1, 31) << QDate() << 0
                                                   << d(2027, 1, 31) << d(2028, 1, 30);
    QTest::newRow("twelve months on") << PeriodSpan::TwelveMonths << d(2026, 12, 12) << d(2027, 12, 11) << 12
                                      << d(2027, 12, 12) << d(2028, 12, 11);
    QTest::newRow("a month stays a month") << PeriodSpan::Month << d(2026, 1, 1) << d(2026, 1, 31) << 1
                                           << d(2026, 2, 1) << d(2026, 2, 28);
}

void tst_DueSchedule::spanPeriods()
{
    QFETCH(PeriodSpan, span);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(int, months);
    // An invalid end selects the span that holds begin; otherwise the given period is shifted by
    // the number of months.
    const auto [newBegin, newEnd] = end.isValid() ? ShiftSpanPeriod(span, begin, end, months) : SpanPeriod(span, begin);
    QTEST(newBegin, "newBegin");
    QTEST(newEnd, "newEnd");
}

// Amount and date are one setting: when the date cannot be stored the amount
// written just before it goes back too, and the caller gets the book's error.
void tst_DueSchedule::startingBalanceIsWrittenWhole()
{
    TempProgramDir dir;
    QVERIFY(dir.isValid());
    MessageRecorder messages;
    QVERIFY(OpenTestBook(u"Blank.tqx"_s, u"Blank"_s));
    Connection *adc = dm->adc;
    const StartingBalance first{true, Money::fromString(u"1000"_s), d(2026, 12, 1)};
    WriteStartingBalance(adc, first);
    // The trigger makes the book abort any insert of the StartingBalanceDate setting.
    adc->Execute(u"create trigger refuse_starting_date before insert on xt_tc_Setting "
                 u"when new.Name = 'StartingBalanceDate' begin select raise(abort, 'no date today'); end"_s);

    QString error;
    try {
        WriteStartingBalance(adc, StartingBalance{true, Money::fromString(u"2500"_s), d(2027, 1, 1)});
    } catch (const DbError &e) {
        error = e.text();
    }
    // The caller receives the book's error, including the trigger's text.
    QVERIFY2(error.contains(u"no date today"_s), qPrintable(error));
    const StartingBalance read = ReadStartingBalance(adc);
    QVERIFY(read.isSet);
    QCOMPARE(read.amount, first.amount);
    QCOMPARE(read.date, first.date);
    Query count(adc);
    count.setSql(u"select count(*) from xt_tc_Setting where Name like 'StartingBalance%'"_s);
    count.Open();
    // Exactly the two settings from the first write remain: none is lost and none is doubled.
    QCOMPARE(count.value(0, 0).toInt(), 2);
    QCOMPARE(messages.count(), 0);
}

// No QApplication is needed because nothing here uses widgets.
QTEST_GUILESS_MAIN(tst_DueSchedule)
#include "tst_dueschedule.moc"

