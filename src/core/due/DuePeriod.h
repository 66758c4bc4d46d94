#pragma once

#include <QDate>
#include <QtGlobal>

#include <utility>

// Calendar arithmetic of the due list: months, periods and the spans its
// buttons move by.

// The date n months on, its day clamped to the length of the target month
// (31 January + 1 = 28 or 29 February). Invalid when out of range.
QDate AddMonths(QDate date, int n);

// The period moved by n months: a whole calendar month gives the whole target
// month, any other period moves both ends by AddMonths.
std::pair<QDate, QDate> ShiftPeriodDates(QDate begin, QDate end, int n);

// The span the period buttons of the due list move by.
enum class PeriodSpan { Month, Quarter, Year, TwelveMonths };

// The period of the span that holds date: its calendar month, quarter or
// year; for TwelveMonths the twelve months from date on.
std::pair<QDate, QDate> SpanPeriod(PeriodSpan span, QDate date);
// The period moved by n months for the span: a month span moves as
// ShiftPeriodDates does; the calendar spans give the span that holds the moved
// begin; twelve months keep their length from the moved begin.
std::pair<QDate, QDate> ShiftSpanPeriod(PeriodSpan span, QDate begin, QDate end, int n);

// The running month of a date, year * 12 + (month - 1).
qint64 MonthIndex(QDate date);
// The day-th of the month with that running index, clamped to the month's
// length; invalid beyond the years a QDate holds.
QDate MonthDate(qint64 monthIndex, int day);
// Division rounding towards minus infinity.
qint64 FloorDiv(qint64 a, qint64 b);
