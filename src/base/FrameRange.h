#pragma once
// Ranges of frame numbers of a series timeline (signed 64-bit, counted from the start of the
// series). Frame numbers only: how a range is stored is up to its owner's file format.
#include <cstdint>

namespace velmorant {

/// Closed: `lowerBound`…`upperBound`, both included.
struct FrameRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;

    bool contains(int64_t frame) const { return frame >= lowerBound && frame <= upperBound; }
    bool operator==(const FrameRange&) const = default;
};

/// Half-open: `lowerBound` up to, not including, `upperBound`.
struct HalfOpenFrameRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;

    bool contains(int64_t frame) const { return frame >= lowerBound && frame < upperBound; }
    bool operator==(const HalfOpenFrameRange&) const = default;
};

}  // namespace velmorant
