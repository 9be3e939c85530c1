// What the recording session's events change in the model: the capture state and its alerts,
// the device's warnings, and each new (or ended) recording series with the Program rate, the
// meters and the replay delay that follow from it. Main thread.
#include "app/AppState.h"
#include "format/AlertTitles.h"
#include "capture/TimeFormatter.h"
#include "engine/EngineCoordinator.h"
#include "outputservice/OutputsService.h"
#include "program/ProgramClock.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {

namespace {

constexpr std::string_view startFailurePrefix = "Recording could not start";

}  // namespace

void EngineCoordinator::captureStateChanged(const CaptureState& newState) {
    const bool wasActive = state_.engine().captureState.isActive();
    state_.engine.mutate([&](EngineStatus& status) { status.captureState = newState; });
    const bool isActive = newState.isActive();
    if (isActive && !wasActive) {
        // Capture is starting: the failures of earlier attempts are over.
        state_.alertsModel.alerts.mutate([](std::vector<OperatorAlert>& alerts) {
            std::erase_if(alerts, [](const OperatorAlert& alert) {
                return alert.title == "Recording error" && alert.detail.starts_with(startFailurePrefix);
            });
        });
    }
    // A drop-out of a running input is no change of recording; every other change of activity is.
    if (isActive != wasActive) syncReplayInput();
    switch (newState.kind()) {
    case CaptureState::Kind::reconnecting:
        state_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::inputDisconnected,
                                "Waiting for " + state_.engine().deviceName +
                                    " to reconnect. Recording resumes when it does.");
        break;
    case CaptureState::Kind::error:
        state_.alertsModel.post(OperatorAlert::Severity::critical, "Recording error", newState.message());
        if (runningSwitcher()) {
            dropSwitcher();
            state_.refreshSwitcherFromSettings();
        }
        break;
    case CaptureState::Kind::idle:
    case CaptureState::Kind::starting:
    case CaptureState::Kind::capturing:
        break;
    }
}

void EngineCoordinator::captureWarning(const std::string& message) {
    if (runningSwitcher())
        state_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::switcherInputProblem,
                                message + " Recording continues; cut to another input if it is Live.");
    else
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Waiting for the network input",
                                message + " Velmorant Vazaro keeps trying.");
}

void EngineCoordinator::seriesChanged(const std::optional<RecordingSeries>& series) {
    const auto previousFormat = state_.engine().format;
    state_.engine.mutate([&](EngineStatus& status) {
        status.seriesID = series ? std::optional(series->id) : std::nullopt;
        status.seriesStartDate = series ? std::optional(series->startDate) : std::nullopt;
        if (series) {
            status.format = series->format;
            status.frameRate = series->format.frameRate;
        }
        status.audioFormat = series ? series->audio : std::nullopt;
        if (!series) status.oldestFrame.reset();
    });
    if (series) {
        program_.programClock->setFrameRate(series->format.frameRate);
        if (previousFormat != series->format) outputs_.service->followProgramFormat(series->format);
        if (series->audio) {
            capture_.service->resetMeters(int(series->audio->channelCount));
            state_.meters.resetSeries(int(series->audio->channelCount));
        }
    }
    // The delay the operator set in seconds is kept and re-expressed at the new rate.
    state_.replay.mutate([&](ReplayStatus& replay) {
        replay.delayFrames = TimelineMath::delayFrames(replay.delaySeconds, state_.engine().frameRate);
    });
    if (!series) {
        leaveReplayAfterAnEvent();
        return;
    }
    buildReplayEngine(*series);
    syncReplayInput();
}

}  // namespace velmorant
