#include "app/ReplayRules.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/Rounding.h"
#include "format/RecordingEstimateText.h"

namespace velmorant::ReplayRules {

std::optional<ReplaySpeed> shuttleReverse(ReplaySpeed current) {
    switch (current) {
        case ReplaySpeed::reverse4x: return std::nullopt;
        case ReplaySpeed::reverse2x: return ReplaySpeed::reverse4x;
        case ReplaySpeed::reverse1x: return ReplaySpeed::reverse2x;
        default: return ReplaySpeed::reverse1x;
    }
}

std::optional<ReplaySpeed> shuttleForward(ReplaySpeed current) {
    switch (current) {
        case ReplaySpeed::normal: return ReplaySpeed::double_;
        case ReplaySpeed::double_: return ReplaySpeed::quadruple;
        case ReplaySpeed::quadruple: return ReplaySpeed::octuple;
        case ReplaySpeed::octuple: return std::nullopt;
        default: return ReplaySpeed::normal;
    }
}

ReplaySpeed reviewShuttleReverse(ReplaySpeed current) {
    return current == ReplaySpeed::reverse1x ? ReplaySpeed::reverse2x : ReplaySpeed::reverse1x;
}

ReplaySpeed reviewShuttleForward(ReplaySpeed current) {
    return current == ReplaySpeed::normal ? ReplaySpeed::double_ : ReplaySpeed::normal;
}

int64_t offsetFrame(int64_t frame, int64_t delta) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(frame, delta, &sum)) return sum;
    return delta > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

FrameRate usableRate(const FrameRate& rate) {
    if (rate.isValid()) return rate;
    FrameRate oneFPS;
    oneFPS.duration = 1;
    oneFPS.timescale = 1;
    return oneFPS;
}

std::optional<Date> frameDate(Date start, int64_t frame, const FrameRate& rate) {
    if (!rate.isValid()) return std::nullopt;
    const double seconds = double(frame) * double(rate.duration) / double(rate.timescale);
    // ±2^62 ns is about 146 years either side: far beyond any recording, and it leaves room
    // for the start date within the 64-bit nanoseconds of a date.
    const int64_t nanos = roundHalfAwayClamped(seconds * 1e9, int64_t(1) << 62);
    return start + std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(nanos));
}

MarkerStyle markerStyle(MarkerCategory category) {
    switch (category) {
        case MarkerCategory::goal: return {"GOAL", "#FF3B30"};
        case MarkerCategory::bigMoment: return {"BIG MOMENT", "#FFCC00"};
        case MarkerCategory::shot: return {"SHOT", "#34C759"};
        case MarkerCategory::foul: return {"FOUL", "#FF9F0A"};
        case MarkerCategory::interview: return {"INTERVIEW", "#5AC8FA"};
        case MarkerCategory::misc: return {"MISC", "#AEAEB2"};
        case MarkerCategory::problem: return {"PROBLEM", "#FF2D55"};
    }
    return {"MISC", "#AEAEB2"};
}

const char* categoryTitle(MarkerCategory category) {
    switch (category) {
        case MarkerCategory::goal: return "Goal";
        case MarkerCategory::bigMoment: return "Big Moment";
        case MarkerCategory::shot: return "Shot";
        case MarkerCategory::foul: return "Foul";
        case MarkerCategory::interview: return "Interview";
        case MarkerCategory::misc: return "Misc";
        case MarkerCategory::problem: return "Problem";
    }
    return "Misc";
}

std::optional<FrameRange> clipRange(const ClipRangeInputs& in) {
    const int64_t lo = in.available.lowerBound, hi = in.available.upperBound;
    int64_t start = 0, end = 0;
    if (in.inPoint && in.outPoint) {
        start = std::min(*in.inPoint, *in.outPoint);
        end = std::max(*in.inPoint, *in.outPoint);
    } else if (in.inPoint) {
        // From In to the newest frame; an In beyond it still gives that one frame.
        if (hi < lo) return std::nullopt;
        return FrameRange{std::clamp(*in.inPoint, lo, hi), hi};
    } else {
        // An Out point alone does not count: the clip is the roll around the head.
        if (!in.head) return std::nullopt;
        start = offsetFrame(*in.head, -in.preRollFrames);
        end = offsetFrame(*in.head, in.postRollFrames);
    }
    start = std::max(start, lo);
    end = std::min(end, hi);
    if (end < start) return std::nullopt;
    return FrameRange{start, end};
}

std::optional<double> zoomedTimeline(double current, double factor) {
    if (!std::isfinite(factor) || factor <= 0) return std::nullopt;
    const double zoom = current / factor;
    if (std::isnan(zoom)) return std::nullopt;
    return std::min(std::max(zoom, minimumTimelineZoom), maximumTimelineZoom);
}

double fittedTimelineZoom(double seconds) {
    const double wanted = seconds * 1.06 + 1;
    if (std::isnan(wanted)) return maximumTimelineZoom;
    return std::min(std::max(wanted, minimumTimelineZoom), maximumTimelineZoom);
}

TimelinePan pannedTimeline(std::optional<int64_t> liveFrame, std::optional<int64_t> oldestFrame, bool followsLive,
                           int64_t rightEdge, int64_t delta) {
    const int64_t live = liveFrame.value_or(0), oldest = oldestFrame.value_or(0);
    const int64_t edge = followsLive ? live : rightEdge;
    const int64_t moved = std::min(std::max(offsetFrame(edge, delta), oldest), live);
    return TimelinePan{moved, moved >= live};
}

std::string footageAmount(double seconds) {
    if (seconds < 60) return std::to_string(int64_t(std::trunc(std::max(seconds, 1.0)))) + " s";
    return RecordingEstimateText::hoursMinutes(seconds);
}

}  // namespace velmorant::ReplayRules
