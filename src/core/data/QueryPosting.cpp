#include "core/data/QueryPosting.h"

#include "core/data/DbError.h"
#include "core/data/QueryReader.h"
#include "core/data/RowVersion.h"
#include "core/data/SqlDialect.h"
#include "core/values/StoredValue.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isServer(const QSqlDatabase &db)
{
    return db.driverName() == u"QPSQL"_s;
}

// A table or column name as the statement needs it: a server book's names
// are the layout's, as PostgreSQL keeps them (ASCII lowercase).
QString quotedName(const QSqlDatabase &db, const QString &name, QSqlDriver::IdentifierType type)
{
    return isServer(db) ? SqlDialect::QuotedServerName(name) : db.driver()->escapeIdentifier(name, type);
}

// The value to bind: a server's numeric column takes an amount as its exact text.
QVariant storedValue(const QSqlDatabase &db, FieldType type, const QVariant &value)
{
    if (isServer(db))
        return StoredValue::toServer(value.metaType() == QMetaType::fromType<Money>()
                                         ? value
                                         : StoredValue::toStorage(type, value));
    return StoredValue::toStorage(type, value);
}

// The quoted names and stored values of the changed fields, skipping one column (-1: none).
void changedColumns(const QSqlDatabase &db, const QList<Field> &fields, const QVector<QVariant> &values,
                    const QVector<bool> &changed, int skip, QStringList *columns, QVariantList *stored)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (!changed.at(i) || i == skip)
            continue;
        *columns << quotedName(db, fields.at(i).name, QSqlDriver::FieldName);
        *stored << storedValue(db, fields.at(i).type, values.at(i));
    }
}

} // namespace

QString TableOfStatement(const QString &sql)
{
    static const QRegularExpression re(u"\\bfrom\\s+(\\[[^\\]]+\\]|[^\\s;]+)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    QString t = m.hasMatch() ? m.captured(1) : QString();
    if (t.startsWith(u'['))
        t = t.mid(1, t.size() - 2);
    return t;
}

QString PrimaryKeyOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    // Bound, so that any table name works without quoting.
    if (isServer(db)) {
        q.prepare(u"select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                  "and a.attnum = any(i.indkey) where i.indisprimary and i.indrelid = to_regclass(?) "
                  "order by array_position(i.indkey, a.attnum) limit 1"_s);
        q.addBindValue(SqlDialect::QuotedServerName(table));
    } else {
        q.prepare(u"select name from pragma_table_info(?) where pk=1"_s);
        q.addBindValue(table);
    }
    if (!q.exec())
        throw DbError(DriverErrorText(q.lastError()));
    if (q.next())
        return q.value(0).toString();
    throw DbError(u"Table '%1' has no key to post by."_s.arg(table));
}

QVariant InsertRow(const QSqlDatabase &db, const QString &table, const QList<Field> &fields,
                   const QVector<QVariant> &values, const QVector<bool> &changed, const QString &key)
{
    const QString quotedTable = quotedName(db, table, QSqlDriver::TableName);
    QStringList columns;
    QVariantList stored;
    // A new row takes a key the program gives it (an account code); otherwise
    // the database numbers it.
    changedColumns(db, fields, values, changed, -1, &columns, &stored);
    QString sql;
    if (columns.isEmpty()) {
        sql = u"insert into %1 default values"_s.arg(quotedTable);
    } else {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        sql = u"insert into %1 (%2) values (%3)"_s.arg(quotedTable, columns.join(u','), marks.join(u','));
    }
    // PostgreSQL has no last row id: the insert gives the key back itself.
    const bool returning = isServer(db) && !key.isEmpty();
    if (returning)
        sql += u" returning "_s + quotedName(db, key, QSqlDriver::FieldName);
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : std::as_const(stored))
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(DriverErrorText(q.lastError()));
    if (returning)
        return q.next() ? q.value(0) : QVariant();
    return q.lastInsertId();
}

QVariant UpdateRow(const QSqlDatabase &db, const QString &table, const QString &key, int keyColumn,
                   const QVariant &keyValue, const QList<Field> &fields, const QVector<QVariant> &values,
                   const QVector<bool> &changed)
{
    int versionColumn = -1;
    for (int i = 0; i < fields.size() && versionColumn < 0; ++i)
        if (RowVersion::IsField(fields.at(i).name))
            versionColumn = i;
    // An edit never changes the key; the version only moves on by the save itself.
    QVector<bool> written = changed;
    if (versionColumn >= 0)
        written[versionColumn] = false;
    QStringList columns;
    QVariantList stored;
    changedColumns(db, fields, values, written, keyColumn, &columns, &stored);
    if (columns.isEmpty())
        return QVariant();
    QStringList sets;
    for (const QString &c : std::as_const(columns))
        sets << c + u"=?"_s;
    const QString quotedVersion =
        versionColumn < 0 ? QString() : quotedName(db, fields.at(versionColumn).name, QSqlDriver::FieldName);
    if (versionColumn >= 0)
        sets << quotedVersion + u"="_s + quotedVersion + u"+1"_s;
    QSqlQuery q(db);
    q.prepare(u"update %1 set %2 where %3=?"_s.arg(quotedName(db, table, QSqlDriver::TableName), sets.join(u','),
                                                    quotedName(db, key, QSqlDriver::FieldName))
              + (versionColumn >= 0 ? u" and "_s + quotedVersion + u"=?"_s : QString()));
    for (const QVariant &v : std::as_const(stored))
        q.addBindValue(v);
    const QVariant storedKey = storedValue(db, fields.at(keyColumn).type, keyValue);
    q.addBindValue(storedKey);
    const qlonglong version = versionColumn < 0 ? 0 : values.at(versionColumn).toLongLong();
    if (versionColumn >= 0)
        q.addBindValue(version);
    if (!q.exec())
        throw DbError(DriverErrorText(q.lastError()));
    if (q.numRowsAffected() == 0) {
        if (versionColumn >= 0)
            throw RowVersion::SaveConflict(db, table, key, storedKey);
        // Another program may have deleted the row since it was read.
        throw DbError(u"The record was changed or deleted by another user."_s);
    }
    return versionColumn >= 0 ? QVariant(version + 1) : QVariant();
}
