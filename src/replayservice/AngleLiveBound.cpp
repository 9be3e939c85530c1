#include "replayservice/AngleLiveBound.h"

#include <algorithm>

namespace velmorant {

int64_t angleLiveBound(double framesPerSecond) {
    const double half = framesPerSecond * 0.5;
    // Truncated; a rate that is no number gets the floor of 5 frames.
    return half > 5.0 ? int64_t(std::min(half, 1e9)) : 5;
}

}  // namespace velmorant
