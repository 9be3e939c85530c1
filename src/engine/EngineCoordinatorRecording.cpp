// Recording input 1 and monitoring it while nothing records, as the coordinator sees it: the
// recording service runs both sessions; the coordinator closes a kept recording before a start,
// keeps the finished one after a stop, hands the service's events to the model's takes and joins
// the other domains to them (the switcher, the replay picks, the Program rate of the monitor's
// series).
#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/StatusPublication.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/StreamingState.h"
#include "app/SwitchingState.h"
#include "capture/VideoFrameStore.h"
#include "engine/EngineCoordinator.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "recordingservice/RecordingService.h"
#include "replayservice/ReplayTransportService.h"
#include "settings/AppSettings.h"

namespace velmorant {

bool EngineCoordinator::recordingActive() const { return model_.recordingState.engine().captureState.isActive(); }

void EngineCoordinator::connectRecording() {
    RecordingService& recording = *capture_.service;
    // Told on the main thread by the service; the connections end before the coordinator's
    // state goes, and after shutdown the sessions' late events change nothing.
    connections_.add(recording.connectRecordedInputs([this](const std::vector<InputRecorders::Recorded>& recorded) {
        if (!shutDown_) model_.replayModel.replayAngles.set(recorded);
    }));
    connections_.add(recording.connectCaptureState([this](const CaptureState& captureState) {
        if (!shutDown_) captureStateChanged(captureState);
    }));
    connections_.add(recording.connectSignal([this](const SignalStatus& signal) {
        if (!shutDown_) model_.recordingState.takeSignal(signal);
    }));
    connections_.add(recording.connectWarning([this](const std::string& message) {
        if (!shutDown_) captureWarning(message);
    }));
    connections_.add(recording.connectSeries([this](const std::optional<RecordingSeries>& series) {
        if (!shutDown_) seriesChanged(series);
    }));
    connections_.add(recording.connectMonitorSeries([this](const std::optional<RecordingSeries>& series) {
        // While a recording runs, its own series decides the Program rate.
        if (!shutDown_ && !recordingActive() && series) program_.programClock->setFrameRate(series->format.frameRate);
    }));
    connections_.add(recording.connectMonitorState([this](const CaptureState& captureState) {
        if (shutDown_) return;
        model_.recordingState.takeMonitorState(captureState);
        if (captureState.kind() == CaptureState::Kind::error && runningSwitcher() && !recordingActive()) {
            dropSwitcher();
            model_.calls.refreshSwitcherFromSettings();
        }
    }));
    connections_.add(recording.connectMonitorSignal([this](const SignalStatus& signal) {
        if (!shutDown_) model_.recordingState.takeMonitorSignal(signal);
    }));
    connections_.add(recording.connectAlert([this](const RecordingAlert& alert) {
        model_.alertsModel.take(alert, model_.recordingState.engine().deviceName);
    }));
    connections_.add(recording.connectStarting([this](RecordingCodec codec) {
        model_.recordingState.takeCodec(codec);
        replayPicksChanged();
    }));
}

// ---- The idle monitor.

void EngineCoordinator::restartMonitor() { capture_.service->restartMonitor(); }

// ---- Starting a recording.

void EngineCoordinator::startCapture(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) {
    status_.autoStartAwaits.reset();
    closeKeptRecordingForRecord();
    capture_.service->startRecording(deviceID, configuration);
}

void EngineCoordinator::startSwitcherWithoutInputOne() {
    status_.autoStartAwaits.reset();
    closeKeptRecordingForRecord();
    capture_.service->startRecordingWithoutInputOne();
}

void EngineCoordinator::closeKeptRecordingForRecord() {
    if (!capture_.keptRecordingURL) return;
    // A kept recording on Program or on the replay tile stays open and kept; any other closes.
    if (archive() && archive()->directory() == *capture_.keptRecordingURL) {
        if (program_.programBus->current() == ProgramSource::replay || model_.switchingState.replayTileOnAir()) return;
        capture_.keptRecordingURL.reset();
        if (archive()) {
            detachArchive();
            leaveReplay(false);
        }
        return;
    }
    capture_.keptRecordingURL.reset();
}

// ---- Stopping a recording.

void EngineCoordinator::stopCapture() {
    // A recording the operator stopped is not started again by a card listed later.
    status_.autoStartAwaits.reset();
    stopDelayChannel();
    replayTransport_->closeSoundFiles();
    RecordingService& recording = *capture_.service;
    const std::optional<std::filesystem::path> folder =
        recordingActive() ? capture_.service->recorder()->sessionDirectory() : std::nullopt;
    const int64_t startCount = recording.recordStarts();
    const bool keep = folder && model_.settings.keepRecordingAfterStop();
    // Keeps the finished recording open for replay once its files are complete, unless a new
    // recording started meanwhile.
    auto keepWhenWritten = [alive = std::weak_ptr<EngineCoordinator*>(alive_),
                            service = std::weak_ptr<RecordingService>(capture_.service), startCount,
                            folder](bool checkActive) {
        if (auto held = service.lock())
            held->whenWritten(startCount, checkActive, [alive, folder] {
                if (auto self = alive.lock()) (*self)->keepFinishedRecording(*folder);
            });
    };

    if (recording.stopRecording([keep, keepWhenWritten] {
            if (keep) keepWhenWritten(false);
        })) {
        if (keep) keepWhenWritten(true);
        clearLiveFigures();
        leaveReplayAfterAnEvent();
        syncReplayInput();
        return;
    }
    model_.calls.refreshSwitcherFromSettings();
    model_.liveFrameStore.publish(std::nullopt);
    if (!model_.streamingState.anyStreamActive() && !model_.calls.programIsOnAir())
        program_.programClock->clearPicture();
    clearLiveFigures();
    leaveReplayAfterAnEvent();
}

void EngineCoordinator::clearLiveFigures() {
    model_.recordingState.engine.mutate([](EngineStatus& status) {
        status.liveFrame.reset();
        status.oldestFrame.reset();
        status.hasFrames = false;
    });
    // The fast positions follow at once, not at the next tick.
    ClocksSnapshot clocks = model_.clocks.snapshot();
    StatusPublication::putLivePositions(clocks, model_.recordingState.engine());
    model_.clocks.apply(clocks);
}

}  // namespace velmorant
