// The switcher around input 1, kept by the switcher service: making the service and copying what
// it tells into the model, the calls the switcher side makes of the replay side, and the build
// with the replay input last. Main thread.
#include "app/AlertsModel.h"
#include "app/SwitchingState.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/VideoFrameStore.h"
#include "app/FollowSnapshots.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "engine/ModelSwitcherSettings.h"
#include "engine/Unowned.h"
#include "program/Switcher.h"
#include "recording/InputRecorders.h"
#include "settings/AppSettings.h"
#include "switcherservice/SwitcherService.h"
#include "audioservice/AudioMonitoringService.h"

namespace velmorant {

void EngineCoordinator::buildSwitcher() {
    switcherSide_.settings = std::make_unique<ModelSwitcherSettings>(model_);
    SwitcherService::Environment environment;
    environment.mainExecutor = environment_.mainExecutor;
    environment.scheduler = environment_.scheduler;
    environment.previewOutput = unowned(model_.previewBusFrameStore);
    environment.programBus = program_.programBus;
    environment.programClock = program_.programClock;
    environment.soloPlayer = monitoring_.service->headphonePlayer(AudioMonitoringService::HeadphonePlayer::solo);
    environment.busPlayers = monitoring_.service->busPlayers();
    environment.deviceList = [&deviceManager = model_.deviceManager] { return deviceManager.get(); };
    environment.settings = switcherSide_.settings.get();
    switcherSide_.service = SwitcherService::create(std::move(environment));
    SwitcherService& service = *switcherSide_.service;
    // All three are told on the main thread, within the service's own calls and tasks.
    switcherSide_.connections.add(
        service.connectState([this](const SwitcherState& published) { model_.switchingState.take(published); }));
    switcherSide_.connections.add(followAlerts(service, model_.alertsModel));
    switcherSide_.connections.add(service.connectMade([this](Switcher&) {
        audioMixerChanged();
        monitoring_.service->observeOutputs();
    }));
}

const std::shared_ptr<Switcher>& EngineCoordinator::runningSwitcher() const { return switcherSide_.service->current(); }

void EngineCoordinator::dropSwitcher() { switcherSide_.service->drop(); }

void EngineCoordinator::setSwitcherCalls(SwitcherCalls calls) { switcherSide_.calls = std::move(calls); }

EngineCoordinator::SwitcherCalls EngineCoordinator::switcherCalls() {
    SwitcherCalls calls = switcherSide_.calls;
    if (!calls.enterReplay) calls.enterReplay = [this] { enterReplay(); };
    if (!calls.play) calls.play = [this] { play(); };
    if (!calls.pause) calls.pause = [this] { pause(); };
    if (!calls.restartMonitor) calls.restartMonitor = [this] { restartMonitor(); };
    if (!calls.selectReplayAngle) calls.selectReplayAngle = [this](std::optional<Uuid> angle) { selectReplayAngle(angle); };
    if (!calls.endInput) calls.endInput = [this](const Uuid& input) { capture_.service->inputRecorders()->endInput(input); };
    if (!calls.resumeInput) calls.resumeInput = [this](const Uuid& input) { capture_.service->inputRecorders()->resumeInput(input); };
    return calls;
}

std::shared_ptr<Switcher> EngineCoordinator::makeSwitcher(std::shared_ptr<CaptureDevice> primary,
                                                          const CaptureConfiguration& configuration) {
    auto switcher = switcherSide_.service->makeSwitcher(std::move(primary), configuration);
    if (wantsReplayInput()) addReplayInput(*switcher);
    return switcher;
}

void EngineCoordinator::followOutputFormat() {
    connections_.add(model_.settings.switcherOutputFormat.connect(
        [this](const std::optional<CaptureFormat>&) { monitorTakesOutputFormat(); }));
}

void EngineCoordinator::monitorTakesOutputFormat() {
    // A running recording keeps its format; the stop hands its switcher back to the monitor,
    // and the capture state's change to idle asks here again.
    if (shutDown_ || recordingActive()) return;
    const std::shared_ptr<Switcher>& switcher = runningSwitcher();
    if (switcher && switcher->fixedOutputFormat() != model_.settings.switcherOutputFormat()) restartMonitor();
}

}  // namespace velmorant
