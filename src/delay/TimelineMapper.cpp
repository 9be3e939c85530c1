/*
 * The constructor builds the whole mapping: it gathers the borders inside the range, sorts them
 * without repeats, then turns neighbouring pairs into segments.
 */
#include "delay/TimelineMapper.h"

#include <algorithm>
#include <cstdint>

namespace velmorant {

TimelineMapper::TimelineMapper(FrameRange range, std::span<const HalfOpenFrameRange> removed,
                               std::span<const int64_t> cuts)
    : isoRange(range) {
    const int64_t a = range.lowerBound;
    // The last frame number cannot have a frame after it; map up to the one before.
    const int64_t pastEnd = range.upperBound == INT64_MAX ? INT64_MAX : range.upperBound + 1;
    if (pastEnd <= a) return;

    std::vector<int64_t> borders;
    borders.reserve(2 + 2 * removed.size() + cuts.size());
    borders.push_back(a);
    borders.push_back(pastEnd);
    for (const auto& r : removed) {
        borders.push_back(std::max(r.lowerBound, a));
        borders.push_back(std::min(r.upperBound, pastEnd));
    }
    for (int64_t c : cuts)
        if (a < c && c < pastEnd) borders.push_back(c);
    // A removed range wholly outside the recorded range still leaves a clamped border beyond one
    // end; it is dropped here.
    std::erase_if(borders, [&](int64_t x) { return x < a || x > pastEnd; });
    std::sort(borders.begin(), borders.end());
    borders.erase(std::unique(borders.begin(), borders.end()), borders.end());

    segments.reserve(borders.size() - 1);
    int64_t program = 0;
    for (size_t i = 0; i + 1 < borders.size(); ++i) {
        int64_t v = borders[i], w = borders[i + 1];
        // Removed borders are segment borders too, so no segment is only partly inside a removed
        // range. Frames 0 to 99 with [20, 30) removed give Program 0–20, an empty 20–20 and 20–90.
        bool covered = std::any_of(removed.begin(), removed.end(),
                                   [&](const HalfOpenFrameRange& r) { return r.lowerBound <= v && r.upperBound >= w; });
        int64_t length = covered ? 0 : w - v;
        segments.push_back(TimelineSegment{v, w, program, program + length, !covered});
        program += length;
    }
}

}  // namespace velmorant
