/*
 * Moves one running capture device between an idle session and a recording session, and reports on
 * both to main-thread listeners. A start first tries to take over the idle session's device;
 * failing that, it stops the monitor and begins from the stop's completion, checking the drive
 * before the recording session starts. A stop tries the same path backwards. Session callbacks
 * post through `hop_`, and steps that wait for a stop or for the writer compare `recordStarts_`
 * with an earlier count. The construction steps build on each other: recorders and bus must exist
 * before the sinks are connected.
 */
#include "recordingservice/RecordingService.h"

#include <stdexcept>

#include "audio/AudioMeterEngine.h"
#include "base/MainExecutor.h"
#include "capture/CaptureSession.h"
#include "capture/SwitcherDevice.h"
#include "diagnostics/AppLog.h"
#include "recording/RecordingEngine.h"
#include "recording/StorageMonitor.h"
#include "recordingservice/LiveMonitorSink.h"
#include "recordingservice/RecordingInputs.h"
#include "recordingservice/RecordingSettings.h"

namespace velmorant {

// The three raw pointers are checked before the constructor runs, because its initialisers already
// dereference the settings and the main executor. The constructor is private, so `make_shared`
// cannot reach it and plain `new` is used.
std::shared_ptr<RecordingService> RecordingService::create(Environment environment) {
    if (!environment.mainExecutor || !environment.settings || !environment.inputs)
        throw std::invalid_argument("RecordingService needs a main executor, its settings and its inputs");
    return std::shared_ptr<RecordingService>(new RecordingService(std::move(environment)));
}

RecordingService::RecordingService(Environment environment)
    : environment_(std::move(environment)),
      snapshot_(std::make_shared<const RecordingSnapshot>()),
      session_(CaptureSession::create()),
      idleSession_(CaptureSession::create()),
      meters_(std::make_shared<AudioMeterEngine>()),
      nominalInputs_(std::make_shared<LockBox<std::pair<RecordingCodec, CaptureFormat>>>(
          std::pair{environment_.settings->codec(), environment_.settings->nominalFormat()})),
      estimateInputs_(std::make_shared<LockBox<RecordingEstimate::Inputs>>()),
      hop_(*environment_.mainExecutor) {}

// After an explicit `shutdown()` this returns at once and does not stop the sessions, so an owner
// that shuts the service down itself calls `stopSessions()` before that.
RecordingService::~RecordingService() {
    if (shutDown_) return;
    stopSessions();
    shutdown();
}

// ---- Construction.

void RecordingService::makeRecorders() {
    const RecordingSettings& settings = *environment_.settings;
    recorder_ = RecordingEngine::create(settings.recordingConfiguration());
    inputRecorders_ = std::make_shared<InputRecorders>(session_, recorder_, settings.inputRecorderSettings(),
                                                       *environment_.mainExecutor);
    // The providers read copies and the recorder's statistics; they never wait for the main thread.
    StorageMonitorProviders providers;
    // Each provider owns a share of what it reads and captures no `this`, so the recorder and the
    // boxes stay alive for as long as the storage monitor keeps the providers.
    providers.writeRate = [recorder = recorder_] { return recorder->statistics().writeBytesPerSecond; };
    providers.droppedFrames = [recorder = recorder_] { return recorder->statistics().writerDropped; };
    providers.nominalRate = [box = nominalInputs_] {
        const auto [codec, format] = box->get();
        return double(estimatedBytesPerSecond(codec, format));
    };
    providers.estimateInputs = [box = estimateInputs_] { return box->get(); };
    const RecordingConfiguration configuration = settings.recordingConfiguration();
    storage_ = StorageMonitor::create(configuration.rootURL, configuration.minimumFreeBytes, std::move(providers));
}

// Runs before `connectSinks()` and `listen()`: the first connects the sink made here, the second
// passes `bus_` to the monitor's sink. Waveforms and gaps are set while no session knows the sink,
// because the sink reads them without a lock.
void RecordingService::attachProgram(std::shared_ptr<ProgramBus> bus, std::shared_ptr<MeterLevelStore> meters) {
    bus_ = std::move(bus);
    meters_->setOutput(std::move(meters));
    monitorSink_ = std::make_shared<LiveMonitorSink>(environment_.liveFrames, bus_, meters_);
    monitorSink_->setWaveforms(environment_.waveforms);
    monitorSink_->setGaps(environment_.gaps);
}

void RecordingService::connectSinks() {
    // The session has no device yet: nothing is delivered while the sinks are connected.
    connections_.add(session_->connect(monitorSink_));
    connections_.add(session_->connect(recorder_));
    connections_.add(session_->connectInputSink(inputRecorders_));
}

void RecordingService::startStorage() { storage_->start(); }

void RecordingService::listen() {
    // As in the session listeners below, the argument is copied into the posted task, because the
    // task runs later and cannot rely on the reference it was called with.
    connections_.add(inputRecorders_->connectChange([hop = hop_.handle(), this](const std::vector<InputRecorders::Recorded>& recorded) {
        hop.post([this, recorded] { recordedInputs_.emit(recorded); });
    }));
    connections_.add(session_->connectStateChange([hop = hop_.handle(), this](const CaptureState& state) {
        // The snapshot is published before the event is emitted, so a listener that reads
        // `snapshot()` finds the state it is being told about. The other listeners here that
        // change the snapshot keep the same order.
        hop.post([this, state] {
            publish([&](RecordingSnapshot& snapshot) { snapshot.captureState = state; });
            captureStates_.emit(state);
        });
    }));
    connections_.add(session_->connectSignalChange([hop = hop_.handle(), this](const SignalStatus& signal) {
        hop.post([this, signal] {
            publish([&](RecordingSnapshot& snapshot) { snapshot.signal = signal; });
            signals_.emit(signal);
        });
    }));

    // This sink is given no waveforms and no gaps, so what is only monitored leaves no entries in
    // the recording's stores. It shares the meters and the live store with the recording's sink.
    idleMonitorSink_ = std::make_shared<LiveMonitorSink>(environment_.liveFrames, bus_, meters_);
    connections_.add(idleSession_->connect(idleMonitorSink_));
    connections_.add(idleSession_->connectSeriesChange(
        [hop = hop_.handle(), this](const std::optional<RecordingSeries>& series, const std::shared_ptr<FrameTimeline>&) {
            // The monitor's series is only passed on: the snapshot's `series` is that of the
            // recording session.
            hop.post([this, series] { monitorSeries_.emit(series); });
        }));
    connections_.add(idleSession_->connectStateChange([hop = hop_.handle(), this](const CaptureState& state) {
        hop.post([this, state] {
            publish([&](RecordingSnapshot& snapshot) { snapshot.monitorState = state; });
            monitorStates_.emit(state);
        });
    }));
    connections_.add(idleSession_->connectSignalChange([hop = hop_.handle(), this](const SignalStatus& signal) {
        hop.post([this, signal] {
            publish([&](RecordingSnapshot& snapshot) { snapshot.monitorSignal = signal; });
            monitorSignals_.emit(signal);
        });
    }));

    connections_.add(session_->connectWarning([hop = hop_.handle(), this](const std::string& message) {
        hop.post([this, message] { warnings_.emit(message); });
    }));
    connections_.add(session_->connectSeriesChange(
        [hop = hop_.handle(), this](const std::optional<RecordingSeries>& series, const std::shared_ptr<FrameTimeline>&) {
            hop.post([this, series] {
                publish([&](RecordingSnapshot& snapshot) { snapshot.series = series; });
                series_.emit(series);
                // The new series' format, as its listeners made it the running one.
                applyNominalFormat();
            });
        }));

    for (Connection& connection : environment_.settings->connectChanges([this] {
             // Several changes in a row cost one task: of three that come before it runs, the
             // first posts it and the other two return here.
             if (settingsChanged_) return;
             settingsChanged_ = true;
             hop_.post([this] {
                 // Cleared before applying, so that a change made while the settings are being
                 // applied queues another task and is not lost.
                 settingsChanged_ = false;
                 applySettings();
             });
         }))
        settingsConnections_.add(std::move(connection));
    // What changed while the engines were made.
    applySettings();
}

// ---- The state and its events.

void RecordingService::publish(const std::function<void(RecordingSnapshot&)>& change) {
    // Readers on other threads may still hold the current snapshot, so a copy is changed and
    // published in its place. The monitor flag and the start count are filled in from the members
    // after `change`, which is why callers that only moved `idleSessionRunning_` pass an empty
    // change.
    auto next = std::make_shared<RecordingSnapshot>(*snapshot_.load());
    change(*next);
    next->monitorRunning = idleSessionRunning_;
    next->recordStarts = recordStarts_;
    std::shared_ptr<const RecordingSnapshot> published = std::move(next);
    snapshot_.publish(published);
    snapshots_.emit(published);
}

Connection RecordingService::connectSnapshot(std::function<void(const std::shared_ptr<const RecordingSnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}
Connection RecordingService::connectCaptureState(std::function<void(const CaptureState&)> listener) {
    return captureStates_.connect(std::move(listener));
}
Connection RecordingService::connectSignal(std::function<void(const SignalStatus&)> listener) {
    return signals_.connect(std::move(listener));
}
Connection RecordingService::connectWarning(std::function<void(const std::string&)> listener) {
    return warnings_.connect(std::move(listener));
}
Connection RecordingService::connectSeries(std::function<void(const std::optional<RecordingSeries>&)> listener) {
    return series_.connect(std::move(listener));
}
Connection RecordingService::connectMonitorState(std::function<void(const CaptureState&)> listener) {
    return monitorStates_.connect(std::move(listener));
}
Connection RecordingService::connectMonitorSignal(std::function<void(const SignalStatus&)> listener) {
    return monitorSignals_.connect(std::move(listener));
}
Connection RecordingService::connectMonitorSeries(std::function<void(const std::optional<RecordingSeries>&)> listener) {
    return monitorSeries_.connect(std::move(listener));
}
Connection RecordingService::connectRecordedInputs(
    std::function<void(const std::vector<InputRecorders::Recorded>&)> listener) {
    return recordedInputs_.connect(std::move(listener));
}
Connection RecordingService::connectAlert(std::function<void(const RecordingAlert&)> listener) {
    return alerts_.connect(std::move(listener));
}
Connection RecordingService::connectStarting(std::function<void(RecordingCodec)> listener) {
    return starting_.connect(std::move(listener));
}

// ---- The idle monitor.

void RecordingService::startMonitor() {
    const RecordingSettings& settings = *environment_.settings;
    RecordingInputs& inputs = *environment_.inputs;
    if (!settings.monitorInputsWhenIdle() || idleSessionRunning_) return;
    if (inputs.recording()) return;
    const auto selected = settings.selectedDeviceID();
    if (!selected) return;
    const CaptureConfiguration configuration = settings.captureConfiguration();
    std::shared_ptr<CaptureDevice> device = inputs.device(*selected);
    if (!device) {
        // With other inputs saved, a placeholder keeps input 1's place so they can be seen.
        if (!settings.hasSavedInputs()) return;
        device = inputs.placeholder(*selected);
    }
    idleSessionRunning_ = true;
    std::shared_ptr<CaptureDevice> running = device;
    if (inputs.needsSwitcher()) {
        // The switcher gets a copy of the pointer: when none can be made, `running` still names
        // the plain device and the monitor goes on with it alone.
        if (auto switcher = inputs.runSwitcherAround(device, configuration)) {
            // The monitor records nothing: the inputs' own pictures are not prepared for it.
            inputs.switcherRecordsInputs(false);
            running = std::move(switcher);
        }
    }
    idleSession_->start(running, configuration, settings.codec());
    publish([](RecordingSnapshot&) {});
    AppLog::shared().notice(LogCategory::capture, [] { return std::string("Showing the inputs (not recording)"); });
}

void RecordingService::stopMonitor(std::function<void()> then) {
    // The flag is false from here on, before the session has finished stopping, so a
    // `startMonitor()` called from `then` is not turned away by its own check.
    idleSessionRunning_ = false;
    publish([](RecordingSnapshot&) {});
    // Remembered now and compared in the task: if switcher A runs here and B has taken its place
    // by then, the pointers differ and B is kept.
    std::shared_ptr<CaptureDevice> remembered = environment_.inputs->runningSwitcher();
    idleSession_->stop([hop = hop_.handle(), this, remembered, then = std::move(then)] {
        hop.post([this, remembered, then] {
            // A switcher built meanwhile by someone else stays.
            if (remembered && remembered == environment_.inputs->runningSwitcher()) environment_.inputs->dropSwitcher();
            // The deck must not keep showing the stopped input's last picture.
            environment_.liveFrames->publish(std::nullopt);
            if (then) then();
        });
    });
}

void RecordingService::restartMonitor() {
    if (environment_.inputs->recording()) return;
    // The settings are read inside the closure, after the stop, so changes made while the session
    // was stopping still count.
    auto restart = [this] {
        const RecordingSettings& settings = *environment_.settings;
        if (settings.monitorInputsWhenIdle() && settings.selectedDeviceID())
            startMonitor();
        else
            environment_.inputs->showSavedInputs();
    };
    // The restart runs within the monitor's stop task, while the hop is open.
    if (idleSessionRunning_)
        stopMonitor(restart);
    else
        restart();
}

void RecordingService::stopMonitorForShutdown() {
    // Unlike `stopMonitor()`, this gives no completion: no snapshot is published, the switcher is
    // not let go here and the live store keeps its picture.
    idleSessionRunning_ = false;
    idleSession_->stop();
}

// ---- Starting a recording.

void RecordingService::startRecording(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) {
    // Counted at the request, even if the start is refused later, so that the waiting steps of an
    // earlier stop give up. They are not missed: `beginRecording` goes back to the monitor itself
    // when it fails.
    ++recordStarts_;
    RecordingInputs& inputs = *environment_.inputs;
    const bool needsSwitcher = inputs.needsSwitcher();
    // When a switcher is needed, only the one running now matches, compared by pointer. Otherwise
    // the identifier must agree and the device must not be a switcher itself. The closure holds
    // `inputs` by reference and is used only within the `takeOverMonitor` call.
    const auto matches = [&inputs, needsSwitcher, deviceID](const std::shared_ptr<CaptureDevice>& device) {
        if (needsSwitcher) {
            const std::shared_ptr<CaptureDevice> switcher = inputs.runningSwitcher();
            return switcher && device == switcher;
        }
        return device->info().id == deviceID && !std::dynamic_pointer_cast<SwitcherDevice>(device);
    };
    if (takeOverMonitor(configuration, matches)) return;
    if (idleSessionRunning_) {
        // Runs within the monitor's stop task, while the hop is open.
        stopMonitor([this, deviceID, configuration] { beginRecording(deviceID, configuration); });
    } else {
        beginRecording(deviceID, configuration);
    }
}

// True means the start has been dealt with, even when the drive refused it; false sends the caller
// on to stop the monitor, if it runs, and begin afresh. For example, a monitor that runs the
// chosen device in another configuration gives false before the drive is checked or `starting_` is
// emitted.
bool RecordingService::takeOverMonitor(const CaptureConfiguration& configuration, const Matches& matches) {
    if (!idleSessionRunning_) return false;
    const std::shared_ptr<CaptureDevice> device = idleSession_->device();
    if (!device || idleSession_->configuration() != configuration || !matches(device)) return false;
    // A refused drive leaves the monitor running; the refusal's alert says why.
    if (!prepareRecordingStart()) return true;
    environment_.inputs->switcherRecordsInputs(true);
    // Adopt first: the device is never without a session that takes its frames.
    session_->adoptRunning(device, configuration, environment_.settings->codec());
    idleSession_->handOver(session_);
    idleSessionRunning_ = false;
    publish([](RecordingSnapshot&) {});
    AppLog::shared().notice(LogCategory::capture, [] { return std::string("Recording takes over the running inputs"); });
    return true;
}

void RecordingService::beginRecording(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) {
    RecordingInputs& inputs = *environment_.inputs;
    // The device is looked up before `prepareRecordingStart()`, so a missing input begins no show
    // in the recorder. Both failures return to the monitor, which is not running at this point.
    std::shared_ptr<CaptureDevice> device = inputs.device(deviceID);
    if (!device) {
        alerts_.emit(RecordingAlert{RecordingAlert::Kind::inputMissing, deviceID, {}});
        startMonitor();
        return;
    }
    if (!prepareRecordingStart()) {
        startMonitor();
        return;
    }
    // Done whether or not a switcher is needed now, so that an old one does not stay the running
    // one beside a device that records alone.
    inputs.dropSwitcher();
    if (inputs.needsSwitcher()) {
        if (auto switcher = inputs.runSwitcherAround(device, configuration)) device = std::move(switcher);
    }
    session_->start(std::move(device), configuration, environment_.settings->codec());
}

bool RecordingService::prepareRecordingStart() {
    const RecordingSettings& settings = *environment_.settings;
    const RecordingConfiguration configuration = settings.recordingConfiguration();
    // An unavailable status is not final: the drive is probed on the spot, and the start is
    // refused only when the probe fails or reports a capacity below 1. A drive that has come back
    // since the last status can therefore be used at once.
    if (!storage_->status().isAvailable) {
        const auto probed = StorageMonitor::probe(configuration.rootURL);
        if (!probed || probed->capacity < 1) {
            alerts_.emit(RecordingAlert{RecordingAlert::Kind::driveUnavailable, {}, configuration.rootURL});
            return false;
        }
    }
    starting_.emit(settings.codec());
    recorder_->update(configuration);
    // The drive's watch judges by the minimum the recorder now keeps: a settings change that
    // reached the recorder here first would otherwise leave it on the old one for good.
    storage_->update(configuration.rootURL, configuration.minimumFreeBytes);
    // Comes last, so that the show begins with the configuration the recorder has just been given.
    recorder_->beginShow();
    return true;
}

void RecordingService::startRecordingWithoutInputOne() {
    ++recordStarts_;
    RecordingInputs& inputs = *environment_.inputs;
    // Only the running switcher matches here. A monitor that runs a plain device is stopped, and
    // the recording begins anew around a placeholder.
    const auto matches = [&inputs](const std::shared_ptr<CaptureDevice>& device) {
        const std::shared_ptr<CaptureDevice> switcher = inputs.runningSwitcher();
        return switcher && device == switcher;
    };
    if (takeOverMonitor(environment_.settings->captureConfiguration(), matches)) return;
    if (idleSessionRunning_) {
        stopMonitor([this] { beginRecordingWithoutInputOne(); });
    } else {
        beginRecordingWithoutInputOne();
    }
}

void RecordingService::beginRecordingWithoutInputOne() {
    const RecordingSettings& settings = *environment_.settings;
    RecordingInputs& inputs = *environment_.inputs;
    const auto selected = settings.selectedDeviceID();
    // The order of the two tests matters: without a chosen device the drive is not checked,
    // `starting_` is not emitted and no show is begun.
    if (!selected || !prepareRecordingStart()) {
        startMonitor();
        return;
    }
    const CaptureConfiguration configuration = settings.captureConfiguration();
    std::shared_ptr<CaptureDevice> device = inputs.placeholder(*selected);
    // If no switcher can be made, `device` is still the placeholder and the session starts with
    // that alone.
    if (auto switcher = inputs.runSwitcherAround(device, configuration)) device = std::move(switcher);
    alerts_.emit(RecordingAlert{RecordingAlert::Kind::recordingWithoutInputOne, *selected, {}});
    session_->start(std::move(device), configuration, settings.codec());
}

// ---- Stopping a recording.

bool RecordingService::stopRecording(std::function<void()> stopped) {
    // `stopped` is not run on this way out; the true result tells the caller that the inputs run
    // on.
    if (handBackToMonitor()) return true;
    const int64_t startCount = recordStarts_;
    session_->stop([hop = hop_.handle(), this, startCount, stopped = std::move(stopped)] {
        hop.post([this, startCount, stopped] {
            // Say the count was 3 at the stop: a start before this task makes it 4, and the task
            // neither restarts the monitor nor runs `stopped`. The count also catches a start
            // whose recording has already ended, which `recording()` alone would miss.
            if (recordStarts_ != startCount || environment_.inputs->recording()) return;
            startMonitor();
            if (stopped) stopped();
        });
    });
    environment_.inputs->dropSwitcher();
    return false;
}

bool RecordingService::handBackToMonitor() {
    const RecordingSettings& settings = *environment_.settings;
    // A monitor that already runs has a device of its own, so the recording's device must not be
    // handed to it.
    if (!settings.monitorInputsWhenIdle() || idleSessionRunning_) return false;
    const std::shared_ptr<CaptureDevice> device = session_->device();
    if (!device) return false;
    environment_.inputs->switcherRecordsInputs(false);
    // The monitor goes on in the configuration the recording used, not in one read anew from the
    // settings. The next start is compared with it: the same configuration can be taken over
    // directly, a changed one goes through a stop.
    idleSession_->adoptRunning(device, session_->configuration(), settings.codec());
    session_->handOver(idleSession_);
    idleSessionRunning_ = true;
    publish([](RecordingSnapshot&) {});
    AppLog::shared().notice(LogCategory::capture,
                            [] { return std::string("Recording stopped; the inputs keep running"); });
    return true;
}

// `startCount` is a reading of `recordStarts()` taken by the caller. The checks are made in the
// posted task and not in the recorder's callback, because the count and the inputs belong to the
// main thread. With a count of 2, a start in between makes it 3 and `then` is dropped without
// notice.
void RecordingService::whenWritten(int64_t startCount, bool unlessRecording, std::function<void()> then) {
    recorder_->whenWriterIdle([hop = hop_.handle(), this, startCount, unlessRecording, then = std::move(then)] {
        hop.post([this, startCount, unlessRecording, then] {
            if (recordStarts_ != startCount) return;
            if (unlessRecording && environment_.inputs->recording()) return;
            then();
        });
    });
}

// ---- Settings, meters and shutdown.

void RecordingService::applySettings() {
    const RecordingSettings& settings = *environment_.settings;
    // The recorders are null until `makeRecorders()` has run; before that, only the nominal format
    // is taken over.
    if (recorder_) {
        const RecordingConfiguration configuration = settings.recordingConfiguration();
        // Compared first, so that a change of an unrelated setting updates neither the recorder
        // nor the drive's watch.
        if (!(configuration == recorder_->configuration())) {
            recorder_->update(configuration);
            if (storage_) storage_->update(configuration.rootURL, configuration.minimumFreeBytes);
        }
    }
    if (inputRecorders_) {
        InputRecorders::Settings recorders = settings.inputRecorderSettings();
        if (!(recorders == inputRecorders_->settings())) inputRecorders_->update(std::move(recorders));
    }
    applyNominalFormat();
}

void RecordingService::applyNominalFormat() {
    // Set as one pair, so that the nominal rate is not worked out from a new codec and an old
    // format.
    nominalInputs_->set({environment_.settings->codec(), environment_.settings->nominalFormat()});
}

void RecordingService::resetMeters(int channelCount) { meters_->reset(channelCount); }

// Belongs before `shutdown()`, which clears the connections: a series that ended after that would
// no longer reach the recorders through them.
void RecordingService::stopSessions() {
    if (idleSession_) {
        idleSession_->stop();
        idleSession_->shutdown();
    }
    if (session_) {
        session_->stop();
        session_->shutdown();
    }
}

void RecordingService::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // The hop ends first, because queued tasks hold a bare `this` and would otherwise act on
    // engines that are shutting down. The connections go next, so that the sinks and recorders are
    // cut off from the sessions before they are shut down themselves.
    hop_.end();
    settingsConnections_.clear();
    connections_.clear();
    // The null checks let a partly built service be shut down: each of these objects exists only
    // once its construction step has run.
    if (monitorSink_) monitorSink_->shutdown();
    if (idleMonitorSink_) idleMonitorSink_->shutdown();
    if (inputRecorders_) inputRecorders_->shutdown();
    if (recorder_) recorder_->shutdown();
    if (storage_) storage_->shutdown();
}

}  // namespace velmorant
