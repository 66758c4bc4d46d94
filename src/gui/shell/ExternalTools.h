#pragma once

#include <QString>
#include <QStringList>

class QUrl;

#include <functional>

// Starts the first of the named programs found on the search path; failures are ignored.
bool StartFirstProgram(const QStringList &names);
QStringList CalculatorPrograms();
QStringList TextEditorPrograms();
// Asks the desktop to open a document; failures are ignored.
bool OpenDocument(const QString &path);
// The same for a link (a web page, a mail address); the hook sees its text.
bool OpenLink(const QUrl &url);

// Whether one of the programs is on the search path, and whether the desktop
// can open documents (xdg-open); always true while a test's hooks are in place.
bool ProgramAvailable(const QStringList &names);
bool DocumentOpenerAvailable();

// Tests observe starts and opens instead of launching anything.
void SetExternalToolHooks(std::function<bool(const QStringList &)> start, std::function<bool(const QString &)> open);
