#include "core/due/DueCommand.h"
#include "gui/shell/StartUp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// `tellmont due ...` writes the due list for scripts: no window, no display.
int runDue(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return DueNotComputed;
    return RunDueCommand(QCoreApplication::arguments().mid(2), out, err);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "due") == 0)
        return runDue(argc, argv);
    QApplication app(argc, argv);
    // The pictures and the skin are compiled into a static library.
    Q_INIT_RESOURCE(forms);
    QApplication::setWindowIcon(QIcon(u":/forms/tellmont.png"_s));
    return RunTellmont();
}
