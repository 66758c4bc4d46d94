/*
 * Converts the monthly day rules and weekend shifts between their stored codes, editor words and
 * dates. A day rule is empty, "L", or a lead ('1'–'4' or 'L') followed by a three-letter day code,
 * and text() writes the same codes back. dayIn finds the rule's date in one month;
 * ApplyWeekendShift moves a Saturday or Sunday to the Friday before or the Monday after.
 */
#include "core/due/MonthDayRule.h"

#include <QList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Stored abbreviations, Monday first as Qt::DayOfWeek counts.
constexpr const char16_t *DayCodes[] = {u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT", u"SUN"};
constexpr const char16_t *DayNames[] = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday",
                                        u"Friday", u"Saturday", u"Sunday"};
constexpr const char16_t *Ordinals[] = {u"first", u"second", u"third", u"fourth"};

// Gives 1 for MON through 7 for SUN in any letter case; 0 means no match, which ParseDayRule
// rejects.
int WeekdayOfCode(QStringView code)
{
    for (int i = 0; i < 7; ++i) {
        if (code.compare(QStringView(DayCodes[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

} // namespace

QString MonthDayRule::text() const
{
    switch (kind) {
    case Kind::StartDay:
        return QString();
    case Kind::LastDay:
        return u"L"_s;
    case Kind::NthWeekday:
        // DayCodes is indexed by weekday - 1, so weekday must be 1 to 7; nth 2 with weekday 2
        // gives "2TUE".
        return QString::number(nth) + QString::fromUtf16(DayCodes[weekday - 1]);
    case Kind::LastWeekday:
        return u"L"_s + QString::fromUtf16(DayCodes[weekday - 1]);
    }
    return QString();
}

QString MonthDayRule::words() const
{
    switch (kind) {
    case Kind::StartDay:
        return u"on the day it starts"_s;
    case Kind::LastDay:
        return u"on the last day of the month"_s;
    case Kind::NthWeekday:
        // Ordinals has four entries, so nth must be 1 to 4 here.
        return u"on the "_s + QString::fromUtf16(Ordinals[nth - 1]) + u' ' + QString::fromUtf16(DayNames[weekday - 1]);
    case Kind::LastWeekday:
        return u"on the last "_s + QString::fromUtf16(DayNames[weekday - 1]);
    }
    return QString();
}

QDate MonthDayRule::dayIn(int year, int month, int startDay) const
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return QDate();
    const int length = first.daysInMonth();
    switch (kind) {
    case Kind::StartDay:
        // A start day past the month's end becomes its last day: day 31 in a 30-day month gives
        // the 30th.
        return QDate(year, month, std::clamp(startDay, 1, length));
    case Kind::LastDay:
        return QDate(year, month, length);
    case Kind::NthWeekday: {
        // Offset from the 1st to the first matching weekday: a 1st on Thursday (4) and weekday
        // Tuesday (2) give (2-4+7)%7 = 5, so the first Tuesday is the 6th and nth 2 the 13th. With
        // nth at most 4 the day is at most 7 + 21 = 28, always inside the month.
        const int firstMatch = 1 + (weekday - first.dayOfWeek() + 7) % 7;
        return QDate(year, month, firstMatch + 7 * (nth - 1));
    }
    case Kind::LastWeekday: {
        const QDate last(year, month, length);
        // Steps back from the last day to the weekday: a last day on Sunday (7) and weekday Friday
        // (5) give (7-5+7)%7 = 2 days back.
        return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
    }
    }
    return QDate();
}

std::optional<MonthDayRule> ParseDayRule(QStringView text)
{
    const QStringView t = text.trimmed();
    MonthDayRule rule;
    if (t.isEmpty())
        return rule;
    if (t.compare(u"L", Qt::CaseInsensitive) == 0) {
        rule.kind = MonthDayRule::Kind::LastDay;
        return rule;
    }
    if (t.size() != 4)
        return std::nullopt;
    rule.weekday = WeekdayOfCode(t.sliced(1));
    if (rule.weekday == 0)
        return std::nullopt;
    const QChar lead = t.at(0);
    if (lead == u'L' || lead == u'l') {
        rule.kind = MonthDayRule::Kind::LastWeekday;
        return rule;
    }
    if (lead < u'1' || lead > u'4')
        return std::nullopt;
    rule.kind = MonthDayRule::Kind::NthWeekday;
    rule.nth = lead.unicode() - u'0';
    return rule;
}

std::optional<WeekendShift> ParseShiftRule(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return WeekendShift::None;
    if (t.compare(u"B", Qt::CaseInsensitive) == 0)
        return WeekendShift::Before;
    if (t.compare(u"A", Qt::CaseInsensitive) == 0)
        return WeekendShift::After;
    return std::nullopt;
}

QString ShiftRuleText(WeekendShift shift)
{
    switch (shift) {
    case WeekendShift::None:
        return QString();
    case WeekendShift::Before:
        return u"B"_s;
    case WeekendShift::After:
        return u"A"_s;
    }
    return QString();
}

QString ShiftRuleWords(WeekendShift shift)
{
    switch (shift) {
    case WeekendShift::None:
        return QString();
    case WeekendShift::Before:
        return u"if on a weekend: Friday before"_s;
    case WeekendShift::After:
        return u"if on a weekend: Monday after"_s;
    }
    return QString();
}

QDate ApplyWeekendShift(QDate date, WeekendShift shift)
{
    if (!date.isValid() || shift == WeekendShift::None)
        return date;
    const int day = date.dayOfWeek();
    // Qt counts Saturday as 6 and Sunday as 7, so anything below is left alone.
    if (day < Qt::Saturday)
        return date;
    // Friday is 5: Saturday moves back one day, Sunday two.
    if (shift == WeekendShift::Before)
        return date.addDays(Qt::Friday - day);
    // Saturday (6) moves on two days and Sunday (7) one, both reaching Monday.
    return date.addDays(8 - day);
}

QList<MonthDayRule> AllDayRules()
{
    QList<MonthDayRule> rules;
    // The start-day rule, the last day, then first to fourth of each weekday Monday first, then
    // the last of each weekday: 37 rules.
    rules.append(MonthDayRule{});
    rules.append(MonthDayRule{MonthDayRule::Kind::LastDay});
    for (int nth = 1; nth <= 4; ++nth) {
        for (int day = 1; day <= 7; ++day)
            rules.append(MonthDayRule{MonthDayRule::Kind::NthWeekday, day, nth});
    }
    for (int day = 1; day <= 7; ++day)
        rules.append(MonthDayRule{MonthDayRule::Kind::LastWeekday, day, 0});
    return rules;
}
