/*
 * Gathers what the band and the Program chips depend on into one callback and one copied set of
 * values. watchBandModel takes the delay controls' connections and adds its own, all ending in the
 * same `changed`. programBusFeed pairs that watch with functions that read the model afresh at
 * each call and one that switches Program, so its user needs no access to the state itself.
 */
#include "ui/delay/BandModelWatch.h"

#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/BusButtonModel.h"

namespace velmorant {

std::vector<Connection> watchBandModel(AppState& state, const std::function<void()>& changed) {
    std::vector<Connection> connections = watchDelayModel(state, changed);
    // One handler serves signals of different value types: it drops the value, since whoever is
    // told reads the model again. It holds its own copy of `changed`, because the connections
    // outlast the reference passed in.
    const auto any = [changed](const auto&) { changed(); };
    AppSettings& s = state.settings();
    connections.push_back(state.switcher.connect(any));
    connections.push_back(state.deckFocus.connect(any));
    connections.push_back(state.mediaPreviewCue.connect(any));
    connections.push_back(state.media.connect(any));
    connections.push_back(state.mediaPreview.connect(any));
    connections.push_back(state.replay.connect(any));
    connections.push_back(state.review.connect(any));
    connections.push_back(state.streamsModel.pendingProgramSource.connect(any));
    connections.push_back(state.replayModel.archive.connect(any));
    connections.push_back(DeckCue::shared().delayCued.connect(any));
    connections.push_back(s.operatorMode.connect(any));
    connections.push_back(s.emergencyFallback.connect(any));
    return connections;
}

DelayModelWatch bandModelWatch(AppState& state) {
    return [&state](const std::function<void()>& changed) { return watchBandModel(state, changed); };
}

namespace {

/// The values the chips read, copied from the model now.
BusInputs busInputs(const AppState& state) {
    BusInputs in;
    in.program = state.program().source;
    in.onAir = state.programIsOnAir();
    in.switcherPreviewOnMonitor = state.switcherPreviewOnMonitor();
    in.previewSource = state.previewSource();
    // With no cue the name keeps its default.
    if (const auto& cue = state.mediaPreviewCue()) in.cueName = cue->name;
    in.mediaPreviewIsOnProgram = state.mediaPreviewIsOnProgram();
    in.pending = state.streamsModel.pendingProgramSource();
    in.building = state.isDelayBuilding();
    in.delayCued = DeckCue::shared().delayCued();
    in.delayEnabled = state.settings().programDelayEnabled();
    // The enum value is the index, so each source listed must fall inside `reasons`.
    for (ProgramSource s : allProgramSources) in.reasons[size_t(s)] = state.programSourceUnavailableReason(s);
    return in;
}

}  // namespace

ProgramBusFeed programBusFeed(AppState& state) {
    return {bandModelWatch(state), [&state] { return busInputs(state); },
            [&state] { return state.delayFigures().delayBuild(); },
            [&state](ProgramSource source) { setProgramSourceManually(state, source); }};
}

}  // namespace velmorant
