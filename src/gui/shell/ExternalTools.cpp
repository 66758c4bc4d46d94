/*
 * Launches desktop helpers: the first calculator or text editor found on the search path, and
 * documents or links through the desktop. File-level hook functions, when set, replace the
 * launches and make the availability checks report true.
 */
#include "gui/shell/ExternalTools.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {
// Both are empty until SetExternalToolHooks. Each is tested on its own, so setting only one leaves
// the other behaviour real.
std::function<bool(const QStringList &)> g_start;
std::function<bool(const QString &)> g_open;
}

void SetExternalToolHooks(std::function<bool(const QStringList &)> start, std::function<bool(const QString &)> open)
{
    g_start = std::move(start);
    g_open = std::move(open);
}

QStringList CalculatorPrograms()
{
    return {u"gnome-calculator"_s, u"kcalc"_s, u"galculator"_s,
            u"mate-calc"_s, u"qalculate-gtk"_s, u"xcalc"_s};
}

QStringList TextEditorPrograms()
{
    return {u"gnome-text-editor"_s, u"gedit"_s, u"kate"_s,
            u"kwrite"_s, u"mousepad"_s, u"pluma"_s, u"xed"_s,
            u"featherpad"_s, u"leafpad"_s, u"xedit"_s};
}

namespace {
// The path of the first of the programs on the search path; empty when none is.
QString firstProgram(const QStringList &names)
{
    for (const QString &name : names) {
        // Names are tried in list order, so an earlier entry wins when several programs are
        // installed.
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}
}

bool StartFirstProgram(const QStringList &names)
{
    if (g_start)
        return g_start(names);
    const QString path = firstProgram(names);
    // The program is started detached with no arguments. The result is false when none is found or
    // the start fails.
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

bool ProgramAvailable(const QStringList &names)
{
    // With a start hook set, this is true for any list of names.
    return g_start || !firstProgram(names).isEmpty();
}

bool DocumentOpenerAvailable()
{
    return g_open || !QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty();
}

bool OpenDocument(const QString &path)
{
    if (g_open)
        return g_open(path);
    // The path is made a file URL before it is handed to QDesktopServices.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool OpenLink(const QUrl &url)
{
    if (g_open)
        return g_open(url.toString());
    return QDesktopServices::openUrl(url);
}
