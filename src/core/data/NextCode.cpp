/*
 * Computes the next code in a column of numeric text codes and posts rows under such codes.
 * NextCodeAfter does the arithmetic on a stored maximum. GetNextCode reads that maximum through
 * the session's AQ_Query4. PostWithNextCode uses fresh Query objects on the posting query's
 * connection: after a failed insert it checks whether the code was taken, then stores the next
 * code in the pending row and posts again.
 */
#include "core/data/NextCode.h"

#include "core/statements/ListStatements.h"

#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/SqlText.h"
#include "core/data/Tdm.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

QString NextCodeAfter(const QString &maximum, int width)
{
    // Empty column: width 4 gives "0001"; a width of 0 or 1 gives "1".
    if (maximum.isEmpty())
        return width < 2 ? u"1"_s : QString(width - 1, u'0') + u'1';
    bool ok = false;
    const qlonglong value = maximum.trimmed().toLongLong(&ok);
    // The largest qlonglong is refused so that value + 1 cannot overflow; a negative or
    // non-numeric maximum such as "A12" throws as well.
    if (!ok || value < 0 || value == std::numeric_limits<qlonglong>::max())
        throw DbError(u"'%1' is not a valid integer value"_s.arg(maximum));
    const QString next = QString::number(value + 1);
    // Worked example: maximum "0041" with width 4 gives 41 + 1 = 42, padded to "0042"; maximum
    // "9999" gives "10000", kept at five characters.
    return next.size() < width ? next.rightJustified(width, u'0') : next;
}

namespace {

QString maximumCode(Connection *connection, const QString &tableName, const QString &fieldName,
                    const SqlClause &extraCondition)
{
    Query q(connection);
    q.setSql(ListStatements::MaximumCode(tableName, fieldName, extraCondition));
    q.Open();
    // The maximum is read from the result column "mid"; no row gives an empty maximum, which
    // NextCodeAfter turns into the first code.
    return q.IsEmpty() ? QString() : q.text(u"mid"_s);
}

bool codeTaken(Connection *connection, const QString &tableName, const QString &fieldName, const QString &code)
{
    Query q(connection);
    q.setSql(ListStatements::CodeTaken(tableName, fieldName, code));
    q.Open();
    // Any returned row means some stored row already holds the code.
    return !q.IsEmpty();
}

} // namespace

QString PostWithNextCode(Query *query, const QString &tableName, const QString &fieldName, int width,
                         const SqlClause &extraCondition, int attempts)
{
    for (int attempt = 1;; ++attempt) {
        // The code is read before Post, so the value returned is the one written and the taken
        // check looks for the exact code that failed.
        const QString code = query->text(fieldName);
        try {
            query->Post();
            return code;
        } catch (const DbError &) {
            // A failure whose code is not stored is rethrown unchanged, and so is any failure on
            // the last attempt: with attempts 5, the fifth failed Post throws. An attempts value
            // below 1 behaves as 1.
            if (attempt >= attempts || !codeTaken(query->connection(), tableName, fieldName, code))
                throw;
        }
        // A failed Post leaves the query in insert mode with its pending values, so only the code
        // field is replaced before the next try.
        query->setValue(fieldName,
                        NextCodeAfter(maximumCode(query->connection(), tableName, fieldName, extraCondition), width));
    }
}

QString GetNextCode(const QString &tableName, const QString &fieldName, int width, const SqlClause &extraCondition)
{
    // Without a session there is no AQ_Query4 to read through.
    if (!dm)
        throw DbError(u"The database session is not open."_s);
    Query *q = dm->AQ_Query4;
    dm->RunSql(q, ListStatements::MaximumCode(tableName, fieldName, extraCondition), 1);
    const QString maximum = q->IsEmpty() ? QString() : q->text(u"mid"_s);
    // The shared query is closed once its maximum is read, so it holds no result when it is next
    // used.
    q->Close();
    return NextCodeAfter(maximum, width);
}
