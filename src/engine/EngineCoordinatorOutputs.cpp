// The Program outputs beside the streams: the full-screen Program window, which follows its
// setting and the displays, the hardware playout card and the NDI sender. Each
// handler brings the running output in line with the settings by stopping it and starting a new
// one; a failure leaves the output off, shows why in the model and raises one critical alert.
// Outputs join the Program clock only after they started and leave it before they stop.
#include "app/AppState.h"
#include "app/OutputWindowFollower.h"
#include "base/MainExecutor.h"
#include "base/SerialQueue.h"
#include "devices/ndi/NDIProgramOutput.h"
#include "devices/ndi/NDIRuntime.h"
#include "devices/outputs/HardwareProgramOutput.h"
#include "devices/outputs/ProgramPlayout.h"
#include "diagnostics/AppLog.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/EngineCoordinator.h"
#include "engine/NDIOutputStatus.h"
#include "app/ProgramWindowControl.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"

#include <cmath>

namespace velmorant {

namespace {

/// More than this many frames per second apart, two rates differ.
constexpr double rateTolerance = 0.01;
constexpr const char* deviceQueueLabel = "com.torvanel.Velmorant.engine.playouts";

double framesPerSecond(const FrameRate& rate) { return double(rate.timescale) / double(rate.duration); }


}  // namespace

void EngineCoordinator::outputWindowChanged(bool atLaunch) { outputs_.windowFollower->outputWindowChanged(atLaunch); }

void EngineCoordinator::outputWindowScreensChanged() { outputs_.windowFollower->outputWindowScreensChanged(); }

void EngineCoordinator::buildOutputWindow() {
    // Without a window handed in there is no display to show Program on.
    if (!environment_.outputWindow) environment_.outputWindow = std::make_shared<NoProgramWindow>();
    outputs_.windowFollower = std::make_unique<OutputWindowFollower>(*environment_.outputWindow, state_.settings(),
                                                                     OutputWindowFollower::Hooks::forModel(state_));
}

void EngineCoordinator::stopHardwareOutput() {
    if (!outputs_.hardware) return;
    outputs_.hardwareTicks.disconnect();
    outputs_.hardware->stop();
    outputs_.hardware.reset();
    AppLog::shared().notice(LogCategory::app, [] { return std::string("Hardware output stopped"); });
}

void EngineCoordinator::hardwareOutputChanged() {
    stopHardwareOutput();
    const AppSettings& settings = state_.settings();
    const HardwareOutputSettings wanted = settings.hardwareOutput();
    if (!wanted.enabled) {
        state_.hardwareOutput.set({});
        return;
    }
    auto fail = [this](const std::string& message) {
        HardwareOutputStatus status;
        status.state = HardwareOutputStatus::State::failed;
        status.failure = message;
        state_.hardwareOutput.set(status);
        state_.alertsModel.post(OperatorAlert::Severity::critical, "Hardware output is off", message);
        AppLog::shared().error(LogCategory::app, [&] { return "Hardware output: " + message; });
    };
    if (!wanted.deviceID) return fail("Choose an output device in Settings \u203A Outputs.");
    HardwareOutputBackend* backend = environment_.hardwareOutputs.get();
    std::optional<HardwareOutputDevice> device;
    if (backend)
        for (const auto& candidate : backend->devices())
            if (candidate.id == *wanted.deviceID) {
                device = candidate;
                break;
            }
    std::shared_ptr<ProgramPlayout> playout = device ? backend->open(device->id) : nullptr;
    if (!playout)
        return fail("The output device is not connected. Connect it, then choose it again in Settings \u203A Outputs.");
    const auto modes = backend->modes(device->id, wanted.connection);
    const CaptureFormat programFormat = state_.engine().format.value_or(settings.captureConfiguration().format);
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
        return fail(device->name + " has no format for Program (" + programFormat.standardName() +
                    "). Choose a format in Settings \u203A Outputs.");
    const int64_t channels = CoordinatorConfiguration::outputAudioChannels(wanted.audioChannels, device->maxAudioChannels);
    // The output plays 10-bit only on modes that offer it.
    auto output = HardwareProgramOutput::create(std::move(playout), *mode, wanted.tenBit && mode->supportsTenBit,
                                                channels, device->name);
    try {
        output->start(wanted.connection);
    } catch (const std::exception& error) {
        output->shutdown();
        return fail(error.what());
    }
    outputs_.hardware = output;
    outputs_.hardwareTicks = program_.programClock->connect(output);
    state_.hardwareOutput.set(output->status());
}

void EngineCoordinator::hardwareOutputFollowsFormat(const CaptureFormat& format) {
    const HardwareOutputSettings wanted = state_.settings().hardwareOutput();
    // Only a running output in automatic mode follows Program's format.
    if (!wanted.enabled || wanted.modeID || !outputs_.hardware) return;
    const HardwareOutputMode& mode = outputs_.hardware->mode();
    const bool sameSize = mode.width == format.width && mode.height == format.height;
    const bool sameRate = std::abs(framesPerSecond(mode.frameRate) - framesPerSecond(format.frameRate)) <= rateTolerance;
    if (!sameSize || !sameRate) hardwareOutputChanged();
}

void EngineCoordinator::refreshHardwareOutputDevices() {
    // Asking the driver can take a while: the list is gathered off the main thread and written
    // by one main-thread task, only when it differs (order included) from the model's.
    if (!listings_.deviceQueue)
        listings_.deviceQueue = std::make_shared<SerialQueue>(deviceQueueLabel, SerialQueue::Priority::userInitiated);
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    listings_.deviceQueue->async([backend = environment_.hardwareOutputs, alive, main] {
        // Without a playout family there is nothing to list.
        HardwareOutputDeviceList devices = backend ? backend->devices() : HardwareOutputDeviceList{};
        main->post([alive, devices = std::move(devices)]() mutable {
            const auto self = alive.lock();
            if (!self || (*self)->state_.hardwareOutputDevices() == devices) return;
            (*self)->state_.hardwareOutputDevices.set(std::move(devices));
        });
    });
}

void EngineCoordinator::stopNDIOutput() {
    if (!outputs_.ndi) return;
    outputs_.ndiTicks.disconnect();
    outputs_.ndi->stop();
    outputs_.ndi.reset();
}

void EngineCoordinator::ndiOutputChanged() {
    stopNDIOutput();
    const NDIOutputSettings wanted = state_.settings().ndiOutput();
    if (!wanted.enabled) {
        state_.ndiOutput.set({});
        return;
    }
    std::shared_ptr<NDIProgramOutput> output = NDIProgramOutput::create(CoordinatorConfiguration::ndiSenderName(wanted.name));
    if (!output) {
        const std::string reason = NDIRuntime::unavailableReason();
        NDIOutputStatus status;
        status.state = OutputState::failed(reason);
        state_.ndiOutput.set(status);
        state_.alertsModel.post(OperatorAlert::Severity::critical, "NDI output is off", reason);
        return;
    }
    outputs_.ndi = output;
    outputs_.ndiTicks = program_.programClock->connect(output);
    state_.ndiOutput.set(ndiOutputStatus(output->status()));
}


}  // namespace velmorant
