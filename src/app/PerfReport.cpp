/*
 * Runs one unattended measurement: wait for the program to settle, measure for a set time, write a
 * JSON report, then quit. startIfRequested begins the chain, and poll, measure and finish follow
 * as callbacks of the scheduler, with pending_ holding the current wait. The callbacks use this
 * object and the AppState by reference, so both must be alive whenever a wait ends. A launch
 * argument wins over the stored default for both the path and the duration.
 */
#include "app/PerfReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/AppState.h"
#include "base/Json.h"
#include "base/MainScheduler.h"
#include "diagnostics/AppLog.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// The value of a "-key value" launch argument pair (the first one), or the stored default.
std::optional<nlohmann::json> lookup(const DefaultsStore& defaults, const std::vector<std::string>& arguments,
                                     std::string_view key) {
    const std::string flag = "-" + std::string(key);
    // Stopping one short of the end means a flag given as the last argument, with no value after
    // it, is ignored and the stored default applies.
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == flag) return nlohmann::json(arguments[i + 1]);
    return defaults.object(key);
}

// Launch arguments arrive as strings while stored defaults may be real numbers, so both are
// accepted. The whole text must parse: "30" gives 30, but "30s" gives none because parsing stops
// at the "s".
std::optional<double> number(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    double result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return result;
}

// Whole units, the fraction cut off.
std::string whole(double value) {
    // Converting NaN or an infinity to an integer is undefined, so those print as 0. Otherwise
    // 37.9 prints as "37".
    if (!std::isfinite(value)) return "0";
    return std::to_string(int64_t(std::trunc(value)));
}

}  // namespace

PerfReport::PerfReport(Environment environment) : environment_(std::move(environment)) {}

std::optional<std::filesystem::path> PerfReport::path(const DefaultsStore& defaults,
                                                      const std::vector<std::string>& arguments,
                                                      const std::filesystem::path& home) {
    const std::optional<nlohmann::json> value = lookup(defaults, arguments, pathKey);
    if (!value || !value->is_string()) return std::nullopt;
    const std::string& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    if (text == "~") return home;
    // Dropping both characters leaves a relative rest, which is needed because joining an absolute
    // path would replace home. With home /h, "~/out/perf.json" becomes /h/out/perf.json; a form
    // such as "~name/x" is taken literally.
    if (text.starts_with("~/")) return home / text.substr(2);
    return std::filesystem::path(text);
}

// Anything unusable falls back to the default instead of cancelling the report: no value, text
// that is not a number, zero, a negative or more than 1e9.
double PerfReport::seconds(const DefaultsStore& defaults, const std::vector<std::string>& arguments) {
    const std::optional<nlohmann::json> value = lookup(defaults, arguments, secondsKey);
    const std::optional<double> seconds = value ? number(*value) : std::nullopt;
    // Also refuses NaN, and times no timer can hold.
    if (!seconds || !(*seconds > 0) || *seconds > 1e9) return defaultSeconds;
    return *seconds;
}

void PerfReport::startIfRequested(AppState& state) {
    const DefaultsStore& defaults = *state.settings().defaults();
    const std::optional<std::filesystem::path> file = path(defaults, environment_.arguments, environment_.home);
    if (!file) return;
    // A second call must not start another chain beside the first. Test and snapshot runs return
    // before the flag is set, so they leave no trace here.
    if (started_) return;
    if (environment_.mode.testRun || environment_.mode.snapshotRun) return;
    started_ = true;
    file_ = *file;
    seconds_ = seconds(defaults, environment_.arguments);
    AppLog::shared().notice(LogCategory::diagnostics, [&] {
        return "Performance report requested: " + whole(seconds_) + " s of steady state \u2192 " + file_.string();
    });
    // The deadline is fixed once and handed from poll to poll, so repeated polling cannot extend
    // the longest wait.
    const double deadline = environment_.clock() + longestWaitSeconds;
    pending_ = environment_.scheduler->after(settleSeconds, [this, &state, deadline] { poll(state, deadline); });
}

void PerfReport::poll(AppState& state, double deadline) {
    // A first Program frame or the passed deadline settles it at once. Failing those, waiting
    // makes sense only while a picture can still come, that is when capture is active or will
    // start by itself on a chosen device; otherwise measuring starts without one.
    bool settled = environment_.clock() >= deadline || state.programFrameStore.frame().has_value();
    if (!settled) {
        const EngineStatus& engine = state.engine();
        const bool willShowPicture =
            engine.captureState.isActive() || (state.settings().autoStartCapture() && engine.deviceID.has_value());
        settled = !willShowPicture;
    }
    if (!settled) {
        pending_ = environment_.scheduler->after(pollSeconds, [this, &state, deadline] { poll(state, deadline); });
        return;
    }
    measure(state);
}

void PerfReport::measure(AppState& state) {
    // Opening the window only now keeps launch and settling work out of the measured figures.
    environment_.monitor->beginWindow();
    AppLog::shared().notice(LogCategory::diagnostics,
                            [&] { return "Performance report: steady state, measuring " + whole(seconds_) + " s"; });
    pending_ = environment_.scheduler->after(seconds_, [this, &state] { finish(state); });
}

void PerfReport::finish(AppState& state) {
    PerfMonitor& monitor = *environment_.monitor;
    PerfSnapshot snapshot;
    // Without a window the snapshot keeps its default values, and a report is still written. The
    // launch time is set separately, as it lies before the window.
    if (std::optional<PerfSnapshot> window = monitor.windowSnapshot()) snapshot = *window;
    snapshot.launchToFirstWindowMs = monitor.launchToFirstWindowMs();
    write(snapshot, state.diagnostics(), file_);
    // Quits whether or not the file could be written.
    isQuitting_ = true;
    // Runs last, once the report has been written or has failed, and isQuitting_ is already true
    // when the callback begins.
    if (environment_.terminate) environment_.terminate();
}

void PerfReport::write(const PerfSnapshot& snapshot, const DiagnosticsSnapshot& diagnostics,
                       const std::filesystem::path& file) {
    const int64_t droppedFrames = diagnostics.droppedFrames;
    // Failures such as a folder that cannot be created are logged and end here, so that finish
    // still goes on to quit.
    try {
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        // The json object keeps its keys sorted. A run that lost pictures says so beside its
        // timings: the pictures capture and recording dropped (those of ended recordings too),
        // and which recording lost them.
        nlohmann::json json = snapshot.toJson();
        json["droppedFrames"] = droppedFrames;
        // Frames never sent, and those that passed while recording was paused, apart.
        json["gapFrames"] = diagnostics.gapFrames;
        json["pausedFrames"] = diagnostics.pausedFrames;
        // Drops are summed by name: entries of 3 and 2 under one name give 5, since value()
        // supplies 0 the first time a name is met.
        nlohmann::json byRecording = nlohmann::json::object();
        // An input recorded twice in a series (ended, then resumed) is one name.
        for (const RecordingDrops& drops : diagnostics.recordingDrops)
            byRecording[drops.name] = byRecording.value(drops.name, int64_t(0)) + drops.dropped;
        json["droppedByRecording"] = std::move(byRecording);
        writeJsonAtomically(file, json);
    } catch (const std::exception& error) {
        AppLog::shared().error(LogCategory::diagnostics,
                               [&] { return std::string("Cannot write the performance report: ") + error.what(); });
        return;
    }
    AppLog::shared().notice(LogCategory::diagnostics, [&] {
        std::string text = "Performance report written: busy " + whole(snapshot.busyFraction * 100) + " %, stalls >50 ms " +
                           std::to_string(snapshot.stalls50) + ", CPU " + whole(snapshot.cpuPercent) + " %, " +
                           whole(snapshot.footprintMB) + " MB, " + std::to_string(droppedFrames) + " pictures dropped";
        // The breakdown appears only when there are several entries to tell apart. It lists each
        // entry as it is, so a name recorded twice shows twice here, unlike in the JSON.
        if (diagnostics.recordingDrops.size() > 1) {
            std::string parts;
            for (const RecordingDrops& drops : diagnostics.recordingDrops)
                parts += (parts.empty() ? "" : ", ") + drops.name + " " + std::to_string(drops.dropped);
            text += " (" + parts + ")";
        }
        if (diagnostics.gapFrames != 0 || diagnostics.pausedFrames != 0)
            text += "; " + std::to_string(diagnostics.gapFrames) + " never sent, " +
                    std::to_string(diagnostics.pausedFrames) + " while paused";
        return text;
    });
}

}  // namespace velmorant
