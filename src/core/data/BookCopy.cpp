/*
 * Copies every table of a book from one connection to another inside one transaction on the
 * target, and proves the copy by reading both sides back. Copy checks that both books have the
 * same layout version. It then empties and refills each table in the order of Tables(), in parts
 * of PartRows rows, and reports progress after each part. After each table it compares the row
 * count, the sums of money columns and a digest over the rows between source and target. A
 * mismatch, or a progress callback that returns false, throws DbError before the commit.
 */
#include "core/data/BookCopy.h"

#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/values/StoredValue.h"

#include <QCryptographicHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rows go to the target in parts of this many, each followed by progress.
constexpr int PartRows = 500;

QString Bracketed(const QString &name)
{
    return u'[' + name + u']';
}

// A value as the same text on either engine: amounts in units, dates ISO.
QByteArray Canonical(const QVariant &value)
{
    // A null is encoded as the byte 0x01, so it differs from an empty string's empty text.
    if (value.isNull())
        return QByteArrayLiteral("\x01");
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    case QMetaType::Double:
        // Seventeen significant digits reproduce a double exactly, so equal doubles give equal
        // text from either engine.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return QByteArray::number(value.value<Money>().units());
        return value.toString().toUtf8();
    }
}

qint64 CountOf(Connection *connection, const QString &table)
{
    Query q(connection);
    q.setSql(u"select count(*) from "_s + table);
    q.Open();
    // An empty result counts as zero rows.
    return q.IsEmpty() ? 0 : q.value(0, 0).toLongLong();
}

} // namespace

const QStringList &BookCopy::Tables()
{
    static const QStringList tables = {
        u"xt_tc_Setting"_s, u"xt_tc_Group"_s,   u"xt_tc_Due"_s, u"xt_td_Payment"_s, u"xt_td_Occurrence"_s,
        u"xt_td_Contact"_s, u"xt_tc_Account"_s, u"product"_s,   u"supplier"_s,      u"customer"_s,
        u"units"_s,         u"Contract_role"_s,
    };
    return tables;
}

QString BookCopy::CancelledText()
{
    return u"The copy was cancelled; nothing was copied."_s;
}

BookCopy::TableFigures BookCopy::FiguresOf(Connection *connection, const QString &table)
{
    Query q(connection);
    q.setSql(u"select * from "_s + table);
    q.Open();
    TableFigures f;
    f.table = table;
    f.rows = q.RecordCount();
    QList<int> amounts;
    for (int c = 0; c < q.fieldCount(); ++c)
        if (q.field(c).type == FieldType::Money)
            amounts << c;
    f.sums.resize(amounts.size());
    QList<QByteArray> rows;
    rows.reserve(f.rows);
    for (int r = 0; r < q.RecordCount(); ++r) {
        QCryptographicHash row(QCryptographicHash::Sha256);
        for (int c = 0; c < q.fieldCount(); ++c) {
            row.addData(Canonical(q.cell(r, c)));
            // A zero byte after each cell keeps cells apart: ("ab","c") and ("a","bc") hash
            // differently.
            row.addData(QByteArrayView("\x00", 1));
        }
        rows << row.result();
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            const QVariant &v = q.cell(r, amounts.at(i));
            // addChecked adds into sums[i] in place; a sum that would overflow throws rather than
            // wrapping.
            if (!v.isNull() && !Money::addChecked(f.sums[i], v.value<Money>(), &f.sums[i]))
                throw DbError(u"The amounts of %1 add up to more than can be held."_s.arg(table));
        }
    }
    // The rows' order is the engine's: the digest is of the sorted row digests.
    std::sort(rows.begin(), rows.end());
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const QByteArray &row : std::as_const(rows))
        all.addData(row);
    f.digest = all.result();
    return f;
}

void BookCopy::Copy(Connection *source, Connection *target, const std::function<bool(qint64, qint64)> &progress)
{
    const int from = BookSchema::Version(source);
    const int to = BookSchema::Version(target);
    // The layout is checked before anything is written to the target.
    if (from != to)
        throw DbError(u"The books have different layouts (%1 and %2); open both with this program first."_s.arg(from)
                          .arg(to));
    target->RequireWritable();
    qint64 total = 0;
    // The total is the source's row count over all tables, and progress runs from 0 up to it.
    for (const QString &table : Tables())
        total += CountOf(source, table);
    qint64 done = 0;
    auto report = [&] {
        if (progress && !progress(done, total))
            throw DbError(CancelledText());
    };
    // A first report at zero lets the caller cancel before anything is written.
    report();

    Transaction transaction(target);
    for (const QString &table : Tables()) {
        // The target's rows are deleted inside the transaction, so they are gone only if the
        // commit happens.
        target->Execute(u"delete from "_s + table);
        Query rows(source);
        rows.setSql(u"select * from "_s + table);
        rows.Open();
        QStringList columns;
        QStringList marks;
        for (const Field &f : rows.fields()) {
            // Column names are bracketed so that names which are keywords still work.
            columns << Bracketed(f.name);
            marks << u"?"_s;
        }
        // For example, columns id and name give "insert into t ([id],[name]) values (?,?)".
        const QString insert = u"insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u','), marks.join(u','));
        QList<QVariantList> part;
        part.reserve(PartRows);
        auto flush = [&] {
            target->ExecuteMany(insert, part);
            done += part.size();
            part.clear();
            report();
        };
        for (int r = 0; r < rows.RecordCount(); ++r) {
            QVariantList values;
            values.reserve(rows.fieldCount());
            for (int c = 0; c < rows.fieldCount(); ++c)
                values << StoredValue::toStorage(rows.field(c).type, rows.cell(r, c));
            part << values;
            // With 1203 rows a part is flushed at 500 and at 1000, and the remaining 203 after the
            // loop.
            if (part.size() == PartRows)
                flush();
        }
        if (!part.isEmpty())
            flush();
        target->ContinueNumbering(table);
        // Read back through the target: what it stored is what it gives.
        const TableFigures want = FiguresOf(source, table);
        const TableFigures got = FiguresOf(target, table);
        if (got.rows != want.rows)
            throw DbError(u"The copy of %1 holds %2 rows instead of %3; nothing was copied."_s.arg(table)
                              .arg(got.rows)
                              .arg(want.rows));
        if (got.sums != want.sums)
            throw DbError(u"The amounts of the copy of %1 do not add up to the book's; nothing was copied."_s.arg(table));
        if (got.digest != want.digest)
            throw DbError(u"The copy of %1 differs from the book's rows; nothing was copied."_s.arg(table));
    }
    // The commit is reached only after every table has passed all three checks.
    transaction.commit();
}
