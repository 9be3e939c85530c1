/*
 * Runs the hardware and NDI outputs of Program and reports on them through snapshots and alerts. A
 * settings change passes through `applyLater` to an apply method, which stops what runs, reads the
 * settings afresh, starts a new output and connects it to the Program clock. Device lists are
 * gathered on a serial queue and come back through the hop. Each snapshot change goes through
 * `publish`, which copies the current value and replaces it. After an output has started, its
 * later state reaches the snapshot only when `publishStatus` is called, so the owner has to call
 * that repeatedly.
 */
#include "outputservice/OutputsService.h"

#include <cmath>

#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"
#include "devices/ndi/NDIRuntime.h"
#include "devices/outputs/HardwareProgramOutput.h"
#include "devices/outputs/ProgramPlayout.h"
#include "diagnostics/AppLog.h"
#include "outputservice/OutputsConfiguration.h"
#include "outputservice/OutputsSettings.h"
#include "program/ProgramClock.h"

namespace velmorant {

namespace {

/// More than this many frames per second apart, two rates differ.
constexpr double rateTolerance = 0.01;

}  // namespace

std::shared_ptr<OutputsService> OutputsService::create(Environment environment) {
    // The constructor is private, so `std::make_shared` can't reach it.
    std::shared_ptr<OutputsService> service(new OutputsService(std::move(environment)));
    service->followSettings();
    return service;
}

// The snapshot starts as a default value, not null, because `publish` copies the current one to
// make the next.
OutputsService::OutputsService(Environment environment)
    : environment_(std::move(environment)),
      snapshot_(std::make_shared<const OutputsSnapshot>()),
      hop_(*environment_.mainExecutor) {}

OutputsService::~OutputsService() { shutdown(); }

// The listeners hold a bare `this`, so their connections must end before the service does;
// `shutdown` clears them.
void OutputsService::followSettings() {
    OutputsSettings& settings = *environment_.settings;
    settingsConnections_.add(settings.connectHardwareOutput(
        [this] { applyLater(&OutputsService::hardwareChanged_, &OutputsService::applyHardwareOutput); }));
    settingsConnections_.add(settings.connectNDIOutput(
        [this] { applyLater(&OutputsService::ndiChanged_, &OutputsService::applyNDIOutput); }));
}

void OutputsService::applyLater(bool OutputsService::*wanted, void (OutputsService::*apply)()) {
    // A settings page writes a record and then asks for it to be applied: the request applies
    // it at once and this later task finds nothing left to do.
    if (shutDown_ || this->*wanted) return;
    // Three changes in a row post one task: the first sets the flag, the other two return at the
    // check above. The apply method clears the flag, whether it is called by the task or directly.
    this->*wanted = true;
    hop_.post([this, wanted, apply] {
        if (this->*wanted) (this->*apply)();
    });
}

Connection OutputsService::connectSnapshot(std::function<void(const std::shared_ptr<const OutputsSnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}

Connection OutputsService::connectAlert(std::function<void(const OutputsAlert&)> listener) {
    return alerts_.connect(std::move(listener));
}

void OutputsService::publish(const std::function<void(OutputsSnapshot&)>& change, Publication when) {
    const std::shared_ptr<const OutputsSnapshot> current = snapshot_.load();
    auto next = std::make_shared<OutputsSnapshot>(*current);
    change(*next);
    // Equality covers the whole snapshot, so a status read that finds nothing new wakes no
    // listener.
    if (when == Publication::whenChanged && *next == *current) return;
    std::shared_ptr<const OutputsSnapshot> published = std::move(next);
    // Stored before it is emitted, so a listener that calls `snapshot()` already gets the new
    // value.
    snapshot_.publish(published);
    snapshots_.emit(published);
}

void OutputsService::stopHardwareOutput() {
    if (!hardware_) return;
    // Off the clock first, so that no tick is sent to an output that is stopping.
    hardwareTicks_.disconnect();
    hardware_->stop();
    hardware_.reset();
    AppLog::shared().notice(LogCategory::app, [] { return std::string("Hardware output stopped"); });
}

// Reports a start that failed. It doesn't touch `hardware_`: the caller has already stopped the
// old output and has not stored a new one.
void OutputsService::failHardware(const std::string& message) {
    HardwareProgramOutputStatus status;
    status.state = HardwareProgramOutputStatus::State::failed;
    status.failure = message;
    // The snapshot goes out before the alert, so whoever hears the alert finds the failed state
    // and its reason there.
    publish([&](OutputsSnapshot& snapshot) { snapshot.hardware = status; });
    alerts_.emit(OutputsAlert{"Hardware output is off", message});
    AppLog::shared().error(LogCategory::app, [&] { return "Hardware output: " + message; });
}

void OutputsService::applyHardwareOutput() {
    // Cleared before the settings are read, so a change that arrives during this run can post
    // another application.
    hardwareChanged_ = false;
    if (shutDown_) return;
    // The old output goes before anything is checked, so every early return below leaves no
    // hardware output running.
    stopHardwareOutput();
    const OutputsSettings& settings = *environment_.settings;
    const HardwareOutputSettings wanted = settings.hardwareOutput();
    if (!wanted.enabled) {
        publish([](OutputsSnapshot& snapshot) { snapshot.hardware = {}; });
        return;
    }
    if (!wanted.deviceID) return failHardware("Choose an output device in Settings \u203A Outputs.");
    HardwareOutputBackend* backend = environment_.hardwareOutputs.get();
    std::optional<HardwareOutputDevice> device;
    if (backend)
        for (const auto& candidate : backend->devices())
            if (candidate.id == *wanted.deviceID) {
                device = candidate;
                break;
            }
    // One null check covers three cases: no backend, a chosen device that is not listed, and a
    // device that could not be opened. Past it, both `device` and `backend` are known to be set.
    std::shared_ptr<ProgramPlayout> playout = device ? backend->open(device->id) : nullptr;
    if (!playout)
        return failHardware(
            "The output device is not connected. Connect it, then choose it again in Settings \u203A Outputs.");
    const auto modes = backend->modes(device->id, wanted.connection);
    const CaptureFormat programFormat = settings.programFormat();
    std::optional<HardwareOutputMode> mode;
    if (wanted.modeID)
        for (const auto& candidate : modes)
            if (candidate.modeID == *wanted.modeID) {
                mode = candidate;
                break;
            }
    // A saved mode the device no longer lists is replaced by the best match, silently.
    if (!mode) mode = HardwareOutputMode::matching(programFormat, modes);
    if (!mode)
        return failHardware(device->name + " has no format for Program (" + programFormat.standardName() +
                            "). Choose a format in Settings \u203A Outputs.");
    const int64_t channels = OutputsConfiguration::outputAudioChannels(wanted.audioChannels, device->maxAudioChannels);
    // The output plays 10-bit only on modes that offer it.
    auto output = HardwareProgramOutput::create(std::move(playout), *mode, wanted.tenBit && mode->supportsTenBit,
                                                channels, device->name);
    // An output whose start throws is shut down here and dropped, without having been stored in
    // `hardware_` or connected to the clock.
    try {
        output->start(wanted.connection);
    } catch (const std::exception& error) {
        output->shutdown();
        return failHardware(error.what());
    }
    // Stored only once it has started, so `hardwareOutput()` doesn't hand out an output that
    // failed to start.
    hardware_ = output;
    hardwareTicks_ = environment_.programClock->connect(output);
    const HardwareProgramOutputStatus status = output->status();
    publish([&](OutputsSnapshot& snapshot) { snapshot.hardware = status; });
}

// `format` serves only for the comparison. The restart reads `programFormat()` from the settings,
// so these must already give the new format when this is called.
void OutputsService::followProgramFormat(const CaptureFormat& format) {
    const HardwareOutputSettings wanted = environment_.settings->hardwareOutput();
    // Only a running output in automatic mode follows Program's format.
    if (!wanted.enabled || wanted.modeID || !hardware_) return;
    const HardwareOutputMode& mode = hardware_->mode();
    const bool sameSize = mode.width == format.width && mode.height == format.height;
    // Rates of 29.97 and 30 are 0.03 apart and cause a restart; 30000/1001 and 29.97 differ by far
    // less than the tolerance and count as the same.
    const bool sameRate = std::abs(mode.frameRate.fps() - format.frameRate.fps()) <= rateTolerance;
    if (!sameSize || !sameRate) applyHardwareOutput();
}

void OutputsService::stopNDIOutput() {
    if (!ndi_) return;
    ndiTicks_.disconnect();
    ndi_->stop();
    ndi_.reset();
}

void OutputsService::applyNDIOutput() {
    ndiChanged_ = false;
    if (shutDown_) return;
    // As with the hardware output, the old sender is gone before the settings are looked at, so a
    // disabled or failed one leaves none behind.
    stopNDIOutput();
    const NDIOutputSettings wanted = environment_.settings->ndiOutput();
    if (!wanted.enabled) {
        publish([](OutputsSnapshot& snapshot) { snapshot.ndi = {}; });
        return;
    }
    std::shared_ptr<NDIProgramOutput> output = NDIProgramOutput::create(OutputsConfiguration::ndiSenderName(wanted.name));
    // A null output is the only sign of failure here, so the reason shown to the operator is asked
    // of the runtime.
    if (!output) {
        NDIProgramOutput::Status status;
        status.state = NDIProgramOutput::Status::State::failed;
        status.failure = NDIRuntime::unavailableReason();
        publish([&](OutputsSnapshot& snapshot) { snapshot.ndi = status; });
        alerts_.emit(OutputsAlert{"NDI output is off", status.failure});
        return;
    }
    ndi_ = output;
    ndiTicks_ = environment_.programClock->connect(output);
    const NDIProgramOutput::Status status = output->status();
    publish([&](OutputsSnapshot& snapshot) { snapshot.ndi = status; });
}

void OutputsService::refreshDevices() {
    if (shutDown_) return;
    // Asking the driver can take a while: the list is gathered off the main thread and brought
    // back by one main-thread task.
    if (!deviceQueue_) deviceQueue_ = std::make_shared<SerialQueue>(deviceQueueLabel, SerialQueue::Priority::userInitiated);
    // The closure takes its own copies of the backend and the hop handle, so the work on the queue
    // reads no member of the service; `this` is used only in the task that runs on the main
    // thread.
    deviceQueue_->async([this, backend = environment_.hardwareOutputs, hop = hop_.handle()] {
        // Without a playout family there is nothing to list.
        std::vector<HardwareOutputDevice> devices = backend ? backend->devices() : std::vector<HardwareOutputDevice>{};
        hop.post([this, devices = std::move(devices)]() mutable {
            publish([&](OutputsSnapshot& snapshot) { snapshot.devices = std::move(devices); });
        });
    });
}

void OutputsService::waitForDevices() {
    // Without a queue no listing was ever asked for, so there is nothing to wait for.
    if (deviceQueue_) deviceQueue_->drain();
}

void OutputsService::publishStatus(double now) {
    if (hardware_ && hardwareStatus_.isDue(now)) {
        hardwareStatus_.stamp(now);
        HardwareProgramOutputStatus status = hardware_->status();
        // The alert depends on the step from running to failed, so this check must come before the
        // publish below. Once the failed status is in the snapshot, the next read no longer finds
        // `running` there, and the loss is announced once. The failed output stays in `hardware_`
        // until it is stopped or applied again.
        if (status.state == HardwareProgramOutputStatus::State::failed &&
            snapshot_.load()->hardware.state == HardwareProgramOutputStatus::State::running)
            alerts_.emit(OutputsAlert{"Hardware output lost", status.failure});
        publish([&](OutputsSnapshot& snapshot) { snapshot.hardware = std::move(status); }, Publication::whenChanged);
    }
    if (ndi_ && ndiStatus_.isDue(now)) {
        ndiStatus_.stamp(now);
        NDIProgramOutput::Status status = ndi_->status();
        // The NDI status is only shown: a change in it raises no alert here.
        publish([&](OutputsSnapshot& snapshot) { snapshot.ndi = std::move(status); }, Publication::whenChanged);
    }
}

void OutputsService::shutdown() {
    if (shutDown_) return;
    // Set first, so that whatever the steps below call back into finds the service closed and a
    // second call, such as the destructor's, returns at once.
    shutDown_ = true;
    // The hop and the settings' connections end before the outputs stop, so no waiting change can
    // start an output again.
    hop_.end();
    settingsConnections_.clear();
    stopHardwareOutput();
    stopNDIOutput();
    // A listing under way ends here; the list it posts finds the service shut down.
    if (deviceQueue_) deviceQueue_->drain();
    // The listeners go last. Stopping the outputs publishes nothing, so they hear no final
    // snapshot.
    snapshots_.disconnectAll();
    alerts_.disconnectAll();
}

}  // namespace velmorant
