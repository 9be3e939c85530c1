#include "timeline/TimelineCuts.h"

#include <algorithm>

namespace velmorant::TimelineCuts {

std::vector<HalfOpenFrameRange> automaticRanges(const std::vector<EditDecision>& decisions, FrameRange window) {
    std::vector<HalfOpenFrameRange> out;
    for (const EditDecision& decision : decisions) {
        if (!decision.isAutomatic || decision.action.kind() != EditAction::Kind::remove) continue;
        const int64_t start = decision.sourceStart;
        const int64_t end = std::max(decision.sourceEnd, decision.sourceStart);
        if (end > window.lowerBound && start <= window.upperBound) out.push_back({start, end});
    }
    return out;
}

bool isAutomatic(HalfOpenFrameRange range, const std::vector<HalfOpenFrameRange>& automatic) {
    if (automatic.empty()) return false;
    int64_t covered = 0;
    for (const HalfOpenFrameRange& stretch : automatic) {
        const int64_t overlap =
            std::min(stretch.upperBound, range.upperBound) - std::max(stretch.lowerBound, range.lowerBound);
        if (overlap > 0) covered += overlap;
    }
    return covered >= range.upperBound - range.lowerBound;
}

std::optional<HalfOpenFrameRange> segment(int64_t frame, const std::vector<int64_t>& cuts,
                                          const std::vector<HalfOpenFrameRange>& removed, int64_t end) {
    std::optional<int64_t> lower, upper;
    const auto below = [&](int64_t boundary) { lower = lower ? std::max(*lower, boundary) : boundary; };
    const auto above = [&](int64_t boundary) { upper = upper ? std::min(*upper, boundary) : boundary; };
    for (const int64_t cut : cuts) {
        if (cut <= frame) below(cut);
        else above(cut);
    }
    for (const HalfOpenFrameRange& range : removed) {
        if (range.upperBound <= frame) below(range.upperBound);
        if (range.lowerBound > frame) above(range.lowerBound);
    }
    if (!lower && !upper) return std::nullopt;
    const int64_t from = lower.value_or(0);
    const int64_t to = upper.value_or(end + 1);
    if (from >= to) return std::nullopt;
    return HalfOpenFrameRange{from, to};
}

}  // namespace velmorant::TimelineCuts
