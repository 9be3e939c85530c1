#pragma once
// Ranges of recorded frame numbers (signed 64-bit, counted from the start of the series).
#include <cstdint>

#include "recording/FrameRange.h"  // HalfOpenFrameRange

namespace velmorant {

/// Closed: both bounds belong to the range (`lowerBound ... upperBound`).
struct ClosedFrameRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;

    bool operator==(const ClosedFrameRange&) const = default;
};

}  // namespace velmorant
