/*
 * Converts values between what a book stores and the program's types (Money, QDate, QDateTime,
 * bool, qlonglong, double, QString). fromStorage reads a driver QVariant into a field's type.
 * fromSqlite reads a column straight from an sqlite3_value, and falls back to driverValue followed
 * by fromStorage when the storage class does not make the result plain. toStorage and toServer go
 * the other way. Amounts come in through toMoney, moneyOfInteger, Money::fromReal or
 * moneyOfDecimalText, and a failed amount becomes a null QVariant through moneyVariant, never a
 * wrapped number. cellKind sorts values for the writers.
 */
#include "core/values/StoredValue.h"

#include <QByteArray>
#include <QDateTime>

#include <limits>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// ASCII only, so a digit from any other script fails here and asciiIsoDate turns that text away.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads n ASCII digits left to right with no sign and no check, so callers test each byte first; n
// is at most 4 here, and "0815" gives 815.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// A failed amount becomes a null QVariant, so it reads as missing rather than as zero.
QVariant moneyVariant(Money m, bool ok)
{
    return ok ? QVariant::fromValue(m) : QVariant();
}

} // namespace

namespace StoredValue {

// Multiplies whole units by Scale, so 12 gives 120000 units; past about 9.22e14 in magnitude the
// product overflows qint64 and ok is false.
Money moneyOfInteger(qint64 n, bool *ok)
{
    qint64 units = 0;
    const bool fits = !__builtin_mul_overflow(n, Money::Scale, &units);
    if (ok)
        *ok = fits;
    return fits ? Money::fromUnits(units) : Money();
}

Money toMoney(const QVariant &value, bool *ok)
{
    bool done = false;
    Money m;
    if (value.isNull()) {
        done = false;
    } else if (value.metaType() == QMetaType::fromType<Money>()) {
        m = value.value<Money>();
        done = true;
    } else if (value.typeId() == QMetaType::QString) {
        m = Money::fromString(value.toString(), &done);
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        m = moneyOfInteger(value.toLongLong(), &done);
    } else {
        const double d = value.toDouble(&done);
        if (done)
            m = Money::fromReal(d, &done);
    }
    // Every failing branch ends here, so the result on failure is zero whichever branch failed.
    if (!done)
        m = Money();
    if (ok)
        *ok = done;
    return m;
}

// A number or any other type is read through its toString as well, and comes out invalid unless
// that text starts with a date.
QDate toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

bool asciiIsoDate(const char *p, int bytes, QDate *date)
{
    // The length test comes first, so p[4] and p[7] are never read in a shorter text; bytes after
    // the tenth are ignored. Month and day are not range-checked: month 13 makes an invalid QDate
    // while the function still returns true.
    if (bytes < 10 || p[4] != '-' || p[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(p[i]))
            return false;
    const int year = digits(p, 4);
    *date = year > 0 ? QDate(year, digits(p + 5, 2), digits(p + 8, 2)) : QDate();
    return true;
}

QVariant isoDateOrText(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString)
        return v;
    const QString text = v.toString();
    // The size is counted in UTF-16 units. A text with the right shape but an impossible date,
    // such as month 13, stays text.
    if (text.size() != 10)
        return v;
    // A character beyond Latin-1 becomes '?', never a digit.
    const QByteArray bytes = text.toLatin1();
    QDate d;
    return asciiIsoDate(bytes.constData(), 10, &d) && d.isValid() ? QVariant(d) : v;
}

QVariant fromStorage(FieldType type, const QVariant &raw)
{
    // A null of any type reads as an untyped null, whatever the field.
    if (raw.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
        // QVariant gives 0 for a text that is no number.
        return raw.toLongLong();
    case FieldType::Float:
        return raw.toDouble();
    case FieldType::Money: {
        // A value that Money cannot hold exactly reads as null, never as a
        // wrapped or cut amount.
        bool ok = false;
        const Money m = toMoney(raw, &ok);
        return moneyVariant(m, ok);
    }
    case FieldType::Boolean: {
        if (raw.typeId() == QMetaType::QString) {
            const QString t = raw.toString().trimmed();
            // Only "true" in any case, "1" and "-1" are true; any other text, "yes" included, is
            // false.
            return t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s
                || t == u"-1"_s;
        }
        return raw.toLongLong() != 0;
    }
    case FieldType::Date: {
        const QDate d = QDate::fromString(raw.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QString t = raw.toString();
        // The space that toStorage writes between date and time becomes 'T', so the ISO parse
        // accepts "yyyy-MM-dd HH:mm:ss"; a bare date falls back to its start of day.
        t.replace(u' ', u'T');
        QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        // Unlike a Date field, which reads as null, an unreadable DateTime keeps its text.
        return dt.isValid() ? QVariant(dt) : raw.toString();
    }
    case FieldType::Text:
        return raw.toString();
    case FieldType::Unknown:
        break;
    }
    return raw;
}

QVariant toStorage(FieldType type, const QVariant &v)
{
    // An invalid or null value is stored as null.
    if (!v.isValid() || v.isNull())
        return QVariant();
    // A Money value is stored as its nearest double whatever the field's type, before the switch
    // is reached.
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    switch (type) {
    case FieldType::Date:
        // A QDate or QDateTime becomes ISO date text; any other value in a Date field falls
        // through unchanged.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(Qt::ISODate);
        break;
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        break;
    case FieldType::Boolean:
        // Stored as 1 or 0, which fromStorage reads back as toLongLong() != 0.
        return v.toBool() ? 1 : 0;
    case FieldType::Money:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const Money m = Money::fromString(v.toString(), &ok);
            // A text that is no amount is stored as the text itself.
            return ok ? QVariant(m.toDouble()) : v;
        }
        // Any other value is stored as its double; QVariant gives 0 for a value that has no
        // number.
        return v.toDouble();
    default:
        break;
    }
    return v;
}

Money moneyOfDecimalText(QStringView t, bool *ok)
{
    // ok starts false, so every early return reports failure.
    if (ok)
        *ok = false;
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+'))
        t = t.mid(1);
    const qsizetype dot = t.indexOf(u'.');
    const QStringView whole = dot < 0 ? t : t.left(dot);
    const QStringView frac = dot < 0 ? QStringView() : t.mid(dot + 1);
    // Fails on "", "-", "." and on more than four decimals. "5." and ".5" pass, as 50000 and 5000
    // units.
    if ((whole.isEmpty() && frac.isEmpty()) || frac.size() > 4)
        return {};
    // Counted in unsigned magnitude, so that the smallest Money fits too.
    quint64 units = 0;
    // Reads the whole digits, then exactly four fraction places padded with '0'. For "12.5" that
    // is 1,2,5,0,0,0, which gives 125000 units; a second dot or a comma fails the digit test.
    for (qsizetype i = 0; i < whole.size() + 4; ++i) {
        const QChar c = i < whole.size() ? whole.at(i)
                                         : (i - whole.size() < frac.size() ? frac.at(i - whole.size()) : u'0');
        if (c < u'0' || c > u'9')
            return {};
        // If either step overflows 64 unsigned bits, the text fails instead of wrapping.
        if (__builtin_mul_overflow(units, quint64(10), &units) || __builtin_add_overflow(units, quint64(c.unicode() - u'0'), &units))
            return {};
    }
    // A negative amount may reach 2^63, the magnitude of the smallest qint64, which 0 - units then
    // turns back into that value.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    if (units > limit)
        return {};
    if (ok)
        *ok = true;
    return Money::fromUnits(negative ? qint64(0 - units) : qint64(units));
}

// Unlike Money::toString, a fraction keeps all four places. Negating through unsigned keeps the
// smallest Money's magnitude: -125000 units give "-12.5000", and 120000 gives "12".
QString decimalText(Money m)
{
    const quint64 a = m.isNegative() ? 0 - quint64(m.units()) : quint64(m.units());
    QString s = QString::number(a / Money::Scale);
    if (const quint64 frac = a % Money::Scale)
        s += u'.' + QString::number(frac).rightJustified(4, u'0');
    return m.isNegative() ? u'-' + s : s;
}

QVariant toServer(const QVariant &v)
{
    // A null is returned with its type kept.
    if (v.isNull())
        return v;
    if (v.metaType() == QMetaType::fromType<Money>())
        return decimalText(v.value<Money>());
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

QString sqliteText(sqlite3_value *v)
{
    // The text is fetched before its byte count, the order SQLite asks for, so the count is of the
    // UTF-8 form.
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    // Empty, not null, as the driver gives an empty text.
    if (bytes == 0)
        return QString(reinterpret_cast<const QChar *>(u""), 0);
    return QString::fromUtf8(text, bytes);
}

QVariant driverValue(sqlite3_value *v, int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL:
        // A null typed as QString, as the driver gives it.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        // The blob's bytes are copied into the QByteArray.
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)),
                                   sqlite3_value_bytes(v)));
    // SQLITE_TEXT, and any other storage class, is read as text.
    default:
        return QVariant(sqliteText(v));
    }
}

// Each case returns directly only for the storage class it expects. Every other pairing breaks out
// and goes through driverValue and fromStorage, so both paths give the same result.
QVariant fromSqlite(sqlite3_value *v, int storage, FieldType type)
{
    // Null storage gives an untyped null for every field, just as fromStorage does for the
    // driver's null.
    if (storage == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case FieldType::Integer:
        if (storage == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_value_int64(v)));
        break;
    case FieldType::Float:
        if (storage == SQLITE_FLOAT)
            return QVariant(sqlite3_value_double(v));
        if (storage == SQLITE_INTEGER)
            return QVariant(double(sqlite3_value_int64(v)));
        break;
    case FieldType::Money:
        // A stored integer is whole units, so 7 gives 70000 units; when Money cannot hold it, the
        // result is null.
        if (storage == SQLITE_INTEGER) {
            bool ok = false;
            const Money m = moneyOfInteger(qint64(sqlite3_value_int64(v)), &ok);
            return moneyVariant(m, ok);
        }
        if (storage == SQLITE_FLOAT) {
            bool ok = false;
            const Money m = Money::fromReal(sqlite3_value_double(v), &ok);
            return moneyVariant(m, ok);
        }
        break;
    case FieldType::Text:
        if (storage == SQLITE_TEXT)
            return QVariant(sqliteText(v));
        if (storage == SQLITE_INTEGER)
            return QVariant(QString::number(qlonglong(sqlite3_value_int64(v))));
        break;
    case FieldType::Boolean:
        if (storage == SQLITE_INTEGER)
            return QVariant(sqlite3_value_int64(v) != 0);
        break;
    case FieldType::Date:
        if (storage == SQLITE_TEXT) {
            QDate d;
            const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
            // Only a text that asciiIsoDate rejects (too short or laid out differently) falls
            // back; a matching shape with an impossible date reads as null.
            if (asciiIsoDate(text, sqlite3_value_bytes(v), &d))
                return d.isValid() ? QVariant(d) : QVariant();
        }
        break;
    default:
        break;
    }
    return fromStorage(type, driverValue(v, storage));
}

bool isNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

CellKind cellKind(const QVariant &value)
{
    // Null is tested first, so a null number or a null Money is Empty.
    if (value.isNull())
        return CellKind::Empty;
    const int type = value.metaType().id();
    // Money is checked before isNumberType, whose list holds only built-in types.
    if (type == qMetaTypeId<Money>())
        return CellKind::Money;
    if (isNumberType(type))
        return CellKind::Number;
    switch (type) {
    case QMetaType::Bool:
        return CellKind::Boolean;
    case QMetaType::QDate:
        return CellKind::Date;
    case QMetaType::QDateTime:
        return CellKind::DateTime;
    default:
        return CellKind::Text;
    }
}

} // namespace StoredValue
