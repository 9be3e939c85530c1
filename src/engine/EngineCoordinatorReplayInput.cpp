// Replay as a switcher input ("Vazaro") and the camera angles: the replay input is present while
// the delay is off and there is footage, going live starts replay and leaving Live pauses it; the
// input recorders skip the inputs not picked for replay, and the replay angle moves on when its
// input stops being recorded. Main thread; the replay input's hooks only post main-thread tasks.
#include <set>

#include "app/ReplayState.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "program/SwitcherState.h"
#include "switcherservice/SwitcherService.h"
#include "recording/InputRecorders.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

namespace {

/// Replay pictures come in at 1080p59.94 8-bit 4:2:2 Rec. 709 whatever the recording's format
/// (the switcher converts), with stereo 32-bit sound and no format detection.
CaptureConfiguration replayInputConfiguration() {
    CaptureConfiguration configuration = CaptureConfiguration::standard();
    configuration.connection = CaptureConnection::virtual_;
    configuration.autoDetectFormat = false;
    configuration.audioChannels = 2;
    return configuration;
}

bool hasInput(const Switcher& switcher, const Uuid& id) {
    for (const auto& input : switcher.inputs())
        if (input->id == id) return true;
    return false;
}

}  // namespace

bool EngineCoordinator::wantsReplayInput() {
    if (model_.settings.programDelayEnabled()) return false;
    return recordingActive() || archive() != nullptr;
}

void EngineCoordinator::addReplayInput(Switcher& switcher) {
    if (hasInput(switcher, ReplayInputDevice::inputID)) return;
    try {
        switcher.addInput(replayTransport_->replayInput(), replayInputConfiguration(), "Vazaro", ReplayInputDevice::inputID);
    } catch (const std::exception& error) {
        AppLog::shared().warning(LogCategory::replay,
                                 [&] { return std::string("Vazaro input not added: ") + error.what(); });
        return;
    }
    switcher.setAudio(ReplayInputDevice::inputID, model_.settings.replayInputAudio());
}

void EngineCoordinator::syncReplayInput() {
    const std::shared_ptr<Switcher> switcher = runningSwitcher();
    if (!switcher) return;
    const bool has = hasInput(*switcher, ReplayInputDevice::inputID);
    const bool wanted = wantsReplayInput();
    if (has && !wanted) switcher->removeInput(ReplayInputDevice::inputID);
    else if (!has && wanted) addReplayInput(*switcher);
}

void EngineCoordinator::replayInputWentLive() {
    const SwitcherCalls calls = switcherCalls();
    if (model_.replayState.replay().mode == ProgramMode::live) calls.enterReplay();
    if (!model_.replayState.replay().isPlaying) calls.play();
}

void EngineCoordinator::takeReplayInputOffProgram() {
    const std::shared_ptr<Switcher>& switcher = runningSwitcher();
    if (!switcher) return;
    const SwitcherState shown = switcher->state();
    if (shown.liveID != ReplayInputDevice::inputID) return;
    // Replay has gone back to live, so the replay input would hold its last picture on air. The
    // cut that put it there moved the input Program had before it to Preview: that input comes
    // back, else input 1.
    Uuid back = SwitcherInputSetting::primaryID;
    if (shown.previewID && *shown.previewID != ReplayInputDevice::inputID && hasInput(*switcher, *shown.previewID))
        back = *shown.previewID;
    switcherService().cut(back);
}

void EngineCoordinator::replayPicksChanged() {
    const AppSettings& settings = model_.settings;
    // In input order, so that the recorders hear of the inputs in a stable order.
    std::vector<Uuid> picked;
    if (!settings.switcherPrimaryRecordsForReplay()) picked.push_back(SwitcherInputSetting::primaryID);
    for (const auto& saved : settings.switcherInputs())
        if (!saved.recordsForReplay) picked.push_back(saved.id);
    const std::unordered_set<Uuid> next(picked.begin(), picked.end());
    const std::unordered_set<Uuid> old = capture_.service->inputRecorders()->notRecorded();
    capture_.service->inputRecorders()->setNotRecorded(next);

    const SwitcherCalls calls = switcherCalls();
    for (const auto& id : picked) {
        if (old.contains(id)) continue;
        calls.endInput(id);
        if (model_.replayState.replayAngle() == id) replayAngleLeft(id);
    }
    const std::set<Uuid> resumed(old.begin(), old.end());
    for (const auto& id : resumed)
        if (!next.contains(id)) calls.resumeInput(id);
}

void EngineCoordinator::replayAngleLeft(const Uuid& angle) {
    if (model_.replayState.replayAngle() != angle) return;
    const SwitcherCalls calls = switcherCalls();
    if (model_.settings.replayIncludesProgram()) {
        calls.selectReplayAngle(std::nullopt);
        return;
    }
    for (const auto& choice : model_.calls.replayAngleChoices())
        if (choice.id != angle) {
            calls.selectReplayAngle(choice.id);
            return;
        }
    // No other angle: replay stays on this one.
}

void EngineCoordinator::chooseDefaultReplayAngle() {
    if (archive() || model_.replayState.replayAngle() || model_.settings.replayIncludesProgram()) return;
    const auto choices = model_.calls.replayAngleChoices();
    if (!choices.empty()) switcherCalls().selectReplayAngle(choices.front().id);
}

}  // namespace velmorant
