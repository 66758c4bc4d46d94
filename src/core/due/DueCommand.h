#pragma once

#include "core/commands/CommandBook.h"
#include "core/due/DueListModel.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// `tellmont due`: the due list of a period written to standard output, for
// scripts. It opens the book as the program does and computes the list as
// the due tab does.

// The exit codes besides 0.
enum DueExitCode { DueBadArguments = 2, DueBookNotOpened = CommandBookNotOpened, DueNotComputed = 4 };

enum class DueFormat { Json, Csv };

struct DueCommandOptions
{
    QString book; // a registered name or a book file's path
    QDate from;
    QDate to;
    QString groupIds; // comma-separated ids; empty: every group
    DueFormat format = DueFormat::Json;
};

// The usage line that a wrong call is told.
QString DueUsage();

// Reads the arguments after "due". False with the reason for a missing or
// unknown option, a date that is not YYYY-MM-DD, a period that ends before it
// begins, a group that is not a whole number or an unknown format.
bool ParseDueArguments(const QStringList &arguments, DueCommandOptions *options, QString *error);

// An amount as the command writes it: four decimals, '-' when negative, no
// grouping ("-1234.5000").
QString FixedAmount(Money amount);

// The list as one JSON object: from, to, opening, income, expense, ending
// and rows (date, description, income, expense, balance, status, item).
QByteArray DueJson(const DueSnapshot &due);
// The rows alone as RFC 4180 CSV (UTF-8, CRLF, a header line with the row
// fields of the JSON); the opening balance and the totals are only in JSON.
QByteArray DueCsv(const DueSnapshot &due);

// The book's and the server's password, asked as CommandBook asks them.
using DuePasswordSource = BookPasswordSource;
using DueServerPasswordSource = ServerPasswordSource;

// Runs the command on the arguments after "due": the list to out, each error
// to err, and gives the exit code. A server book whose server wants a password
// that ~/.pgpass and PGPASSWORD do not give is asked for it, again after a
// refusal (three times at most); it is never stored.
int RunDueCommand(const QStringList &arguments, QIODevice &out, QIODevice &err,
                  const DuePasswordSource &password = TerminalPassword,
                  const DueServerPasswordSource &serverPassword = TerminalServerPassword);
