#pragma once

#include "core/values/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

struct sqlite3_value;

enum class FieldType { Unknown, Integer, Float, Money, Text, Boolean, Date, DateTime };

// What a book's cell holds, read into the program's values: every reader of a
// stored value (the query, the grid, the due list, the writers) goes through
// here, so an amount Money cannot hold reads as missing everywhere instead of
// wrapping somewhere.
namespace StoredValue {

// The amount of a value: Money as it is, an integer as whole units, a real as
// the book's REAL column keeps it (Money::fromReal), a text by Money::fromString.
// Null, other types and amounts beyond the range of Money give ok false and zero.
Money toMoney(const QVariant &value, bool *ok = nullptr);
// n whole units of currency; beyond the range of Money ok is false and the result zero.
Money moneyOfInteger(qint64 n, bool *ok = nullptr);

// A QDate as it is, the date of a QDateTime, or the leading "yyyy-MM-dd" of a
// text; invalid for anything else.
QDate toDate(const QVariant &value);
// "yyyy-MM-dd" in plain ASCII digits, read as QDate::fromString(ISODate)
// reads it (the date may come out invalid); false for any other text.
bool asciiIsoDate(const char *text, int bytes, QDate *date);
// A text of exactly "yyyy-MM-dd" that is a valid date as that date; any other
// value as it is. A computed column (a view's "end date or 'no end'") mixes them.
QVariant isoDateOrText(const QVariant &value);

// A value the driver gives, in the field's type: Integer as qlonglong, Float
// as double, Money as Money (null when Money cannot hold it), Text as
// QString, Boolean as bool, Date as QDate, DateTime as QDateTime. Unknown
// keeps the value.
QVariant fromStorage(FieldType type, const QVariant &raw);
// A value the program holds, as the book stores it for the field's type.
QVariant toStorage(FieldType type, const QVariant &value);

// A server's numeric as its text ("-1234.5678", the decimals it has): exact
// over the whole range of Money; more than four decimals, other text or an
// amount beyond Money give ok false and zero.
Money moneyOfDecimalText(QStringView text, bool *ok = nullptr);
// The exact decimal text of an amount, for the smallest Money too.
QString decimalText(Money m);

// A value bound to a server book's statement: Money as its exact decimal
// text (a numeric column takes it without a double between), a date as
// "yyyy-MM-dd"; anything else as it is.
QVariant toServer(const QVariant &value);

// A column value of a statement read directly, as fromStorage would give the
// driver's value, without building the driver's value where the storage class
// makes the result plain. storage is sqlite3_value_type(value).
QVariant fromSqlite(sqlite3_value *value, int storage, FieldType type);
// The value as the driver would give it (its default precision policy).
QVariant driverValue(sqlite3_value *value, int storage);
// The column's text; empty, not null, for an empty one as the driver gives it.
QString sqliteText(sqlite3_value *value);

// What a cell of a written table is: the writers choose their record or
// format by it, so a value is a number in one file exactly when it is in the other.
enum class CellKind { Empty, Money, Number, Boolean, Date, DateTime, Text };
// Null (a database NULL of any type) is Empty; Money; the integer and floating
// types are Number, finite or not; QString and any other type is Text, which
// writes its toString().
CellKind cellKind(const QVariant &value);
// Whether a value of this meta type is a Number cell.
bool isNumberType(int metaTypeId);

} // namespace StoredValue
