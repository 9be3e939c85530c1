/*
 * Exercises the monitoring of a recording drive: status polls, warnings, log lines, the write
 * speed test and the probe that decides whether a folder is on a usable drive. Most tests share a
 * fixture that replaces clock, probe and unmount watch, so a poll comes only when a test advances
 * time, fires the unmount or calls update, and its status is collected by a listener the test
 * waits on. The probe tests use the real file system with an edited mount table. The last test
 * mounts and unmounts real file systems in a forked child, which sends its result back as text
 * through a pipe.
 */
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "base/Uuid.h"
#include "recording/MountedVolume.h"
#include "recording/StorageMonitor.h"
#include "recording/UnmountWatcher.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

// The test clock is advanced in nanoseconds.
constexpr int64_t second = 1'000'000'000;
constexpr int64_t MiB = 1'048'576;

bool hasEntry(const test::LogCapture& log, LogLevel level, const std::string& message) {
    for (const auto& e : log.entries())
        if (e.level == level && e.category == LogCategory::storage && e.message == message) return true;
    return false;
}

// Searching backwards from position 0 can match only at the start of the message, so this is a
// prefix test; each match adds 1.
int countMessages(const test::LogCapture& log, const std::string& prefix) {
    int n = 0;
    for (const auto& m : log.messages()) n += m.rfind(prefix, 0) == 0;
    return n;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    // With an error code the iterator does not throw on a folder that cannot be opened but yields
    // no entries, so an empty result can also mean that the folder is absent.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
    return out;
}

// Holds a monitor whose surroundings the test controls. The mutex guards the volume, the probed
// paths and the collected statuses, because the probe and the change listener may run on another
// thread than the test.
class StorageMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { root = tmp.path() / "Videos" / "Ombrel Recordings"; }

    // Gives up the monitor before the clock, the mutex and the lists that its callbacks use are
    // destroyed.
    void TearDown() override { monitor.reset(); }

    StorageMonitorOptions options() {
        StorageMonitorOptions o;
        o.clock = &clock;
        o.probe = [this](const fs::path& path) {
            std::lock_guard g(mutex);
            // Each probe leaves its path here, which lets a test see the folder that was really
            // asked for.
            probedPaths.push_back(path);
            return volume;
        };
        // Keeps the callback, so a test can play an unmount by calling it, and returns a non-null
        // token in place of a real watch.
        o.watchUnmounts = [this](std::function<void()> onUnmount) -> std::shared_ptr<void> {
            unmounted = std::move(onUnmount);
            return std::make_shared<int>(0);
        };
        return o;
    }

    // Providers and the volume must be set before this call, as the monitor is created from them
    // here. On return the first poll has reached the listener, so statuses is not empty.
    void start(int64_t minimumFreeBytes, StorageMonitorOptions o) {
        providers.droppedFrames = [this] { return dropped.load(); };
        // The rate is copied into the lambda, so a later change of nominalRate does not reach a
        // running monitor. Without a value no provider is set at all.
        if (nominalRate) providers.nominalRate = [rate = *nominalRate] { return rate; };
        monitor = StorageMonitor::create(root, minimumFreeBytes, providers, std::move(o));
        // Connected before the monitor starts, or the first poll could pass unseen and the wait
        // below would run out.
        connection = monitor->connectChange([this](const DiskStatus& s) {
            std::lock_guard g(mutex);
            statuses.push_back(s);
            changed.notify_all();
        });
        monitor->start();
        waitForPoll(1);
    }
    void start(int64_t minimumFreeBytes = 0) { start(minimumFreeBytes, options()); }

    size_t pollCount() {
        std::lock_guard g(mutex);
        return statuses.size();
    }

    // Counts polls from 1 and returns the status of poll n, even if later ones have come. A poll
    // that arrived before the call satisfies the wait at once. After ten seconds the test is
    // marked failed and a default status is returned, so the caller goes on without hanging.
    DiskStatus waitForPoll(size_t n) {
        std::unique_lock lock(mutex);
        bool ok = changed.wait_for(lock, std::chrono::seconds(10), [&] { return statuses.size() >= n; });
        EXPECT_TRUE(ok) << "poll " << n << " did not come";
        return ok ? statuses[n - 1] : DiskStatus{};
    }

    /// One second passes: the timer polls once.
    DiskStatus tick() {
        // The count is taken before time moves; taken afterwards it could already include the new
        // poll, and the wait would be for one that never comes.
        size_t n = pollCount();
        clock.advance(second);
        return waitForPoll(n + 1);
    }

    void setVolume(std::optional<ProbedVolume> v) {
        std::lock_guard g(mutex);
        volume = std::move(v);
    }

    // Turns the asynchronous measurement into a blocking call: the callback fills the promise and
    // the future waits for it.
    WriteSpeedResult measure() {
        std::promise<WriteSpeedResult> done;
        monitor->measureWriteSpeed([&](WriteSpeedResult r) { done.set_value(std::move(r)); });
        return done.get_future().get();
    }

    test::TemporaryFolder tmp;
    test::LogCapture log;
    fs::path root;
    TestHostClock clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DiskStatus> statuses;
    std::vector<fs::path> probedPaths;
    std::optional<ProbedVolume> volume = ProbedVolume{"Media", 4'000'000'000'000, 2'000'000'000'000};
    std::optional<double> nominalRate;
    // Atomic because a test changes the counter while the monitor may be reading it through the
    // provider.
    std::atomic<int64_t> dropped{0};
    std::function<void()> unmounted;
    StorageMonitorProviders providers;
    std::shared_ptr<StorageMonitor> monitor;
    Connection connection;
};

}  // namespace

TEST(DiskStatus, InitialStatusAndWarningTexts) {
    DiskStatus s;
    // Before any poll the name is a dash, not an empty string.
    EXPECT_EQ(s.volumeName, "\u2014");
    EXPECT_FALSE(s.isAvailable);
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_FALSE(s.measuredWriteSpeed || s.estimate || s.estimatedRemainingSeconds);
    const std::pair<StorageWarning, const char*> texts[] = {
        {StorageWarning::almostFull, "ALMOST FULL"},   {StorageWarning::belowMinimum, "BELOW MIN FREE"},
        {StorageWarning::unavailable, "UNAVAILABLE"},  {StorageWarning::slowWrites, "SLOW WRITES"},
        {StorageWarning::cannotKeepUp, "CAN'T KEEP UP"},
    };
    for (auto [w, text] : texts) {
        EXPECT_EQ(toString(w), text);
        // Each text must also convert back to its warning, so changing one direction alone breaks
        // this.
        EXPECT_EQ(storageWarningFromString(text), w);
    }
    // The match is case sensitive, and unknown text gives no value.
    EXPECT_EQ(storageWarningFromString("almost full"), std::nullopt);
}

TEST(SlowWriteDetector, RaisesOnTwoPollsInARowAndHoldsForTenCleanPolls) {
    struct Case {
        const char* name;
        std::vector<int64_t> deltas;
        std::vector<bool> up;
    };
    // Two polls with drops in a row set the hold to 10, and each poll with a delta of exactly 0
    // takes one off. With 1, 1 and then ten zeros the warning therefore stays for nine of them and
    // goes at the tenth. A lone drop leaves the hold as it is.
    const Case cases[] = {
        {"one poll with drops raises nothing", {0, 5, 0, 3, 0}, {false, false, false, false, false}},
        {"two in a row raise it", {5, 4, 1}, {false, true, true}},
        {"nine clean polls keep it, the tenth clears it",
         {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {false, true, true, true, true, true, true, true, true, true, true, false}},
        {"a lone drop neither raises nor lowers", {1, 1, 0, 2, 0}, {false, true, true, true, true}},
        {"negative deltas reset the run but do not count down", {1, 1, -1, -1, 0}, {false, true, true, true, true}},
    };
    for (const auto& c : cases) {
        // The detector keeps state between samples, so each case starts with a new one.
        SlowWriteDetector d;
        for (size_t i = 0; i < c.deltas.size(); ++i) EXPECT_EQ(d.sample(c.deltas[i]), c.up[i]) << c.name << " #" << i;
    }
    SlowWriteDetector d;
    d.sample(1), d.sample(1);
    EXPECT_EQ(d.consecutive, 2);
    EXPECT_EQ(d.hold, 10);
}

TEST_F(StorageMonitorTest, WarningsFollowFreeSpaceAndTheEstimate) {
    // Without an estimate provider the recording grows at the nominal rate without end, so the
    // time left is (free − minimum) ÷ rate.
    struct Case {
        const char* name;
        int64_t free, minimum;
        double rate;
        std::vector<StorageWarning> warnings;
        std::optional<double> secondsLeft;
    };
    // The limit is 600 seconds and is exclusive: 599,000,000 free bytes at 1,000,000 a second last
    // 599 s and warn, 600,000,000 do not. Free space equal to the minimum leaves 0 s and still
    // counts as almost full; one byte less gives the other warning in its place, not both.
    const Case cases[] = {
        {"599 s left", 599'000'000, 0, 1e6, {StorageWarning::almostFull}, 599.0},
        {"600 s left", 600'000'000, 0, 1e6, {}, 600.0},
        {"no time left estimate", 600'000'000, 0, 0, {}, std::nullopt},
        {"no room above the minimum", 5'000'000'000, 5'000'000'000, 1e6, {StorageWarning::almostFull}, 0.0},
        {"below the minimum", 4'999'999'999, 5'000'000'000, 1e6, {StorageWarning::belowMinimum}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own monitor. Statuses left from the previous case would make the
        // wait for poll 1 return at once with old figures.
        statuses.clear();
        volume = ProbedVolume{"Media", 10'000'000'000'000, c.free};
        nominalRate = c.rate;
        start(c.minimum);
        auto s = monitor->status();
        EXPECT_EQ(s, statuses.back());
        EXPECT_TRUE(s.isAvailable);
        EXPECT_EQ(s.path, root.string());
        EXPECT_EQ(s.freeBytes, c.free);
        EXPECT_EQ(s.nominalBytesPerSecond, c.rate);
        EXPECT_EQ(s.warnings, c.warnings);
        EXPECT_EQ(s.estimatedRemainingSeconds, c.secondsLeft);
        ASSERT_TRUE(s.estimate);
        EXPECT_EQ(s.estimate->inputs.minimumFreeBytes, c.minimum);
        monitor.reset();
    }
    EXPECT_TRUE(hasEntry(log, LogLevel::warning, "Storage warning: ALMOST FULL (Media, free 599 MB)"));
    // The figure is rounded: 4,999,999,999 bytes read as 5.00 GB although they are below the
    // minimum.
    EXPECT_TRUE(hasEntry(log, LogLevel::warning, "Storage warning: BELOW MIN FREE (Media, free 5.00 GB)"));
    // Three of the five cases raise a warning, each with a new monitor that logs it anew.
    EXPECT_EQ(countMessages(log, "Storage warning: "), 3);
}

TEST_F(StorageMonitorTest, ChangeListenersFollowTheConnectionContract) {
    start();
    // Counts the polls asked for, so that the wait step knows which poll ends the latest trigger.
    // It starts from those already seen.
    size_t polls = pollCount();
    // Every poll reaches the fixture's own listener first: once it has, the poll is over.
    const test::ListenerSource source{"change",
                                      [&](auto call) { return monitor->connectChange([call](const DiskStatus&) { call(); }); },
                                      [&] {
                                          ++polls;
                                          monitor->update(root, 0);
                                      },
                                      [&] { waitForPoll(polls); }};
    test::expectSelfDisconnectEndsCalls(source);
    test::expectDisconnectWaitsForTheRunningCall(source);
}

TEST_F(StorageMonitorTest, ShutdownRunsQueuedPollsThenStopsPollingAndEndsConnections) {
    start();
    for (int i = 0; i < 3; ++i) monitor->update(root, 0);
    monitor->shutdown();
    // One poll from the start and three from the updates.
    EXPECT_EQ(pollCount(), 4u);  // the queued ones ran
    EXPECT_FALSE(connection.connected());
    // An update after shutdown must be ignored without a poll.
    monitor->update(root, 0);
    clock.advance(3 * second);  // the timer is gone
    monitor->shutdown();        // again: nothing more happens
    EXPECT_EQ(pollCount(), 4u);
}

TEST_F(StorageMonitorTest, EstimateUsesTheProvidedInputsWithTheProbedFreeSpace) {
    volume = ProbedVolume{"Media", 1'000'000'000'000, 100'000'000'000};
    RecordingEstimate::Inputs provided;
    provided.freeBytes = 1;         // replaced by the probe's figure
    provided.minimumFreeBytes = 1;  // replaced by the monitor's own
    provided.bytesPerSecond = 100'000'000;
    provided.bufferSeconds = 3600;
    // The provider supplies rate and buffer length, while both space figures are overwritten by
    // the monitor.
    providers.estimateInputs = [provided] { return provided; };
    start(10'000'000'000);
    auto s = statuses.back();
    ASSERT_TRUE(s.estimate);
    EXPECT_EQ(s.estimate->inputs.freeBytes, 100'000'000'000);
    EXPECT_EQ(s.estimate->inputs.minimumFreeBytes, 10'000'000'000);
    EXPECT_EQ(s.estimate->inputs.bufferSeconds, 3600);
    // (100 GB free − 10 GB minimum) ÷ 100 MB/s = 900 s. Had the provided free space of 1 byte been
    // used, nothing would be left.
    EXPECT_EQ(s.estimatedRemainingSeconds, 900.0);
    EXPECT_TRUE(s.warnings.empty());
}

TEST_F(StorageMonitorTest, NewAndClearedWarningsAreLoggedOnce) {
    nominalRate = 1e6;
    volume = ProbedVolume{"Media", 10'000'000'000'000, 300'000'000};
    // With a minimum of 100 MB the three volumes of this test give 200 s left, then less than the
    // minimum, then 800 s, so the warning goes from almost full to below minimum to none.
    start(100'000'000);
    EXPECT_EQ(statuses.back().warnings, std::vector{StorageWarning::almostFull});
    tick();  // unchanged: nothing logged again
    setVolume(ProbedVolume{"Media", 10'000'000'000'000, 50'000'000});
    EXPECT_EQ(tick().warnings, std::vector{StorageWarning::belowMinimum});
    setVolume(ProbedVolume{"Media", 10'000'000'000'000, 900'000'000});
    EXPECT_TRUE(tick().warnings.empty());

    EXPECT_EQ(countMessages(log, "Storage warning: ALMOST FULL"), 1);
    EXPECT_TRUE(hasEntry(log, LogLevel::warning, "Storage warning: BELOW MIN FREE (Media, free 50 MB)"));
    EXPECT_TRUE(hasEntry(log, LogLevel::notice, "Storage warning cleared: ALMOST FULL"));
    EXPECT_TRUE(hasEntry(log, LogLevel::notice, "Storage warning cleared: BELOW MIN FREE"));
    // The new warning is logged before the cleared one.
    auto messages = log.messages();
    auto raised = std::find(messages.begin(), messages.end(), "Storage warning: BELOW MIN FREE (Media, free 50 MB)");
    auto cleared = std::find(messages.begin(), messages.end(), "Storage warning cleared: ALMOST FULL");
    EXPECT_LT(raised, cleared);
}

TEST_F(StorageMonitorTest, DroppedFramesRaiseSlowWritesUntilTenCleanPolls) {
    start();  // baseline 0
    EXPECT_TRUE(statuses.back().warnings.empty());
    // The monitor compares the running total with that of the previous poll: 0 to 5 is the first
    // poll with drops, 5 to 9 the second in a row, which raises the warning.
    dropped = 5;
    EXPECT_TRUE(tick().warnings.empty());  // one poll with drops raises nothing
    dropped = 9;
    EXPECT_EQ(tick().warnings, std::vector{StorageWarning::slowWrites});
    EXPECT_TRUE(hasEntry(log, LogLevel::warning, "Storage warning: SLOW WRITES (Media, free 2.00 TB)"));
    // The total stays at 9, so each of these polls has a delta of 0. Nine keep the warning and the
    // tenth, below, clears it.
    for (int clean = 1; clean <= 9; ++clean)
        EXPECT_EQ(tick().warnings, std::vector{StorageWarning::slowWrites}) << "clean poll " << clean;
    EXPECT_TRUE(tick().warnings.empty());
    EXPECT_TRUE(hasEntry(log, LogLevel::notice, "Storage warning cleared: SLOW WRITES"));

    // A counter that goes back (a new recording) is no drop.
    dropped = 0;
    // The delta here is −9, which must neither raise the warning nor count as a drop for the next
    // poll.
    EXPECT_TRUE(tick().warnings.empty());
    dropped = 3;
    EXPECT_TRUE(tick().warnings.empty());
}

TEST_F(StorageMonitorTest, FirstDropsAfterStartAreOnlyTheBaseline) {
    // A total that is already high at the start says nothing about the present. If these 1000
    // counted as drops, the poll after them would be the second in a row and would raise the
    // warning.
    dropped = 1000;
    start();
    EXPECT_TRUE(statuses.back().warnings.empty());
    dropped = 1001;
    EXPECT_TRUE(tick().warnings.empty());
}

TEST_F(StorageMonitorTest, LosingTheDriveMakesItUnavailableAtOnceOnUnmount) {
    start();
    auto first = statuses.back();
    EXPECT_TRUE(first.isAvailable);
    EXPECT_EQ(first.volumeName, "Media");
    EXPECT_TRUE(hasEntry(log, LogLevel::notice, "Drive Media available"));
    ASSERT_TRUE(unmounted);

    setVolume(std::nullopt);
    unmounted();  // no time passes: the unmount alone polls
    auto lost = waitForPoll(2);
    EXPECT_FALSE(lost.isAvailable);
    // With no volume to name, the status falls back to the last part of the folder's path.
    EXPECT_EQ(lost.volumeName, "Ombrel Recordings");
    EXPECT_EQ(lost.capacityBytes, 0);
    EXPECT_EQ(lost.freeBytes, 0);
    EXPECT_FALSE(lost.estimate);
    EXPECT_FALSE(lost.estimatedRemainingSeconds);
    EXPECT_EQ(lost.warnings, std::vector{StorageWarning::unavailable});
    EXPECT_TRUE(hasEntry(log, LogLevel::error, "Drive unavailable: " + root.string()));
    EXPECT_TRUE(hasEntry(log, LogLevel::warning, "Storage warning: UNAVAILABLE (Ombrel Recordings, free 0 B)"));

    // A volume that reports no capacity is no drive either.
    setVolume(ProbedVolume{"Media", 0, 0});
    EXPECT_FALSE(tick().isAvailable);
    // The drive was already unavailable, so the poll with zero capacity does not log the loss
    // again.
    EXPECT_EQ(countMessages(log, "Drive unavailable: "), 1);

    setVolume(ProbedVolume{"Media", 4'000'000'000'000, 2'000'000'000'000});
    auto back = tick();
    EXPECT_TRUE(back.isAvailable);
    EXPECT_TRUE(back.warnings.empty());
    // Logged once at the start and once on the return.
    EXPECT_EQ(countMessages(log, "Drive Media available"), 2);
    EXPECT_TRUE(hasEntry(log, LogLevel::notice, "Storage warning cleared: UNAVAILABLE"));
}

TEST_F(StorageMonitorTest, UpdatePollsAtOnceWithTheNewFolderAndMinimum) {
    start(0);
    // The trailing slash must be gone both from the status path and from the path given to the
    // probe.
    auto other = tmp.path() / "Elsewhere/";
    // The new minimum of 3 TB is above the 2 TB free, so the warning shows that it took effect in
    // the same poll as the folder. No time is advanced.
    monitor->update(other, 3'000'000'000'000);
    auto s = waitForPoll(2);
    EXPECT_EQ(s.path, (tmp.path() / "Elsewhere").string());
    EXPECT_EQ(s.warnings, std::vector{StorageWarning::belowMinimum});
    std::lock_guard g(mutex);
    EXPECT_EQ(probedPaths.back(), tmp.path() / "Elsewhere");
}

TEST_F(StorageMonitorTest, WriteSpeedTestWritesAHiddenFileAndRemovesIt) {
    auto o = options();
    std::vector<std::string> written;
    int64_t calls = 0;
    // Claims success without writing a byte. Only the clock moves, so the measured speed is exact
    // and does not depend on the machine.
    o.write = [&](int fd, const void* buffer, size_t count) -> ssize_t {
        if (calls++ == 0) {
            char link[4096];
            // The hook receives only a descriptor; its link under /proc gives the path of the open
            // file. readlink adds no terminating zero, so the string is built from the returned
            // length.
            ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
            written.emplace_back(link, n > 0 ? size_t(n) : 0);
            // Looking at the last byte shows that the buffer is filled to its end.
            EXPECT_EQ(static_cast<const unsigned char*>(buffer)[count - 1], 0xA5);
            EXPECT_EQ(count, size_t(8 * MiB));
        }
        clock.advance(80'000'000);  // 64 writes × 80 ms = 5.12 s for 512 MiB: 104,857,600 B/s
        return ssize_t(count);
    };
    start(0, o);
    auto result = measure();
    ASSERT_TRUE(std::holds_alternative<double>(result)) << std::get<StorageError>(result).what();
    EXPECT_DOUBLE_EQ(std::get<double>(result), 104'857'600.0);
    EXPECT_EQ(calls, 64);
    ASSERT_EQ(written.size(), 1u);
    fs::path file = written[0];
    EXPECT_EQ(file.parent_path(), root);
    auto name = file.filename().string();
    ASSERT_EQ(name.rfind(".ombrel-speedtest-", 0), 0u) << name;
    auto uuid = name.substr(std::string(".ombrel-speedtest-").size());
    EXPECT_TRUE(Uuid::parse(uuid));
    // Parsing and printing again must give the same text, which ties the name to the printed form
    // of a Uuid.
    EXPECT_EQ(uuid, Uuid::parse(uuid)->toString());  // upper case
    EXPECT_TRUE(filesIn(root).empty());
    EXPECT_TRUE(hasEntry(log, LogLevel::notice, "Write speed test: 105 MB/s on Media"));
    EXPECT_EQ(monitor->status().measuredWriteSpeed, 104'857'600.0);

    // The measured speed survives every later poll.
    tick();
    setVolume(std::nullopt);
    // The speed is kept even when the drive is gone and the other figures fall to zero.
    EXPECT_EQ(tick().measuredWriteSpeed, 104'857'600.0);
}

TEST_F(StorageMonitorTest, FailedWriteReportsHowFarItGotAndKeepsThePreviousSpeed) {
    auto o = options();
    int64_t total = 0;
    bool fail = false;
    // In failing mode this accepts 100 MiB in all. With 8 MiB blocks that is twelve full writes,
    // one short write of 4 MiB, and then EIO, so the test also covers going on after a short
    // write.
    o.write = [&](int, const void*, size_t count) -> ssize_t {
        clock.advance(10'000'000);
        if (!fail) return ssize_t(count);
        int64_t left = 100 * MiB - total;  // 100 MiB, then the drive gives up
        if (left <= 0) {
            errno = EIO;
            return -1;
        }
        auto n = std::min<int64_t>(left, int64_t(count));
        total += n;
        return ssize_t(n);
    };
    start(0, o);
    // A first good run supplies the speed that the failed one must leave untouched.
    ASSERT_TRUE(std::holds_alternative<double>(measure()));
    auto speed = monitor->status().measuredWriteSpeed;
    ASSERT_TRUE(speed);

    fail = true;
    auto result = measure();
    ASSERT_TRUE(std::holds_alternative<StorageError>(result));
    const auto& error = std::get<StorageError>(result);
    EXPECT_EQ(error.code(), std::errc::io_error);
    // 100 MiB are 104,857,600 bytes, shown as 105 MB. The short write has to be counted by the
    // bytes it returned for this to come out.
    EXPECT_EQ(error.message(), "Write stopped after 105 MB: " + std::string(std::strerror(EIO)));
    EXPECT_EQ(error.message(), "Write stopped after 105 MB: Input/output error");
    // The test file must be removed after a failure too.
    EXPECT_TRUE(filesIn(root).empty());
    EXPECT_EQ(monitor->status().measuredWriteSpeed, speed);
    // Only the successful run writes a result line to the log.
    EXPECT_EQ(countMessages(log, "Write speed test: "), 1);
}

TEST_F(StorageMonitorTest, WriteSpeedTestIsRefusedWhenItWouldEatIntoTheMinimumFreeSpace) {
    auto o = options();
    o.speedTestBytes = 64 * MiB;
    int writes = 0;
    o.write = [&](int, const void*, size_t count) -> ssize_t {
        ++writes;
        return ssize_t(count);
    };
    const int64_t minimum = 5'000'000'000;
    // One byte short: after a test of 64 MiB the free space would be 4,999,999,999 bytes, just
    // below the minimum.
    volume = ProbedVolume{"Media", 10'000'000'000, minimum + 64 * MiB - 1};
    start(minimum, o);

    auto refused = measure();
    ASSERT_TRUE(std::holds_alternative<StorageError>(refused));
    EXPECT_EQ(std::get<StorageError>(refused).code(), std::errc::no_space_on_device);
    EXPECT_EQ(std::get<StorageError>(refused).message(),
              "Not enough free space for a write speed test on Media: it writes 67 MB, and 5.07 GB are free "
              "with 5.00 GB to be kept free");
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(fs::exists(root));  // nothing created either
    EXPECT_FALSE(monitor->status().measuredWriteSpeed);

    // Exactly enough room is accepted, and 64 MiB in blocks of 8 MiB make eight writes. No poll
    // runs between setVolume and the measurement, so the measurement has to look at the volume
    // itself instead of relying on the last status.
    setVolume(ProbedVolume{"Media", 10'000'000'000, minimum + 64 * MiB});
    EXPECT_TRUE(std::holds_alternative<double>(measure()));
    EXPECT_EQ(writes, 8);

    setVolume(std::nullopt);
    auto gone = measure();
    ASSERT_TRUE(std::holds_alternative<StorageError>(gone));
    EXPECT_EQ(std::get<StorageError>(gone).message(), "Drive unavailable: " + root.string());
}

TEST_F(StorageMonitorTest, WriteSpeedTestReportsAFolderThatCannotBeCreated) {
    std::ofstream(tmp.path() / "Videos");  // a file where the folder should be
    auto o = options();
    o.speedTestBytes = 8 * MiB;
    // The replaced probe still reports a drive with plenty of room, so the error must come from
    // creating the folder, not from the checks before it.
    start(0, o);
    auto result = measure();
    ASSERT_TRUE(std::holds_alternative<StorageError>(result));
    EXPECT_FALSE(std::get<StorageError>(result).message().empty());
    EXPECT_TRUE(std::get<StorageError>(result).code());
}

// Real writes, on the temporary folder's file system (direct I/O) and on a tmpfs (no direct I/O).
TEST(StorageMonitorWriteSpeed, MeasuresRealFileSystems) {
    test::TemporaryFolder tmp;
    std::vector<fs::path> folders{tmp.path() / "Recordings"};
    fs::path shm = "/dev/shm";
    std::optional<fs::path> shmFolder;
    // The second folder is used only where this path exists and the user may write there;
    // elsewhere the test runs on the temporary folder alone.
    if (fs::is_directory(shm) && ::access(shm.c_str(), W_OK) == 0) {
        // A random name keeps runs at the same time from sharing a folder.
        shmFolder = shm / ("velmorant-test-" + Uuid::random().toString());
        folders.push_back(*shmFolder / "Recordings");
    }
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.string());
        StorageMonitorOptions o;
        o.speedTestBytes = 16 * MiB;
        o.watchUnmounts = [](std::function<void()>) { return std::shared_ptr<void>(); };
        // Clock, probe and write are left at their defaults here. The monitor is never started, so
        // measuring must work without polling.
        auto monitor = StorageMonitor::create(folder, 0, {}, o);
        std::promise<WriteSpeedResult> done;
        monitor->measureWriteSpeed([&](WriteSpeedResult r) { done.set_value(std::move(r)); });
        auto result = done.get_future().get();
        ASSERT_TRUE(std::holds_alternative<double>(result)) << std::get<StorageError>(result).what();
        EXPECT_GT(std::get<double>(result), 0);
        EXPECT_TRUE(filesIn(folder).empty());
    }
    // This folder lies outside tmp and has to be removed separately.
    if (shmFolder) fs::remove_all(*shmFolder);
}

// --- The volume probe, on the real file system with mount tables made for the test.

namespace {

// Starts from the live mount table and declares a folder under tmp as the place where external
// drives appear, so the rules for such drives can be tested without one.
struct ProbeFixture {
    test::TemporaryFolder tmp;
    MountTable table = MountTable::current();

    ProbeFixture() { table.externalRoots = {tmp.path() / "media"}; }

    /// Lists `mountPoint` as mounted from the same file system as the folder above it, as a bind
    /// mount would be, so that it counts as mounted without mounting anything.
    void addMount(const fs::path& mountPoint) {
        fs::create_directories(mountPoint);
        // Copies the entry of the mount that holds the new folder, so device and file system type
        // are real and match what a probe finds on disk. The folder must exist first.
        MountEntry e = *table.mountContaining(mountPoint);
        // The id grows with the table, so mounts added one after the other get different ids.
        e.mountId = 100000 + int64_t(table.entries.size());
        e.parentId = 1;
        e.mountPoint = mountPoint;
        table.entries.push_back(e);
    }
};

}  // namespace

TEST(StorageMonitorProbe, MeasuresTheNearestExistingFolder) {
    ProbeFixture f;
    auto videos = f.tmp.path() / "Videos";
    fs::create_directories(videos);
    auto direct = StorageMonitor::probe(videos, f.table);
    // Neither New nor Sub exists, so the probe has to climb to Videos and report the same volume.
    // It must not create the folders on the way, as the check further down shows.
    auto missing = StorageMonitor::probe(videos / "New" / "Sub", f.table);
    ASSERT_TRUE(direct);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->name, direct->name);
    EXPECT_EQ(missing->capacity, direct->capacity);
    EXPECT_GT(missing->capacity, 0);
    EXPECT_GE(missing->free, 0);
    EXPECT_FALSE(fs::exists(videos / "New"));
    EXPECT_EQ(StorageMonitor::probe(videos / "New" / "Sub")->capacity, direct->capacity);  // the live table
}

TEST(StorageMonitorProbe, NothingForAFolderThatCannotBeWritten) {
    ProbeFixture f;
    auto locked = f.tmp.path() / "Locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // A superuser may write despite the mode bits, which would make the check below meaningless.
    // The permissions are restored before the skip.
    if (::access(locked.c_str(), W_OK) == 0) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "permissions do not bind this user (superuser)";
    }
    EXPECT_FALSE(StorageMonitor::probe(locked / "Recordings", f.table));
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(StorageMonitorProbe, NothingUnderADriveMountPointWithoutItsDrive) {
    ProbeFixture f;
    auto media = f.tmp.path() / "media" / "u";
    f.addMount(media / "Media");
    fs::create_directories(media / "Other");  // the empty mount point an unplugged drive leaves

    // Rec does not exist; climbing from it ends at Media, which the table lists as mounted.
    auto onDrive = StorageMonitor::probe(media / "Media" / "Rec", f.table);
    ASSERT_TRUE(onDrive);
    // The stand-in mount shares the device of the file system beneath, so a label of that
    // device would name it; unlabelled, it is named after its mount point.
    EXPECT_EQ(onDrive->name, Volumes::volumeName(f.table.entries.back()));
    // Climbing from here reaches folders that exist, but they belong to the file system beneath.
    // Measuring them would report the system's free space as that of an absent drive, so the probe
    // must return nothing.
    EXPECT_FALSE(StorageMonitor::probe(media / "Other" / "x", f.table));
    EXPECT_FALSE(StorageMonitor::probe(media / "Other", f.table));
    EXPECT_FALSE(StorageMonitor::probe(media / "Gone" / "x", f.table));
    // The folder that holds the mount points is no drive either, though one of its children is
    // mounted.
    EXPECT_FALSE(StorageMonitor::probe(media, f.table));

    // The folder Media stays on disk and only its entry goes, so the table alone must change the
    // answer.
    f.table.entries.pop_back();  // the drive is unmounted
    EXPECT_FALSE(StorageMonitor::probe(media / "Media" / "Rec", f.table));
}

// --- Real mounts, in a mount namespace of a child process so nothing outside the test sees them.

namespace {

// The leading control character keeps an ordinary failure text from being taken for a request to
// skip.
constexpr const char* skipMark = "\x01skip: ";

bool writeText(const char* file, const std::string& text) {
    int fd = ::open(file, O_WRONLY);
    if (fd < 0) return false;
    // The text goes out in one write and a short write counts as failure, since the kernel takes
    // an id map as a whole and only once.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// The superuser may unshare the mount namespace directly; anyone else needs a user namespace of
// their own first, where they are root and may mount a tmpfs.
bool enterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) return true;
    // The ids are read before the user namespace is entered; inside it, until the maps are
    // written, they would read as the overflow id.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The order matters: an unprivileged process may write gid_map only after setgroups is denied.
    // Each map line gives id 0 inside to the caller's own id outside, for a single id.
    return writeText("/proc/self/setgroups", "deny") && writeText("/proc/self/uid_map", fmt::format("0 {} 1", uid)) &&
           writeText("/proc/self/gid_map", fmt::format("0 {} 1", gid));
}

/// Runs `body` in a forked child with a private mount namespace. Gives the child's report: empty
/// when every check held, else what failed (or `skipMark` and a reason).
std::string inPrivateMountNamespace(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    // The child leaves through _exit, so it never returns into the test runner and runs no exit
    // handlers or destructors inherited from the parent.
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        // A new mount namespace can still share mount events with its parent. Making the whole
        // tree private, recursively, keeps the child's mounts from appearing outside.
        if (!enterPrivateMountNamespace() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            report = std::string(skipMark) + "no private mount namespace (" + std::strerror(errno) + ")";
        else
            report = body();
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[1024];
    // The parent has closed its own write end, without which read would never see the end of the
    // data. Reading comes before waitpid, because a child blocked on a full pipe would not exit.
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A crashed child may have sent nothing, which would look like success; the added text makes
    // the report non-empty.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child did not exit cleanly)";
    return report;
}

}  // namespace

TEST(StorageMonitorProbe, RealDriveUnmountIsNoticedAndItsMountPointIsNotMeasured) {
    test::TemporaryFolder tmp;
    auto media = tmp.path() / "media" / "u";
    auto stick = media / "Stick";
    auto readOnly = media / "Locked";
    fs::create_directories(stick);
    fs::create_directories(readOnly);

    // The body runs in the child, where a failed test assertion would not reach the parent, so
    // each check returns a text instead. The mounts vanish with the child's namespace and need no
    // cleaning up on an early return.
    auto report = inPrivateMountNamespace([&]() -> std::string {
        if (::mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=64m") != 0)
            return std::string(skipMark) + "cannot mount a tmpfs (" + std::strerror(errno) + ")";
        // The first mount has already shown that mounting works here, so a failure now is reported
        // as an error and not as a skip.
        if (::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0) return "read-only mount failed";
        std::atomic<int> unmounts{0}, mounts{0};
        // Started after both mounts, so that only later changes may be reported. The two counters
        // are atomic since the callbacks may come from another thread.
        UnmountWatcher watcher([&] { unmounts++; }, "/proc/self/mountinfo", [&] { mounts++; });
        if (!watcher.isWatching()) return "watcher did not start";
        if (mounts.load() != 0) return "mounts made before the watcher were reported";

        auto table = MountTable::current();
        table.externalRoots = {tmp.path() / "media"};
        auto probed = StorageMonitor::probe(stick / "Rec", table);
        if (!probed) return "mounted drive not measured";
        if (probed->name != "Stick") return "name " + probed->name;
        // The mount option asks for 64 MiB, and a tmpfs reports that size exactly.
        if (probed->capacity != 64 * MiB) return "capacity " + std::to_string(probed->capacity);
        if (StorageMonitor::probe(readOnly / "Rec", table)) return "read-only drive measured";

        // Copied while the drive is still mounted, for the probe with outdated knowledge below.
        auto stale = table;
        if (::umount(stick.c_str()) != 0) return "umount failed";
        if (!test::waitFor([&] { return unmounts.load() > 0; }, 5000)) return "unmount not noticed";
        // A table read before the drive went still lists it: its mount point must not pass for it.
        if (StorageMonitor::probe(stick / "Rec", stale)) return "empty mount point measured (stale table)";
        auto fresh = MountTable::current();
        fresh.externalRoots = table.externalRoots;
        // The external roots are set on the fresh table too; otherwise nothing would mark the
        // empty folder as a place for drives.
        if (StorageMonitor::probe(stick / "Rec", fresh)) return "empty mount point measured";
        if (StorageMonitor::probe(stick, fresh)) return "empty mount point itself measured";

        int before = unmounts.load();
        if (::mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=1m") != 0) return "remount failed";
        // The absence of an event cannot be waited for, so a wrong report gets a short time to
        // arrive before the count is compared.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (unmounts.load() != before) return "a mount was taken for an unmount";
        if (!test::waitFor([&] { return mounts.load() > 0; }, 5000)) return "mount not noticed";
        return "";
    });
    // Missing rights to mount skip the test; any other text is a failure and is shown by the
    // comparison.
    if (report.rfind(skipMark, 0) == 0) GTEST_SKIP() << report.substr(std::string(skipMark).size());
    EXPECT_EQ(report, "");
}
