#pragma once

#include <QString>

#include <functional>

class Connection;
class QIODevice;

// What the commands of the command line (tellmont due, tellmont copy) share:
// opening the book a command names as the window opens it, and asking for
// passwords on the terminal.

// The exit code of a command whose book could not be opened.
constexpr int CommandBookNotOpened = 3;

// Asks for the password of the book named; the answer is checked as the
// window checks it.
using BookPasswordSource = std::function<QString(const QString &bookName)>;
// TELLMONT_PASSWORD when set; otherwise a line read from standard input, not
// echoed when it is a terminal (the prompt goes to standard error); null when
// the input has ended, which is told as "No password given".
QString TerminalPassword(const QString &bookName);

// Asks for a server's password with the prompt given; a null text when there
// is nobody to ask (the input ended).
using ServerPasswordSource = std::function<QString(const QString &prompt)>;
// A line read from standard input, not echoed when it is a terminal (the
// prompt goes to standard error); null at the end of the input.
QString TerminalServerPassword(const QString &prompt);

// The book a command opened: its name in the list (a file's name when it is
// not listed) and the hash of the password it is guarded by (empty: none).
struct CommandBook
{
    QString name;
    QString passwordHash;
};

// Opens the book named by bookArgument (a registered name or a book file's
// path) on connection as the program does: a held book read-only with a
// notice, the book's password asked (a server book's own once the server is
// reached), a server's password asked when ~/.pgpass and PGPASSWORD do not
// give it and again after a refusal (three times at most), never stored.
// Gives 0, or CommandBookNotOpened after writing the reason to err.
int OpenCommandBook(const QString &bookArgument, Connection *connection, QIODevice &err,
                    const BookPasswordSource &password, const ServerPasswordSource &serverPassword,
                    CommandBook *opened = nullptr);

// A line of text to a device, ended by a newline.
void WriteCommandLine(QIODevice &device, const QString &text);
