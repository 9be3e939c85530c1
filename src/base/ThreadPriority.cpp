#include "base/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

namespace velmorant {

namespace {

std::atomic<bool> enabled{false};

pid_t currentThreadID() { return pid_t(syscall(SYS_gettid)); }

int currentNice() {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(currentThreadID()));
    return errno == 0 ? value : 0;
}

bool setNice(int value) { return setpriority(PRIO_PROCESS, id_t(currentThreadID()), value) == 0; }

/// The lowest nice value an unprivileged thread may set: 20 − RLIMIT_NICE's soft limit.
int niceFloor() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return std::clamp(20 - int(limit.rlim_cur), -20, 19);
}

}  // namespace

int ThreadPriority::niceValue(Class priority) {
    switch (priority) {
        case Class::userInteractive: return -11;
        case Class::userInitiated: return -10;
        case Class::interface: return -5;
        case Class::utility: return 0;
        case Class::background: return 5;
    }
    return 0;
}

int ThreadPriority::enable() {
    enabled.store(true);
    int reached = 0;
    // A thread of its own tries, so that the caller keeps its priority.
    std::thread([&] { reached = applyToCurrentThread(Class::userInteractive); }).join();
    return std::min(reached, 0);
}

bool ThreadPriority::isEnabled() { return enabled.load(); }

int ThreadPriority::applyToCurrentThread(Class priority) {
    if (!enabled.load()) return currentNice();
    const int wanted = niceValue(priority);
    if (setNice(wanted)) return wanted;
    // Not privileged: as high as the nice limit lets a thread go, when that is above normal.
    const int floor = niceFloor();
    if (floor > wanted && floor < currentNice() && setNice(floor)) return floor;
    return currentNice();
}

}  // namespace velmorant
