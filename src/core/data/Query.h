#pragma once

#include "core/data/SqlText.h"
#include "core/values/StoredValue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
struct QueryRows;

// A column of a row that names a row of another table (an item's group):
// a save checks, in its own transaction, that the row named is there.
struct RowReference
{
    QString column;
    QString table;
    QString keyField;
    // What the row is to the user ("group"), for the refusal.
    QString what;
};

struct Field
{
    QString name;
    FieldType type = FieldType::Unknown;
    QString declaredType;

    bool isNumeric() const { return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Money; }
};

// FieldType of a declared SQL column type ("INTEGER", "CURRENCY", "VARCHAR(50)", "DATE"...).
FieldType FieldTypeFromDeclared(const QString &declaredType);
// The length of a declared text type ("VARCHAR(50)" gives 50); 0 when it has none.
int DeclaredLength(const QString &declaredType);
// The characters a text field holds: its declared length, FreeTextLength for a
// text without one; 0 (no limit) for a field that is not text.
int FieldTextLength(const Field &field);

// The one dataset class: SQL text opened through a Connection, rows held in
// memory with a current row, record number, locate, bookmarks and a
// client-side sort; one row can be appended or edited and posted to its table
// by key. A Query without a connection is an in-memory table (CreateDataSet).
// Values come typed: Integer as qlonglong, Float as double, Money as Money,
// Text as QString, Boolean as bool, Date as QDate, DateTime as QDateTime.
class Query : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };
    using Bookmark = int;

    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);

    void setConnection(Connection *connection);
    Connection *connection() const;
    // The SQL text; values, when given, are bound to its ? marks in order
    // whenever it is opened or run again.
    void setSql(const QString &sql, const QVariantList &values = {})
    {
        m_sql = sql;
        m_values = values;
        m_serverSql.clear();
    }
    // A statement with its server text where that differs (the statement layer's).
    void setSql(const SqlClause &statement)
    {
        m_sql = statement.text;
        m_values = statement.values;
        m_serverSql = statement.server;
    }
    QString sql() const { return m_sql; }
    SqlClause statement() const { return {m_sql, m_values, m_serverSql}; }
    QVariantList values() const { return m_values; }

    void Open();
    void Close();
    // Runs the SQL text as a command; the query stays closed. The values, when
    // given, are bound to its ? placeholders in order.
    void ExecSql(const QVariantList &values = {});
    // Runs the SQL text again and keeps the sort; the current row goes to the first row.
    // When the statement fails the query stays exactly as it was.
    void Requery();
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // In-memory table with the given fields and no rows.
    void CreateDataSet(const QList<Field> &fields);
    // Appends a complete row to an in-memory table without posting it anywhere.
    void AppendRecord(const QVariantList &values);
    // Replaces all rows of an in-memory table at once.
    void SetRecords(QList<QVector<QVariant>> rows);

    const QList<Field> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields.at(index); }
    // Case-insensitive, as the database treats column names; -1 when missing.
    int fieldIndex(const QString &name) const;

    int RecordCount() const { return int(m_order.size()); }
    bool IsEmpty() const { return m_order.isEmpty(); }
    // Current row in display (sorted) order, -1 when there are no rows.
    int row() const { return m_current; }
    int RecNo() const { return m_current + 1; }
    void setRow(int row);
    void First() { setRow(0); }
    void Last() { setRow(RecordCount() - 1); }
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    QVariant value(int row, int column) const;
    // value() without the copy, for loops over many rows; a null value when out of range.
    const QVariant &cell(int row, int column) const;
    // The current row's value (the pending one while appending or editing).
    QVariant value(const QString &fieldName) const;
    QString text(const QString &fieldName) const { return value(fieldName).toString(); }
    // Changes a stored value of an in-memory table (no posting).
    void setStoredValue(int row, int column, const QVariant &value);

    bool Locate(const QString &fieldName, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    Bookmark GetBookmark() const;
    bool GotoBookmark(Bookmark bookmark);
    // Storage index of a display row; stable across sorts.
    int bookmarkOf(int row) const { return m_order.value(row, -1); }

    // Client-side sort: "field ASC,other DESC " as the grid builds it; empty restores load order.
    void setSort(const QString &sortText);
    QString sort() const { return m_sort; }

    // Posting: the table defaults to the one after "from" in the SQL text;
    // the key is the table's primary key.
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    // Rows a posted row points at; a post that names one deleted meanwhile is
    // refused (RowConflict::Deleted) and nothing is written.
    void setReferences(const QList<RowReference> &references) { m_references = references; }
    static QString ReferenceGoneText(const QString &what);
    void Append();
    void Edit();
    void setValue(const QString &fieldName, const QVariant &value);
    void Post();
    void Cancel();

Q_SIGNALS:
    void reset();
    void currentRowChanged(int row);
    void rowChanged(int row);

private:
    // The connection to run statements on; throws when it is closed or gone.
    Connection *openConnection() const;
    void adopt(QueryRows result);
    void applySort();
    QString updateTable() const;
    // The row version's column, -1 in a result without one.
    int versionColumn() const;
    void requireActive() const;
    void checkReferences(Connection *connection) const;
    // Cells of a stored row, by its bookmark.
    const QVariant &stored(int bookmark, int column) const
    {
        return m_cells.at(qsizetype(bookmark) * m_fields.size() + column);
    }
    QVector<QVariant> storedRow(int bookmark) const;
    void setStoredRow(int bookmark, const QVector<QVariant> &row);
    void appendStoredRow(const QVector<QVariant> &row);

    // A window may outlive the session whose connection it was given.
    QPointer<Connection> m_connection;
    bool m_hasConnection = false;
    QString m_sql;
    QString m_serverSql;
    QVariantList m_values;
    QString m_sort;
    QString m_updateTable;
    QList<RowReference> m_references;
    State m_state = State::Inactive;
    bool m_memory = false;
    QList<Field> m_fields;
    // Rows are kept as one list of cells, row after row, fieldCount() to a row:
    // no allocation per row.
    QList<QVariant> m_cells;
    int m_storedRows = 0;
    QList<int> m_order;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    QVector<QVariant> m_pending;
    QVector<bool> m_changed;
};
