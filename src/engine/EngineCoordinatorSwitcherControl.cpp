// The switcher while the system runs: adding an input (moving a running input 1 into a new
// switcher without stopping it when it ran alone), Preview, cuts, the T-bar, a media input's
// changed options and the recorded input. Every operation does nothing while there is no
// switcher, except adding an input. Main thread.
#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/CaptureSession.h"
#include "engine/EngineCoordinator.h"
#include "engine/MediaInputSources.h"
#include "media/MediaInputDevice.h"
#include "program/MediaInputOptions.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "settings/AppSettings.h"

namespace velmorant {

void EngineCoordinator::switcherAddInput(const SwitcherInputSetting& input) {
    const AppSettings& settings = state_.settings();
    if (capture_.switcher) {
        if (recordingActive() || idleSessionRunning()) addSaved(input, *capture_.switcher);
        return;
    }
    if (recordingActive()) {
        // Input 1 records alone: the session moves its running device into a new switcher.
        auto fresh = newSwitcher();
        if (!capture_.session->adoptIntoSwitcher(fresh, SwitcherInputSetting::primaryID, primaryInputName())) {
            state_.alertsModel.post(OperatorAlert::Severity::info, input.name + " joins when recording restarts",
                                    "Stop and start recording to switch to it now.");
            return;
        }
        fresh->setRecordsInputs(settings.recordInputs());
        fresh->setRecordedInputID(settings.recordedInputID());
        adoptedSwitcherTakesInput(fresh, input);
        const auto& selected = settings.selectedDeviceID();
        const auto info = selected && state_.deviceManager ? state_.deviceManager->info(*selected) : std::nullopt;
        if (info && info->maxAudioChannels == 0)
            state_.alertsModel.post(OperatorAlert::Severity::info, "This recording has no sound track",
                                    info->name + " has no audio, so the recording started without sound. Sound from " +
                                        input.name + " is recorded from the next recording on.");
        return;
    }
    if (!idleSessionRunning()) return;  // the next start builds the switcher with it
    auto fresh = newSwitcher();
    if (!capture_.idleSession->adoptIntoSwitcher(fresh, SwitcherInputSetting::primaryID, primaryInputName())) {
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
    switcher->setAudio(SwitcherInputSetting::primaryID, state_.settings().switcherPrimaryAudio());
    capture_.switcher = switcher;
    addSaved(input, *switcher);
    state_.switcher.set(switcher->state());
    syncReplayInput();
}

void EngineCoordinator::switcherPreview(const Uuid& input) {
    // The switcher publishes its state when the Preview changed.
    if (capture_.switcher) capture_.switcher->setPreview(input);
}

void EngineCoordinator::switcherCut(std::optional<Uuid> to) {
    if (!capture_.switcher) return;
    if (to) capture_.switcher->cutTo(*to);
    else capture_.switcher->cut();
}

void EngineCoordinator::switcherSetManualPosition(double position) {
    if (!capture_.switcher) return;
    // Below 0 and not a number give 0, above 1 (infinity too) gives 1.
    capture_.switcher->setManualPosition(std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0));
}

void EngineCoordinator::switcherReleaseManualTransition(double seconds) {
    if (capture_.switcher) capture_.switcher->releaseManualTransition(seconds);
}

void EngineCoordinator::recordedInputChanged() {
    if (capture_.switcher) capture_.switcher->setRecordedInputID(state_.settings().recordedInputID());
}

void EngineCoordinator::mediaInputOptionsChanged(const Uuid& sourceID) {
    const auto found = switcherSide_.mediaInputDevices.find(sourceID);
    if (found == switcherSide_.mediaInputDevices.end()) return;
    MediaInputDevice& device = *found->second;
    const MediaInputOptions options = storedMediaInputOptions(sourceID);
    device.setAutoPlay(options.autoPlay);
    const bool loops = switcherSide_.mediaSources
                           ? mediaSourceLoops(sourceID, *switcherSide_.mediaSources, options)
                           : options.loops.value_or(false);
    MediaPlaylist playlist = device.playlist();
    playlist.loopAll = loops;
    device.setPlaylist(std::move(playlist));
    device.player()->setLoopAll(loops);
}

}  // namespace velmorant
