/*
 * Turns changes in many separate parts of the model into one plain callback, and bundles that
 * subscription with functions that read the Program chips' values. The callback does not say what
 * changed, so a listener reads everything again. The sources are structs of references, so copying
 * one copies no model state, and the model has to outlive the watches and feeds made from it.
 */
#include "ui/delay/model/BandModelWatch.h"

#include "app/DeckSectionState.h"
#include "app/EngineModelCalls.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/StreamsModel.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "control/DeckCue.h"
#include "delay/DelayFigures.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/BusButtonModel.h"

namespace velmorant {

// The caller owns the returned connections and keeps them for as long as it wants the calls.
std::vector<Connection> watchBandModel(const BandWatchSources& sources, const std::function<void()>& changed) {
    std::vector<Connection> connections = watchDelayModel(sources.delay, changed);
    // Takes a value of any type and drops it, so one lambda serves all the signals below. It holds
    // its own copy of the callback.
    const auto any = [changed](const auto&) { changed(); };
    AppSettings& s = sources.delay.settings;
    connections.push_back(sources.switching.switcher.connect(any));
    connections.push_back(sources.delay.sections.deckFocus.connect(any));
    connections.push_back(sources.media.mediaPreviewCue.connect(any));
    connections.push_back(sources.media.media.connect(any));
    connections.push_back(sources.media.mediaPreview.connect(any));
    connections.push_back(sources.replay.replay.connect(any));
    connections.push_back(sources.replay.review.connect(any));
    connections.push_back(sources.streams.pendingProgramSource.connect(any));
    connections.push_back(sources.replayModel.archive.connect(any));
    // The cue is a shared object and not one of the sources, so it is reached directly here and in
    // busInputs().
    connections.push_back(DeckCue::shared().delayCued.connect(any));
    connections.push_back(s.operatorMode.connect(any));
    connections.push_back(s.emergencyFallback.connect(any));
    return connections;
}

DelayModelWatch bandModelWatch(const BandWatchSources& sources) {
    // Captures the struct by copy, because the template overload passes a temporary that is gone
    // before the watch is first run.
    return [sources](const std::function<void()>& changed) { return watchBandModel(sources, changed); };
}

namespace {

/// The values the chips read, copied from the model now.
BusInputs busInputs(const ProgramBusSources& sources) {
    const ProgramStatusQueries& status = sources.status;
    BusInputs in;
    in.program = sources.watch.delay.program.program().source;
    in.onAir = sources.model.programIsOnAir();
    in.switcherPreviewOnMonitor = sources.switcher.switcherPreviewOnMonitor();
    in.previewSource = status.previewSource();
    // Without a cue, cueName keeps its default.
    if (const auto& cue = sources.watch.media.mediaPreviewCue()) in.cueName = cue->name;
    in.mediaPreviewIsOnProgram = status.mediaPreviewIsOnProgram();
    in.pending = sources.watch.streams.pendingProgramSource();
    in.building = sources.model.isDelayBuilding();
    in.delayCued = DeckCue::shared().delayCued();
    in.delayEnabled = sources.watch.delay.settings.programDelayEnabled();
    // The enum value is the index, so reasons needs a slot for each program source.
    for (ProgramSource s : allProgramSources) in.reasons[size_t(s)] = status.programSourceUnavailableReason(s);
    return in;
}

}  // namespace

ProgramBusFeed programBusFeed(const ProgramBusSources& sources) {
    // The build has a function of its own, so it can be read without gathering all the inputs. It
    // captures the status object itself, not a reference to the sources struct, which may be a
    // temporary.
    return {bandModelWatch(sources.watch), [sources] { return busInputs(sources); },
            [&status = sources.status] { return status.delayFigures().delayBuild(); }, sources.setProgramSourceManually};
}

}  // namespace velmorant
