#include "core/data/Query.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/values/Money.h"
#include "core/values/TextLimit.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

QVariant fromStorage(FieldType type, const QVariant &raw)
{
    if (raw.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
        return raw.toLongLong();
    case FieldType::Float:
        return raw.toDouble();
    case FieldType::Money: {
        // A value that Money cannot hold exactly reads as null, never as a
        // wrapped or cut amount.
        bool ok = false;
        Money m;
        if (raw.typeId() == QMetaType::QString) {
            m = Money::fromString(raw.toString(), &ok);
        } else if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int) {
            qint64 units = 0;
            ok = !__builtin_mul_overflow(raw.toLongLong(), Money::Scale, &units);
            m = Money::fromUnits(units);
        } else {
            const double d = raw.toDouble(&ok);
            if (ok)
                m = Money::fromReal(d, &ok);
        }
        return ok ? QVariant::fromValue(m) : QVariant();
    }
    case FieldType::Boolean: {
        if (raw.typeId() == QMetaType::QString) {
            const QString t = raw.toString().trimmed();
            return t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s
                || t == u"-1"_s;
        }
        return raw.toLongLong() != 0;
    }
    case FieldType::Date: {
        const QString t = raw.toString();
        QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QString t = raw.toString();
        t.replace(u' ', u'T');
        QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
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
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    switch (type) {
    case FieldType::Date:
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
        return v.toBool() ? 1 : 0;
    case FieldType::Money:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const Money m = Money::fromString(v.toString(), &ok);
            return ok ? QVariant(m.toDouble()) : v;
        }
        return v.toDouble();
    default:
        break;
    }
    return v;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// "yyyy-MM-dd" in plain ASCII digits, read as QDate::fromString(ISODate)
// reads it; false for anything else, which then goes the general way.
bool asciiIsoDate(const char *p, int bytes, QDate *date)
{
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
    if (text.size() != 10)
        return v;
    // A character beyond Latin-1 becomes '?', never a digit.
    const QByteArray bytes = text.toLatin1();
    QDate d;
    return asciiIsoDate(bytes.constData(), 10, &d) && d.isValid() ? QVariant(d) : v;
}

FieldType typeFromValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    default:
        return FieldType::Text;
    }
}

// A comparable key of one cell for sorting.
struct SortKey
{
    int kind = 0; // 0 null, 1 number, 2 text
    double number = 0;
    qint64 integer = 0;
    bool exact = false;
    QString text;
};

SortKey makeKey(const QVariant &v)
{
    SortKey k;
    if (!v.isValid() || v.isNull())
        return k;
    if (v.metaType() == QMetaType::fromType<Money>()) {
        k.kind = 1;
        k.exact = true;
        k.integer = v.value<Money>().units();
        return k;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        k.kind = 1;
        k.exact = true;
        k.integer = v.toLongLong() * Money::Scale;
        return k;
    case QMetaType::Double:
        k.kind = 1;
        k.number = v.toDouble();
        return k;
    case QMetaType::Bool:
        k.kind = 1;
        k.exact = true;
        k.integer = v.toBool() ? 1 : 0;
        return k;
    case QMetaType::QDate:
        k.kind = 1;
        k.exact = true;
        k.integer = v.toDate().toJulianDay();
        return k;
    case QMetaType::QDateTime:
        k.kind = 1;
        k.exact = true;
        k.integer = v.toDateTime().toMSecsSinceEpoch();
        return k;
    default:
        k.kind = 2;
        k.text = v.toString();
        return k;
    }
}

int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1) {
        if (a.exact && b.exact)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        const double x = a.exact ? double(a.integer) / Money::Scale : a.number;
        const double y = b.exact ? double(b.integer) / Money::Scale : b.number;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind == 2)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    return 0;
}

// The text folded unit by unit exactly as the case-insensitive compare folds
// it, so that a sort folds each cell once and then compares plain units.
QString foldedText(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    char32_t last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = in[i];
        if (ch < 0x80) {
            o[i] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
            last = ch;
            continue;
        }
        char32_t ucs4 = ch;
        if (QChar::isLowSurrogate(ucs4) && QChar::isHighSurrogate(last))
            ucs4 = QChar::surrogateToUcs4(char16_t(last), ch);
        last = ch;
        const char32_t folded = QChar::toCaseFolded(ucs4);
        o[i] = QChar::requiresSurrogates(ucs4) ? QChar::lowSurrogate(folded) : char16_t(folded);
    }
    return out;
}

// compareKeys for keys whose texts went through foldedText.
int compareFoldedKeys(const SortKey &a, const SortKey &b)
{
    if (a.kind == 2 && b.kind == 2) {
        // Cells are short: a plain loop beats the library's vectorised set-up.
        const QChar *x = a.text.constData();
        const QChar *y = b.text.constData();
        const qsizetype n = std::min(a.text.size(), b.text.size());
        for (qsizetype i = 0; i < n; ++i)
            if (x[i] != y[i])
                return x[i].unicode() < y[i].unicode() ? -1 : 1;
        return a.text.size() < b.text.size() ? -1 : (a.text.size() > b.text.size() ? 1 : 0);
    }
    return compareKeys(a, b);
}

} // namespace

FieldType FieldTypeFromDeclared(const QString &declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty())
        return FieldType::Unknown;
    auto starts = [&t](const char *p) { return t.startsWith(QLatin1String(p)); };
    if (starts("CURRENCY") || starts("MONEY") || starts("DECIMAL") || starts("NUMERIC"))
        return FieldType::Money;
    if (starts("DATETIME") || starts("TIMESTAMP"))
        return FieldType::DateTime;
    if (starts("DATE"))
        return FieldType::Date;
    if (starts("BOOL") || starts("BIT") || starts("YESNO"))
        return FieldType::Boolean;
    if (t.contains(u"INT"_s) || starts("COUNTER") || starts("AUTOINCREMENT"))
        return FieldType::Integer;
    if (starts("REAL") || starts("FLOA") || starts("DOUB") || starts("SINGLE"))
        return FieldType::Float;
    return FieldType::Text;
}

int DeclaredLength(const QString &declaredType)
{
    if (FieldTypeFromDeclared(declaredType) != FieldType::Text)
        return 0;
    const qsizetype open = declaredType.indexOf(u'(');
    const qsizetype close = declaredType.indexOf(u')', open + 1);
    if (open < 0 || close < 0)
        return 0;
    bool ok = false;
    const int length = declaredType.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && length > 0 ? length : 0;
}

int FieldTextLength(const Field &field)
{
    if (field.type != FieldType::Text)
        return 0;
    const int declared = DeclaredLength(field.declaredType);
    return declared > 0 ? declared : FreeTextLength;
}

Query::Query(Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection), m_hasConnection(connection != nullptr)
{
}

void Query::setConnection(Connection *connection)
{
    m_connection = connection;
    m_hasConnection = connection != nullptr;
}

Connection *Query::connection() const
{
    return m_connection.data();
}

int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Query::requireActive() const
{
    if (m_state == State::Inactive)
        throw DbError(u"Operation is not allowed when the object is closed."_s);
}

Connection *Query::openConnection() const
{
    if (m_hasConnection && !m_connection)
        throw DbError(u"The connection of the query is gone."_s);
    if (!m_connection || !m_connection->Connected())
        throw DbError(u"Operation is not allowed when the object is closed."_s);
    return m_connection.data();
}

void Query::Open()
{
    if (m_state != State::Inactive)
        return;
    adopt(fetch());
}

Query::Result Query::fetch() const
{
    Connection *connection = openConnection();
    const QSqlDatabase db = connection->database();
    sqlite3 *handle = nullptr;
    const QVariant driverHandle = db.driver() ? db.driver()->handle() : QVariant();
    if (driverHandle.isValid() && qstrcmp(driverHandle.typeName(), "sqlite3*") == 0)
        handle = *static_cast<sqlite3 *const *>(driverHandle.constData());
    if (handle) {
        Result result;
        if (fetchDirect(handle, &result))
            return result;
    }
    return fetchThroughDriver(db);
}

namespace {

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

QString columnText(sqlite3_value *v)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    // Empty, not null, as the driver gives an empty text.
    if (bytes == 0)
        return QString(reinterpret_cast<const QChar *>(u""), 0);
    return QString::fromUtf8(text, bytes);
}

// A cell as the QSQLITE driver gives it (its default precision policy).
QVariant driverValue(sqlite3_value *v, int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)),
                                   sqlite3_value_bytes(v)));
    default:
        return QVariant(columnText(v));
    }
}

// isoDateOrText on the stored bytes: a date is exactly "yyyy-MM-dd" in ASCII
// digits (other digits are not read as a date either way).
bool computedDate(sqlite3_value *v, QDate *date)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return sqlite3_value_bytes(v) == 10 && asciiIsoDate(text, 10, date) && date->isValid();
}

// fromStorage of the driver's value, without building the value where the
// storage class makes the result plain.
QVariant cellValue(sqlite3_value *v, int storage, FieldType type)
{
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
        if (storage == SQLITE_INTEGER) {
            qint64 units = 0;
            if (__builtin_mul_overflow(qint64(sqlite3_value_int64(v)), Money::Scale, &units))
                return QVariant();
            return QVariant::fromValue(Money::fromUnits(units));
        }
        if (storage == SQLITE_FLOAT) {
            bool ok = false;
            const Money m = Money::fromReal(sqlite3_value_double(v), &ok);
            return ok ? QVariant::fromValue(m) : QVariant();
        }
        break;
    case FieldType::Text:
        if (storage == SQLITE_TEXT)
            return QVariant(columnText(v));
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
            if (asciiIsoDate(text, sqlite3_value_bytes(v), &d))
                return d.isValid() ? QVariant(d) : QVariant();
        }
        break;
    default:
        break;
    }
    return fromStorage(type, driverValue(v, storage));
}

// A few recent texts of one column. Codes, flags and names repeat down a
// column; a repeat shares the text read before instead of allocating its own.
// A column whose texts do not repeat stops looking.
class RepeatedTexts
{
public:
    QString text(sqlite3_value *v)
    {
        if (m_off)
            return columnText(v);
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int bytes = sqlite3_value_bytes(v);
        if (bytes > MaxBytes || bytes == 0)
            return columnText(v);
        quint64 head = 0;
        std::memcpy(&head, p, size_t(std::min(bytes, 8)));
        ++m_lookups;
        // The last match first: a column often repeats its previous row.
        for (int k = 0, at = m_last; k < m_used; ++k, at = (at + 1) % m_used) {
            const Entry &e = m_entries[at];
            if (e.head == head && e.bytes == bytes
                && (bytes <= 8 || std::memcmp(e.rest.data(), p + 8, size_t(bytes - 8)) == 0)) {
                ++m_hits;
                m_last = at;
                return e.text;
            }
        }
        if (m_lookups >= 256 && m_hits < m_lookups / 2)
            m_off = true;
        Entry &e = m_entries[m_next];
        m_last = m_next;
        m_next = (m_next + 1) % Size;
        m_used = std::max(m_used, m_next == 0 ? Size : m_next);
        e.head = head;
        e.bytes = bytes;
        e.rest.assign(p + std::min(bytes, 8), size_t(std::max(bytes - 8, 0)));
        e.text = QString::fromUtf8(p, bytes);
        return e.text;
    }

private:
    static constexpr int Size = 16;
    static constexpr int MaxBytes = 64;
    struct Entry
    {
        quint64 head = 0;
        int bytes = 0;
        std::string rest;
        QString text;
    };
    std::array<Entry, Size> m_entries;
    int m_used = 0;
    int m_next = 0;
    int m_last = 0;
    int m_lookups = 0;
    int m_hits = 0;
    bool m_off = false;
};

FieldType typeFromStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    default:
        return FieldType::Text;
    }
}

} // namespace

bool Query::fetchDirect(sqlite3 *db, Result *result) const
{
    Statement s;
    const QByteArray sql = m_sql.toUtf8();
    const char *tail = nullptr;
    // Anything unusual (a failing or empty statement, several statements) goes
    // through the driver, which words the error as it always has.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s.stmt, &tail) != SQLITE_OK || !s.stmt)
        return false;
    if (tail && !QByteArrayView(tail, sql.constData() + sql.size() - tail).trimmed().isEmpty())
        return false;

    QList<Field> &fields = result->fields;
    const int n = sqlite3_column_count(s.stmt);
    // A column computed by an expression has no declared type; a date among its
    // texts (a view's "end date or 'no end'") is still read as a date.
    QVector<bool> computed(n);
    for (int i = 0; i < n; ++i) {
        Field f;
        f.name = QString::fromUtf8(sqlite3_column_name(s.stmt, i)).remove(u'"');
        const char *decl = sqlite3_column_decltype(s.stmt, i);
        f.declaredType = decl ? QString::fromUtf8(decl) : QString();
        f.type = FieldTypeFromDeclared(f.declaredType);
        computed[i] = f.declaredType.isEmpty();
        fields << f;
    }
    QList<QVariant> &cellList = result->cells;
    std::vector<RepeatedTexts> texts(static_cast<size_t>(n));
    Field *fieldData = fields.data();
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        // Cells are built in their place, not assigned over empty ones.
        for (int i = 0; i < n; ++i) {
            // One call into the statement per cell; the value is read on this
            // thread only, before the next step.
            sqlite3_value *v = sqlite3_column_value(s.stmt, i);
            const int storage = sqlite3_value_type(v);
            FieldType &type = fieldData[i].type;
            if (type == FieldType::Unknown && storage != SQLITE_NULL)
                type = typeFromStorage(storage);
            QDate d;
            if (type == FieldType::Text && storage == SQLITE_TEXT) {
                if (computed.at(i) && computedDate(v, &d))
                    cellList.emplace_back(d);
                else
                    cellList.emplace_back(texts[size_t(i)].text(v));
            } else if (computed.at(i) && type == FieldType::Text) {
                cellList.emplace_back(isoDateOrText(cellValue(v, storage, type)));
            } else {
                cellList.emplace_back(cellValue(v, storage, type));
            }
        }
        ++result->rows;
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)).trimmed());
    for (Field &f : fields)
        if (f.type == FieldType::Unknown)
            f.type = FieldType::Text;
    return true;
}

Query::Result Query::fetchThroughDriver(const QSqlDatabase &db) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(m_sql))
        throw DbError(errorText(q.lastError()));

    Result result;
    QList<Field> &fields = result.fields;
    const QSqlRecord rec = q.record();
    sqlite3_stmt *stmt = nullptr;
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
    for (int i = 0; i < rec.count(); ++i) {
        Field f;
        f.name = rec.fieldName(i);
        if (stmt) {
            const char *decl = sqlite3_column_decltype(stmt, i);
            f.declaredType = decl ? QString::fromUtf8(decl) : QString();
        }
        f.type = FieldTypeFromDeclared(f.declaredType);
        fields << f;
    }

    const int n = int(fields.size());
    QVector<bool> computed(n);
    for (int i = 0; i < n; ++i)
        computed[i] = fields.at(i).declaredType.isEmpty();
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            const QVariant raw = q.value(i);
            if (fields.at(i).type == FieldType::Unknown && !raw.isNull())
                fields[i].type = typeFromValue(raw);
            row[i] = fromStorage(fields.at(i).type, raw);
            if (computed.at(i) && fields.at(i).type == FieldType::Text)
                row[i] = isoDateOrText(row.at(i));
        }
        result.cells.append(row.cbegin(), row.cend());
        ++result.rows;
    }
    if (q.lastError().isValid())
        throw DbError(errorText(q.lastError()));
    for (Field &f : fields)
        if (f.type == FieldType::Unknown)
            f.type = FieldType::Text;
    return result;
}

void Query::adopt(Result result)
{
    m_memory = false;
    m_fields = std::move(result.fields);
    m_cells = std::move(result.cells);
    m_storedRows = result.rows;
    m_state = State::Browse;
    m_pending.clear();
    applySort();
    m_current = m_order.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.isEmpty();
    Q_EMIT reset();
    Q_EMIT currentRowChanged(m_current);
}

void Query::Close()
{
    if (m_state == State::Inactive && m_fields.isEmpty())
        return;
    m_state = State::Inactive;
    m_fields.clear();
    m_cells.clear();
    m_storedRows = 0;
    m_order.clear();
    m_pending.clear();
    m_current = -1;
    m_bof = m_eof = true;
    Q_EMIT reset();
}

void Query::ExecSql(const QVariantList &values)
{
    openConnection()->Execute(m_sql, values);
}

void Query::Requery()
{
    if (m_memory) {
        First();
        return;
    }
    // Everything is read before anything is replaced, so a failure leaves the rows.
    adopt(fetch());
}

void Query::CreateDataSet(const QList<Field> &fields)
{
    m_memory = true;
    m_fields = fields;
    m_cells.clear();
    m_storedRows = 0;
    m_order.clear();
    m_pending.clear();
    m_state = State::Browse;
    m_current = -1;
    m_bof = m_eof = true;
    Q_EMIT reset();
}

void Query::AppendRecord(const QVariantList &values)
{
    requireActive();
    QVector<QVariant> row(m_fields.size());
    for (int i = 0; i < row.size() && i < values.size(); ++i)
        row[i] = values.at(i);
    appendStoredRow(row);
    m_order << m_storedRows - 1;
}

void Query::SetRecords(QList<QVector<QVariant>> rows)
{
    requireActive();
    for (auto &r : rows)
        r.resize(m_fields.size());
    m_cells.clear();
    m_storedRows = 0;
    for (const auto &r : std::as_const(rows))
        appendStoredRow(r);
    applySort();
    m_current = m_order.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.isEmpty();
    Q_EMIT reset();
    Q_EMIT currentRowChanged(m_current);
}

void Query::setRow(int row)
{
    if (m_order.isEmpty()) {
        m_bof = m_eof = true;
        if (m_current != -1) {
            m_current = -1;
            Q_EMIT currentRowChanged(-1);
        }
        return;
    }
    const int r = std::clamp(row, 0, int(m_order.size()) - 1);
    m_bof = row <= 0;
    m_eof = false;
    if (r != m_current) {
        m_current = r;
        Q_EMIT currentRowChanged(r);
    }
}

void Query::Next()
{
    if (m_order.isEmpty() || m_current >= m_order.size() - 1) {
        m_eof = true;
        return;
    }
    setRow(m_current + 1);
}

void Query::Prior()
{
    if (m_order.isEmpty() || m_current <= 0) {
        m_bof = true;
        return;
    }
    setRow(m_current - 1);
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= m_order.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    return stored(m_order.at(row), column);
}

const QVariant &Query::cell(int row, int column) const
{
    static const QVariant none;
    if (row < 0 || row >= m_order.size() || column < 0 || column >= m_fields.size())
        return none;
    return stored(m_order.at(row), column);
}

QVariant Query::value(const QString &fieldName) const
{
    const int c = fieldIndex(fieldName);
    if (c < 0)
        throw DbError(u"Field '%1' not found."_s.arg(fieldName));
    if (m_state == State::Insert || m_state == State::Edit)
        return m_pending.value(c);
    return value(m_current, c);
}

void Query::setStoredValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_order.size() || column < 0 || column >= m_fields.size())
        return;
    m_cells[qsizetype(m_order.at(row)) * m_fields.size() + column] = value;
    Q_EMIT rowChanged(row);
}

bool Query::Locate(const QString &fieldName, const QVariant &value, Qt::CaseSensitivity cs)
{
    const int c = fieldIndex(fieldName);
    if (c < 0)
        return false;
    const SortKey wanted = makeKey(value);
    for (int r = 0; r < m_order.size(); ++r) {
        const QVariant &v = stored(m_order.at(r), c);
        bool equal;
        if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            equal = v.toString().compare(value.toString(), cs) == 0;
        else
            equal = compareKeys(makeKey(v), wanted) == 0;
        if (equal) {
            setRow(r);
            return true;
        }
    }
    return false;
}

Query::Bookmark Query::GetBookmark() const
{
    return m_order.value(m_current, -1);
}

bool Query::GotoBookmark(Bookmark bookmark)
{
    const int r = int(m_order.indexOf(bookmark));
    if (r < 0)
        return false;
    setRow(r);
    return true;
}

void Query::setSort(const QString &sortText)
{
    const Bookmark current = GetBookmark();
    m_sort = sortText;
    applySort();
    Q_EMIT reset();
    m_current = -1;
    if (!GotoBookmark(current))
        setRow(0);
}

void Query::applySort()
{
    m_order.resize(m_storedRows);
    for (int i = 0; i < m_storedRows; ++i)
        m_order[i] = i;
    struct Part {
        int column;
        bool descending;
    };
    QList<Part> parts;
    const auto pieces = m_sort.split(u',', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QStringList words = piece.simplified().split(u' ');
        if (words.isEmpty())
            continue;
        bool descending = false;
        QString name = piece.trimmed();
        if (words.size() >= 2) {
            const QString dir = words.last();
            if (dir.compare(u"DESC"_s, Qt::CaseInsensitive) == 0
                || dir.compare(u"ASC"_s, Qt::CaseInsensitive) == 0) {
                descending = dir.compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
                name = piece.trimmed();
                name.chop(dir.size());
                name = name.trimmed();
            }
        }
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        const int c = fieldIndex(name);
        if (c >= 0)
            parts << Part{c, descending};
    }
    if (parts.isEmpty())
        return;
    // Keys are extracted once so that a large sort compares plain values.
    QList<QVector<SortKey>> keys(parts.size());
    for (int p = 0; p < parts.size(); ++p) {
        keys[p].resize(m_storedRows);
        for (int i = 0; i < m_storedRows; ++i) {
            SortKey k = makeKey(stored(i, parts.at(p).column));
            if (k.kind == 2)
                k.text = foldedText(k.text);
            keys[p][i] = std::move(k);
        }
    }
    // The first part's texts also go as their first units packed into two
    // integers beside the row, so most comparisons touch one small record.
    struct Entry
    {
        int kind;
        int row;
        quint64 head[2];
    };
    std::vector<Entry> entries(static_cast<size_t>(m_storedRows));
    for (int i = 0; i < m_storedRows; ++i) {
        const SortKey &k = keys.at(0).at(i);
        Entry &e = entries[size_t(i)];
        e.kind = k.kind;
        e.row = i;
        e.head[0] = e.head[1] = 0;
        if (k.kind == 2) {
            const qsizetype n = std::min<qsizetype>(k.text.size(), 8);
            for (qsizetype u = 0; u < n; ++u)
                e.head[u / 4] |= quint64(k.text.at(u).unicode()) << (48 - 16 * (u % 4));
        }
    }
    const bool firstDescending = parts.at(0).descending;
    // A merge sort: it stays in bounds even where mixed exact and inexact
    // numbers do not order strictly.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        int c = 0;
        if (a.kind != b.kind)
            c = a.kind < b.kind ? -1 : 1;
        else if (a.kind == 2 && a.head[0] != b.head[0])
            c = a.head[0] < b.head[0] ? -1 : 1;
        else if (a.kind == 2 && a.head[1] != b.head[1])
            c = a.head[1] < b.head[1] ? -1 : 1;
        else
            c = compareFoldedKeys(keys.at(0).at(a.row), keys.at(0).at(b.row));
        if (c != 0)
            return firstDescending ? c > 0 : c < 0;
        for (int p = 1; p < parts.size(); ++p) {
            c = compareFoldedKeys(keys.at(p).at(a.row), keys.at(p).at(b.row));
            if (c != 0)
                return parts.at(p).descending ? c > 0 : c < 0;
        }
        return false;
    });
    for (int i = 0; i < m_storedRows; ++i)
        m_order[i] = entries[size_t(i)].row;
}

QString Query::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    static const QRegularExpression re(u"\\bfrom\\s+(\\[[^\\]]+\\]|[^\\s;]+)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(m_sql);
    QString t = m.hasMatch() ? m.captured(1) : QString();
    if (t.startsWith(u'['))
        t = t.mid(1, t.size() - 2);
    return t;
}

QString Query::primaryKey(const QString &table) const
{
    QSqlQuery q(m_connection->database());
    // Bound, so that any table name works without quoting.
    q.prepare(u"select name from pragma_table_info(?) where pk=1"_s);
    q.addBindValue(table);
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    if (q.next())
        return q.value(0).toString();
    throw DbError(u"Table '%1' has no key to post by."_s.arg(table));
}

void Query::Append()
{
    requireActive();
    m_pending = QVector<QVariant>(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = State::Insert;
}

void Query::Edit()
{
    requireActive();
    if (m_current < 0)
        throw DbError(u"Either BOF or EOF is True, or the current record has been deleted."_s);
    m_pending = storedRow(m_order.at(m_current));
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = State::Edit;
}

void Query::setValue(const QString &fieldName, const QVariant &value)
{
    if (m_state != State::Insert && m_state != State::Edit)
        throw DbError(u"Dataset not in edit or insert mode."_s);
    const int c = fieldIndex(fieldName);
    if (c < 0)
        throw DbError(u"Field '%1' not found."_s.arg(fieldName));
    QVariant v = value;
    // Values are kept in the field's own type so that reads after posting match a reload.
    if (v.isValid() && !v.isNull())
        v = fromStorage(m_fields.at(c).type, toStorage(m_fields.at(c).type, v));
    // A stored text is held to its column at whole characters, however it came.
    if (!m_memory && v.typeId() == QMetaType::QString)
        if (const int length = FieldTextLength(m_fields.at(c)); length > 0)
            v = LeftCharacters(v.toString(), length);
    m_pending[c] = v;
    m_changed[c] = true;
}

void Query::Post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    if (m_memory) {
        if (m_state == State::Insert) {
            appendStoredRow(m_pending);
            m_order << m_storedRows - 1;
            m_state = State::Browse;
            setRow(int(m_order.size()) - 1);
            Q_EMIT reset();
        } else {
            setStoredRow(m_order.at(m_current), m_pending);
            m_state = State::Browse;
            Q_EMIT rowChanged(m_current);
        }
        return;
    }
    openConnection()->RequireWritable();
    const QSqlDatabase db = openConnection()->database();
    const QString table = updateTable();
    if (table.isEmpty())
        throw DbError(u"The statement names no table to post to."_s);
    const QString key = primaryKey(table);
    const int keyColumn = fieldIndex(key);

    const QSqlDriver *driver = db.driver();
    const QString quotedTable = driver->escapeIdentifier(table, QSqlDriver::TableName);
    QSqlQuery q(db);
    QStringList columns;
    QVariantList values;
    // A new row takes a key the program gives it (an account code); otherwise
    // the database numbers it. An edit never changes the key.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_changed.at(i) || (i == keyColumn && m_state != State::Insert))
            continue;
        columns << driver->escapeIdentifier(m_fields.at(i).name, QSqlDriver::FieldName);
        values << toStorage(m_fields.at(i).type, m_pending.at(i));
    }
    if (m_state == State::Insert) {
        QString sql;
        if (columns.isEmpty()) {
            sql = u"insert into %1 default values"_s.arg(quotedTable);
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << u"?"_s;
            sql = u"insert into %1 (%2) values (%3)"_s
                      .arg(quotedTable, columns.join(u','), marks.join(u','));
        }
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(errorText(q.lastError()));
        if (keyColumn >= 0 && m_pending.at(keyColumn).isNull())
            m_pending[keyColumn] = fromStorage(m_fields.at(keyColumn).type, q.lastInsertId());
        appendStoredRow(m_pending);
        m_order << m_storedRows - 1;
        m_state = State::Browse;
        Q_EMIT reset();
        m_current = -1;
        setRow(int(m_order.size()) - 1);
    } else {
        if (keyColumn < 0)
            throw DbError(u"The key field '%1' is not in the result."_s.arg(key));
        if (!columns.isEmpty()) {
            QStringList sets;
            for (const QString &c : std::as_const(columns))
                sets << c + u"=?"_s;
            q.prepare(u"update %1 set %2 where %3=?"_s
                          .arg(quotedTable, sets.join(u','),
                               driver->escapeIdentifier(key, QSqlDriver::FieldName)));
            for (const QVariant &v : values)
                q.addBindValue(v);
            q.addBindValue(toStorage(m_fields.at(keyColumn).type, stored(m_order.at(m_current), keyColumn)));
            if (!q.exec())
                throw DbError(errorText(q.lastError()));
            // Another program may have deleted the row since it was read.
            if (q.numRowsAffected() == 0)
                throw DbError(u"The record was changed or deleted by another user."_s);
        }
        setStoredRow(m_order.at(m_current), m_pending);
        m_state = State::Browse;
        Q_EMIT rowChanged(m_current);
    }
    m_pending.clear();
}

QVector<QVariant> Query::storedRow(int bookmark) const
{
    const qsizetype n = m_fields.size();
    const QVariant *first = m_cells.constData() + qsizetype(bookmark) * n;
    return QVector<QVariant>(first, first + n);
}

void Query::setStoredRow(int bookmark, const QVector<QVariant> &row)
{
    std::copy(row.cbegin(), row.cend(), m_cells.begin() + qsizetype(bookmark) * m_fields.size());
}

void Query::appendStoredRow(const QVector<QVariant> &row)
{
    m_cells.append(row.cbegin(), row.cend());
    ++m_storedRows;
}

void Query::Cancel()
{
    if (m_state == State::Insert || m_state == State::Edit)
        m_state = State::Browse;
    m_pending.clear();
}
