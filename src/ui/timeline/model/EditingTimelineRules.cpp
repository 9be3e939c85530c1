#include "ui/timeline/model/EditingTimelineRules.h"

#include "app/AppState.h"

namespace velmorant {

EditingTimelineRules::SilentInputs EditingTimelineRules::SilentInputs::of(const AppState& state) {
    SilentInputs in;
    in.isArchive = state.replayModel.archive().has_value();
    in.captureActive = state.engine().captureState.isActive();
    in.hasTimelineData = state.timelineData != nullptr;
    in.signalChannels = state.meters.signalChannelCount();
    in.channels = state.meters.channelCount();
    return in;
}

std::array<bool, 2> EditingTimelineRules::silentLanes(const SilentInputs& in) {
    if (in.isArchive || !in.captureActive || !in.hasTimelineData) return {false, false};
    const int s = in.signalChannels;
    // A one-channel input's A2 follows A1.
    return {s == 0, in.channels == 1 ? s == 0 : s < 2};
}

}  // namespace velmorant
