#pragma once
// The unattended performance measurement. When the defaults key "VelmorantPerfReport" (also
// given as the launch arguments -VelmorantPerfReport path) names a file, the application, once
// launching has finished, waits until it has settled (a Program picture shows, or nothing will
// produce one; at most 120 s), measures the main thread and the process for
// "VelmorantPerfSeconds" (30 when missing, zero or negative) through the performance monitor's
// measuring window, writes the figures as JSON, logs a summary and quits without asking the
// operator. Without that key nothing here runs.
//
// Started once per process (by the application controller); a test host or a snapshot run
// never starts one. Everything runs on the main thread through timers of the scheduler, so the
// event loop, and the monitor's accounting, go on while it waits and measures.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DiagnosticsSnapshot.h"
#include "app/MainScheduler.h"
#include "diagnostics/PerfMonitor.h"
#include "settings/DefaultsStore.h"
#include "settings/RunMode.h"

namespace velmorant {

class AppState;

class PerfReport {
public:
    static constexpr std::string_view pathKey = "VelmorantPerfReport";
    static constexpr std::string_view secondsKey = "VelmorantPerfSeconds";
    static constexpr double defaultSeconds = 30;
    /// The wait for a steady state: first this long, then polls this often, until this long
    /// after it began at the latest.
    static constexpr double settleSeconds = 2.0;
    static constexpr double pollSeconds = 0.1;
    static constexpr double longestWaitSeconds = 120;

    struct Environment {
        /// A test or snapshot run starts no report.
        RunMode mode;
        /// The launch arguments; "-Key value" pairs among them override the stored defaults.
        std::vector<std::string> arguments;
        /// Where a leading tilde of the path leads.
        std::filesystem::path home;
        /// Times the wait and the measurement. Must outlive the report.
        MainScheduler* scheduler = nullptr;
        /// The monitor whose measuring window is read. Must outlive the report.
        PerfMonitor* monitor = nullptr;
        /// Monotonic seconds, for the longest wait.
        std::function<double()> clock;
        /// Asks the application to quit; `isQuitting()` is already true then.
        std::function<void()> terminate;
    };

    explicit PerfReport(Environment environment);
    PerfReport(const PerfReport&) = delete;
    PerfReport& operator=(const PerfReport&) = delete;

    /// Starts the report when one is asked for and none was started yet; returns at once.
    void startIfRequested(AppState& state);
    /// Set just before the report asks the application to quit: the quit asks nothing then.
    bool isQuitting() const { return isQuitting_; }
    bool isStarted() const { return started_; }

    /// The report's file: the defaults text (or launch argument) with a leading tilde expanded
    /// to `home`; absent when missing or empty.
    static std::optional<std::filesystem::path> path(const DefaultsStore& defaults,
                                                     const std::vector<std::string>& arguments,
                                                     const std::filesystem::path& home);
    /// The measuring time; 30 when missing, not a number, zero or negative.
    static double seconds(const DefaultsStore& defaults, const std::vector<std::string>& arguments);
    /// Creates the file's folder, writes the snapshot, "droppedFrames" (the pictures capture and
    /// every recording dropped), "droppedByRecording" (each recording's part by its name), and
    /// apart from them "gapFrames" (never sent by the sources) and "pausedFrames" (passed while
    /// recording was paused) as pretty-printed JSON with sorted keys, atomically, and logs a summary; a failure is logged
    /// as an error, nothing else.
    static void write(const PerfSnapshot& snapshot, const DiagnosticsSnapshot& diagnostics,
                      const std::filesystem::path& file);

private:
    void poll(AppState& state, double deadline);
    void measure(AppState& state);
    void finish(AppState& state);

    Environment environment_;
    bool started_ = false;
    bool isQuitting_ = false;
    std::filesystem::path file_;
    double seconds_ = defaultSeconds;
    std::unique_ptr<ScheduledWork> pending_;
};

}  // namespace velmorant
