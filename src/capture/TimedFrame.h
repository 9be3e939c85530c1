#pragma once
// A picture placed on the timeline of a recording series.
#include <cstdint>

#include "base/Json.h"
#include "capture/CaptureFrame.h"

namespace velmorant {

struct TimedFrame {
    CaptureFrame frame;
    /// Number on the series timeline, 0 at the series start.
    int64_t frameIndex = 0;
    /// Pictures placed by the session since it was created, from 1; not reset per series.
    uint64_t sequence = 0;
    /// Series start date plus `frameIndex` frame durations.
    Date date;
};

}  // namespace velmorant
