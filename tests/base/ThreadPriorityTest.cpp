#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/RepeatingTimer.h"
#include "base/RowWorkers.h"
#include "base/SerialQueue.h"
#include "base/ThreadPriority.h"

using namespace velmorant;

namespace {

using Class = ThreadPriority::Class;

int threadNice() { return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); }

int queueNice(SerialQueue& queue) { return queue.syncResult([] { return threadNice(); }).value(); }

/// What `read` gives on each of the pool's own threads, each read while every band runs at once
/// (so that every worker, not only the caller, took one).
template <class Read>
auto onEachWorker(RowWorkers& workers, Read read) {
    const int bands = workers.threadCount() + 1;
    const auto caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable all;
    int running = 0;
    std::vector<decltype(read())> values;
    workers.run(bands, bands, [&](int, int, int) {
        std::unique_lock lock(mutex);
        if (std::this_thread::get_id() != caller) values.push_back(read());
        ++running;
        all.notify_all();
        all.wait_for(lock, std::chrono::seconds(5), [&] { return running == bands; });
    });
    return values;
}

/// The nice values of the pool's own threads.
std::set<int> poolNices(RowWorkers& workers) {
    const std::vector<int> nices = onEachWorker(workers, threadNice);
    return {nices.begin(), nices.end()};
}

/// Whether this process may raise a thread to every class (root, or CAP_SYS_NICE).
bool processMayRaiseFully() {
    int reached = 0;
    const int top = ThreadPriority::niceValue(Class::userInteractive);
    std::thread([&] { reached = setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), top) == 0 ? top : 0; }).join();
    return reached == top;
}

/// In a child process: gives up root, with a nice limit that reaches −5 where the container lets
/// root set one (else the limit it has), then checks where each class lands. Its exit code
/// names the first check that failed.
/// The child's exit code where this container does not let root give up its privileges.
constexpr int cannotDropPrivileges = 77;

[[noreturn]] void unprivilegedPriorities() {
    const rlimit wanted{25, 25};
    setrlimit(RLIMIT_NICE, &wanted);
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) std::_Exit(9);
    if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(cannotDropPrivileges);
    // An unprivileged thread may lower its priority freely, and raise it only down to
    // 20 − the limit.
    const int inherited = threadNice();
    const int floor = 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
    const auto expected = [&](Class c) {
        const int value = ThreadPriority::niceValue(c);
        if (value >= inherited) return value;
        return floor < inherited ? std::max(value, floor) : inherited;
    };
    if (ThreadPriority::enable() != std::min(expected(Class::userInteractive), 0)) std::_Exit(11);
    for (Class c : {Class::userInteractive, Class::userInitiated, Class::interface, Class::utility, Class::background}) {
        SerialQueue queue("test.queue", c);
        if (queueNice(queue) != expected(c)) std::_Exit(12 + int(c));
    }
    std::_Exit(0);
}

}  // namespace

// Before the process turns them on, classes change nothing: libraries and their tests keep
// the normal priority. (Runs before the tests below, which turn them on for the process.)
TEST(ThreadPriority, WithoutEnableEveryThreadKeepsTheNormalPriority) {
    ASSERT_FALSE(ThreadPriority::isEnabled());
    const int inherited = threadNice();  // 0 unless the tests themselves run niced
    SerialQueue capture("test.capture", Class::userInteractive);
    EXPECT_EQ(queueNice(capture), inherited);
    RowWorkers workers(2, Class::userInitiated);
    EXPECT_EQ(poolNices(workers), std::set<int>{inherited});
    // At the normal priority a worker bound to one core would only share it: it stays free.
    RowWorkers placed(2, Class::userInitiated, RowWorkers::Placement::ownCore);
    for (const auto& cores : onEachWorker(placed, RowWorkers::threadCores)) EXPECT_EQ(cores, RowWorkers::threadCores());
    EXPECT_EQ(ThreadPriority::applyToCurrentThread(Class::userInteractive), threadNice());
}

TEST(ThreadPriority, EachClassRunsAtItsOwnValueAndDoesNotInheritItsCreators) {
    if (!processMayRaiseFully()) GTEST_SKIP() << "this process may not raise a thread's priority";
    const int callerNice = threadNice();
    EXPECT_EQ(ThreadPriority::enable(), ThreadPriority::niceValue(Class::userInteractive));

    // The media above the interface, the interface above the machine's other work.
    EXPECT_LT(ThreadPriority::niceValue(Class::userInteractive), ThreadPriority::niceValue(Class::userInitiated));
    EXPECT_LT(ThreadPriority::niceValue(Class::userInitiated), ThreadPriority::niceValue(Class::interface));
    EXPECT_LT(ThreadPriority::niceValue(Class::interface), 0);
    EXPECT_EQ(ThreadPriority::niceValue(Class::utility), 0);
    EXPECT_GT(ThreadPriority::niceValue(Class::background), 0);

    for (Class c : {Class::userInteractive, Class::userInitiated, Class::interface, Class::utility, Class::background}) {
        SCOPED_TRACE(int(c));
        SerialQueue queue("test.queue", c);
        EXPECT_EQ(queueNice(queue), ThreadPriority::niceValue(c));
        // A queue made from a raised thread takes its own class, not its creator's.
        SerialQueue raised("test.raised", Class::userInteractive);
        const int nested = raised.syncResult([c] {
            SerialQueue inner("test.inner", c);
            return queueNice(inner);
        }).value();
        EXPECT_EQ(nested, ThreadPriority::niceValue(c));
    }

    RowWorkers encoders(3, Class::userInitiated);
    EXPECT_EQ(poolNices(encoders), std::set<int>{ThreadPriority::niceValue(Class::userInitiated)});
    // Raised, a pool placed one worker a core binds each to a core of its own among the
    // process's, and the rest of the pools keep them all.
    EXPECT_EQ(onEachWorker(encoders, RowWorkers::threadCores), std::vector<std::vector<int>>(3, RowWorkers::threadCores()));
    const std::vector<int> allowed = RowWorkers::threadCores();
    RowWorkers placed(int(allowed.size()) + 1, Class::userInitiated, RowWorkers::Placement::ownCore);
    std::vector<int> taken;
    for (const auto& cores : onEachWorker(placed, RowWorkers::threadCores)) {
        ASSERT_EQ(cores.size(), 1u);
        taken.push_back(cores.front());
    }
    std::sort(taken.begin(), taken.end());
    std::vector<int> expected = allowed;
    expected.push_back(allowed.front());  // one worker more than cores: the first core again
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);

    // A timer on its own thread is on time for whatever it drives.
    std::atomic<int> timerNice{99};
    std::atomic<bool> fired{false};
    RepeatingTimer timer("test.timer", 1, 1000, 0, [&](uint64_t) {
        timerNice = threadNice();
        fired = true;
    });
    timer.start();
    for (int i = 0; i < 500 && !fired.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    timer.stop();
    ASSERT_TRUE(fired.load());
    EXPECT_EQ(timerNice.load(), ThreadPriority::niceValue(Class::userInteractive));

    // The caller's own thread is left as it was by enable.
    EXPECT_EQ(threadNice(), callerNice);
}

// Without the privilege, a thread goes as high as the nice limit allows and no higher (with no
// limit, nowhere above normal); classes at or below normal are exact.
TEST(ThreadPriority, AnUnprivilegedProcessGoesAsHighAsItsNiceLimit) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to set a nice limit and then give up its privileges";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) unprivilegedPriorities();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannotDropPrivileges) GTEST_SKIP() << "root may not give up its privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first check that failed";
}
