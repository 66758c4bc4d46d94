/*
 * Runs `tellmont copy`. The arguments are parsed and the list name the copy would get is checked.
 * The source is then opened through OpenCommandBook and copied into a book file or a server
 * schema, and the result is entered in the registry. The list name is checked before the source is
 * opened, so a name clash costs no copy. When the registry entry then cannot be written, the new
 * file is removed or the new server book dropped. Every non-zero exit is CopyBadArguments, the
 * source's CommandBookNotOpened, or CopyFailed.
 */
#include "core/commands/CopyCommand.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/ServerBooks.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/ServerBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each argument error is followed by the usage text and gives exit code 2.
int refuse(QIODevice &err, const QString &why)
{
    WriteCommandLine(err, why);
    WriteCommandLine(err, CopyUsage());
    return CopyBadArguments;
}

// The list name of a book file copied to path: its own name when it lands
// in the program's db folder as a book file; empty elsewhere.
QString listNameOfFile(const QString &path)
{
    const QFileInfo file(path);
    // Folders are compared by canonical path, so a relative or symlinked --to-file path into the
    // db folder still counts; a file anywhere else is not listed.
    if (QDir(file.absolutePath()).canonicalPath() != QDir(DbFolder()).canonicalPath())
        return QString();
    // The suffix is matched regardless of case, and the list name is the file name without it, so
    // Rent plus the suffix is listed as Rent.
    if (!file.fileName().endsWith(BookSuffix(), Qt::CaseInsensitive))
        return QString();
    return file.fileName().chopped(BookSuffix().size());
}

} // namespace

QString CopyUsage()
{
    return u"usage: tellmont copy --book NAME|PATH --to-file PATH\n"
           u"       tellmont copy --book NAME|PATH --to-server --host HOST --port PORT --database DB --user USER "
           u"--schema SCHEMA [--name LISTNAME]"_s;
}

bool ParseCopyArguments(const QStringList &arguments, CopyCommandOptions *options, QString *error)
{
    *options = CopyCommandOptions();
    const QStringList valued = {u"--book"_s, u"--to-file"_s, u"--host"_s,  u"--port"_s,
                                u"--database"_s, u"--user"_s, u"--schema"_s, u"--name"_s};
    QHash<QString, QString> values;
    bool toServer = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == u"--to-server"_s) {
            if (toServer) {
                *error = u"--to-server is given twice."_s;
                return false;
            }
            toServer = true;
            continue;
        }
        if (!valued.contains(a)) {
            *error = u"Unknown argument \"%1\"."_s.arg(a);
            return false;
        }
        // An argument starting with "--" is taken as the next option, not as a value, so no value
        // can begin with "--"; a valued option given last also fails here.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(u"--"_s)) {
            *error = u"%1 needs a value."_s.arg(a);
            return false;
        }
        if (values.contains(a)) {
            *error = u"%1 is given twice."_s.arg(a);
            return false;
        }
        // The pre-increment consumes the value, so the loop resumes at the argument after it.
        values.insert(a, arguments.at(++i));
    }
    options->book = values.value(u"--book"_s);
    if (options->book.isEmpty()) {
        *error = u"--book is missing."_s;
        return false;
    }
    const bool toFile = values.contains(u"--to-file"_s);
    // Equal flags mean either both targets were given or neither was; both cases are refused.
    if (toFile == toServer) {
        *error = u"Give either --to-file PATH or --to-server with the server's place."_s;
        return false;
    }
    const QStringList serverParts = {u"--host"_s, u"--port"_s, u"--database"_s, u"--user"_s, u"--schema"_s,
                                     u"--name"_s};
    if (toFile) {
        // --name is among the server parts, so giving it with a file is refused as well.
        for (const QString &part : serverParts)
            if (values.contains(part)) {
                *error = u"%1 belongs to --to-server."_s.arg(part);
                return false;
            }
        options->file = values.value(u"--to-file"_s);
        return true;
    }
    options->toServer = true;
    bool portOk = false;
    // A missing --port leaves portOk false and the port is checked only when given; the place then
    // carries port 0 for ServerPlaceProblem to judge.
    const int port = values.value(u"--port"_s).toInt(&portOk);
    // For example, "--port 70000" parses but is out of range, while "--port abc" fails toInt; both
    // are refused.
    if (values.contains(u"--port"_s) && (!portOk || port <= 0 || port > 65535)) {
        *error = u"The port \"%1\" is not a number from 1 to 65535."_s.arg(values.value(u"--port"_s));
        return false;
    }
    options->place = {values.value(u"--host"_s), portOk ? port : 0, values.value(u"--database"_s),
                      values.value(u"--user"_s), values.value(u"--schema"_s)};
    if (const QString problem = ServerPlaceProblem(options->place); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // Without --name the schema is the list name: "--schema books" is listed as "books".
    options->name = values.value(u"--name"_s, options->place.schema);
    return true;
}

int RunCopyCommand(const QStringList &arguments, QIODevice &out, QIODevice &err, const BookPasswordSource &password,
                   const ServerPasswordSource &serverPassword)
{
    CopyCommandOptions options;
    QString error;
    if (!ParseCopyArguments(arguments, &options, &error))
        return refuse(err, error);

    // The name in the list is checked before anything is copied.
    Connection registry;
    // A file outside the db folder has an empty list name, so the registry is never opened for it.
    QString listName = options.toServer ? options.name : listNameOfFile(options.file);
    if (!listName.isEmpty()) {
        try {
            OpenRegistry(&registry);
        } catch (const DbError &e) {
            WriteCommandLine(err, e.text());
            return CopyFailed;
        }
        // A name that cannot be used is an argument error (exit 2), not a failed copy.
        if (const QString problem = NewBookNameProblem(&registry, listName); !problem.isEmpty())
            return refuse(err, problem);
    }

    Connection source;
    CommandBook book;
    if (const int failed = OpenCommandBook(options.book, &source, err, password, serverPassword, &book))
        return failed;

    if (!options.toServer) {
        // An absolute path makes the message and any later removal refer to the same file,
        // whatever the current directory.
        const QString target = QFileInfo(options.file).absoluteFilePath();
        QString reason;
        if (!CopyBookToFile(&source, target, &reason)) {
            WriteCommandLine(err, u"The book was not copied.\n"_s + reason);
            return CopyFailed;
        }
        if (!listName.isEmpty()) {
            try {
                // The entry carries the source's password hash, so the copy is guarded by the same
                // password.
                registry.Execute(InsertAccountSql(listName, NewEntryDate(), BookSuffix(), book.passwordHash));
            } catch (const DbError &e) {
                // No book file without its entry in the list.
                QFile::remove(target);
                WriteCommandLine(err, u"The book was not copied.\n"_s + e.text());
                return CopyFailed;
            }
        }
        WriteCommandLine(out, listName.isEmpty()
                                  ? u"The book \"%1\" was copied into the file %2."_s.arg(book.name, target)
                                  : u"The book \"%1\" was copied into the file %2 and is in the list of books as "
                                    u"\"%3\"."_s.arg(book.name, target, listName));
        return 0;
    }

    // The server's password: as libpq finds it, then asked, again after a refusal.
    QString given;
    // As when opening: at most three prompts; a null answer, or a fourth refusal, reports the
    // server's error.
    for (int asked = 0;; ++asked) {
        try {
            CopyToServerBook(&source, options.place, given, book.passwordHash);
            break;
        } catch (const DbError &e) {
            if (ServerAsksForPassword(e) && asked < 3) {
                given = serverPassword((asked > 0 ? u"The server did not take that password.\n"_s : QString())
                                       + u"The password of %1 for the database %2 on %3 (not stored): "_s.arg(
                                           options.place.user, options.place.database, options.place.host));
                if (!given.isNull())
                    continue;
            }
            WriteCommandLine(err, u"The book was not copied to the server.\n"_s + e.text());
            return CopyFailed;
        }
    }
    try {
        registry.Execute(InsertServerAccountSql(listName, NewEntryDate(), options.place, QString()));
    } catch (const DbError &e) {
        // No server book left behind that no list names.
        Connection made;
        // The cleanup connection uses the same place and password as the copy, so it reaches the
        // schema just made.
        made.setConnectionString(ServerConnectionString(options.place));
        made.setPassword(given);
        try {
            // Errors while reconnecting or dropping are swallowed, so the error reported is the
            // registry's.
            made.Open();
            ServerBook::Drop(&made);
        } catch (const DbError &) {
        }
        WriteCommandLine(err, u"The book was not copied to the server.\n"_s + e.text());
        return CopyFailed;
    }
    // listName here is options.name, which defaults to the schema.
    WriteCommandLine(out, u"The book \"%1\" was copied to the schema %2 of %3 on %4 and is in the list of books as "
                          u"\"%5\"."_s.arg(book.name, options.place.schema, options.place.database,
                                            options.place.host, listName));
    return 0;
}
