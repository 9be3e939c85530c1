// Recording input 1 and monitoring it while nothing records. The device of input 1 (or the
// switcher around it) belongs to exactly one of the two capture sessions at a time: the monitor
// session while idle, the recording session while recording. Starting a recording takes the
// monitor's running device over when it is the same device in the same configuration; stopping
// hands it back when the inputs should keep running. Every deferred step holds the coordinator
// weakly, and the stop's steps also check that no new start has happened since (`recordStarts`).
#include "app/AppState.h"
#include "base/MainExecutor.h"
#include "format/AlertTitles.h"
#include "capture/CaptureSession.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "program/Switcher.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recording/ArchivedRecording.h"
#include "engine/LiveMonitorSink.h"
#include "engine/MediaInputSources.h"
#include "engine/Unowned.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "program/SwitcherInputSetting.h"
#include "recording/RecordingEngine.h"
#include "recording/StorageMonitor.h"
#include "settings/AppSettings.h"

namespace velmorant {

// ---- Input 1 and the switcher.

std::shared_ptr<CaptureDevice> EngineCoordinator::inputOnePlaceholder(const CaptureDeviceID& id) const {
    std::string name = state_.engine().deviceName;
    for (const auto& input : state_.settings().switcherInputs())
        if (input.id == SwitcherInputSetting::primaryID) name = input.name;
    return std::make_shared<PlaceholderCaptureDevice>(id, std::move(name), "Not connected");
}

bool EngineCoordinator::recordingActive() const { return state_.engine().captureState.isActive(); }

// ---- The idle monitor.

void EngineCoordinator::wireMonitorSession() {
    capture_.idleMonitorSink =
        std::make_shared<LiveMonitorSink>(unowned(state_.liveFrameStore), program_.programBus, capture_.meters);
    connections_.add(capture_.idleSession->connect(capture_.idleMonitorSink));
    connections_.add(capture_.idleSession->connectSeriesChange(
        [hop = mainHop()](const std::optional<RecordingSeries>& series, const std::shared_ptr<FrameTimeline>&) {
            hop([series](EngineCoordinator& self) {
                // While a recording runs, its own series decides the Program rate.
                if (!self.recordingActive() && series) self.program_.programClock->setFrameRate(series->format.frameRate);
            });
        }));
    connections_.add(capture_.idleSession->connectStateChange([hop = mainHop()](const CaptureState& captureState) {
        hop([captureState](EngineCoordinator& self) {
            self.state_.engine.mutate([&](EngineStatus& status) { status.monitorState = captureState; });
            if (captureState.kind() == CaptureState::Kind::error && self.runningSwitcher() && !self.recordingActive()) {
                self.dropSwitcher();
                self.state_.refreshSwitcherFromSettings();
            }
        });
    }));
    connections_.add(capture_.idleSession->connectSignalChange([hop = mainHop()](const SignalStatus& signal) {
        hop([signal](EngineCoordinator& self) {
            self.state_.engine.mutate([&](EngineStatus& status) { status.monitorSignal = signal; });
        });
    }));
}

void EngineCoordinator::startMonitor() {
    const AppSettings& settings = state_.settings();
    if (!settings.monitorInputsWhenIdle() || capture_.idleSessionRunning) return;
    if (recordingActive()) return;
    const auto& selected = settings.selectedDeviceID();
    if (!selected) return;
    const CaptureConfiguration configuration = settings.captureConfiguration();
    std::shared_ptr<CaptureDevice> device = inputOneDevice(*selected);
    if (!device) {
        // With other inputs saved, a placeholder keeps input 1's place so they can be seen.
        if (settings.switcherInputs().empty()) return;
        device = inputOnePlaceholder(*selected);
    }
    capture_.idleSessionRunning = true;
    std::shared_ptr<CaptureDevice> running = device;
    if (inputOneNeedsSwitcher()) {
        if (auto switcher = makeSwitcher(device, configuration)) {
            holdSwitcher(switcher);
            running = std::move(switcher);
        }
    }
    capture_.idleSession->start(running, configuration, settings.codec());
    AppLog::shared().notice(LogCategory::capture, [] { return std::string("Showing the inputs (not recording)"); });
}

void EngineCoordinator::stopMonitor(std::function<void()> then) {
    capture_.idleSessionRunning = false;
    std::shared_ptr<SwitcherDevice> remembered = runningSwitcher();
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    capture_.idleSession->stop([alive, main, remembered, then = std::move(then)] {
        main->post([alive, remembered, then] {
            auto self = alive.lock();
            if (!self) return;
            EngineCoordinator& coordinator = **self;
            // A switcher built meanwhile by someone else stays.
            if (remembered && remembered == coordinator.runningSwitcher()) coordinator.dropSwitcher();
            // The deck must not keep showing the stopped input's last picture.
            coordinator.state_.liveFrameStore.publish(std::nullopt);
            if (then) then();
        });
    });
}

void EngineCoordinator::restartMonitor() {
    if (recordingActive()) return;
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    auto restart = [alive] {
        auto self = alive.lock();
        if (!self) return;
        EngineCoordinator& coordinator = **self;
        const AppSettings& settings = coordinator.state_.settings();
        if (settings.monitorInputsWhenIdle() && settings.selectedDeviceID())
            coordinator.startMonitor();
        else
            coordinator.state_.refreshSwitcherFromSettings();
    };
    if (capture_.idleSessionRunning)
        stopMonitor(restart);
    else
        restart();
}

// ---- Starting a recording.

void EngineCoordinator::startCapture(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) {
    ++capture_.recordStarts;
    closeKeptRecordingForRecord();
    const bool needsSwitcher = inputOneNeedsSwitcher();
    const auto matches = [this, needsSwitcher, deviceID](const std::shared_ptr<CaptureDevice>& device) {
        if (needsSwitcher) return runningSwitcher() && device == runningSwitcher();
        return device->info().id == deviceID && !std::dynamic_pointer_cast<SwitcherDevice>(device);
    };
    if (takeOverMonitor(configuration, matches)) return;
    if (capture_.idleSessionRunning) {
        std::weak_ptr<EngineCoordinator*> alive = alive_;
        stopMonitor([alive, deviceID, configuration] {
            if (auto self = alive.lock()) (*self)->beginRecording(deviceID, configuration);
        });
    } else {
        beginRecording(deviceID, configuration);
    }
}

bool EngineCoordinator::takeOverMonitor(const CaptureConfiguration& configuration,
                                        const std::function<bool(const std::shared_ptr<CaptureDevice>&)>& matches) {
    if (!capture_.idleSessionRunning) return false;
    const std::shared_ptr<CaptureDevice> device = capture_.idleSession->device();
    if (!device || capture_.idleSession->configuration() != configuration || !matches(device)) return false;
    // A refused drive leaves the monitor running; the refusal's alert says why.
    if (!prepareRecordingStart()) return true;
    const AppSettings& settings = state_.settings();
    // Adopt first: the device is never without a session that takes its frames.
    capture_.session->adoptRunning(device, configuration, settings.codec());
    capture_.idleSession->handOver(capture_.session);
    capture_.idleSessionRunning = false;
    AppLog::shared().notice(LogCategory::capture, [] { return std::string("Recording takes over the running inputs"); });
    return true;
}

void EngineCoordinator::beginRecording(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) {
    std::shared_ptr<CaptureDevice> device = inputOneDevice(deviceID);
    if (!device) {
        state_.alertsModel.post(OperatorAlert::Severity::warning,
                                isMediaInput(deviceID) ? "Missing from Media" : AlertTitles::deviceNotConnected,
                                state_.engine().deviceName);
        startMonitor();
        return;
    }
    if (!prepareRecordingStart()) {
        startMonitor();
        return;
    }
    dropSwitcher();
    if (inputOneNeedsSwitcher()) {
        if (auto switcher = makeSwitcher(device, configuration)) {
            holdSwitcher(switcher);
            device = std::move(switcher);
        }
    }
    capture_.session->start(std::move(device), configuration, state_.settings().codec());
}

bool EngineCoordinator::prepareRecordingStart() {
    const AppSettings& settings = state_.settings();
    const RecordingConfiguration configuration = recordingConfiguration(settings);
    if (!capture_.storage->status().isAvailable) {
        const auto probed = StorageMonitor::probe(configuration.rootURL);
        if (!probed || probed->capacity < 1) {
            state_.alertsModel.post(OperatorAlert::Severity::critical, AlertTitles::recordingDriveUnavailable,
                                    configuration.rootURL.string());
            return false;
        }
    }
    state_.engine.mutate([&](EngineStatus& status) { status.codec = settings.codec(); });
    replayPicksChanged();
    capture_.recorder->update(configuration);
    capture_.recorder->beginShow();
    return true;
}

void EngineCoordinator::closeKeptRecordingForRecord() {
    if (!capture_.keptRecordingURL) return;
    // A kept recording on Program or on the replay tile stays open and kept; any other closes.
    if (archive() && archive()->directory() == *capture_.keptRecordingURL) {
        if (program_.programBus->current() == ProgramSource::replay || state_.replayTileOnAir()) return;
        capture_.keptRecordingURL.reset();
        if (archive()) {
            detachArchive();
            leaveReplay(false);
        }
        return;
    }
    capture_.keptRecordingURL.reset();
}

void EngineCoordinator::startSwitcherWithoutInputOne() {
    ++capture_.recordStarts;
    closeKeptRecordingForRecord();
    const auto matches = [this](const std::shared_ptr<CaptureDevice>& device) {
        return runningSwitcher() && device == runningSwitcher();
    };
    if (takeOverMonitor(state_.settings().captureConfiguration(), matches)) return;
    if (capture_.idleSessionRunning) {
        std::weak_ptr<EngineCoordinator*> alive = alive_;
        stopMonitor([alive] {
            if (auto self = alive.lock()) (*self)->beginSwitcherWithoutInputOne();
        });
    } else {
        beginSwitcherWithoutInputOne();
    }
}

void EngineCoordinator::beginSwitcherWithoutInputOne() {
    const AppSettings& settings = state_.settings();
    const auto selected = settings.selectedDeviceID();
    if (!selected || !prepareRecordingStart()) {
        startMonitor();
        return;
    }
    const CaptureConfiguration configuration = settings.captureConfiguration();
    std::shared_ptr<CaptureDevice> device = inputOnePlaceholder(*selected);
    if (auto switcher = makeSwitcher(device, configuration)) {
        holdSwitcher(switcher);
        device = std::move(switcher);
    }
    state_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::inputOneNotConnected,
                            "Recording the other inputs. Input 1 joins the switcher when it is plugged in.");
    capture_.session->start(std::move(device), configuration, settings.codec());
}

// ---- Stopping a recording.

void EngineCoordinator::stopCapture() {
    stopDelayChannel();
    const std::optional<std::filesystem::path> folder =
        recordingActive() ? capture_.recorder->sessionDirectory() : std::nullopt;
    const int64_t startCount = capture_.recordStarts;
    const bool keep = folder && state_.settings().keepRecordingAfterStop();
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    // Keeps the finished recording open for replay once its files are complete, unless a new
    // recording started meanwhile.
    auto keepWhenWritten = [alive, main, startCount, folder, recorder = capture_.recorder](bool checkActive) {
        recorder->whenWriterIdle([alive, main, startCount, folder, checkActive] {
            main->post([alive, startCount, folder, checkActive] {
                auto self = alive.lock();
                if (!self) return;
                EngineCoordinator& coordinator = **self;
                if (coordinator.capture_.recordStarts != startCount) return;
                if (checkActive && coordinator.recordingActive()) return;
                coordinator.keepFinishedRecording(*folder);
            });
        });
    };

    if (handBackToMonitor()) {
        if (keep) keepWhenWritten(true);
        clearLiveFigures();
        leaveReplayAfterAnEvent();
        syncReplayInput();
        return;
    }
    capture_.session->stop([alive, main, startCount, keep, keepWhenWritten] {
        main->post([alive, startCount, keep, keepWhenWritten] {
            auto self = alive.lock();
            if (!self) return;
            EngineCoordinator& coordinator = **self;
            if (coordinator.capture_.recordStarts != startCount || coordinator.recordingActive()) return;
            coordinator.startMonitor();
            if (keep) keepWhenWritten(false);
        });
    });
    dropSwitcher();
    state_.refreshSwitcherFromSettings();
    state_.liveFrameStore.publish(std::nullopt);
    if (!state_.anyStreamActive() && !state_.programIsOnAir()) program_.programClock->clearPicture();
    clearLiveFigures();
    leaveReplayAfterAnEvent();
}

bool EngineCoordinator::handBackToMonitor() {
    if (!state_.settings().monitorInputsWhenIdle() || capture_.idleSessionRunning) return false;
    const std::shared_ptr<CaptureDevice> device = capture_.session->device();
    if (!device) return false;
    capture_.idleSession->adoptRunning(device, capture_.session->configuration(), state_.settings().codec());
    capture_.session->handOver(capture_.idleSession);
    capture_.idleSessionRunning = true;
    AppLog::shared().notice(LogCategory::capture,
                            [] { return std::string("Recording stopped; the inputs keep running"); });
    return true;
}

void EngineCoordinator::clearLiveFigures() {
    state_.engine.mutate([](EngineStatus& status) {
        status.liveFrame.reset();
        status.oldestFrame.reset();
        status.hasFrames = false;
    });
}

}  // namespace velmorant
