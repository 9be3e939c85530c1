#include "ui/tiles/model/InputsBarRules.h"

#include <algorithm>

#include "app/AppState.h"
#include "program/SwitcherInputSetting.h"
#include "settings/AppSettings.h"
#include "settings/RunMode.h"
#include "ui/tiles/model/InputTileSize.h"

namespace velmorant {

namespace {

bool monitorOnly(const EngineStatus& engine) { return engine.monitorState.isActive() && !engine.captureState.isActive(); }

}  // namespace

std::shared_ptr<VideoFrameStore> InputsBarRules::store(AppState& state, const SwitcherInputState& input) {
    if (auto store = state.switcherFrameStore(input.id)) return store;
    if (input.id != SwitcherInputSetting::primaryID) return nullptr;
    const EngineStatus& engine = state.engine();
    if (engine.captureState.isActive() || monitorOnly(engine))
        // The model owns its live store for its whole life: share it without owning it.
        return std::shared_ptr<VideoFrameStore>(std::shared_ptr<void>(), &state.liveFrameStore);
    return nullptr;
}

bool InputsBarRules::hasSignal(const AppState& state, const SwitcherInputState& input) {
    if (state.switcherDeviceRuns()) return input.hasSignal;
    if (input.id != SwitcherInputSetting::primaryID) return false;
    const EngineStatus& engine = state.engine();
    return (monitorOnly(engine) ? engine.monitorSignal : engine.signal).isLocked();
}

InputTileValues InputsBarRules::values(AppState& state, const SwitcherInputState& input, double barHeight) {
    const SwitcherState& switcher = state.switcher();
    const EngineStatus& engine = state.engine();
    const auto recorded = state.settings().recordedInputID();
    InputTileValues v;
    InputTileFacts& f = v.facts;
    f.input = input;
    f.isLive = switcher.liveID == input.id;
    f.isPreview = switcher.previewID == input.id && state.switcherCanSwitch();
    f.liveOnAir = state.switcherLiveIsOnAir();
    v.store = store(state, input);
    f.hasStore = v.store != nullptr;
    f.hasSignal = hasSignal(state, input);
    f.recording = engine.captureState.isActive();
    f.showsInputs = monitorOnly(engine);
    f.heard = state.switcherInputIsHeard(input);
    f.isRecorded = recorded == input.id;
    f.recordedInputChosen = recorded.has_value();
    const auto& angles = state.replayModel.replayAngles();
    v.angleRecording = std::any_of(angles.begin(), angles.end(), [&](const auto& a) { return a.inputID == input.id; });
    v.metering = state.switcherDeviceRuns();
    v.showInputMeters = state.settings().showInputMeters();
    v.mixApplies = state.switcherMixApplies();
    v.soloed = state.mediaModel.soloInputs().contains(input.id);
    if (!InputTileRules::isMediaInput(input) && !InputTileRules::isReplayInput(input))
        v.recordsForReplay = state.recordsForReplay(input.id);
    v.flatPicture = RunMode::current().snapshotRun;
    v.maxWidth = InputTileSizes::maxTileWidth(barHeight);
    v.corner = InputTileSizes::corner;
    return v;
}

}  // namespace velmorant
