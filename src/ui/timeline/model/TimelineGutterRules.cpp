/*
 * Builds the gutter's three rows from the lane layout, V1 first, with the button flags on the
 * audio rows.
 */
#include "ui/timeline/model/TimelineGutterRules.h"

namespace velmorant {

std::array<TimelineGutterRules::Lane, 3> TimelineGutterRules::derive(const TimelineLaneLayout& lanes,
                                                                     const std::vector<bool>& silent,
                                                                     const std::set<int>& expanded) {
    std::array<Lane, 3> out;
    out[0] = Lane{"V1", lanes.videoY, lanes.videoHeight};
    const double ys[2] = {lanes.a1Y, lanes.a2Y}, heights[2] = {lanes.a1Height, lanes.a2Height};
    for (int i = 0; i < 2; ++i) {
        Lane& lane = out[i + 1];
        lane.name = i == 0 ? "A1" : "A2";
        lane.y = ys[i];
        lane.height = heights[i];
        // A list shorter than two leaves the lanes it lacks false.
        lane.silent = size_t(i) < silent.size() && silent[size_t(i)];
        // Index 1 in the expanded set means A2; an entry for a lane that is not silent has no
        // effect.
        lane.expanded = lane.silent && expanded.count(i) > 0;
    }
    return out;
}

}  // namespace velmorant
