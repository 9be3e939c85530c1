#pragma once
// Ranges of recorded frame numbers (signed 64-bit, counted from the start of the series).
#include <cstdint>

namespace velmorant {

/// Half-open: `start` is the first frame, `end` the first frame after the range.
struct HalfOpenFrameRange {
    int64_t start = 0;
    int64_t end = 0;

    bool operator==(const HalfOpenFrameRange&) const = default;
};

/// Closed: both bounds belong to the range (`lowerBound ... upperBound`).
struct ClosedFrameRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;

    bool operator==(const ClosedFrameRange&) const = default;
};

}  // namespace velmorant
