// Qt's thread pools (the global one, and the one QtGui scales images in) are
// destroyed at exit; they wait for their threads to say they are done, not for
// the threads to be gone. The leak check that runs last stops and scans every
// thread, and one still tearing itself down can crash it. Registered before
// any pool exists, this runs after their destructors and before the check, and
// waits (briefly) until the process has its main thread alone.
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <thread>

namespace {

int threadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 1;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

void settleThreads()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadCount() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

[[maybe_unused]] const bool registered = std::atexit(settleThreads) == 0;

} // namespace
