#pragma once
// A closed range of frame indexes of a series timeline: `lowerBound`…`upperBound`, both included.
#include <cstdint>

namespace velmorant {

struct FrameRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;

    bool contains(int64_t frame) const { return frame >= lowerBound && frame <= upperBound; }
    bool operator==(const FrameRange&) const = default;
};

}  // namespace velmorant
