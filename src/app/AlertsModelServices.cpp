// The alerts the engine services raise, as the operator's alert list takes them.
#include "app/AlertsModel.h"

#include "capture/CaptureState.h"
#include "clipservice/RecordingsAndClipsSnapshot.h"
#include "delaychannel/DelayChannelSnapshot.h"
#include "format/AlertTitles.h"
#include "outputservice/OutputsSnapshot.h"
#include "overlayservice/OverlaySnapshot.h"
#include "program/MediaInputSource.h"
#include "recordingservice/RecordingSnapshot.h"
#include "streamservice/StreamsSnapshot.h"
#include "switcherservice/SwitcherAlert.h"

namespace velmorant {

namespace {

// How the detail of a failed start of the recording begins.
constexpr std::string_view startFailurePrefix = "Recording could not start";
// `takeCaptureState` posts session errors under this title and `clearRecordingStartFailures`
// searches for it, so both must keep using this one constant; a reworded copy in either place
// would leave failed starts on the list.
constexpr std::string_view recordingErrorTitle = "Recording error";

// Anything but a warning becomes info, so a clip alert is never critical and has a limited display
// time: 15 s for a warning, 6 s otherwise.
OperatorAlert::Severity severityOf(ClipsAlert::Severity severity) {
    return severity == ClipsAlert::Severity::warning ? OperatorAlert::Severity::warning : OperatorAlert::Severity::info;
}

OperatorAlert::Severity severityOf(StreamsAlert::Severity severity) {
    switch (severity) {
        case StreamsAlert::Severity::info: return OperatorAlert::Severity::info;
        case StreamsAlert::Severity::warning: return OperatorAlert::Severity::warning;
        case StreamsAlert::Severity::critical: return OperatorAlert::Severity::critical;
    }
    // Reached only by a value outside the three enumerators. With no default label in the switch,
    // a compiler can still warn about a new enumerator that has no case.
    return OperatorAlert::Severity::info;
}

OperatorAlert::Severity severityOf(DelayChannelAlert::Severity severity) {
    return severity == DelayChannelAlert::Severity::warning ? OperatorAlert::Severity::warning
                                                            : OperatorAlert::Severity::info;
}

}  // namespace

void AlertsModel::take(const OutputsAlert& alert) { post(OperatorAlert::Severity::critical, alert.title, alert.detail); }

void AlertsModel::take(const OverlayAlert& alert) { post(OperatorAlert::Severity::info, alert.title, alert.detail); }

void AlertsModel::take(const SwitcherAlert& alert) { post(OperatorAlert::Severity::warning, alert.title, alert.detail); }

void AlertsModel::take(const ClipsAlert& alert) { post(severityOf(alert.severity), alert.title, alert.detail); }

void AlertsModel::take(const StreamsAlert& alert) { post(severityOf(alert.severity), alert.title, alert.detail); }

void AlertsModel::take(const DelayChannelAlert& alert) { post(severityOf(alert.severity), alert.title, alert.detail); }

// Only a missing input uses `deviceName`, as its detail; the drive case shows the drive's path and
// the last case a fixed text, so the name has no effect on those two.
void AlertsModel::take(const RecordingAlert& alert, const std::string& deviceName) {
    switch (alert.kind) {
    case RecordingAlert::Kind::inputMissing:
        post(OperatorAlert::Severity::warning,
             isMediaInput(alert.deviceID) ? "Missing from Media" : AlertTitles::deviceNotConnected, deviceName);
        break;
    case RecordingAlert::Kind::driveUnavailable:
        post(OperatorAlert::Severity::critical, AlertTitles::recordingDriveUnavailable, alert.drive.string());
        break;
    case RecordingAlert::Kind::recordingWithoutInputOne:
        post(OperatorAlert::Severity::warning, AlertTitles::inputOneNotConnected,
             "Recording the other inputs. Input 1 joins the switcher when it is plugged in.");
        break;
    }
}

void AlertsModel::takeCaptureState(const CaptureState& state, const std::string& deviceName) {
    switch (state.kind()) {
    case CaptureState::Kind::reconnecting:
        post(OperatorAlert::Severity::warning, AlertTitles::inputDisconnected,
             "Waiting for " + deviceName + " to reconnect. Recording resumes when it does.");
        break;
    case CaptureState::Kind::error:
        // The message becomes the detail unchanged, which matters later:
        // `clearRecordingStartFailures` recognises a failed start by how this text begins.
        post(OperatorAlert::Severity::critical, std::string(recordingErrorTitle), state.message());
        break;
    case CaptureState::Kind::idle:
    case CaptureState::Kind::starting:
    case CaptureState::Kind::capturing:
        break;
    }
}

// The advice is joined to `message` after a single space, so the message has to be a full sentence
// with its own full stop: "Signal lost." becomes "Signal lost. Recording continues; ...".
void AlertsModel::takeCaptureWarning(const std::string& message, bool switcherRunning) {
    if (switcherRunning)
        post(OperatorAlert::Severity::warning, AlertTitles::switcherInputProblem,
             message + " Recording continues; cut to another input if it is Live.");
    else
        post(OperatorAlert::Severity::warning, "Waiting for the network input", message + " Velmorant Vazaro keeps trying.");
}

void AlertsModel::clearRecordingStartFailures() {
    alerts.mutate([](std::vector<OperatorAlert>& list) {
        // Both tests must hold. Under the title "Recording error", the detail "Recording could not
        // start: no drive" is removed, while "Writer stopped" stays, as does the first detail
        // under another title.
        std::erase_if(list, [](const OperatorAlert& alert) {
            return alert.title == recordingErrorTitle && alert.detail.starts_with(startFailurePrefix);
        });
    });
}

}  // namespace velmorant
