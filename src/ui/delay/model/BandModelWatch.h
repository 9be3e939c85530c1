#pragma once
// The model values, other than the clocks, that the delay band, the Program chips, the safety
// rail and the return-to-live sheet read: the delay controls' watch and what the deck adds
// (Preview, the armed take, the delay cue, an opened recording, the focus).
#include <functional>
#include <optional>
#include <vector>

#include "app/AppStateKeyboard.h"
#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "program/ProgramSource.h"
#include "ui/delay/model/DelayModelWatch.h"

namespace velmorant {

class EngineModelCalls;
class ProgramStatusQueries;
class ReplayActionsModel;
class StreamsModel;
class SwitcherQueries;
struct BusInputs;
struct DelayBuild;
struct MediaState;
struct ReplayState;
struct SwitchingState;

/// What the band's watch follows: the delay controls' parts, and the switcher, the media, the
/// replay and review, the waiting Program switch and the opened recording (the focus and the
/// settings are the delay watch's parts).
struct BandWatchSources {
    DelayWatchSources delay;
    SwitchingState& switching;
    MediaState& media;
    ReplayState& replay;
    StreamsModel& streams;
    ReplayActionsModel& replayModel;

    template <class Model>
    static BandWatchSources of(Model& model) {
        return {DelayWatchSources::of(model), model, model, model, model.streamsModel, model.replayModel};
    }
};

std::vector<Connection> watchBandModel(const BandWatchSources& sources, const std::function<void()>& changed);
template <class Model>
    requires WholeModelFor<Model, BandWatchSources>
std::vector<Connection> watchBandModel(Model& model, const std::function<void()>& changed) {
    return watchBandModel(BandWatchSources::of(model), changed);
}
/// `watchBandModel` over the sources, which outlive the watch.
DelayModelWatch bandModelWatch(const BandWatchSources& sources);
template <class Model>
    requires WholeModelFor<Model, BandWatchSources>
DelayModelWatch bandModelWatch(Model& model) {
    return bandModelWatch(BandWatchSources::of(model));
}

/// What the Program chips follow, read and ask: the band's watch, Program's and Preview's
/// answers, the switcher's monitor, and the operator's switch of Program that respects the
/// delay cue (on no interface: bound to the model).
struct ProgramBusSources {
    BandWatchSources watch;
    const ProgramStatusQueries& status;
    const EngineModelCalls& model;
    const SwitcherQueries& switcher;
    std::function<void(ProgramSource)> setProgramSourceManually;

    template <class Model>
    static ProgramBusSources of(Model& model) {
        return {BandWatchSources::of(model), model, model, model,
                [&model](ProgramSource source) { velmorant::setProgramSourceManually(model, source); }};
    }
};

/// What the Program chips follow (the band's watch), copy on each change (the chips' values and
/// the delay's build now) and ask (the operator's switch of Program, which respects the delay
/// cue).
struct ProgramBusFeed {
    DelayModelWatch watch;
    std::function<BusInputs()> inputs;
    std::function<std::optional<DelayBuild>()> build;
    std::function<void(ProgramSource)> setProgramSourceManually;
};
/// The chips' feed over the sources, which outlive it.
ProgramBusFeed programBusFeed(const ProgramBusSources& sources);
template <class Model>
    requires WholeModelFor<Model, ProgramBusSources>
ProgramBusFeed programBusFeed(Model& model) {
    return programBusFeed(ProgramBusSources::of(model));
}

}  // namespace velmorant
