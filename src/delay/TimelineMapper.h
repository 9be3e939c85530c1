#pragma once
// Cuts a range of recorded frames into segments at every removed-range border and every cut
// point, and places each segment on the compressed Program line (removed material takes no room).
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/FrameRange.h"

namespace velmorant {

struct TimelineSegment {
    int64_t sourceStart = 0;
    int64_t sourceEnd = 0;
    int64_t programStart = 0;
    int64_t programEnd = 0;
    /// False when one removed range covers the whole segment.
    bool enabled = true;

    /// Segments are identified by their first frame.
    int64_t id() const { return sourceStart; }
    bool operator==(const TimelineSegment&) const = default;
};

struct TimelineMapper {
    FrameRange isoRange;
    std::vector<TimelineSegment> segments;

    TimelineMapper() = default;
    /// `removed` are half-open ranges and `cuts` cut points, each in any order; a cut point at
    /// or before the range's first frame, or after its last, adds no border.
    TimelineMapper(FrameRange isoRange, std::span<const HalfOpenFrameRange> removed, std::span<const int64_t> cuts);

    bool operator==(const TimelineMapper&) const = default;
};

}  // namespace velmorant

template <>
struct std::hash<velmorant::TimelineSegment> {
    size_t operator()(const velmorant::TimelineSegment& s) const noexcept {
        size_t h = std::hash<int64_t>()(s.sourceStart);
        for (int64_t v : {s.sourceEnd, s.programStart, s.programEnd, int64_t(s.enabled)})
            h ^= std::hash<int64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
