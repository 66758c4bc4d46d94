/*
 * Runs the program's statements on a libpq connection: ? marks become $n, each value becomes text
 * or a null pointer through Parameters, and PQexecParams or PQprepare with PQexecPrepared run
 * them. Each result is checked by succeeded, and throwFailure turns the server's SQLSTATE and
 * message into a DbError with its DbFailure kind.
 */
#include "core/data/ServerStatement.h"

#include "core/data/SqlDialect.h"
#include "core/values/StoredValue.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

void ServerStatement::ResultDeleter::operator()(pg_result *result) const
{
    PQclear(result);
}

QString ServerStatement::NumberedParameters(const QString &sql)
{
    return SqlDialect::NumberMarks(sql);
}

QByteArray ServerStatement::ParameterText(const QVariant &value, bool *isNull)
{
    *isNull = value.isNull();
    if (*isNull)
        return QByteArray();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "t" : "f";
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits let the server read back the same double: 0.1 is sent as
        // 0.10000000000000001.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s).toUtf8();
    default:
        break;
    }
    // Every other type is sent as the text of the value StoredValue::toServer gives.
    return StoredValue::toServer(value).toString().toUtf8();
}

DbFailure ServerStatement::FailureOfSqlState(const QString &sqlState)
{
    // Class 08 and 57P01 to 57P03 (shutdown, cannot connect now) mean the session is gone; class
    // 28 is authorization, 42501 a missing privilege, 57014 a cancelled statement, 40001 and 40P01
    // serialization or deadlock, 23503 a foreign key; anything else, empty included, is Other.
    if (sqlState.startsWith(u"08"_s) || sqlState == u"57P01"_s || sqlState == u"57P02"_s || sqlState == u"57P03"_s)
        return DbFailure::ConnectionLost;
    if (sqlState.startsWith(u"28"_s))
        return DbFailure::Authentication;
    if (sqlState == u"42501"_s)
        return DbFailure::MissingRight;
    if (sqlState == u"57014"_s)
        return DbFailure::TimeOut;
    if (sqlState == u"40001"_s || sqlState == u"40P01"_s)
        return DbFailure::Serialization;
    if (sqlState == u"23503"_s)
        return DbFailure::ForeignKey;
    return DbFailure::Other;
}

QString ServerStatement::SqlStateOfVerboseText(const QString &text)
{
    // The severity word is in the server's language; the code after it is
    // not, and has a digit where a word of five capitals ("FATAL") has none.
    static const QRegularExpression re(u":\\s+(?=[0-9A-Z]{0,4}[0-9])([0-9A-Z]{5}):\\s"_s);
    // In "FATAL:  28P01: password authentication failed" the capture is 28P01; a five-capital word
    // is passed over because the lookahead wants a digit among its five characters.
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {

// A refusal of the server as DbError, with its SQLSTATE and kind.
[[noreturn]] void throwFailure(pg_conn *connection, const pg_result *result)
{
    const QString sqlState = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    // Without a result only the connection's message exists; a blank one from the result also
    // falls back to it.
    QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection));
    if (message.trimmed().isEmpty())
        message = QString::fromUtf8(PQerrorMessage(connection));
    DbFailure failure = ServerStatement::FailureOfSqlState(sqlState);
    // A broken connection outweighs whatever the SQLSTATE said.
    if (PQstatus(connection) == CONNECTION_BAD)
        failure = DbFailure::ConnectionLost;
    throw DbError(message.trimmed(), failure, sqlState);
}

bool succeeded(const pg_result *result)
{
    // No result counts as fatal; only the two OK statuses pass, so an empty query also fails.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

struct Parameters
{
    std::vector<QByteArray> texts;
    std::vector<const char *> pointers;

    explicit Parameters(const QVariantList &values)
    {
        // Reserving first keeps texts from reallocating while pointers is filled, so each pointer
        // into a QByteArray stays valid; a null value gets a null pointer, which libpq sends as
        // NULL.
        texts.reserve(size_t(values.size()));
        pointers.reserve(size_t(values.size()));
        for (const QVariant &v : values) {
            bool isNull = false;
            texts.push_back(ServerStatement::ParameterText(v, &isNull));
            pointers.push_back(isNull ? nullptr : texts.back().constData());
        }
    }
    const char *const *data() const { return pointers.empty() ? nullptr : pointers.data(); }
    int count() const { return int(pointers.size()); }
};

} // namespace

void ServerStatement::RunMany(pg_conn *connection, const QString &text, const QList<QVariantList> &rows)
{
    if (!connection)
        throw DbError(u"The server book is not connected."_s, DbFailure::ConnectionLost);
    if (rows.isEmpty())
        return;
    const QByteArray sql = NumberedParameters(text).toUtf8();
    // The unnamed statement, with as many parameters as the first row has and their types left to
    // the server.
    Result prepared(PQprepare(connection, "", sql.constData(), int(rows.first().size()), nullptr));
    if (!succeeded(prepared.get()))
        throwFailure(connection, prepared.get());
    // Rows run in turn and the first failure throws; rows run before it are not undone here.
    for (const QVariantList &values : rows) {
        const Parameters p(values);
        Result result(PQexecPrepared(connection, "", p.count(), p.data(), nullptr, nullptr, 0));
        if (!succeeded(result.get()))
            throwFailure(connection, result.get());
    }
}

ServerStatement::Result ServerStatement::Run(pg_conn *connection, const QString &text, const QVariantList &values)
{
    if (!connection)
        throw DbError(u"The server book is not connected."_s, DbFailure::ConnectionLost);
    const QByteArray sql = NumberedParameters(text).toUtf8();
    const Parameters p(values);
    // Values go as null-terminated text with lengths and formats left null; the result, also text,
    // is owned by the caller through Result.
    Result result(PQexecParams(connection, sql.constData(), p.count(), nullptr, p.data(), nullptr, nullptr, 0));
    if (!succeeded(result.get()))
        throwFailure(connection, result.get());
    return result;
}
