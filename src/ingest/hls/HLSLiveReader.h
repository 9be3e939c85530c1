#pragma once
// Follows a live HLS stream and plays it out as timed pictures and sound. So far it holds the
// picture-rate estimate that the network inputs share.
#include <cstdint>
#include <span>

#include "capture/FrameRate.h"

namespace velmorant {

class HLSLiveReader {
public:
    /// The picture rate of presentation timestamps (90 kHz ticks) in queue order: from the median
    /// of the differences between neighbours above 0 and below 0.2 s (the upper one for an even
    /// count), snapped to a broadcast rate when within 0.01 fps of one. 30 fps when no difference
    /// is in that range.
    static FrameRate frameRate(std::span<const int64_t> pts);
};

}  // namespace velmorant
