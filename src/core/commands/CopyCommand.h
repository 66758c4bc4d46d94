#pragma once

#include "core/commands/CommandBook.h"
#include "core/data/ConnectionString.h"

#include <QString>
#include <QStringList>

class QIODevice;

// `tellmont copy`: a book copied into a new book file or a new server book,
// as the window's Copy to File and Copy to Server copy it, for scripts that
// move books.

// The exit codes besides 0: wrong arguments; the book to copy could not be
// opened; the copy failed, and nothing of it was left behind.
enum CopyExitCode { CopyBadArguments = 2, CopySourceNotOpened = CommandBookNotOpened, CopyFailed = 4 };

struct CopyCommandOptions
{
    QString book; // a registered name or a book file's path
    bool toServer = false;
    QString file;           // --to-file
    ServerBookAddress place; // --to-server
    QString name;           // the name in the list of books (a server book)
};

// The usage lines that a wrong call is told.
QString CopyUsage();

// Reads the arguments after "copy". False with the reason for a missing,
// repeated or unknown option, both or neither target, a port that is no
// number, a server place with a part missing, or --name with a file.
bool ParseCopyArguments(const QStringList &arguments, CopyCommandOptions *options, QString *error);

// Runs the command on the arguments after "copy": a line saying what was
// copied where to out, each error to err; gives the exit code. A file made
// in the program's db folder under the book suffix, and every server book,
// is entered in the list of books (a file's name is its own, a server
// book's is --name or its schema); the copy keeps the book's password.
int RunCopyCommand(const QStringList &arguments, QIODevice &out, QIODevice &err,
                   const BookPasswordSource &password = TerminalPassword,
                   const ServerPasswordSource &serverPassword = TerminalServerPassword);
