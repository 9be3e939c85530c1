/*
 * Runs small shell scripts, and one compiled probe, as real child processes and checks what the
 * runner reports about them. Scratch gives a test its own folder tree and the options that point
 * the runner there, and Lines collects the text handed to a line handler. Tests that check
 * timeouts put a hand-driven clock under the runner's timer queue, so limits pass by advancing
 * that clock instead of waiting. Scripts announce themselves with a first line of output or a
 * marker file, and a test waits for that sign before it signals, cancels or moves the clock.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "FakeTool.h"
#include "base/Cancellation.h"
#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "youtube/ChildProcess.h"
#include "youtube/YTDLPError.h"

using namespace velmorant;
using test::writeScript;

namespace {

/// A scratch tree for one test; children make their working folders inside it.
struct Scratch {
    test::TemporaryFolder folder;
    ChildProcess::Options options;
    Scratch() {
        std::filesystem::create_directories(folder.path() / "tmp");
        // The constructor creates this folder because the runner does not: the test for a missing
        // executable also covers a temporary folder that does not exist, and expects an error
        // there.
        options.temporaryFolder = folder.path() / "tmp";
    }
    std::filesystem::path path(const std::string& name) const { return folder.path() / name; }
    // The script goes to the same path each time, so a second call replaces the first script.
    // Loops may reuse it because the previous child has ended by then.
    std::filesystem::path tool(const std::string& body) const { return writeScript(path("tool"), body); }
};

// Collects lines under a lock, because a handler can be called while the test thread is polling
// get(). The handler keeps a pointer to this object, so the object must outlive the child that
// reports to it.
struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
    ChildProcess::LineHandler handler() {
        return [this](const std::string& line) {
            std::lock_guard g(mutex);
            lines.push_back(line);
        };
    }
    // Returns a copy, so the caller can look at the lines without the lock while more arrive.
    std::vector<std::string> get() {
        std::lock_guard g(mutex);
        return lines;
    }
};

// Tells whether a process has ended, counting a zombie as ended. Signal 0 delivers nothing and
// only asks whether the pid can be signalled; a zombie still answers, so its state is then read
// from /proc. If the process vanishes between the two steps the text is empty and the answer is
// false, which a polling caller corrects on its next call.
bool processGone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    // Killed but not yet reaped by its new parent.
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    // The program name stands in parentheses and may itself contain one, so the search runs from
    // the end. The state letter follows after one space: in "123 (sleep) Z 1" the parenthesis is
    // at index 10 and the Z at 12.
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

}  // namespace

TEST(ChildProcess, DeliversLinesAtEveryBreakAndKeepsInvalidText) {
    struct Case {
        std::string output;
        std::vector<std::string> lines;
    };
    // A carriage return, a line feed or the pair ends a line, empty lines are dropped, and a last
    // line without a break still arrives. The byte 0377 is not valid UTF-8 and comes back as
    // U+FFFD, the bytes EF BF BD.
    const std::vector<Case> cases{
        {R"(printf 'a\r\nb\n\nc')", {"a", "b", "c"}},
        {R"(printf 'x\377y\n')", {"x\xEF\xBF\xBDy"}},
        {R"(printf '[download]  10.0%%\r[download]  55.5%%\r[download] 100.0%%\n')",
         {"[download]  10.0%", "[download]  55.5%", "[download] 100.0%"}},
        {R"(printf '\n\r\n')", {}},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        Lines lines;
        auto out = ChildProcess::run(scratch.tool(c.output), {}, 10, lines.handler(), {}, scratch.options);
        EXPECT_EQ(lines.get(), c.lines);
        EXPECT_EQ(out.exitCode, 0);
    }
}

// The script blocks between its two lines until the handler has created a file. A runner that held
// text back until a line feed or the exit would leave the script looping until the 20 second
// limit.
TEST(ChildProcess, ARewrittenProgressLineArrivesWhileTheToolRuns) {
    Scratch scratch;
    const auto go = scratch.path("go");
    // The tool waits for the test to see its first progress line before it goes on.
    auto tool = scratch.tool("printf '[download]   1.0%%\\r'\n"
                             "while [ ! -e '" + go.string() + "' ]; do sleep 0.01; done\n"
                             "printf '[download] 100.0%%\\r'");
    Lines lines;
    auto handler = lines.handler();
    auto out = ChildProcess::run(tool, {}, 20, [&](const std::string& line) {
        handler(line);
        // Creating the empty file releases the script's loop. The second line creates it again,
        // which changes nothing.
        std::ofstream(go.string()) << "";
    }, {}, scratch.options);
    EXPECT_EQ(lines.get(), (std::vector<std::string>{"[download]   1.0%", "[download] 100.0%"}));
}

// A normal exit gives its own status and a death by signal gives 128 plus the signal number: 128 +
// 9 = 137 and 128 + 15 = 143.
TEST(ChildProcess, ExitStatusAndSignalsAreTheExitCode) {
    Scratch scratch;
    const std::vector<std::pair<std::string, int>> cases{
        {"exit 0", 0}, {"echo out; echo err >&2; exit 3", 3}, {"kill -9 $$", 137}, {"kill -15 $$", 143}};
    for (const auto& [body, code] : cases) {
        SCOPED_TRACE(body);
        auto out = ChildProcess::runSync(scratch.tool(body), {}, 10, scratch.options);
        EXPECT_EQ(out.exitCode, code);
        // This case writes to both streams, so it also shows that they are kept apart and that the
        // collected bytes keep the line feeds which line handlers do not see.
        if (code == 3) {
            EXPECT_EQ(std::string(out.stdout.begin(), out.stdout.end()), "out\n");
            EXPECT_EQ(std::string(out.stderr.begin(), out.stderr.end()), "err\n");
        }
    }
}

TEST(ChildProcess, ArgumentsArePassedUnchangedWithoutAShell) {
    Scratch scratch;
    // Quoting "$@" keeps the arguments as received, one printed per line, so the empty argument
    // shows up as a blank line. A shell in between would have split "a b" and expanded the star.
    auto tool = scratch.tool(R"(for a in "$@"; do printf '%s\n' "$a"; done)");
    const std::vector<std::string> args{"--", "-U", "$(touch pwned)", "a b", "; rm -rf /", "", "*"};
    auto out = ChildProcess::runSync(tool, args, 10, scratch.options);
    std::string expected;
    for (const auto& a : args) expected += a + "\n";
    EXPECT_EQ(std::string(out.stdout.begin(), out.stdout.end()), expected);
    EXPECT_FALSE(std::filesystem::exists(scratch.path("pwned")));
}

// The background subshell inherits the output pipe, so the pipe stays open after the script itself
// exits. The runner must end the whole group to see the end of the output soon, and "late" must
// not appear in it.
TEST(ChildProcess, ABackgroundGrandchildHoldingTheOutputIsKilledWithTheGroup) {
    Scratch scratch;
    const auto pidFile = scratch.path("grandchild.pid");
    // The pid file lies outside the child's working folder, which is already removed when the
    // result arrives.
    auto tool = scratch.tool("(sleep 60; echo late) &\necho $! > '" + pidFile.string() + "'\necho done");
    const auto started = std::chrono::steady_clock::now();
    auto out = ChildProcess::runSync(tool, {}, 30, scratch.options);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(std::string(out.stdout.begin(), out.stdout.end()), "done\n");
    // Well below the 10 s that an abandoned pipe could take, and the 60 s of the grandchild.
    EXPECT_LT(elapsed, std::chrono::seconds(8));
    const pid_t grandchild = std::stoi(test::readFile(pidFile));
    EXPECT_TRUE(test::waitFor([&] { return processGone(grandchild); }, 5000));
}

// The timeout is 1.0 s on the test clock. Advancing by 0.9 and 0.2 reaches 1.1 s and brings
// SIGTERM; another 2.8 s must not bring SIGKILL, but 0.3 s more must. The second signal therefore
// comes more than 2.8 s and at most 3.1 s after the clock reading at which the first was sent.
TEST(ChildProcess, TimeoutTerminatesTheGroupThenKillsItAndDiscardsTheOutput) {
    TestHostClock clock;
    SerialQueue timers("com.torvanel.Velmorant.test.timer", SerialQueue::Priority::utility, clock);
    Scratch scratch;
    scratch.options.timerQueue = &timers;
    // Survives SIGTERM (its sleeps do not), says so, and keeps going until SIGKILL.
    auto tool = scratch.tool("trap 'echo got-term' TERM\necho ready\nwhile :; do sleep 0.05; done");
    Lines lines;
    std::promise<ChildProcess::Result> done;
    auto child = ChildProcess::start(tool, {}, 1.0, lines.handler(),
                                     [&](ChildProcess::Result r) { done.set_value(std::move(r)); }, scratch.options);
    auto result = done.get_future();
    // "ready" is printed after the trap is set. A SIGTERM before that would end the shell at once
    // and the second stage would never be reached.
    ASSERT_TRUE(test::waitFor([&] { return !lines.get().empty(); }));
    clock.advance(HostTime::fromSeconds(0.9));
    clock.advance(HostTime::fromSeconds(0.2));  // the timeout is due: SIGTERM
    // Seeing the trap's own line proves that SIGTERM arrived, and only then does the clock move
    // on.
    ASSERT_TRUE(test::waitFor([&] { return lines.get().size() >= 2; }));
    EXPECT_EQ(lines.get()[1], "got-term");
    clock.advance(HostTime::fromSeconds(2.8));  // not yet the SIGKILL
    // This wait is in real time: the child gets 300 ms in which it must not finish.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_TRUE(ChildProcess::isRunning(child->pid()));
    clock.advance(HostTime::fromSeconds(0.3));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto r = result.get();
    // A timeout gives an error in place of the output, so the two lines printed earlier are not
    // returned as a result.
    EXPECT_FALSE(r.output);
    try {
        std::rethrow_exception(r.error);
    } catch (const YTDLPError& e) {
        EXPECT_EQ(e, YTDLPError::timedOut());
        EXPECT_EQ(e.message(), "yt-dlp took too long and was stopped.");
    }
    EXPECT_FALSE(ChildProcess::isRunning(child->pid()));
}

// Zero and negative limits both mean no limit. While the script sleeps for 0.4 real seconds, the
// second thread moves the clock by 20 steps of 100 s, so a timer set by mistake would come due and
// stop the script before it prints.
TEST(ChildProcess, NoTimeoutMeansNoTimer) {
    TestHostClock clock;
    SerialQueue timers("com.torvanel.Velmorant.test.timer", SerialQueue::Priority::utility, clock);
    Scratch scratch;
    scratch.options.timerQueue = &timers;
    for (double timeout : {0.0, -1.0}) {
        std::thread advancer([&] {
            for (int i = 0; i < 20; ++i) {
                clock.advance(HostTime::fromSeconds(100));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        auto out = ChildProcess::runSync(scratch.tool("sleep 0.4; echo finished"), {}, timeout, scratch.options);
        advancer.join();
        EXPECT_EQ(std::string(out.stdout.begin(), out.stdout.end()), "finished\n");
    }
}

// The stop is requested before run() is called, so it must still take effect on a child started
// afterwards. With a limit of 0 no timeout can help, and without the cancellation the script would
// sleep for 30 s, beyond the 20 s allowed.
TEST(ChildProcess, CancellationBeforeTheChildExistsTerminatesItOnceItDoes) {
    Scratch scratch;
    const auto marker = scratch.path("started");
    std::stop_source stop;
    stop.request_stop();
    auto tool = scratch.tool("echo x > '" + marker.string() + "'\nsleep 30");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(ChildProcess::run(tool, {}, 0, {}, stop.get_token(), scratch.options), CancellationError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// An ignored SIGTERM stays ignored in the sleeps the script starts, so the group survives it until
// SIGKILL. That keeps the child alive long enough for both the stop and the timeout to happen, and
// the caller must then see the cancellation.
TEST(ChildProcess, CancellationWinsOverATimeoutThatAlsoFired) {
    TestHostClock clock;
    SerialQueue timers("com.torvanel.Velmorant.test.timer", SerialQueue::Priority::utility, clock);
    Scratch scratch;
    scratch.options.timerQueue = &timers;
    auto tool = scratch.tool("trap '' TERM\necho ready\nwhile :; do sleep 0.05; done");
    std::stop_source stop;
    Lines lines;
    // run() blocks until the child ends, so it needs a thread of its own; the async policy rules
    // out a deferred call that would not start before get().
    auto runner = std::async(std::launch::async, [&] {
        return ChildProcess::run(tool, {}, 1.0, lines.handler(), stop.get_token(), scratch.options);
    });
    ASSERT_TRUE(test::waitFor([&] { return !lines.get().empty(); }));
    stop.request_stop();
    clock.advance(HostTime::fromSeconds(1.5));  // the timeout fires too
    // The test clock does not make other threads run, so this real pause gives them time to act on
    // the first advance before the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.advance(HostTime::fromSeconds(3.5));  // SIGKILL after the SIGTERM
    EXPECT_THROW(runner.get(), CancellationError);
}

TEST(ChildProcess, OutputIsCappedWhileEveryLineIsStillDelivered) {
    Scratch scratch;
    // 100 MiB in lines of 1023 letters and a line feed.
    auto tool = scratch.tool("yes \"$(head -c 1023 /dev/zero | tr '\\0' 'x')\" | head -c 104857600");
    // The handler may run on another thread, hence the atomic counters. The expected count is
    // 104857600 / 1024 = 102400 lines, each 1023 letters long once its line feed is gone.
    std::atomic<size_t> count{0}, wrong{0};
    // The time limit is not what this tests: an instrumented build beside other work reads
    // 100 MiB line by line many times slower than the plain one.
    auto out = ChildProcess::run(tool, {}, 400, [&](const std::string& line) {
        ++count;
        if (line.size() != 1023) ++wrong;
    }, {}, scratch.options);
    EXPECT_EQ(count.load(), 102'400u);
    EXPECT_EQ(wrong.load(), 0u);
    // The stored output may pass the cap by up to 64 KiB, so the check is a range and not an exact
    // size.
    EXPECT_GE(out.stdout.size(), ChildProcess::outputCap);
    EXPECT_LE(out.stdout.size(), ChildProcess::outputCap + 64 * 1024);
}

// The script writes 10485761 letters without a break, which is 10 × 1048576 + 1. The handler must
// get ten full pieces and then the one letter left over at the end.
TEST(ChildProcess, AnEndlessLineIsDeliveredInCappedPieces) {
    Scratch scratch;
    auto tool = scratch.tool("head -c 10485761 /dev/zero | tr '\\0' 'z'");
    std::vector<size_t> sizes;
    ChildProcess::run(tool, {}, 400, [&](const std::string& line) { sizes.push_back(line.size()); }, {},
                      scratch.options);
    std::vector<size_t> expected(10, ChildProcess::lineCap);
    expected.push_back(1);
    EXPECT_EQ(sizes, expected);
}

// The probe prints its environment, working folder and open descriptors as prefixed lines. The
// environment is compared in order, since other checks address its entries by position.
TEST(ChildProcess, TheChildGetsFourEnvironmentEntriesAPrivateFolderAndThreeDescriptors) {
    Scratch scratch;
    auto out = ChildProcess::runSync(CHILD_PROBE_PATH, {}, 10, scratch.options);
    ASSERT_EQ(out.exitCode, 0);
    std::vector<std::string> env, fds;
    std::string cwd;
    std::istringstream in(std::string(out.stdout.begin(), out.stdout.end()));
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("ENV ")) env.push_back(line.substr(4));
        if (line.starts_with("CWD ")) cwd = line.substr(4);
        if (line.starts_with("FD ")) fds.push_back(line.substr(3));
    }
    EXPECT_EQ(env, ChildProcess::environment());
    // Stops the test here if the count differs, because the next checks index entries 0 to 3.
    ASSERT_EQ(env.size(), 4u);
    EXPECT_TRUE(env[0].starts_with("PATH=/usr/local/bin:/usr/bin:/bin:"));
    EXPECT_TRUE(env[0].ends_with("/.deno/bin"));
    EXPECT_TRUE(env[1].starts_with("HOME="));
    EXPECT_TRUE(env[2].starts_with("LANG="));
    EXPECT_TRUE(env[3].starts_with("TMPDIR="));
    // Sorted so that the order in which the probe lists its descriptors does not matter. An extra
    // entry would be a descriptor leaked from the test process.
    std::sort(fds.begin(), fds.end());
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"}));
    const auto folder = std::filesystem::path(cwd);
    EXPECT_EQ(folder.parent_path(), scratch.options.temporaryFolder);
    EXPECT_TRUE(folder.filename().string().starts_with("velmorant-ytdlp-"));
    EXPECT_EQ(folder.filename().string().size(), std::string("velmorant-ytdlp-").size() + 36);
    // Gone by the time the result arrived.
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(test::folderNames(scratch.options.temporaryFolder).empty());
}

// The script prints the octal mode of its current folder; 700 gives access to the owner alone.
TEST(ChildProcess, TheWorkingFolderIsPrivate) {
    Scratch scratch;
    auto out = ChildProcess::runSync(scratch.tool("stat -c %a ."), {}, 10, scratch.options);
    EXPECT_EQ(std::string(out.stdout.begin(), out.stdout.end()), "700\n");
}

TEST(ChildProcess, LangFallsBackToCUtf8) {
    const char* saved = std::getenv("LANG");
    // Copied before the variable is changed, because setenv may invalidate the text that getenv
    // returned. Afterwards the old pointer only tells whether the variable was set.
    const std::string keep = saved ? saved : "";
    ::setenv("LANG", "", 1);
    EXPECT_EQ(ChildProcess::environment()[2], "LANG=C.UTF-8");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(ChildProcess::environment()[2], "LANG=de_DE.UTF-8");
    if (saved) ::setenv("LANG", keep.c_str(), 1);
    else ::unsetenv("LANG");
}

TEST(ChildProcess, AMissingExecutableIsASpawnFailureAndLeavesNothing) {
    Scratch scratch;
    try {
        ChildProcess::runSync(scratch.path("no-such-tool"), {}, 10, scratch.options);
        ADD_FAILURE() << "no error";
    } catch (const YTDLPError& e) {
        EXPECT_EQ(e.kind(), YTDLPError::Kind::spawnFailed);
        EXPECT_EQ(e.message(), "yt-dlp could not be started: No such file or directory");
    }
    // The working folder prepared for the failed start must be gone again.
    EXPECT_TRUE(test::folderNames(scratch.options.temporaryFolder).empty());

    // Here the script exists but the temporary folder does not, so the failure must come from
    // preparing the working folder.
    Scratch unwritable;
    unwritable.options.temporaryFolder = unwritable.path("missing");
    try {
        ChildProcess::runSync(unwritable.tool("exit 0"), {}, 10, unwritable.options);
        ADD_FAILURE() << "no error";
    } catch (const YTDLPError& e) {
        EXPECT_EQ(e.message(), "yt-dlp could not be started: no working directory");
    }
}

TEST(ChildProcess, KillAllRunningKillsEveryGroupAndReapedChildrenLeaveTheRegistry) {
    Scratch scratch;
    auto tool = scratch.tool("echo up\nsleep 60");
    std::vector<std::shared_ptr<ChildProcess>> children;
    std::vector<std::future<ChildProcess::Result>> results;
    std::vector<std::shared_ptr<std::promise<ChildProcess::Result>>> promises;
    std::atomic<int> up{0};
    for (int i = 0; i < 3; ++i) {
        // A promise cannot be copied, so the completion callback holds it through a shared
        // pointer.
        auto p = std::make_shared<std::promise<ChildProcess::Result>>();
        results.push_back(p->get_future());
        children.push_back(ChildProcess::start(tool, {}, 0, [&](const std::string&) { ++up; },
                                               [p](ChildProcess::Result r) { p->set_value(std::move(r)); },
                                               scratch.options));
    }
    // Waits until the three scripts have printed, so that the kill meets running children.
    ASSERT_TRUE(test::waitFor([&] { return up == 3; }));
    for (auto& c : children) EXPECT_TRUE(ChildProcess::isRunning(c->pid()));
    ChildProcess::killAllRunning();
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_EQ(results[i].wait_for(std::chrono::seconds(10)), std::future_status::ready);
        auto r = results[i].get();
        // Unlike a timeout, this kill is reported as an ordinary result, with exit code 128 + 9 =
        // 137.
        ASSERT_TRUE(r.output);
        EXPECT_EQ(r.output->exitCode, 137);
        EXPECT_FALSE(ChildProcess::isRunning(children[i]->pid()));
    }
    // Nothing is registered, so a reused process id is never signalled.
    ChildProcess::killAllRunning();
}
