#pragma once
// The replay delay's texts: its figure, how it is spoken and the line that names it in frames
// at the footage's rate. Rates with a field that is not positive read as "—".
#include <cstdint>
#include <string>

#include "capture/FrameRate.h"

namespace velmorant {

/// The replay delay's figure and its line "150 frames at 29.97 fps = 5.0050 s".
struct ReplayHeading {
    std::string duration;
    std::string spoken;
    std::string frames;
};

/// The frame rate "25", "29.97"; "—" for a rate with a field that is not positive.
std::string rateText(const FrameRate& rate);
ReplayHeading replayHeading(int64_t frames, const FrameRate& rate);

}  // namespace velmorant
