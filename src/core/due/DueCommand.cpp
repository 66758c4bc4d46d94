/*
 * Runs the due command: it parses the options, opens the book through OpenCommandBook, computes
 * the list with the same DueListModel the due tab uses, and writes it as JSON or CSV. Messages and
 * problems go to err and the list goes to out. The result is 0 on success, DueBadArguments for bad
 * options, OpenCommandBook's own code when the book does not open, and DueNotComputed when
 * computing or writing fails. Amounts leave as fixed-point strings built from Money's integer
 * units.
 */
#include "core/due/DueCommand.h"

#include "core/commands/CommandBook.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

void writeLine(QIODevice &device, const QString &text)
{
    WriteCommandLine(device, text);
}

QDate isoDate(const QString &text)
{
    // The pattern fixes the shape, and fromString still rejects impossible days, so month 13 or a
    // 30 February passes the pattern but comes out invalid.
    static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    return shape.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}

QByteArray jsonString(const QString &text)
{
    QString out = u"\""_s;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\')
            out += u'\\' + QString(c);
        else if (u == u'\n')
            out += u"\\n"_s;
        else if (u == u'\r')
            out += u"\\r"_s;
        else if (u == u'\t')
            out += u"\\t"_s;
        else if (u < 0x20)
            out += u"\\u%1"_s.arg(int(u), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return (out + u'"').toUtf8();
}

QByteArray csvField(const QString &text)
{
    // Quotes only a field holding a quote, comma, CR or LF, doubling inner quotes: a,b becomes
    // "a,b" and say "hi" becomes "say ""hi""".
    static const QRegularExpression special(u"[\",\r\n]"_s);
    if (!text.contains(special))
        return text.toUtf8();
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return '"' + quoted.toUtf8() + '"';
}

// The fields of one row, in the order of both formats.
QStringList rowFields(const DueRow &row)
{
    // Must stay in the order of rowNames, which names these fields in both formats.
    return {row.Date.toString(Qt::ISODate), row.Description, FixedAmount(row.Charge), FixedAmount(row.Payment),
            FixedAmount(row.Balance), row.Status, row.PaymentIncID};
}

const QStringList &rowNames()
{
    static const QStringList names = {u"date"_s,    u"description"_s, u"income"_s, u"expense"_s,
                                      u"balance"_s, u"status"_s,      u"item"_s};
    return names;
}

} // namespace

QString DueUsage()
{
    return u"usage: tellmont due --book NAME|PATH --from YYYY-MM-DD --to YYYY-MM-DD [--groups ID,ID,...] "
           "[--format json|csv]"_s;
}

// Every option takes the next argument as its value, even one starting with --, so --book --from
// sets the book to --from. options is written only on success; on failure only error is set.
bool ParseDueArguments(const QStringList &arguments, DueCommandOptions *options, QString *error)
{
    DueCommandOptions o;
    bool haveBook = false;
    QSet<QString> seen;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        if (!name.startsWith(u"--"_s)) {
            *error = u"Unexpected argument \"%1\"."_s.arg(name);
            return false;
        }
        if (i + 1 >= arguments.size()) {
            *error = u"%1 needs a value."_s.arg(name);
            return false;
        }
        const QString value = arguments.at(++i);
        // Said twice, an option would silently mean its last value.
        if (seen.contains(name)) {
            *error = u"%1 is given twice."_s.arg(name);
            return false;
        }
        seen.insert(name);
        if (name == u"--book") {
            o.book = value;
            // An empty --book counts as not given.
            haveBook = !value.isEmpty();
        } else if (name == u"--from" || name == u"--to") {
            const QDate date = isoDate(value);
            if (!date.isValid()) {
                *error = u"%1 \"%2\" is not a date YYYY-MM-DD."_s.arg(name, value);
                return false;
            }
            (name == u"--from" ? o.from : o.to) = date;
        } else if (name == u"--groups") {
            // Digits joined by single commas: 1,2 passes, while 1, 2 and 1, fail.
            static const QRegularExpression ids(u"^\\d+(,\\d+)*$"_s);
            if (!ids.match(value).hasMatch()) {
                *error = u"--groups \"%1\" is not a list of group numbers separated by commas."_s.arg(value);
                return false;
            }
            o.groupIds = value;
        } else if (name == u"--format") {
            if (value == u"json")
                o.format = DueFormat::Json;
            else if (value == u"csv")
                o.format = DueFormat::Csv;
            else {
                *error = u"--format \"%1\" is neither json nor csv."_s.arg(value);
                return false;
            }
        } else {
            *error = u"Unknown option %1."_s.arg(name);
            return false;
        }
    }
    if (!haveBook || !o.from.isValid() || !o.to.isValid()) {
        *error = u"--book, --from and --to are needed."_s;
        return false;
    }
    // A period of one day, with from equal to to, is allowed.
    if (o.to < o.from) {
        *error = u"The period ends before it begins."_s;
        return false;
    }
    *options = o;
    return true;
}

QString FixedAmount(Money amount)
{
    const qint64 units = amount.units();
    // Through unsigned, so the smallest value keeps its digits.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    // The remainder is padded to four digits, so a remainder of 5 prints as 0005.
    return (units < 0 ? u"-"_s : QString()) + QString::number(magnitude / Money::Scale) + u'.'
        + QString::number(magnitude % Money::Scale).rightJustified(4, u'0');
}

QByteArray DueJson(const DueSnapshot &due)
{
    // Built by hand, with every date and amount as a JSON string. The keys come in the order from,
    // to, opening, income, expense, ending, rows, then starting.
    QByteArray out = "{";
    // Appends a comma after each field except the one marked last.
    auto field = [&out](const char *name, const QByteArray &value, bool last = false) {
        out += '"' + QByteArray(name) + "\":" + value + (last ? "" : ",");
    };
    field("from", jsonString(due.from.toString(Qt::ISODate)));
    field("to", jsonString(due.to.toString(Qt::ISODate)));
    field("opening", jsonString(FixedAmount(due.opening)));
    field("income", jsonString(FixedAmount(due.income)));
    field("expense", jsonString(FixedAmount(due.expense)));
    field("ending", jsonString(FixedAmount(due.ending)));
    QByteArray rows = "[";
    for (qsizetype r = 0; r < due.rows.size(); ++r) {
        const QStringList values = rowFields(due.rows.at(r));
        // Each row goes on its own line; an empty list prints as [].
        rows += r ? ",\n{" : "\n{";
        for (int f = 0; f < values.size(); ++f)
            rows += (f ? "," : "") + jsonString(rowNames().at(f)) + ':' + jsonString(values.at(f));
        rows += '}';
    }
    rows += due.rows.isEmpty() ? "]" : "\n]";
    // Last and only when the starting balance lies inside the period: the
    // running balance starts again from it on that date.
    field("rows", rows, !due.startsInside);
    if (due.startsInside)
        field("starting", "{\"date\":" + jsonString(due.startingDate.toString(Qt::ISODate))
                              + ",\"amount\":" + jsonString(FixedAmount(due.starting)) + '}', true);
    return out + "}\n";
}

QByteArray DueCsv(const DueSnapshot &due)
{
    // The header comes from rowNames, and lines end with CRLF; the totals and the starting balance
    // have no place in the CSV.
    QByteArray out = rowNames().join(u',').toUtf8() + "\r\n";
    for (const DueRow &row : due.rows) {
        const QStringList values = rowFields(row);
        for (int f = 0; f < values.size(); ++f)
            out += (f ? "," : "") + csvField(values.at(f));
        out += "\r\n";
    }
    return out;
}

int RunDueCommand(const QStringList &arguments, QIODevice &out, QIODevice &err, const DuePasswordSource &password,
                  const DueServerPasswordSource &serverPassword)
{
    DueCommandOptions options;
    QString error;
    // Both the error and the usage line go to err.
    if (!ParseDueArguments(arguments, &options, &error)) {
        writeLine(err, error);
        writeLine(err, DueUsage());
        return DueBadArguments;
    }

    Connection connection;
    // A nonzero code from OpenCommandBook is returned as it is.
    if (const int failed = OpenCommandBook(options.book, &connection, err, password, serverPassword))
        return failed;

    // Computed as the due tab computes it: the model of the same list.
    DueListModel model;
    try {
        // The callback sets the period and the groups on the model's list and then reads the book.
        model.rebuild([&options, &connection](DueList &due) {
            due.PeriodBegin = options.from;
            due.PeriodEnd = options.to;
            due.SetGroups(options.groupIds, QString());
            due.RefreshDueList(&connection);
        });
    } catch (const DbError &e) {
        writeLine(err, e.text());
        return DueNotComputed;
    } catch (const std::exception &e) {
        writeLine(err, QString::fromLocal8Bit(e.what()));
        return DueNotComputed;
    }
    // Problems are reported on err, but the list is still written and the result can still be 0.
    for (const QString &problem : model.dueList().Problems())
        writeLine(err, problem);
    const DueSnapshot due = model.snapshot();
    const QByteArray list = options.format == DueFormat::Csv ? DueCsv(due) : DueJson(due);
    // A full disk or a closed output is a failure, not a list cut short.
    auto *file = qobject_cast<QFileDevice *>(&out);
    if (out.write(list) != list.size() || (file && !file->flush())) {
        writeLine(err, u"The due list could not be written: %1"_s.arg(out.errorString()));
        return DueNotComputed;
    }
    return 0;
}
