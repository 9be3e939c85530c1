// The switcher while the system runs: adding an input (moving a running input 1 into a new
// switcher without stopping it when it ran alone), Preview, cuts, the T-bar, a media input's
// changed options and the recorded input, through the switcher service. Every operation does
// nothing while there is no switcher, except adding an input. Main thread.
#include "app/AlertsModel.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/CaptureSession.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "settings/AppSettings.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {

void EngineCoordinator::switcherAddInput(const SwitcherInputSetting& input) {
    const AppSettings& settings = model_.settings;
    SwitcherService& service = *switcherSide_.service;
    if (const std::shared_ptr<Switcher>& running = service.current()) {
        if (recordingActive() || capture_.service->idleSessionRunning()) service.addSaved(input, *running);
        return;
    }
    if (recordingActive()) {
        // Input 1 records alone: the session moves its running device into a new switcher.
        auto fresh = service.newSwitcher();
        if (!capture_.service->session()->adoptIntoSwitcher(fresh, SwitcherInputSetting::primaryID, service.primaryInputName())) {
            model_.alertsModel.post(OperatorAlert::Severity::info, input.name + " joins when recording restarts",
                                    "Stop and start recording to switch to it now.");
            return;
        }
        fresh->setRecordsInputs(settings.recordInputs());
        fresh->setRecordedInputID(settings.recordedInputID());
        adoptedSwitcherTakesInput(fresh, input);
        const auto& selected = settings.selectedDeviceID();
        const auto info = selected && model_.deviceManager ? model_.deviceManager->info(*selected) : std::nullopt;
        if (info && info->maxAudioChannels == 0)
            model_.alertsModel.post(OperatorAlert::Severity::info, "This recording has no sound track",
                                    info->name + " has no audio, so the recording started without sound. Sound from " +
                                        input.name + " is recorded from the next recording on.");
        return;
    }
    if (!capture_.service->idleSessionRunning()) return;  // the next start builds the switcher with it
    auto fresh = service.newSwitcher();
    if (!capture_.service->idleSession()->adoptIntoSwitcher(fresh, SwitcherInputSetting::primaryID, service.primaryInputName())) {
        // A full build from the settings brings the new input in.
        switcherCalls().restartMonitor();
        return;
    }
    fresh->setFixedOutputFormat(settings.switcherOutputFormat());
    fresh->setRecordsInputs(false);
    adoptedSwitcherTakesInput(fresh, input);
}

void EngineCoordinator::adoptedSwitcherTakesInput(const std::shared_ptr<Switcher>& switcher,
                                                  const SwitcherInputSetting& input) {
    switcherSide_.service->adopt(switcher, input);
    syncReplayInput();
}

void EngineCoordinator::switcherPreview(const Uuid& input) { switcherSide_.service->preview(input); }

void EngineCoordinator::switcherCut(std::optional<Uuid> to) { switcherSide_.service->cut(to); }

void EngineCoordinator::switcherSetManualPosition(double position) { switcherSide_.service->setManualPosition(position); }

void EngineCoordinator::switcherReleaseManualTransition(double seconds) {
    switcherSide_.service->releaseManualTransition(seconds);
}

void EngineCoordinator::recordedInputChanged() { switcherSide_.service->recordedInputChanged(); }

void EngineCoordinator::mediaInputOptionsChanged(const Uuid& sourceID) {
    switcherSide_.service->mediaInputOptionsChanged(sourceID);
}

}  // namespace velmorant
