#pragma once
// Ranges of frame indexes of a series timeline.
#include <cstdint>

namespace velmorant {

/// A closed range: `lowerBound`…`upperBound`, both included.
struct FrameRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;

    bool contains(int64_t frame) const { return frame >= lowerBound && frame <= upperBound; }
    bool operator==(const FrameRange&) const = default;
};

/// Half-open: `start` is the first frame, `end` the first frame after the range.
struct HalfOpenFrameRange {
    int64_t start = 0;
    int64_t end = 0;

    bool contains(int64_t frame) const { return frame >= start && frame < end; }
    bool operator==(const HalfOpenFrameRange&) const = default;
};

}  // namespace velmorant
