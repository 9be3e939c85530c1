/*
 * Checks how latency reports are folded into one smoothed figure, and how the diagnostics log is
 * exported to a chosen file. The latency tests start with the plain smoothing function and then go
 * through the app state, where a report from the main thread counts at once and one from another
 * thread waits until the main queue is drained. Tests that run an export first put their own
 * answer into chooseExportFile, then call exportDiagnosticsLog and look at the file, the log and
 * the alerts it leaves.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "app/DiagnosticsExport.h"
#include "base/MainThread.h"

namespace velmorant {
namespace {

// Makes the test's own thread count as the main thread for one scope. The destructor removes the
// mark even when a failed assertion returns early, so it can't leak into the next test.
struct MainThreadMark {
    MainThreadMark() { MainThread::markCurrent(); }
    ~MainThreadMark() { MainThread::unmark(); }
};

// A new figure is 80 % of the previous one plus 20 % of the report: 20 and 100 give 16 + 20 = 36.
// Zero is a real measurement and pulls 36 down to 28.8, while negative and non-finite reports
// leave the figure alone.
TEST(LiveLatency, SmoothsReportsAndIgnoresThoseThatAreNoMeasurement) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Row {
        double previous, report, expected;
    } rows[] = {
        {0, 100, 20}, {20, 100, 36}, {36, 0, 28.8}, {50, nan, 50}, {50, inf, 50}, {50, -inf, 50}, {50, -1, 50},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(smoothedLiveLatency(row.previous, row.report), row.expected)
            << row.previous << " <- " << row.report;
}

TEST(LiveLatency, MainThreadReportsApplyAtOnceAndOthersThroughTheMainQueue) {
    // Declared before the state, so it is destroyed after it.
    MainThreadMark mark;
    auto state = test::makeState();
    state->reportLiveLatency(100);
    EXPECT_DOUBLE_EQ(state->latestLiveLatencyMs, 20);
    state->reportLiveLatency(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(state->latestLiveLatencyMs, 20);

    std::thread drawer([&] { state->reportLiveLatency(100); });
    // Joined before the check, so the report has certainly been made and the unchanged figure
    // means it is waiting in the queue.
    drawer.join();
    // Not applied until the main queue runs it.
    EXPECT_DOUBLE_EQ(state->latestLiveLatencyMs, 20);
    // Runs the waiting report: 20 * 0.8 + 100 * 0.2 = 36.
    test::mainExecutor().drain();
    EXPECT_DOUBLE_EQ(state->latestLiveLatencyMs, 36);

    // A report still queued when the model goes reaches nothing.
    std::thread late([&] { state->reportLiveLatency(100); });
    // The thread uses the state by reference, so it has to finish before the reset.
    late.join();
    state.reset();
    // Runs the queued report with the state gone. There is no value left to compare; the test
    // passes by getting through this call.
    test::mainExecutor().drain();
}

TEST(DiagnosticsExport, ProposesAStampedTextFileName) {
    const std::string name = diagnosticsExportName(std::chrono::system_clock::now());
    // Stops the test on a wrong length, because substr throws when it starts past the end. The
    // sample name only supplies the length.
    ASSERT_EQ(name.size(), std::string("Velmorant Vazaro Diagnostics 2026-12-17 10.05.09.txt").size()) << name;
    EXPECT_TRUE(name.starts_with("Velmorant Vazaro Diagnostics ")) << name;
    EXPECT_TRUE(name.ends_with(".txt")) << name;
    // The prefix is 29 characters long. Offset 4 is the dash after the year, and offset 13 the dot
    // after the hour.
    EXPECT_EQ(name.substr(29 + 4, 1), "-");
    EXPECT_EQ(name.substr(29 + 13, 1), ".");
}

TEST(DiagnosticsExport, CancellingWritesLogsAndAlertsNothing) {
    test::TemporaryFolder folder;
    auto state = test::makeState();
    std::string proposed;
    state->chooseExportFile = [&](const std::string& name) -> std::optional<std::filesystem::path> {
        proposed = name;
        // No path stands for a cancelled dialog.
        return std::nullopt;
    };
    test::LogCapture log;
    state->exportDiagnosticsLog();
    // Shows that the export got as far as asking for a file; without this, the empty results below
    // would also fit an export that did nothing.
    EXPECT_TRUE(proposed.starts_with("Velmorant Vazaro Diagnostics "));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(DiagnosticsExport, WritesTheWholeLogAndSaysWhere) {
    test::TemporaryFolder folder;
    auto state = test::makeState();
    // Logged before the export, so that the file has a known line to look for.
    AppLog::shared().warning(LogCategory::capture, [] { return "a line worth exporting"; });
    const auto target = folder.path() / "export.txt";
    state->chooseExportFile = [&](const std::string&) -> std::optional<std::filesystem::path> { return target; };
    test::LogCapture log;
    state->exportDiagnosticsLog();

    const std::string text = test::readText(target);
    EXPECT_TRUE(text.starts_with("Velmorant Vazaro diagnostics log \u2014 exported ")) << text.substr(0, 80);
    EXPECT_NE(text.find("[WARN] capture: a line worth exporting"), std::string::npos);
    // No temporary file may stay beside the finished export.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "export.txt.tmp"));
    EXPECT_TRUE(log.contains("Diagnostics log exported to " + target.string()));
    EXPECT_TRUE(state->alertsModel.alerts().empty());
}

TEST(DiagnosticsExport, AnUnwritableFolderPostsTheSystemsReason) {
    test::TemporaryFolder folder;
    // A file where the folder should be: no one, not even root, can write below it.
    test::writeText(folder.path() / "not-a-folder", "x");
    auto state = test::makeState();
    state->chooseExportFile = [&](const std::string&) -> std::optional<std::filesystem::path> {
        return folder.path() / "not-a-folder" / "export.txt";
    };
    test::LogCapture log;
    state->exportDiagnosticsLog();

    const auto& alerts = state->alertsModel.alerts();
    // Ends the test unless there is exactly one alert, as the lines below read the first element.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alerts[0].title, "Could not export log");
    // Built from the error code, because the system's wording differs between platforms. ENOTDIR
    // is the error for a path that goes through a plain file.
    EXPECT_EQ(alerts[0].detail, std::error_code(ENOTDIR, std::generic_category()).message());
    // A failed export must not log the success line as well.
    for (const auto& message : log.messages()) EXPECT_FALSE(message.starts_with("Diagnostics log exported")) << message;
}

}  // namespace
}  // namespace velmorant
