#pragma once

#include <QDate>
#include <QString>

// What the two workbook writers share about cells and sheets, so that a
// table reads the same in an .xls and an .xlsx.
namespace SheetCells {

// Excel keeps at most this many characters in a cell.
constexpr int MaxTextLength = 32767;

// A cell's text cut to MaxTextLength at a character boundary.
QString ClippedText(QString text);
// Approximate display width in characters, East Asian characters counting
// double, counted no further than cap.
int DisplayWidth(const QString &text, int cap);
// Serial day number in the 1900 date system; false for a date Excel cannot
// hold (before 1900 or after 9999).
bool DateSerial(const QDate &date, double *serial);
// The sheet's name as Excel takes it: characters it refuses replaced, at most
// 31 characters with the suffix (" (2)" for a continued sheet) kept whole.
QString SheetName(const QString &name, const QString &suffix = QString());

} // namespace SheetCells
