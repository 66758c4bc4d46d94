#include "core/due/DueCommand.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/BookPassword.h"
#include "core/accounts/PasswordHash.h"
#include "core/accounts/ServerBooks.h"
#include "core/data/BookOpening.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

void writeLine(QIODevice &device, const QString &text)
{
    device.write(text.toUtf8());
    device.write("\n");
}

QDate isoDate(const QString &text)
{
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
    return {row.Date.toString(Qt::ISODate), row.Description, FixedAmount(row.Charge), FixedAmount(row.Payment),
            FixedAmount(row.Balance), row.Status, row.PaymentIncID};
}

const QStringList &rowNames()
{
    static const QStringList names = {u"date"_s,    u"description"_s, u"income"_s, u"expense"_s,
                                      u"balance"_s, u"status"_s,      u"item"_s};
    return names;
}

// Told instead of asked: a script has nobody to answer.
LockedBookAnswer openHeldBookReadOnly(const QString &bookName, const QString &holder)
{
    std::cerr << qPrintable(u"The account book \"%1\" is open in another Tellmont on %2; it is read read-only."_s.arg(
                     bookName, holder))
              << std::endl;
    return LockedBookAnswer::ReadOnly;
}

void noticeToStandardError(const QString &text)
{
    std::cerr << qPrintable(text) << std::endl;
}

} // namespace

QString DueUsage()
{
    return u"usage: tellmont due --book NAME|PATH --from YYYY-MM-DD --to YYYY-MM-DD [--groups ID,ID,...] "
           "[--format json|csv]"_s;
}

bool ParseDueArguments(const QStringList &arguments, DueCommandOptions *options, QString *error)
{
    DueCommandOptions o;
    bool haveBook = false;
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
        if (name == u"--book") {
            o.book = value;
            haveBook = !value.isEmpty();
        } else if (name == u"--from" || name == u"--to") {
            const QDate date = isoDate(value);
            if (!date.isValid()) {
                *error = u"%1 \"%2\" is not a date YYYY-MM-DD."_s.arg(name, value);
                return false;
            }
            (name == u"--from" ? o.from : o.to) = date;
        } else if (name == u"--groups") {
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
    return (units < 0 ? u"-"_s : QString()) + QString::number(magnitude / Money::Scale) + u'.'
        + QString::number(magnitude % Money::Scale).rightJustified(4, u'0');
}

QByteArray DueJson(const DueSnapshot &due)
{
    QByteArray out = "{";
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
    QByteArray out = rowNames().join(u',').toUtf8() + "\r\n";
    for (const DueRow &row : due.rows) {
        const QStringList values = rowFields(row);
        for (int f = 0; f < values.size(); ++f)
            out += (f ? "," : "") + csvField(values.at(f));
        out += "\r\n";
    }
    return out;
}

namespace {

// A line of standard input, not echoed from a terminal, which is shown the
// prompt first; null when the input has ended.
QString secretLine(const QString &prompt)
{
    bool hidden = false;
#ifdef Q_OS_UNIX
    termios saved{};
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        hidden = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        std::cerr << qPrintable(prompt) << std::flush;
    }
#endif
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
#ifdef Q_OS_UNIX
    if (hidden) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << std::endl;
    }
#endif
    return read ? QString::fromLocal8Bit(line.c_str()) : QString();
}

} // namespace

QString TerminalPassword(const QString &bookName)
{
    const QByteArray fromEnvironment = qgetenv("TELLMONT_PASSWORD");
    if (!fromEnvironment.isNull())
        return QString::fromLocal8Bit(fromEnvironment);
    const QString line = secretLine(u"Password of the account book \"%1\": "_s.arg(bookName));
    return line.isNull() ? u""_s : line;
}

QString TerminalServerPassword(const QString &prompt)
{
    return secretLine(prompt);
}

int RunDueCommand(const QStringList &arguments, QIODevice &out, QIODevice &err, const DuePasswordSource &password,
                  const DueServerPasswordSource &serverPassword)
{
    DueCommandOptions options;
    QString error;
    if (!ParseDueArguments(arguments, &options, &error)) {
        writeLine(err, error);
        writeLine(err, DueUsage());
        return DueBadArguments;
    }

    // A script has nobody to ask: a held book is read as it is.
    SetLockedBookPrompt(&openHeldBookReadOnly);
    SetBookNoticeSink(&noticeToStandardError);

    QString registryError;
    const QList<RegisteredBook> books = RegisteredBooks(&registryError);
    const RegisteredBook *book = nullptr;
    for (const RegisteredBook &b : books)
        if (b.name == options.book)
            book = &b;
    RegisteredBook byPath;
    if (!book) {
        const QFileInfo file(options.book);
        if (!file.isFile()) {
            writeLine(err, u"No account book is registered as \"%1\", nor is there such a book file."_s.arg(options.book));
            if (!registryError.isEmpty())
                writeLine(err, registryError);
            return DueBookNotOpened;
        }
        // A registered book opened by its path keeps its password.
        const QString connectionString = ConnectionStringForPath(file.absoluteFilePath());
        byPath = {file.fileName(), file.absoluteFilePath(), QString(), connectionString};
        for (const RegisteredBook &b : books)
            if (!b.path.isEmpty() && QFileInfo(b.path).exists()
                && QFileInfo(b.path).canonicalFilePath() == file.canonicalFilePath())
                byPath = {b.name, file.absoluteFilePath(), b.password, connectionString};
        book = &byPath;
    }

    Connection connection;
    connection.setConnectionString(book->connectionString);
    // A server book keeps its own password; it is asked once the book is reached.
    const bool server = connection.engine() == Connection::Engine::Server;
    if (!server && !book->password.isEmpty() && !VerifyPassword(password(book->name).trimmed(), book->password)) {
        writeLine(err, u"Invalid Password!"_s);
        return DueBookNotOpened;
    }
    BookAccess access;
    for (int asked = 0;; ++asked) {
        try {
            access = OpenBook(&connection);
            break;
        } catch (const DbError &e) {
            if (connection.engine() == Connection::Engine::Server && ServerAsksForPassword(e) && asked < 3) {
                const ServerBookAddress a = connection.serverAddress();
                const QString given = serverPassword(
                    (asked > 0 ? u"The server did not take that password.\n"_s : QString())
                    + u"The password of %1 for the database %2 on %3 (not stored): "_s.arg(a.user, a.database, a.host));
                if (!given.isNull()) {
                    connection.setPassword(given);
                    continue;
                }
            }
            writeLine(err, e.text());
            return DueBookNotOpened;
        }
    }
    if (access.cancelled) {
        writeLine(err, QString::fromLatin1(BookOpenCancelled().what()));
        return DueBookNotOpened;
    }
    if (server) {
        QString expected;
        try {
            expected = ExpectedBookPassword(&connection, book->password);
        } catch (const DbError &e) {
            writeLine(err, e.text());
            return DueBookNotOpened;
        }
        if (!expected.isEmpty() && !VerifyPassword(password(book->name).trimmed(), expected)) {
            writeLine(err, u"Invalid Password!"_s);
            return DueBookNotOpened;
        }
    }

    // Computed as the due tab computes it: the model of the same list.
    DueListModel model;
    try {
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
    for (const QString &problem : model.dueList().Problems())
        writeLine(err, problem);
    const DueSnapshot due = model.snapshot();
    out.write(options.format == DueFormat::Csv ? DueCsv(due) : DueJson(due));
    return 0;
}
