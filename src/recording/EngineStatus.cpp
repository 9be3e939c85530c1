#include "recording/EngineStatus.h"

#include <algorithm>

namespace velmorant {

double EngineStatus::frameSeconds(const FrameRate& rate) {
    // A rate read from a file or a device may carry a zero or negative member: no duration.
    if (rate.duration <= 0 || rate.timescale <= 0) return 0;
    return double(rate.duration) / double(rate.timescale);
}

double EngineStatus::heldSeconds(std::optional<int64_t> live, std::optional<int64_t> oldest, const FrameRate& rate) {
    if (!live || !oldest) return 0;
    // Subtracting in double keeps far-apart frame numbers from overflowing.
    const double count = std::max(0.0, double(*live) - double(*oldest) + 1);
    return frameSeconds(rate) * count;
}

}  // namespace velmorant
