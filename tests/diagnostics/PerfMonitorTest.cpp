#include <gtest/gtest.h>

#include "diagnostics/PerfMonitor.h"
#include "support/FakePerfProbes.h"

using namespace velmorant;

namespace {

using FakeProbes = test::FakePerfProbes;

struct PerfMonitorTest : ::testing::Test {
    FakeProbes probes;
    PerfMonitor monitor{probes};

    // The loop wakes, works for `seconds`, and goes back to sleep.
    void busy(double seconds) {
        monitor.afterWaiting();
        probes.now += seconds;
        monitor.beforeWaiting();
    }
    void idle(double seconds) { probes.now += seconds; }
};

}  // namespace

TEST_F(PerfMonitorTest, StretchesLongerThanTheThresholdsAreStalls) {
    struct Case {
        double seconds;
        int64_t stalls50, stalls100;
    };
    for (const Case& c : {Case{0.05, 0, 0}, Case{0.06, 1, 0}, Case{0.1, 1, 0}, Case{0.2, 1, 1}}) {
        FakeProbes local;
        local.now = 0;  // so the stretches are exact
        PerfMonitor fresh(local);
        fresh.afterWaiting();
        local.now += c.seconds;
        fresh.beforeWaiting();
        const PerfSnapshot snapshot = fresh.snapshot();
        EXPECT_EQ(snapshot.stalls50, c.stalls50) << c.seconds;
        EXPECT_EQ(snapshot.stalls100, c.stalls100) << c.seconds;
        EXPECT_NEAR(snapshot.maxStallMs, c.seconds * 1000, 1e-6);
    }
}

TEST_F(PerfMonitorTest, BusyFractionAndCPUDescribeTheLastSecondAndHoldBetweenRefreshes) {
    monitor.start();
    probes.cpu = 5;
    const PerfSnapshot first = monitor.snapshot();
    EXPECT_EQ(first.cpuPercent, 0);  // no earlier CPU reading
    EXPECT_EQ(first.busyFraction, 0);

    busy(0.3);
    idle(0.7);
    probes.cpu = 5.5;
    const PerfSnapshot refreshed = monitor.snapshot();
    EXPECT_NEAR(refreshed.busyFraction, 0.3, 1e-9);
    EXPECT_NEAR(refreshed.cpuPercent, 50, 1e-9);

    // Under a second later: the same fraction and percentage, whatever happened since.
    busy(0.5);
    probes.cpu = 9;
    const PerfSnapshot soon = monitor.snapshot();
    EXPECT_EQ(soon.busyFraction, refreshed.busyFraction);
    EXPECT_EQ(soon.cpuPercent, refreshed.cpuPercent);
    EXPECT_EQ(soon.stalls100, 2);  // the counts are cumulative and current
}

TEST_F(PerfMonitorTest, ANeverSleepingThreadIsBusyOneAndNeverMore) {
    monitor.start();
    monitor.snapshot();
    monitor.afterWaiting();
    idle(2.5);
    EXPECT_EQ(monitor.snapshot().busyFraction, 1.0);
    // The running stretch counts again only from the refresh on.
    idle(0.5);
    monitor.beforeWaiting();
    idle(0.5);
    EXPECT_NEAR(monitor.snapshot().busyFraction, 0.5, 1e-9);
}

TEST_F(PerfMonitorTest, AStretchBegunBeforeTheWindowIsBusyFromItsOpeningButAStallWithItsLength) {
    EXPECT_FALSE(monitor.windowSnapshot());
    busy(0.2);  // before the window: not the window's
    monitor.afterWaiting();
    idle(0.15);
    monitor.beginWindow();
    idle(0.05);
    monitor.beforeWaiting();
    idle(0.8);

    const std::optional<PerfSnapshot> window = monitor.windowSnapshot();
    ASSERT_TRUE(window);
    EXPECT_NEAR(window->busyFraction, 0.05 / 0.85, 1e-9);
    EXPECT_EQ(window->stalls50, 1);
    EXPECT_EQ(window->stalls100, 1);
    EXPECT_NEAR(window->maxStallMs, 200, 1e-6);
    // Reading it leaves it open and unchanged; the totals since creation see both stretches.
    EXPECT_EQ(monitor.windowSnapshot(), window);
    EXPECT_EQ(monitor.snapshot().stalls100, 2);
}

TEST_F(PerfMonitorTest, WindowCountsABusyStretchStillRunningAndItsCPUAndReopensAtZero) {
    probes.cpu = 10;
    monitor.beginWindow();
    idle(1);
    monitor.afterWaiting();
    idle(1);
    probes.cpu = 13;
    probes.footprint = 512 * 1048576 + 524288;
    const PerfSnapshot window = *monitor.windowSnapshot();
    EXPECT_NEAR(window.busyFraction, 0.5, 1e-9);
    EXPECT_NEAR(window.cpuPercent, 150, 1e-9);
    EXPECT_NEAR(window.footprintMB, 512.5, 1e-9);
    monitor.beforeWaiting();

    monitor.beginWindow();
    const PerfSnapshot reopened = *monitor.windowSnapshot();
    EXPECT_EQ(reopened.stalls50, 0);
    EXPECT_EQ(reopened.busyFraction, 0);
    EXPECT_EQ(reopened.cpuPercent, 0);
}

TEST_F(PerfMonitorTest, AWakeUpDuringABusyStretchDoesNotCutItShort) {
    monitor.afterWaiting();
    idle(0.08);
    monitor.afterWaiting();  // a nested loop processing events
    idle(0.04);
    monitor.beforeWaiting();
    EXPECT_NEAR(monitor.snapshot().maxStallMs, 120, 1e-6);
    // A sleep without a wake-up before it counts nothing.
    monitor.beforeWaiting();
    EXPECT_EQ(monitor.snapshot().stalls50, 1);
}

TEST_F(PerfMonitorTest, FirstWindowCountsOnceAndOnlyWhenTheStartIsKnown) {
    EXPECT_FALSE(monitor.noteFirstWindow());  // start unknown: nothing, a later call tries again
    EXPECT_FALSE(monitor.launchToFirstWindowMs());

    probes.start = probes.wall - 1.25;
    EXPECT_TRUE(monitor.noteFirstWindow());
    EXPECT_NEAR(*monitor.launchToFirstWindowMs(), 1250, 1e-6);
    probes.wall += 10;
    EXPECT_FALSE(monitor.noteFirstWindow());
    EXPECT_NEAR(*monitor.snapshot().launchToFirstWindowMs, 1250, 1e-6);

    // A start after the clock's present (a stepped clock) gives 0, not a negative time.
    FakeProbes ahead;
    ahead.start = ahead.wall + 5;
    PerfMonitor other(ahead);
    EXPECT_TRUE(other.noteFirstWindow());
    EXPECT_EQ(other.launchToFirstWindowMs(), 0.0);
}

TEST_F(PerfMonitorTest, StartAnswersTrueOnceAndBeginsTheSecond) {
    idle(5);
    EXPECT_TRUE(monitor.start());
    EXPECT_FALSE(monitor.start());
    busy(0.5);
    idle(0.5);
    monitor.snapshot();
    // The second began at start(), not at creation 6 s ago.
    EXPECT_NEAR(monitor.snapshot().busyFraction, 0.5, 1e-9);
}

TEST(PerfSnapshot, JSONWritesEveryKeyAndReadsNullAsAbsent) {
    PerfSnapshot snapshot{0.25, 3, 1, 140, 37.5, 210, std::nullopt};
    const nlohmann::json json = snapshot.toJson();
    ASSERT_TRUE(json.contains("launchToFirstWindowMs"));
    EXPECT_TRUE(json["launchToFirstWindowMs"].is_null());
    EXPECT_EQ(json.size(), 7u);
    EXPECT_EQ(PerfSnapshot::fromJson(json), snapshot);

    nlohmann::json missing = json;
    missing.erase("launchToFirstWindowMs");
    EXPECT_EQ(PerfSnapshot::fromJson(missing), snapshot);

    snapshot.launchToFirstWindowMs = 812.5;
    EXPECT_EQ(PerfSnapshot::fromJson(snapshot.toJson()), snapshot);

    for (const char* key : {"busyFraction", "stalls50", "stalls100", "maxStallMs", "cpuPercent", "footprintMB"}) {
        nlohmann::json incomplete = json;
        incomplete.erase(key);
        EXPECT_ANY_THROW(PerfSnapshot::fromJson(incomplete)) << key;
    }
}

TEST(PerfSnapshot, RoundedRoundsHalvesAwayFromZero) {
    const PerfSnapshot rounded = PerfSnapshot{0.125, 4, 2, 87.4, 12.5, 512.5, 1499.5}.rounded();
    EXPECT_EQ(rounded, (PerfSnapshot{0.13, 4, 2, 87, 13, 513, 1500}));
    EXPECT_EQ(PerfSnapshot{}.rounded().launchToFirstWindowMs, std::nullopt);
}
