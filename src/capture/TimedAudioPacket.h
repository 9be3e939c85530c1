#pragma once
// A packet of sound with its place on the timeline of a recording series.
#include "base/MediaTime.h"
#include "capture/CaptureAudioPacket.h"

namespace velmorant {

struct TimedAudioPacket {
    CaptureAudioPacket packet;
    /// Time of the first sample frame from the series start (frame 0 at time 0).
    MediaTime timelineTime;
};

}  // namespace velmorant
