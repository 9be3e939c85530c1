#pragma once
// The operator's alert list and the newest log lines, as the views read them.
//
// Every change of `alerts` is normalised by the list's own first listener: alerts that are new
// are logged, of several alerts with equal title and detail only the newest stays (at its own
// place), and at most `capacity` remain (the oldest non-critical one goes first, the oldest of
// all when every one is critical). The result is written back, which notifies once more. Info
// alerts expire after 6 s and warnings after 15 s (`pruneAlerts`); critical ones stay until
// dismissed. Main thread only.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/ModelProperty.h"
#include "app/OperatorAlert.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

class CaptureState;
struct ClipsAlert;
struct DelayChannelAlert;
struct OutputsAlert;
struct OverlayAlert;
struct RecordingAlert;
struct StreamsAlert;
struct SwitcherAlert;

class AlertsModel {
public:
    static constexpr size_t capacity = 6;
    static constexpr std::chrono::seconds infoLifetime{6}, warningLifetime{15};

    AlertsModel();
    AlertsModel(const AlertsModel&) = delete;
    AlertsModel& operator=(const AlertsModel&) = delete;

    /// Oldest first.
    ModelProperty<std::vector<OperatorAlert>> alerts;
    /// The newest log entries, oldest first.
    ModelProperty<std::vector<LogEntry>> recentLog;

    /// Adds `alert` at the end of the list, through the property (its observers hear of it).
    void append(OperatorAlert alert) {
        alerts.mutate([&](std::vector<OperatorAlert>& list) { list.push_back(std::move(alert)); });
    }
    /// Adds a new alert (fresh id, dated now).
    void post(OperatorAlert::Severity severity, std::string title, std::string detail) {
        append(OperatorAlert::make(severity, std::move(title), std::move(detail)));
    }
    // ---- What the engine services tell the operator, posted at the severity each one's alerts
    // carry: the outputs' always critical, the overlays' info, the switcher's warnings, the
    // clips', the streams' and the delay channel's their own.
    void take(const OutputsAlert& alert);
    void take(const OverlayAlert& alert);
    void take(const SwitcherAlert& alert);
    void take(const ClipsAlert& alert);
    void take(const StreamsAlert& alert);
    void take(const DelayChannelAlert& alert);
    /// A start of the recording service that could not go ahead; `deviceName` names input 1.
    void take(const RecordingAlert& alert, const std::string& deviceName);
    /// What a new state of the recording session tells: a warning while input 1 (`deviceName`)
    /// reconnects, a critical "Recording error" on an error; nothing else.
    void takeCaptureState(const CaptureState& state, const std::string& deviceName);
    /// A warning of the recording's device, worded for a running switcher or for the network
    /// input the recording waits for.
    void takeCaptureWarning(const std::string& message, bool switcherRunning);
    /// Removes the recording errors of earlier starts that failed (a recording now runs).
    void clearRecordingStartFailures();

    /// Removes every alert with `id`; the list's listeners hear of it even when none was listed.
    void dismissAlert(const Uuid& id);
    /// Removes every alert titled `title`: what it told of is over. Touches nothing when none is
    /// listed.
    void withdraw(std::string_view title);
    /// Removes the alerts whose display time has passed at `now`. Touches nothing, and
    /// allocates nothing, when none has.
    void pruneAlerts(Date now);

    /// "Alert: <title>", followed by " — <detail>" when the detail is not empty.
    static std::string logMessage(const OperatorAlert& alert);
    static bool hasExpired(const OperatorAlert& alert, Date now);

private:
    void normalise(const std::vector<OperatorAlert>& list);

    // The list as it was after the last change, to tell which alerts are new.
    std::vector<OperatorAlert> previous_;
    bool normalisingAlerts_ = false;
    Connection normaliser_;
};

}  // namespace velmorant
