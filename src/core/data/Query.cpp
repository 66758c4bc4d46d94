/*
 * Keeps a query's result as one flat array of cells (stored rows times fields) plus a separate
 * order of stored-row numbers. Sorting and bookmarks never move cells: a bookmark is a stored-row
 * number, and a row is a position in that order. Open and Requery read the whole result through
 * ReadQueryRows and adopt it; a memory dataset made by CreateDataSet is filled by AppendRecord or
 * SetRecords instead. Append or Edit fills a pending row, setValue converts and trims values into
 * it, and Post writes it to the table or, for a memory dataset, only to the cells. Views follow
 * through reset, rowChanged and currentRowChanged.
 */
#include "core/data/Query.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/QueryPosting.h"
#include "core/data/QueryReader.h"
#include "core/data/QuerySort.h"
#include "core/data/RowVersion.h"
#include "core/values/StoredValue.h"
#include "core/values/TextLimit.h"

#include <QSqlDatabase>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// Tests run in this order, so the order settles overlaps: "DATETIME" is tested before "DATE", and
// "INT" is searched anywhere, so "BIGINT" and "SMALLINT" are Integer. Anything unmatched, such as
// "VARCHAR(40)" or "TEXT", is Text; an empty or blank type is Unknown.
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

// Only a Text type has a length: "VARCHAR(40)" gives 40; "TEXT", "CHAR()" and "VARCHAR(0)" give 0,
// as does a non-text type such as "NUMERIC(12,2)".
int DeclaredLength(const QString &declaredType)
{
    if (FieldTypeFromDeclared(declaredType) != FieldType::Text)
        return 0;
    const qsizetype open = declaredType.indexOf(u'(');
    // When there is no '(' the search for ')' starts at 0, but the check below still returns 0
    // because open is negative.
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
    // A text column declared without a length is held to FreeTextLength.
    return declared > 0 ? declared : FreeTextLength;
}

// m_hasConnection records that a connection was given, so openConnection can tell a query never
// given one from one whose connection has gone since.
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

// Names match without regard to case; the first matching field wins, and -1 means none.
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
    // A server connection that broke is made anew here, for the next step.
    if (m_connection)
        m_connection->EnsureServerConnection();
    if (!m_connection || !m_connection->Connected())
        throw DbError(u"Operation is not allowed when the object is closed."_s);
    return m_connection.data();
}

void Query::Open()
{
    // Opening an open query does nothing; Requery is the way to read again.
    if (m_state != State::Inactive)
        return;
    adopt(ReadQueryRows(openConnection(), statement()));
}

void Query::adopt(QueryRows result)
{
    // Adopting a result makes the query a database dataset in browse mode and drops any unposted
    // row. The sort is applied to the new rows, and the first row in sort order becomes current
    // (-1 when there are none).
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
    // A second Close finds the query inactive with no fields and emits nothing.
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
    // Values given here replace the query's own bound values entirely; only an empty list falls
    // back to m_values.
    openConnection()->Execute(SqlClause{m_sql, values.isEmpty() ? m_values : values, m_serverSql});
}

void Query::Requery()
{
    // A memory dataset has nothing to read again, so Requery only moves it to its first row.
    if (m_memory) {
        First();
        return;
    }
    // Everything is read before anything is replaced, so a failure leaves the rows.
    adopt(ReadQueryRows(openConnection(), statement()));
}

void Query::CreateDataSet(const QList<Field> &fields)
{
    // The query is put in browse mode, so AppendRecord and SetRecords pass requireActive on the
    // empty set.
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
    // Values past the field count are dropped, and missing ones stay invalid: with 3 fields and 2
    // values, the third cell is empty.
    QVector<QVariant> row(m_fields.size());
    for (int i = 0; i < row.size() && i < values.size(); ++i)
        row[i] = values.at(i);
    appendStoredRow(row);
    // The row goes at the end of the order without re-sorting; the current row does not move and
    // no signal is emitted.
    m_order << m_storedRows - 1;
}

void Query::SetRecords(QList<QVector<QVariant>> rows)
{
    requireActive();
    // Each row is padded or cut to the field count so the flat cell array stays rectangular.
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
    // An out-of-range request is clamped: with 5 rows, setRow(9) shows row 4, and setRow(-1) shows
    // row 0 with BOF set. EOF is always cleared here.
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
    // At the last row Next only sets EOF and stays, so a loop of Next until EOF visits each row
    // once.
    if (m_order.isEmpty() || m_current >= m_order.size() - 1) {
        m_eof = true;
        return;
    }
    setRow(m_current + 1);
}

void Query::Prior()
{
    // At the first row Prior only sets BOF and stays.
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
    // row is a position in the sort order and is mapped to its stored row before reading.
    return stored(m_order.at(row), column);
}

const QVariant &Query::cell(int row, int column) const
{
    // Out-of-range cells return a reference to a static empty value, which outlives the call.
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
    // While inserting or editing, reads come from the pending row rather than the stored cells.
    if (m_state == State::Insert || m_state == State::Edit)
        return m_pending.value(c);
    return value(m_current, c);
}

void Query::setStoredValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_order.size() || column < 0 || column >= m_fields.size())
        return;
    // Writes straight into the cells of the stored row behind position row; nothing goes to the
    // database and the pending row is untouched.
    m_cells[qsizetype(m_order.at(row)) * m_fields.size() + column] = value;
    Q_EMIT rowChanged(row);
}

bool Query::Locate(const QString &fieldName, const QVariant &value, Qt::CaseSensitivity cs)
{
    const int c = fieldIndex(fieldName);
    if (c < 0)
        return false;
    const SortKey wanted = MakeSortKey(value);
    for (int r = 0; r < m_order.size(); ++r) {
        const QVariant &v = stored(m_order.at(r), c);
        bool equal;
        // When either side is text, the values compare as text under cs; otherwise they compare by
        // sort key. The first match in sort order becomes current, and no match leaves the current
        // row where it was.
        if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            equal = v.toString().compare(value.toString(), cs) == 0;
        else
            equal = CompareSortKeys(MakeSortKey(v), wanted) == 0;
        if (equal) {
            setRow(r);
            return true;
        }
    }
    return false;
}

Query::Bookmark Query::GetBookmark() const
{
    // A stored-row number survives re-sorting; -1 when no row is current.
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
    // m_current is reset so that setRow reports the row even when its position number did not
    // change. The current row is found again by bookmark, else the first row is shown.
    m_current = -1;
    if (!GotoBookmark(current))
        setRow(0);
}

void Query::applySort()
{
    m_order = SortedOrder(m_fields, m_cells, m_storedRows, m_sort);
}

QString Query::updateTable() const
{
    // With no table set, the table is taken from the statement text.
    return m_updateTable.isEmpty() ? TableOfStatement(m_sql) : m_updateTable;
}

void Query::Append()
{
    requireActive();
    // Append starts a blank row with no field marked changed; the current row does not move and
    // nothing is stored until Post.
    m_pending = QVector<QVariant>(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = State::Insert;
}

void Query::Edit()
{
    requireActive();
    if (m_current < 0)
        throw DbError(u"Either BOF or EOF is True, or the current record has been deleted."_s);
    // Edit starts from a copy of the current stored row, so fields left alone keep their values.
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
    // A server book's numeric keeps an amount exactly, as Money does.
    const bool exact = m_connection && m_connection->engine() == Connection::Engine::Server
        && m_fields.at(c).type == FieldType::Money && v.metaType() == QMetaType::fromType<Money>();
    if (v.isValid() && !v.isNull() && !exact)
        v = StoredValue::fromStorage(m_fields.at(c).type, StoredValue::toStorage(m_fields.at(c).type, v));
    // A stored text is held to its column at whole characters, however it came.
    if (!m_memory && v.typeId() == QMetaType::QString)
        if (const int length = FieldTextLength(m_fields.at(c)); length > 0)
            v = LeftCharacters(v.toString(), length);
    m_pending[c] = v;
    // m_changed goes with the pending row to InsertRow and UpdateRow, and tells Post whether the
    // version column was set.
    m_changed[c] = true;
}

namespace {

// A posting's failure as the connection tells it (a lost server connection
// says so and is made anew at the next step); a conflict goes on as it is.
template<typename Step>
auto told(Connection *connection, Step step) -> decltype(step())
{
    try {
        // RowConflict is caught first because it derives from DbError; it passes on as it is,
        // while other failures are rewritten by the connection.
        return step();
    } catch (const RowConflict &) {
        throw;
    } catch (const DbError &e) {
        throw connection->failure(e);
    }
}

} // namespace

void Query::Post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    // A memory dataset's post touches only the cells and never reaches a connection.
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
    Connection *connection = openConnection();
    // A read-only connection refuses before any transaction is begun or statement run.
    connection->RequireWritable();
    // The rows pointed at are checked and held in the save's own transaction.
    std::optional<WriteTransaction> transaction;
    if (!m_references.isEmpty()) {
        // Inside a transaction that is already open, the checks and the write join it. Otherwise
        // one is begun here and is left uncommitted if a later step throws.
        if (!connection->InTransaction())
            transaction.emplace(connection);
        // Reference checks run before the insert or update, so a reference that is gone throws
        // RowConflict with nothing written.
        checkReferences(connection);
    }
    const QSqlDatabase db = connection->database();
    const QString table = updateTable();
    if (table.isEmpty())
        throw DbError(u"The statement names no table to post to."_s);
    const QString key = told(connection, [&] { return PrimaryKeyOf(db, table); });
    const int keyColumn = fieldIndex(key);
    if (m_state == State::Insert) {
        const QVariant given =
            told(connection, [&] { return InsertRow(db, table, m_fields, m_pending, m_changed, key); });
        if (transaction)
            transaction->commit();
        // A key left null is filled from what InsertRow returned, converted to the key column's
        // type.
        if (keyColumn >= 0 && m_pending.at(keyColumn).isNull())
            m_pending[keyColumn] = StoredValue::fromStorage(m_fields.at(keyColumn).type, given);
        // A new row starts at the version its column gives it.
        if (const int v = versionColumn(); v >= 0 && !m_changed.at(v))
            m_pending[v] = 0LL;
        appendStoredRow(m_pending);
        m_order << m_storedRows - 1;
        m_state = State::Browse;
        Q_EMIT reset();
        // m_current is cleared so that setRow always reports the new last row.
        m_current = -1;
        setRow(int(m_order.size()) - 1);
    } else {
        // An edit finds its row by the stored key, not the pending one, so it needs the key column
        // among the result's fields; a changed key still finds the old row.
        if (keyColumn < 0)
            throw DbError(u"The key field '%1' is not in the result."_s.arg(key));
        const QVariant version = told(connection, [&] {
            return UpdateRow(db, table, key, keyColumn, stored(m_order.at(m_current), keyColumn), m_fields, m_pending,
                             m_changed);
        });
        if (transaction)
            transaction->commit();
        // The next save checks against the version this one stored.
        if (!version.isNull())
            m_pending[versionColumn()] = version.toLongLong();
        setStoredRow(m_order.at(m_current), m_pending);
        m_state = State::Browse;
        Q_EMIT rowChanged(m_current);
    }
    // Only a successful post empties the pending row. On a throw it stays in insert or edit mode
    // with what was typed, so the caller can correct it and Post again.
    m_pending.clear();
}

QString Query::ReferenceGoneText(const QString &what)
{
    return u"The %1 you chose was deleted by someone else since, so nothing was saved. "
           "What you typed is kept: choose another %1 and save again."_s.arg(what);
}

void Query::checkReferences(Connection *connection) const
{
    const bool server = connection->engine() == Connection::Engine::Server;
    for (const RowReference &r : m_references) {
        const int column = fieldIndex(r.column);
        if (column < 0)
            continue;
        const QVariant v = value(r.column);
        // A null or empty-text reference is not checked, so a blank optional link saves.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            continue;
        // On a server the row is held until the save commits, so it cannot go in between.
        const QueryRows found = ReadQueryRows(
            connection,
            u"select 1 from "_s + r.table + u" where "_s + r.keyField + u" = ?"_s + (server ? u" for key share"_s : QString()),
            {v});
        // No row found means the referenced row was deleted; the reference's own wording goes into
        // the conflict text.
        if (found.rows == 0)
            throw RowConflict(RowConflict::Deleted, ReferenceGoneText(r.what));
    }
}

int Query::versionColumn() const
{
    // The first column whose name RowVersion::IsField accepts; -1 when there is none.
    for (int i = 0; i < m_fields.size(); ++i)
        if (RowVersion::IsField(m_fields.at(i).name))
            return i;
    return -1;
}

QVector<QVariant> Query::storedRow(int bookmark) const
{
    const qsizetype n = m_fields.size();
    // Stored row b occupies cells b*n to b*n+n-1: with 3 fields, bookmark 2 is cells 6, 7 and 8.
    const QVariant *first = m_cells.constData() + qsizetype(bookmark) * n;
    return QVector<QVariant>(first, first + n);
}

void Query::setStoredRow(int bookmark, const QVector<QVariant> &row)
{
    // The row overwrites its cells in place and must hold exactly one value per field.
    std::copy(row.cbegin(), row.cend(), m_cells.begin() + qsizetype(bookmark) * m_fields.size());
}

void Query::appendStoredRow(const QVector<QVariant> &row)
{
    // Only the cells grow; callers add the new stored-row number to m_order themselves.
    m_cells.append(row.cbegin(), row.cend());
    ++m_storedRows;
}

void Query::Cancel()
{
    // Cancel drops the pending row and returns to browse; nothing is stored and no signal is
    // emitted.
    if (m_state == State::Insert || m_state == State::Edit)
        m_state = State::Browse;
    m_pending.clear();
}
