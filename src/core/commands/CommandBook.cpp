/*
 * Opens the book that a command-line command names, given as a registered name or a file path, and
 * collects the passwords it needs from callbacks so that a script never waits on a dialog.
 * OpenCommandBook first installs handlers that open a held book read-only and send notices to
 * standard error. It then resolves the book and checks a file book's password before opening it.
 * It retries the open with server passwords when the server asks for one, and checks a server
 * book's own password only once the server is reached. TerminalPassword and TerminalServerPassword
 * are the default callbacks. Every reason for failing is written as a UTF-8 line to err, and the
 * function then gives CommandBookNotOpened.
 */
#include "core/commands/CommandBook.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/BookPassword.h"
#include "core/accounts/PasswordHash.h"
#include "core/accounts/ServerBooks.h"
#include "core/data/BookOpening.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"

#include <QFileInfo>
#include <QIODevice>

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
    WriteCommandLine(device, text);
}

// Asks for the book's password and checks it as the window does; says why
// when it is not taken: none could be read, or it is wrong.
bool passwordTaken(const BookPasswordSource &password, const QString &bookName, const QString &expected,
                   QIODevice &err)
{
    // A null answer means no password could be read at all; an empty answer is not null and goes
    // on to be checked like any other.
    const QString given = password(bookName);
    if (given.isNull()) {
        writeLine(err, u"No password given"_s);
        return false;
    }
    // Surrounding whitespace is dropped first, so a line ending in a space or a carriage return
    // still matches.
    if (!VerifyPassword(given.trimmed(), expected)) {
        writeLine(err, u"Invalid Password!"_s);
        return false;
    }
    return true;
}

// Told instead of asked: a script has nobody to answer.
LockedBookAnswer openHeldBookReadOnly(const QString &bookName, const QString &holder)
{
    // Installed as the locked-book prompt, it always answers ReadOnly and names the holder on
    // standard error, so a command never blocks on a question.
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

namespace {

// A line of standard input, not echoed from a terminal, which is shown the
// prompt first; null when the input has ended.
QString secretLine(const QString &prompt)
{
    // Set only when echo was really switched off, so that the terminal is restored and the prompt
    // line ended only in that case.
    bool hidden = false;
#ifdef Q_OS_UNIX
    termios saved{};
    // Only a terminal gets the prompt and the echo change; piped input is read as it comes, with
    // no prompt.
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the change, so nothing typed earlier slips
        // into the password.
        hidden = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        std::cerr << qPrintable(prompt) << std::flush;
    }
#endif
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
#ifdef Q_OS_UNIX
    if (hidden) {
        // The saved settings come back whether or not a line was read, and a newline follows
        // because the user's Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << std::endl;
    }
#endif
    // A failed getline at the end of input gives a null QString, which callers take as nobody to
    // ask; an empty line gives an empty but non-null one.
    return read ? QString::fromLocal8Bit(line.c_str()) : QString();
}

} // namespace

QString TerminalPassword(const QString &bookName)
{
    // qgetenv gives a null array only when the variable is unset, so TELLMONT_PASSWORD set to
    // nothing yields an empty password rather than a prompt.
    const QByteArray fromEnvironment = qgetenv("TELLMONT_PASSWORD");
    if (!fromEnvironment.isNull())
        return QString::fromLocal8Bit(fromEnvironment);
    return secretLine(u"Password of the account book \"%1\": "_s.arg(bookName));
}

QString TerminalServerPassword(const QString &prompt)
{
    return secretLine(prompt);
}

void WriteCommandLine(QIODevice &device, const QString &text)
{
    device.write(text.toUtf8());
    device.write("\n");
}

int OpenCommandBook(const QString &bookArgument, Connection *connection, QIODevice &err,
                    const BookPasswordSource &password, const ServerPasswordSource &serverPassword,
                    CommandBook *opened)
{
    // A script has nobody to ask: a held book is read as it is.
    SetLockedBookPrompt(&openHeldBookReadOnly);
    SetBookNoticeSink(&noticeToStandardError);

    QString registryError;
    const QList<RegisteredBook> books = RegisteredBooks(&registryError);
    const RegisteredBook *book = nullptr;
    // Names are matched exactly, and the last entry with that name wins; book points into books,
    // which lives until the function returns.
    for (const RegisteredBook &b : books)
        if (b.name == bookArgument)
            book = &b;
    RegisteredBook byPath;
    if (!book) {
        const QFileInfo file(bookArgument);
        // Only an existing regular file counts as a path; a directory or a missing path ends here,
        // with the registry's own error added when it had one.
        if (!file.isFile()) {
            writeLine(err, u"No account book is registered as \"%1\", nor is there such a book file."_s.arg(bookArgument));
            if (!registryError.isEmpty())
                writeLine(err, registryError);
            return CommandBookNotOpened;
        }
        // A registered book opened by its path keeps its password.
        const QString connectionString = ConnectionStringForPath(file.absoluteFilePath());
        byPath = {file.fileName(), file.absoluteFilePath(), QString(), connectionString};
        // Canonical paths let a relative or symlinked path find its entry; entries whose file is
        // gone are skipped, because a missing file's canonical path is empty.
        for (const RegisteredBook &b : books)
            if (!b.path.isEmpty() && QFileInfo(b.path).exists()
                && QFileInfo(b.path).canonicalFilePath() == file.canonicalFilePath())
                byPath = {b.name, file.absoluteFilePath(), b.password, connectionString};
        book = &byPath;
    }

    connection->setConnectionString(book->connectionString);
    // A server book keeps its own password; it is asked once the book is reached.
    const bool server = connection->engine() == Connection::Engine::Server;
    // A file book's password is checked before it is opened; a server book's is skipped here,
    // because its hash is read from the server below.
    if (!server && !book->password.isEmpty() && !passwordTaken(password, book->name, book->password, err))
        return CommandBookNotOpened;
    BookAccess access;
    // asked counts server prompts: asked 0, 1 and 2 each prompt, so a fourth refusal, or a null
    // answer, reports the server's error.
    for (int asked = 0;; ++asked) {
        try {
            access = OpenBook(connection);
            break;
        } catch (const DbError &e) {
            if (connection->engine() == Connection::Engine::Server && ServerAsksForPassword(e) && asked < 3) {
                const ServerBookAddress a = connection->serverAddress();
                const QString given = serverPassword(
                    (asked > 0 ? u"The server did not take that password.\n"_s : QString())
                    + u"The password of %1 for the database %2 on %3 (not stored): "_s.arg(a.user, a.database, a.host));
                if (!given.isNull()) {
                    connection->setPassword(given);
                    continue;
                }
            }
            writeLine(err, e.text());
            return CommandBookNotOpened;
        }
    }
    // A cancelled open is reported with BookOpenCancelled's text and fails like any other error.
    if (access.cancelled) {
        writeLine(err, QString::fromLatin1(BookOpenCancelled().what()));
        return CommandBookNotOpened;
    }
    QString expected = book->password;
    if (server) {
        try {
            // The hash to check is looked up through the reached server connection, with the
            // registered one passed in; a failure there ends the command like a failed open.
            expected = ExpectedBookPassword(connection, book->password);
        } catch (const DbError &e) {
            writeLine(err, e.text());
            return CommandBookNotOpened;
        }
        if (!expected.isEmpty() && !passwordTaken(password, book->name, expected, err))
            return CommandBookNotOpened;
    }

    // opened receives the list name and the hash actually checked, which for a server book is the
    // server's.
    if (opened)
        *opened = {book->name, expected};
    return 0;
}
