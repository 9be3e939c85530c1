#pragma once
// Which lane names the timeline's gutter shows: "V1", "A1" and "A2" beside their lanes, a silent
// audio lane's name as a button that expands or collapses it.
#include <array>
#include <set>
#include <vector>

#include <QString>

#include "ui/timeline/model/TimelineScene.h"

namespace velmorant {

struct TimelineGutterRules {
    struct Lane {
        QString name;
        double y = 0, height = 0;
        /// A silent lane's button (expanded or not); otherwise a plain name.
        bool silent = false, expanded = false;
        bool operator==(const Lane&) const = default;
    };
    /// V1, A1 and A2; an audio lane without a flag counts as not silent.
    static std::array<Lane, 3> derive(const TimelineLaneLayout& lanes, const std::vector<bool>& silent,
                                      const std::set<int>& expanded);
};

}  // namespace velmorant
