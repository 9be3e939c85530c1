/*
 * Gathers from the model's parts what one tile shows. The short `values` overload looks up the
 * picture store and the on-air flag, then hands them to the long one, which fills in the facts and
 * looks. `store` and `hasSignal` both ask the switcher first and fall back to the engine for the
 * primary input alone. The result is a snapshot, so a change in the model shows only after another
 * call.
 */
#include "ui/tiles/model/InputsBarRules.h"

#include <algorithm>

#include "app/MediaModel.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "capture/VideoFrameStore.h"
#include "program/SwitcherInputSetting.h"
#include "settings/AppSettings.h"
#include "settings/RunMode.h"
#include "ui/tiles/model/InputTileSize.h"

namespace velmorant {

namespace {

// Capture outranks the monitor, so a tile's `recording` and `showsInputs` are never both true.
bool monitorOnly(const EngineStatus& engine) { return engine.monitorState.isActive() && !engine.captureState.isActive(); }

}  // namespace

std::shared_ptr<VideoFrameStore> InputsBarRules::store(const SwitcherQueries& queries, const RecordingState& recording,
                                                       VideoFrameStore& live, const SwitcherInputState& input) {
    // The switcher's store wins for the primary input too; the engine's picture is only its
    // fallback.
    if (auto store = queries.switcherFrameStore(input.id)) return store;
    if (input.id != SwitcherInputSetting::primaryID) return nullptr;
    const EngineStatus& engine = recording.engine();
    // The pointer made here has no owner but a real address, so it compares unequal to null and
    // `hasStore` comes out true. It keeps nothing alive: whoever holds it must let go before the
    // live store is destroyed.
    if (engine.captureState.isActive() || monitorOnly(engine))
        // The model owns its live store for its whole life: share it without owning it.
        return std::shared_ptr<VideoFrameStore>(std::shared_ptr<void>(), &live);
    return nullptr;
}

bool InputsBarRules::hasSignal(const SwitcherQueries& queries, const RecordingState& recording,
                               const SwitcherInputState& input) {
    if (queries.switcherDeviceRuns()) return input.hasSignal;
    if (input.id != SwitcherInputSetting::primaryID) return false;
    const EngineStatus& engine = recording.engine();
    // Monitor and capture report their signals separately, so the flag has to come from the one
    // that is running. With neither active, the capture's signal is read.
    return (monitorOnly(engine) ? engine.monitorSignal : engine.signal).isLocked();
}

InputTileValues InputsBarRules::values(const SwitcherQueries& queries, const SwitchingState& switching,
                                       const RecordingState& recording, const AppSettings& settings,
                                       const ReplayActionsModel& replay, const MediaModel& media, bool liveOnAir,
                                       std::shared_ptr<VideoFrameStore> store, const SwitcherInputState& input,
                                       double barHeight) {
    const SwitcherState& switcher = switching.switcher();
    const EngineStatus& engine = recording.engine();
    const auto recorded = settings.recordedInputID();
    InputTileValues v;
    InputTileFacts& f = v.facts;
    f.input = input;
    f.isLive = switcher.liveID == input.id;
    // With nothing to switch to, the previewed input is shown as an ordinary one.
    f.isPreview = switcher.previewID == input.id && switching.switcherCanSwitch();
    f.liveOnAir = liveOnAir;
    v.store = std::move(store);
    // Read from `v.store`, because the parameter is empty after the move above.
    f.hasStore = v.store != nullptr;
    f.hasSignal = hasSignal(queries, recording, input);
    f.recording = engine.captureState.isActive();
    f.showsInputs = monitorOnly(engine);
    f.heard = queries.switcherInputIsHeard(input);
    // An empty optional equals no ID, so with no input chosen this is false for every tile.
    f.isRecorded = recorded == input.id;
    f.recordedInputChosen = recorded.has_value();
    const auto& angles = replay.replayAngles();
    // An angle counts by being in the list; an empty list gives false.
    v.angleRecording = std::any_of(angles.begin(), angles.end(), [&](const auto& a) { return a.inputID == input.id; });
    v.metering = queries.switcherDeviceRuns();
    v.showInputMeters = settings.showInputMeters();
    v.mixApplies = queries.switcherMixApplies();
    v.soloed = media.soloInputs().contains(input.id);
    // Media and replay inputs keep the optional empty, which makes `InputTileBadges::angleControl`
    // give them a dot or nothing instead of a button.
    if (!InputTileRules::isMediaInput(input) && !InputTileRules::isReplayInput(input))
        v.recordsForReplay = SwitchingState::recordsForReplay(settings, input.id);
    v.flatPicture = RunMode::current().snapshotRun;
    v.maxWidth = InputTileSizes::maxTileWidth(barHeight);
    v.corner = InputTileSizes::corner;
    return v;
}

InputTileValues InputsBarRules::values(const TileReads& reads, const SwitcherInputState& input, double barHeight) {
    // The store is looked up anew on each call, so a tile picks up a switcher starting or stopping
    // at its next refresh.
    return values(reads.queries, reads.switching, reads.recording, reads.settings, reads.replay, reads.media,
                  reads.status.switcherLiveIsOnAir(), store(reads.queries, reads.recording, reads.live, input), input,
                  barHeight);
}

}  // namespace velmorant
