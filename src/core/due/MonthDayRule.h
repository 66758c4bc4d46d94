#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// Which day of a month a monthly item falls on (the DayRule column). The
// months themselves are found as always; only the day within them changes.
struct MonthDayRule
{
    enum class Kind {
        StartDay,    // "": the day of DateBegin, clamped to the month's length
        LastDay,     // "L"
        NthWeekday,  // "1MON" … "4SUN"
        LastWeekday, // "LMON" … "LSUN"
    };
    Kind kind = Kind::StartDay;
    int weekday = 0; // Qt::DayOfWeek, 1 Monday … 7 Sunday
    int nth = 0;     // 1 … 4 for NthWeekday

    // The stored text; empty for StartDay.
    QString text() const;
    // The rule in words for the item editor: "on the day it starts", "on the
    // last day of the month", "on the second Tuesday", "on the last Friday".
    QString words() const;
    // The day of the month (year, month) the rule names; startDay is the day
    // of DateBegin. Invalid for a month out of QDate's range.
    QDate dayIn(int year, int month, int startDay) const;

    bool operator==(const MonthDayRule &) const = default;
};

// Where a date that falls on Saturday or Sunday goes (the ShiftRule column).
enum class WeekendShift {
    None,   // ""
    Before, // "B": the Friday before
    After,  // "A": the Monday after
};

// The stored text read back; nothing for a text that is no rule. Blanks
// around it and the case of letters do not matter.
std::optional<MonthDayRule> ParseDayRule(QStringView text);
std::optional<WeekendShift> ParseShiftRule(QStringView text);
QString ShiftRuleText(WeekendShift shift);
// "" for None, "if on a weekend: Friday before", "if on a weekend: Monday after".
QString ShiftRuleWords(WeekendShift shift);

// The date moved off a weekend as the shift says; other dates unchanged.
QDate ApplyWeekendShift(QDate date, WeekendShift shift);

// Every rule the editor offers, in the order it lists them.
QList<MonthDayRule> AllDayRules();
