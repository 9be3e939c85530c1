#pragma once
// Which recorded frames' sound the delayed Program feeds as it shows a picture.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/FrameRange.h"

namespace velmorant {

/// The frames whose sound the delayed Program feeds when it shows `frame`: the frames a faster
/// play rate skipped since `lastFed` (when above normal speed, at most 4 frames on, and none of
/// them removed by an edit; `anyRemoved` is asked about the skipped frames, both ends included),
/// then `frame` itself.
std::vector<int64_t> delaySoundFrames(std::optional<int64_t> lastFed, int64_t frame, double ratio,
                                      const std::function<bool(FrameRange)>& anyRemoved);

}  // namespace velmorant
