#include "core/data/QueryReader.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/ServerBook.h"
#include "core/data/ServerStatement.h"
#include "core/data/SqlDialect.h"
#include "core/values/StoredValue.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// isoDateOrText on the stored bytes: a date is exactly "yyyy-MM-dd" in ASCII
// digits (other digits are not read as a date either way).
bool computedDate(sqlite3_value *v, QDate *date)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return sqlite3_value_bytes(v) == 10 && StoredValue::asciiIsoDate(text, 10, date) && date->isValid();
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
            return StoredValue::sqliteText(v);
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int bytes = sqlite3_value_bytes(v);
        if (bytes > MaxBytes || bytes == 0)
            return StoredValue::sqliteText(v);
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

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

// A statement SQLite would not take as one (a failing one, none, several at
// once): the driver refuses it as well, in the words its errors have always had.
[[noreturn]] void driverRefusal(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(sql);
    throw DbError(DriverErrorText(q.lastError()));
}

// The cells of a whole server result, each text in its field's type as the
// driver's value would give it.
void readServerCells(const PGresult *res, const QList<Field> &fields, const QVector<bool> &computed, QueryRows *out)
{
    const int rows = PQntuples(res);
    const int n = int(fields.size());
    out->cells.reserve(qsizetype(rows) * n);
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(res, r, i)) {
                out->cells.emplace_back();
                continue;
            }
            const char *text = PQgetvalue(res, r, i);
            const int bytes = PQgetlength(res, r, i);
            const FieldType type = fields.at(i).type;
            if (computed.at(i)) {
                out->cells.emplace_back(StoredValue::isoDateOrText(QString::fromUtf8(text, bytes)));
                continue;
            }
            switch (type) {
            case FieldType::Integer: {
                bool ok = false;
                const qlonglong v = QByteArrayView(text, bytes).toLongLong(&ok);
                out->cells.emplace_back(ok ? QVariant(v) : QVariant());
                break;
            }
            case FieldType::Money: {
                // numeric(19,4) reaches beyond Money: what it cannot hold reads as missing.
                bool ok = false;
                const Money m = StoredValue::moneyOfDecimalText(QString::fromLatin1(text, bytes), &ok);
                out->cells.emplace_back(ok ? QVariant::fromValue(m) : QVariant());
                break;
            }
            case FieldType::Date: {
                QDate date;
                out->cells.emplace_back(StoredValue::asciiIsoDate(text, bytes, &date) && date.isValid()
                                            ? QVariant(date)
                                            : QVariant());
                break;
            }
            case FieldType::Text:
                out->cells.emplace_back(QString::fromUtf8(text, bytes));
                break;
            default:
                out->cells.emplace_back(StoredValue::fromStorage(type, QString::fromUtf8(text, bytes)));
                break;
            }
        }
        ++out->rows;
    }
}

// PostgreSQL's type of a result column (its oid and modifier) as the declared
// type a file book's column of that kind has; a text computed by an
// expression (type text: a server book's declared text columns are varchar)
// has none, as in SQLite.
QString serverDeclaredType(Oid type, int modifier)
{
    switch (type) {
    case 16:
        return u"BOOLEAN"_s;
    case 20:
    case 21:
    case 23:
    case 26:
        return u"INTEGER"_s;
    case 700:
    case 701:
        return u"DOUBLE"_s;
    case 1700:
        return u"CURRENCY"_s;
    case 1082:
        return u"DATE"_s;
    case 1114:
    case 1184:
        return u"DATETIME"_s;
    case 1042:
    case 1043:
        // A varchar's modifier is its length plus the four bytes of its header.
        return modifier > 4 ? u"VARCHAR(%1)"_s.arg(modifier - 4) : u"TEXT"_s;
    default:
        return QString();
    }
}

// sql is the program's (file) text, for the names of the result; translated is what the server runs.
QueryRows readServerRows(Connection *connection, const QString &sql, const QString &translated,
                         const QVariantList &values)
{
    const ServerStatement::Result r = ServerStatement::Run(connection->serverHandle(), translated, values);
    const PGresult *res = r.get();
    QueryRows result;
    // The server folds names to lower case; the windows and the column
    // settings know them as the program spells them.
    const QHash<QString, QString> spellings = SqlDialect::ResultSpellings(sql, ServerBook::LayoutSpellings());
    const int n = PQnfields(res);
    QVector<bool> computed(n);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(PQfname(res, i));
        Field field;
        field.name = spellings.value(name, name);
        field.declaredType = serverDeclaredType(PQftype(res, i), PQfmod(res, i));
        field.type = field.declaredType.isEmpty() ? FieldType::Text : FieldTypeFromDeclared(field.declaredType);
        computed[i] = field.declaredType.isEmpty();
        result.fields << field;
    }
    // Texts are read straight from libpq, as a file book's values are read
    // from SQLite, without a QVariant for every cell on the way.
    readServerCells(res, result.fields, computed, &result);
    return result;
}

// Binds the values to the statement's ? marks in order, as the driver binds them.
void bindSqlite(sqlite3_stmt *stmt, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int at = i + 1;
        if (v.isNull()) {
            sqlite3_bind_null(stmt, at);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            sqlite3_bind_int64(stmt, at, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, at, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(stmt, at, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

} // namespace

QString DriverErrorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

QueryRows ReadQueryRows(Connection *connection, const SqlClause &statement)
{
    const QString &sqlText = statement.text;
    const QVariantList &values = statement.values;
    const QSqlDatabase db = connection->database();
    if (connection->engine() == Connection::Engine::Server) {
        connection->EnsureServerConnection();
        connection->traceStatement(sqlText, values);
        try {
            return readServerRows(connection, sqlText, connection->translate(statement), values);
        } catch (const DbError &e) {
            throw connection->failure(e);
        }
    }
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        throw DbError(u"The book is not open through SQLite."_s);

    Statement s;
    const QByteArray sql = sqlText.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &s.stmt, &tail) != SQLITE_OK || !s.stmt)
        driverRefusal(db, sqlText);
    if (tail && !QByteArrayView(tail, sql.constData() + sql.size() - tail).trimmed().isEmpty())
        driverRefusal(db, sqlText);
    if (sqlite3_bind_parameter_count(s.stmt) != values.size())
        throw DbError(u"The statement has %1 parameters, %2 values were given."_s.arg(
            sqlite3_bind_parameter_count(s.stmt)).arg(values.size()));
    bindSqlite(s.stmt, values);

    QueryRows result;
    QList<Field> &fields = result.fields;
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
    QList<QVariant> &cellList = result.cells;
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
                cellList.emplace_back(StoredValue::isoDateOrText(StoredValue::fromSqlite(v, storage, type)));
            } else {
                cellList.emplace_back(StoredValue::fromSqlite(v, storage, type));
            }
        }
        ++result.rows;
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)).trimmed());
    for (Field &f : fields)
        if (f.type == FieldType::Unknown)
            f.type = FieldType::Text;
    return result;
}
