/*
 * Checks MonthDayRule and the weekend shift functions from the outside. ParseDayRule turns rule
 * text into a rule or refuses it, dayIn picks the day a rule gives in one month, and text and
 * words give the stored form and the wording back. dayIn runs every rule over eight months with
 * known answers, and parse covers accepted and refused spellings. everyOfferedRuleReadsBack
 * round-trips each rule from AllDayRules through its text, and shift covers ParseShiftRule,
 * ApplyWeekendShift and ShiftRuleText, including moves into a neighbouring month.
 */
#include "core/due/MonthDayRule.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Expected days were counted on a printed calendar: one month starting on each
// weekday, and February of a leap and of a common year.
class tst_MonthDayRule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Builds eight rows per month: six named rules, and two with an empty rule, which falls back
    // to the start day. In a month starting on Monday the first Tuesday is the 2nd, so 2TUE
    // expects the 9th.
    void dayIn_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("startDay");
        QTest::addColumn<int>("day");

        // Holds one expected day per rule; starts only names the row and is never passed to the
        // rule.
        struct Month { int year, month; const char *starts; int last, secondTue, lastFri, firstMon, fourthSun, lastSun; };
        // The fourth and last Sunday differ only in months with five Sundays. The 31-day months
        // starting on Friday and Saturday expect 24 against 31 and 23 against 30; every other row
        // gives the same day twice.
        const Month months[] = {
            {2026, 6, "Mon", 30, 9, 26, 1, 28, 28},
            {2026, 9, "Tue", 30, 8, 25, 7, 27, 27},
            {2026, 4, "Wed", 30, 14, 24, 6, 26, 26},
            {2024, 2, "Thu leap Feb", 29, 13, 23, 5, 25, 25},
            {2026, 5, "Fri", 31, 12, 29, 4, 24, 31},
            {2026, 8, "Sat", 31, 11, 28, 3, 23, 30},
            {2026, 2, "Sun common Feb", 28, 10, 27, 2, 22, 22},
            {2023, 2, "Wed common Feb", 28, 14, 24, 6, 26, 26},
        };
        for (const Month &m : months) {
            const QByteArray tag = QByteArray::number(m.year) + '-' + QByteArray::number(m.month) + ' ' + m.starts;
            // The named rules get start day 15, and none of their expected days depends on it.
            QTest::newRow(tag + " L") << u"L"_s << m.year << m.month << 15 << m.last;
            QTest::newRow(tag + " 2TUE") << u"2TUE"_s << m.year << m.month << 15 << m.secondTue;
            QTest::newRow(tag + " LFRI") << u"LFRI"_s << m.year << m.month << 15 << m.lastFri;
            QTest::newRow(tag + " 1MON") << u"1MON"_s << m.year << m.month << 15 << m.firstMon;
            QTest::newRow(tag + " 4SUN") << u"4SUN"_s << m.year << m.month << 15 << m.fourthSun;
            QTest::newRow(tag + " LSUN") << u"LSUN"_s << m.year << m.month << 15 << m.lastSun;
            // An empty rule with start day 31 must clamp to the month's last day, so a 30-day
            // month expects 30 and a common February 28.
            QTest::newRow(tag + " start 31") << QString() << m.year << m.month << 31 << m.last;
            // A start day that exists in every month comes back unchanged.
            QTest::newRow(tag + " start 15") << QString() << m.year << m.month << 15 << 15;
        }
    }
    // Also checks that text() gives the input back. This holds because every rule text in the
    // table is already in stored form: upper case, no blanks, and empty for the start-day rule.
    void dayIn()
    {
        QFETCH(QString, rule);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, startDay);
        QFETCH(int, day);
        const std::optional<MonthDayRule> parsed = ParseDayRule(rule);
        // Ends the row before the dereference below when the text is refused.
        QVERIFY(parsed);
        // Comparing whole dates means a day computed into the wrong month fails as well.
        QCOMPARE(parsed->dayIn(year, month, startDay), QDate(year, month, day));
        QCOMPARE(parsed->text(), rule);
    }

    // Empty and blank text are both valid, mean the start-day rule and are stored as empty text.
    // Other text is trimmed and upper-cased before it is stored. Ordinals run from 1 to 4, so 0
    // and 5 are refused, as are a weekday without an ordinal and a bare day number.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString() << true << QString();
        QTest::newRow("blanks") << u"  "_s << true << QString();
        QTest::newRow("lower case") << u" 3wed "_s << true << u"3WED"_s;
        QTest::newRow("last") << u"l"_s << true << u"L"_s;
        QTest::newRow("fifth") << u"5MON"_s << false << QString();
        QTest::newRow("zeroth") << u"0MON"_s << false << QString();
        QTest::newRow("unknown day") << u"1XYZ"_s << false << QString();
        QTest::newRow("day only") << u"MON"_s << false << QString();
        QTest::newRow("day number") << u"15"_s << false << QString();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        const std::optional<MonthDayRule> rule = ParseDayRule(text);
        QCOMPARE(rule.has_value(), valid);
        // The stored text only exists for a rule that parsed.
        if (rule)
            QCOMPARE(rule->text(), stored);
    }

    void everyOfferedRuleReadsBack()
    {
        // The count matches the forms that parse accepts: the start-day rule and L, four ordinals
        // times seven weekdays, and the last of each of the seven weekdays.
        const QList<MonthDayRule> rules = AllDayRules();
        QCOMPARE(rules.size(), 2 + 28 + 7);
        // Needs equality on MonthDayRule: each rule must parse back to a rule equal to itself, not
        // just to the same text.
        for (const MonthDayRule &rule : rules)
            QCOMPARE(ParseDayRule(rule.text()), std::optional<MonthDayRule>(rule));
    }

    // These are the words the editor's rule combo shows; the empty rule reads as the start day.
    void words_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("words");
        QTest::newRow("start") << QString() << u"on the day it starts"_s;
        QTest::newRow("last day") << u"L"_s << u"on the last day of the month"_s;
        QTest::newRow("second Tuesday") << u"2TUE"_s << u"on the second Tuesday"_s;
        QTest::newRow("last Friday") << u"LFRI"_s << u"on the last Friday"_s;
    }
    void words()
    {
        QFETCH(QString, rule);
        QFETCH(QString, words);
        // Dereferences without a check, so every row's rule must be valid text.
        QCOMPARE(ParseDayRule(rule)->words(), words);
    }

    // B moves a Saturday or Sunday back to the Friday before, and A moves it forward to the Monday
    // after. Weekdays stay put, and an empty shift moves nothing. A month-end Saturday with A
    // lands two days later, on the 2nd of the next month; a Sunday the 1st with B lands two days
    // earlier, in the month before.
    void shift_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("moved");
        // The variable names give each date's weekday, and the rows below rely on them.
        const QDate saturday(2026, 2, 28), sunday(2026, 5, 31), monday(2026, 6, 1), friday(2026, 5, 29);
        QTest::newRow("none Sunday") << QString() << sunday << sunday;
        QTest::newRow("before Saturday") << u"B"_s << saturday << QDate(2026, 2, 27);
        QTest::newRow("before Sunday, into the month before") << u"B"_s << QDate(2026, 3, 1) << QDate(2026, 2, 27);
        QTest::newRow("before Sunday") << u"B"_s << sunday << friday;
        QTest::newRow("after Saturday, into the next month") << u"A"_s << saturday << QDate(2026, 3, 2);
        QTest::newRow("after Sunday") << u"A"_s << sunday << monday;
        QTest::newRow("after weekday") << u"A"_s << friday << friday;
        QTest::newRow("before weekday") << u"B"_s << monday << monday;
    }
    void shift()
    {
        QFETCH(QString, shift);
        QFETCH(QDate, date);
        QFETCH(QDate, moved);
        const std::optional<WeekendShift> rule = ParseShiftRule(shift);
        QVERIFY(rule);
        QCOMPARE(ApplyWeekendShift(date, *rule), moved);
        // The shift's text must read back as the row's own spelling, the empty shift included.
        QCOMPARE(ShiftRuleText(*rule), shift);
    }

    // Only a single known letter is accepted, in either case: X and BA are refused, while
    // lower-case b parses as the before shift.
    void badShiftIsRefused()
    {
        QVERIFY(!ParseShiftRule(u"X"));
        QVERIFY(!ParseShiftRule(u"BA"));
        QCOMPARE(ShiftRuleWords(*ParseShiftRule(u"b")), u"if on a weekend: Friday before"_s);
    }
};

// Runs on a QCoreApplication, since no widget is created.
QTEST_GUILESS_MAIN(tst_MonthDayRule)
#include "tst_monthdayrule.moc"
