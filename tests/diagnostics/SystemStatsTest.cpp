#include <gtest/gtest.h>

#include "diagnostics/ProcessProbes.h"
#include "diagnostics/SystemStats.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

struct Readings {
    double wall = 1'700'000'000;
    double cpu = 0;
    std::optional<double> gpu;
};

SystemStats statsOver(Readings& readings) {
    SystemStats::Sources sources;
    sources.wallClock = [&] { return readings.wall; };
    sources.cpuSeconds = [&] { return readings.cpu; };
    sources.memoryBytes = [] { return int64_t(300) << 20; };
    sources.gpuPercent = [&] { return readings.gpu; };
    return SystemStats(std::move(sources));
}

}  // namespace

TEST(SystemStats, CPUIsMeasuredBetweenSamplesAndZeroWithoutAnEarlierOneOrElapsedTime) {
    Readings readings;
    readings.cpu = 40;
    SystemStats stats = statsOver(readings);
    readings.wall += 1;
    const SystemStats::Sample first = stats.sample();
    EXPECT_EQ(first.cpuPercent, 0);  // the previous CPU reading is the initial 0
    EXPECT_EQ(first.memoryBytes, int64_t(300) << 20);
    EXPECT_FALSE(first.gpuPercent);

    readings.wall += 2;
    readings.cpu += 3;
    EXPECT_NEAR(stats.sample().cpuPercent, 150, 1e-9);

    readings.wall -= 5;  // the wall clock stepped back
    readings.cpu += 1;
    EXPECT_EQ(stats.sample().cpuPercent, 0);

    readings.wall += 1;
    readings.cpu -= 2;  // a failed CPU query reads lower: clamped, never negative
    EXPECT_EQ(stats.sample().cpuPercent, 0);

    readings.gpu = 37;
    readings.wall += 1;
    EXPECT_EQ(stats.sample().gpuPercent, 37.0);
}

TEST(SystemStats, GPUComesFromTheFirstCardThatReportsANumber) {
    test::TemporaryFolder root;
    EXPECT_FALSE(SystemStats::gpuUtilization(root.path() / "missing"));
    EXPECT_FALSE(SystemStats::gpuUtilization(root.path()));

    test::writeText(root.path() / "card0" / "device" / "vendor", "0x8086\n");  // no busy figure
    test::writeText(root.path() / "card0-HDMI-A-1" / "device" / "gpu_busy_percent", "99\n");  // a connector
    test::writeText(root.path() / "card1" / "device" / "gpu_busy_percent", "busy\n");
    EXPECT_FALSE(SystemStats::gpuUtilization(root.path()));

    test::writeText(root.path() / "card2" / "device" / "gpu_busy_percent", "23\n");
    test::writeText(root.path() / "card3" / "device" / "gpu_busy_percent", "80\n");
    EXPECT_EQ(SystemStats::gpuUtilization(root.path()), 23.0);
}

TEST(ProcessProbes, ReadTheKernelRecordsOfThisProcess) {
    // A line whose command name holds blanks and parentheses.
    std::string stat = "4242 (a (b) c) S";
    for (int field = 4; field <= 21; ++field) stat += " " + std::to_string(field);
    EXPECT_EQ(ProcessProbes::startTicksFromStat(stat + " 987654 23 24"), 987654);
    EXPECT_FALSE(ProcessProbes::startTicksFromStat(stat));
    EXPECT_FALSE(ProcessProbes::startTicksFromStat("garbage"));

    EXPECT_EQ(ProcessProbes::footprintBytesFromStatus("Name:\tx\nRssAnon:\t  2048 kB\nRssFile:\t 9999 kB\n"
                                                      "RssShmem:\t     16 kB\n"),
              (2048 + 16) * 1024);
    EXPECT_EQ(ProcessProbes::footprintBytesFromStatus("Name:\tx\n"), 0);

    // This process: it started in the past, uses memory and has spent CPU time.
    const std::optional<double> start = ProcessProbes::processStartDate();
    ASSERT_TRUE(start);
    EXPECT_LE(*start, ProcessProbes::wallClockSeconds());
    EXPECT_GT(*start, ProcessProbes::wallClockSeconds() - 3600);
    EXPECT_GT(ProcessProbes::footprintBytes(), 0);
    EXPECT_GT(ProcessProbes::processCPUSeconds(), 0);
}
