#include "core/commands/CopyCommand.h"
#include "core/due/DueCommand.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// `tellmont due ...` writes the due list for scripts: no window, no display,
// and no widget library mapped, so it runs where none is installed.
int runDue(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return DueNotComputed;
    return RunDueCommand(QCoreApplication::arguments().mid(2), out, err);
}

// `tellmont copy ...` moves a book for scripts, without a window either.
int runCopy(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return CopyFailed;
    return RunCopyCommand(QCoreApplication::arguments().mid(2), out, err);
}

// The window program lies beside this one, whatever name it was started by.
std::string windowProgram()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string path(self, size_t(length));
    path.erase(path.rfind('/') + 1);
    return path + "tellmont-window";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "due") == 0)
        return runDue(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "copy") == 0)
        return runCopy(argc, argv);
    const std::string window = windowProgram();
    if (!window.empty())
        execv(window.c_str(), argv);
    std::fprintf(stderr, "tellmont: cannot start the window program %s: %s\n",
                 window.empty() ? "tellmont-window" : window.c_str(), std::strerror(errno));
    return 1;
}
