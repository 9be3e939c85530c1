#include "app/DelayEditActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ReplayRules.h"

namespace velmorant::DelayEditActions {

using ReplayRules::offsetFrame;

std::optional<HalfOpenFrameRange> selection(const EditPoints& points) {
    if (!points.in || !points.out || *points.in >= *points.out) return std::nullopt;
    return HalfOpenFrameRange{*points.in, *points.out};
}

EditPoints withIn(EditPoints points, int64_t cursor) {
    points.in = cursor;
    if (points.out && cursor >= *points.out) points.out.reset();
    return points;
}

EditPoints withOut(EditPoints points, int64_t cursor) {
    const int64_t end = offsetFrame(cursor, 1);
    points.out = end;
    if (points.in && *points.in >= end) points.in.reset();
    return points;
}

std::optional<EditPoints> rangeBetween(int64_t a, int64_t b) {
    if (a == b) return std::nullopt;
    return EditPoints{std::min(a, b), std::max(a, b)};
}

std::optional<HalfOpenFrameRange> keptSegment(const TimelineMapper& mapper, int64_t frame) {
    for (const TimelineSegment& segment : mapper.segments) {
        if (segment.sourceStart <= frame && frame < segment.sourceEnd) {
            if (!segment.enabled) return std::nullopt;
            return HalfOpenFrameRange{segment.sourceStart, segment.sourceEnd};
        }
    }
    return std::nullopt;
}

std::string removalReason(const std::optional<std::string>& given, const std::string& typed) {
    const std::string& reason = given ? *given : typed;
    return reason.empty() ? "Removed" : reason;
}

std::string rippleDeleteReason(const std::string& typed) { return typed.empty() ? "Ripple delete" : typed; }

std::optional<TrimStep> trimStep(HalfOpenFrameRange removal, CutEdge edge, int64_t to, std::optional<int64_t> program,
                                 std::optional<int64_t> live) {
    if (!program) return std::nullopt;
    const int64_t firstUnaired = offsetFrame(*program, 1);
    const int64_t lower = removal.lowerBound, upper = removal.upperBound;
    if (edge == CutEdge::end) {
        if (firstUnaired >= upper) return std::nullopt;
        int64_t end = live ? std::min(to, offsetFrame(*live, 1)) : to;
        end = std::max(end, std::max(lower, firstUnaired));
        if (end < upper) return TrimStep{TrimStep::Kind::restore, {end, upper}};
        if (end > upper) return TrimStep{TrimStep::Kind::remove, {upper, end}};
        return std::nullopt;
    }
    if (*program >= lower) return std::nullopt;
    const int64_t start = std::min(std::max(to, firstUnaired), upper);
    if (start > lower) return TrimStep{TrimStep::Kind::restore, {lower, start}};
    if (start < lower) return TrimStep{TrimStep::Kind::remove, {start, lower}};
    return std::nullopt;
}

bool bladeIsAhead(std::optional<int64_t> program, int64_t frame) { return program && *program < frame; }

std::optional<int64_t> markerSnap(const std::vector<ReplayMarker>& markers, int64_t frame) {
    const ReplayMarker* nearest = nullptr;
    uint64_t nearestDistance = 0;
    for (const ReplayMarker& marker : markers) {
        // Unsigned: the distance between two 64-bit frames may not fit a signed one.
        const uint64_t distance =
            marker.frame >= frame ? uint64_t(marker.frame) - uint64_t(frame) : uint64_t(frame) - uint64_t(marker.frame);
        if (!nearest || distance < nearestDistance) {
            nearest = &marker;
            nearestDistance = distance;
        }
    }
    if (nearest && nearestDistance < 4) return nearest->frame;
    return std::nullopt;
}

int64_t quietSnapWindow(const FrameRate& rate) {
    if (!rate.isValid()) return 0;
    return int64_t(std::trunc(rate.fps() * 0.15));
}

int64_t previewStart(int64_t in, const FrameRate& rate, std::optional<int64_t> oldest,
                     std::optional<int64_t> programLive) {
    const int64_t start = offsetFrame(in, -ReplayRules::usableRate(rate).frames(2.0));
    const int64_t floor = programLive ? oldest.value_or(0) : 0;
    return std::max(start, floor);
}

}  // namespace velmorant::DelayEditActions
