// Devices that come and go, the estimate inputs of the recording drive, whether the show keeps
// this computer awake, and earlier coordinators of a test process.
#include <algorithm>

#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "app/SwitchingState.h"
#include "base/MainExecutor.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "capture/CaptureSession.h"
#include "capture/MockCaptureDevice.h"
#include "capture/MockCaptureProvider.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "switcherservice/MediaInputSources.h"
#include "engine/OnDutyActivity.h"
#include "program/ProgramClock.h"
#include "recording/RecordingDrives.h"
#include "recording/RecordingEngine.h"
#include "recording/SegmentIndex.h"
#include "recording/StorageMonitor.h"
#include "recordingservice/RecordingService.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {

namespace {

/// 30 s of status ticks between two measurements of the reclaimable bytes.
constexpr int64_t reclaimableRemeasureTicks = 600;

/// The coordinators of this test process, newest last, held weakly; main thread only.
std::vector<std::weak_ptr<EngineCoordinator*>>& testCoordinators() {
    static std::vector<std::weak_ptr<EngineCoordinator*>> coordinators;
    return coordinators;
}

}  // namespace

// ---- Device changes.

void EngineCoordinator::followMockFormat() {
    // The test pattern devices start in the stored format, then in each one the operator sets.
    const auto apply = [this](const CaptureFormat& format) {
        if (shutDown_ || !model_.mockProvider) return;
        if (auto device = model_.mockProvider->patternDevice()) device->setDefaultFormat(format);
        if (auto device = model_.mockProvider->secondPatternDevice()) device->setDefaultFormat(format);
    };
    apply(model_.settings.mockFormat());
    connections_.add(model_.settings.mockFormat.connect(apply));
}

void EngineCoordinator::devicesChanged(const std::vector<CaptureDeviceInfo>&) {
    if (shutDown_) return;
    switcherSide_.service->reconnectInputs();
    autoStartWhenListed();
    const EngineStatus engine = model_.recordingState.engine();
    const AppSettings& settings = model_.settings;
    auto present = [&](const CaptureDeviceID& id) -> std::shared_ptr<CaptureDevice> {
        return model_.deviceManager ? model_.deviceManager->device(id) : nullptr;
    };
    // While recording, capture owns the device and the monitor is left alone.
    if (!engine.captureState.isActive()) {
        bool resumed = false;
        if (capture_.service->idleSession()->state().kind() == CaptureState::Kind::reconnecting) {
            if (const auto selected = settings.selectedDeviceID()) {
                if (auto device = present(*selected)) {
                    capture_.service->idleSession()->resume(std::move(device));
                    resumed = true;
                }
            }
        }
        if (!resumed && !capture_.service->idleSessionRunning()) capture_.service->startMonitor();
    }
    // A recording that waits for its device resumes on it when the operator wants that.
    if (capture_.service->session()->state().kind() != CaptureState::Kind::reconnecting) return;
    if (!settings.resumeOnReconnect() || !engine.deviceID) return;
    if (auto device = present(*engine.deviceID)) capture_.service->session()->resume(std::move(device));
}

// ---- The status tick's part.

void EngineCoordinator::tickDuty(const EngineStatus& status) {
    duty_.onDuty->set(model_.streamingState.anyStreamActive() || status.captureState.isActive() ||
                      model_.calls.programIsOnAir());
    const std::shared_ptr<const SegmentIndex> index = capture_.service->recorder() ? capture_.service->recorder()->index() : nullptr;
    updateEstimateInputs(status, index.get());
}

void EngineCoordinator::setReclaimableMeasure(std::function<int64_t(const std::filesystem::path&)> measure) {
    duty_.measureReclaimable = std::move(measure);
}

void EngineCoordinator::updateEstimateInputs(const EngineStatus& status, const SegmentIndex* index) {
    const AppSettings& settings = model_.settings;
    const bool active = status.captureState.isActive();
    // The codec the running recording really uses wins over the settings'.
    const RecordingCodec codec = active ? status.codec : settings.codec();
    const CaptureFormat format = status.format ? *status.format : settings.mockFormat();

    RecordingEstimate::Inputs inputs;
    inputs.bytesPerSecond = double(estimatedBytesPerSecond(codec, format));
    // Program is recorded at the main codec and format; the inputs recorded on their own below
    // roll like the main buffer and do not grow with it.
    inputs.programBytesPerSecond = inputs.bytesPerSecond;
    const std::vector<SwitcherInputState>& switcherInputs = model_.switchingState.switcher().inputs;
    const auto inputCount = std::count_if(switcherInputs.begin(), switcherInputs.end(),
                                          [](const SwitcherInputState& input) { return input.deviceID != ReplayInputDevice::deviceID; });
    if (settings.recordInputs() && inputCount >= 2) {
        // Every input recorded on its own is taken to run at the main format.
        const auto recorded =
            std::count_if(switcherInputs.begin(), switcherInputs.end(), [&](const SwitcherInputState& input) {
                return !isMediaInput(input.deviceID) && input.deviceID != ReplayInputDevice::deviceID &&
                       input.failure != PlaceholderCaptureDevice::notConnected &&
                       model_.calls.recordsForReplay(input.id);
            });
        inputs.separateInputsBytesPerSecond =
            double(estimatedBytesPerSecond(settings.inputRecordingCodec(), format)) * double(recorded);
        inputs.bytesPerSecond += inputs.separateInputsBytesPerSecond;
    }
    inputs.bufferSeconds = settings.bufferDurationSeconds();
    inputs.recordsProgram = settings.recordProgramOutput();
    inputs.keepsEverything = settings.keepWholeRecording();

    const std::filesystem::path root = settings.recordingRootURL();
    measureReclaimableIfDue(root, active);
    if (duty_.reclaimable && duty_.reclaimable->first == root) inputs.reclaimableBytes = duty_.reclaimable->second;

    if (active) {
        if (index)
            for (const RecordingSegment& segment : index->segments) inputs.currentISOBytes += segment.byteSize;
        inputs.bufferHeldSeconds = status.bufferHeldSeconds();
        // Once some footage is held, what it really weighs says how fast Program grows better
        // than the codec's nominal rate: simple pictures compress far below it.
        if (const double held = inputs.bufferHeldSeconds.value_or(0);
            held >= RecordingEstimate::measuredAfterSeconds && inputs.currentISOBytes > 0)
            inputs.programBytesPerSecond = double(inputs.currentISOBytes) / held;
    }
    capture_.service->setEstimateInputs(inputs);
}

void EngineCoordinator::measureReclaimableIfDue(const std::filesystem::path& root, bool active) {
    // While recording, the last figure for the same root stays in use.
    if (active || duty_.reclaimableMeasuring) return;
    const bool due =
        !duty_.reclaimableMeasuredTick || status_.tickCount - *duty_.reclaimableMeasuredTick >= reclaimableRemeasureTicks;
    if (duty_.reclaimable && duty_.reclaimable->first == root && !due) return;
    duty_.reclaimableMeasuring = true;
    duty_.reclaimableMeasuredTick = status_.tickCount;
    if (!duty_.measureQueue)
        duty_.measureQueue = std::make_shared<SerialQueue>(std::string(RunMode::builtAppID()) + ".reclaimable",
                                                           SerialQueue::Priority::utility);
    auto measure = duty_.measureReclaimable;
    if (!measure)
        measure = [](const std::filesystem::path& folder) { return RecordingDrives::reclaimableBytes(folder).bytes; };
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    duty_.measureQueue->async([measure = std::move(measure), root, alive, main] {
        const int64_t bytes = measure(root);
        main->post([alive, root, bytes] {
            auto self = alive.lock();
            if (!self) return;
            EngineCoordinator& coordinator = **self;
            coordinator.duty_.reclaimableMeasuring = false;
            // A figure for a root that is no longer the recording root is dropped.
            if (coordinator.model_.settings.recordingRootURL() == root) coordinator.duty_.reclaimable = {{root, bytes}};
        });
    });
}

// ---- Earlier coordinators of a test process.

void EngineCoordinator::quietEarlierTestCoordinators() {
    std::vector<std::weak_ptr<EngineCoordinator*>>& coordinators = testCoordinators();
    for (const std::weak_ptr<EngineCoordinator*>& earlier : coordinators) {
        auto held = earlier.lock();
        if (held && *held && *held != this) (*held)->retireAsEarlierCoordinator();
    }
    coordinators.assign(1, alive_);
}

void EngineCoordinator::retireAsEarlierCoordinator() {
    status_.timer.reset();
    listings_.tallyTimer.reset();
    duty_.onDuty->retire();
    program_.programClock->stop();
    capture_.service->storage()->shutdown();
}

}  // namespace velmorant
