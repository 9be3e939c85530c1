#include "delaychannel/DelaySoundFrames.h"

namespace velmorant {

namespace {

/// The farthest a faster play rate may jump with the skipped frames' sound still fed.
constexpr int64_t longestFilledJump = 4;

}  // namespace

std::vector<int64_t> delaySoundFrames(std::optional<int64_t> lastFed, int64_t frame, double ratio,
                                      const std::function<bool(FrameRange)>& anyRemoved) {
    std::vector<int64_t> frames;
    if (ratio > 1 && lastFed && *lastFed + 1 < frame && frame - *lastFed <= longestFilledJump &&
        !(anyRemoved && anyRemoved(FrameRange{*lastFed + 1, frame - 1})))
        for (int64_t skipped = *lastFed + 1; skipped < frame; ++skipped) frames.push_back(skipped);
    frames.push_back(frame);
    return frames;
}

}  // namespace velmorant
