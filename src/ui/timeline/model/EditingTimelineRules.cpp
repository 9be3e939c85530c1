/*
 * Judges lanes A1 and A2 silent from the meters' channel counts, with `SilentInputs::of` reading
 * the model into plain values and `silentLanes` deciding from those alone.
 */
#include "ui/timeline/model/EditingTimelineRules.h"

#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "audio/Meters.h"

namespace velmorant {

EditingTimelineRules::SilentInputs EditingTimelineRules::SilentInputs::of(const ReplayActionsModel& replay,
                                                                         const RecordingState& recording,
                                                                         bool hasTimelineData, const Meters& meters) {
    SilentInputs in;
    in.isArchive = replay.archive().has_value();
    in.captureActive = recording.engine().captureState.isActive();
    in.hasTimelineData = hasTimelineData;
    in.signalChannels = meters.signalChannelCount();
    in.channels = meters.channelCount();
    return in;
}

std::array<bool, 2> EditingTimelineRules::silentLanes(const SilentInputs& in) {
    if (in.isArchive || !in.captureActive || !in.hasTimelineData) return {false, false};
    // Goes by how many channels carry signal, not which ones. With two channels, 0 silences both
    // lanes, 1 only A2 and 2 neither; with one channel, 1 leaves both sounding.
    const int s = in.signalChannels;
    // A one-channel input's A2 follows A1.
    return {s == 0, in.channels == 1 ? s == 0 : s < 2};
}

}  // namespace velmorant
