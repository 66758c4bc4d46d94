#pragma once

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
enum DueExitCode { DueBadArguments = 2, DueBookNotOpened = 3, DueNotComputed = 4 };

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

// Asks for the password of the book named; the command gives the answer to
// VerifyPassword with the registry's hash, as the window does.
using DuePasswordSource = std::function<QString(const QString &bookName)>;
// TELLMONT_PASSWORD when set; otherwise a line read from standard input, not
// echoed when it is a terminal (the prompt goes to standard error).
QString TerminalPassword(const QString &bookName);

// Asks for a server's password with the prompt given; a null text when there
// is nobody to ask (the input ended).
using DueServerPasswordSource = std::function<QString(const QString &prompt)>;
// A line read from standard input, not echoed when it is a terminal (the
// prompt goes to standard error); null at the end of the input.
QString TerminalServerPassword(const QString &prompt);

// Runs the command on the arguments after "due": the list to out, each error
// to err, and gives the exit code. A server book whose server wants a password
// that ~/.pgpass and PGPASSWORD do not give is asked for it, again after a
// refusal (three times at most); it is never stored.
int RunDueCommand(const QStringList &arguments, QIODevice &out, QIODevice &err,
                  const DuePasswordSource &password = TerminalPassword,
                  const DueServerPasswordSource &serverPassword = TerminalServerPassword);
