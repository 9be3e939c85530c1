#pragma once
// A running return of the delayed Program to live, as the steering and the model both hold it.
#include <variant>

#include "base/Json.h"

namespace velmorant {

struct ReturnToLiveState {
    /// The delay plays faster than normal by `speedPercent` (10: 110 %) until it reaches live.
    struct CatchUp {
        double speedPercent = 0;
        bool operator==(const CatchUp&) const = default;
    };
    /// Program goes live when the media now playing ends.
    struct AfterMedia {
        bool operator==(const AfterMedia&) const = default;
    };
    using Method = std::variant<CatchUp, AfterMedia>;

    Method method = AfterMedia{};
    /// The delay, in seconds, when the return started.
    double startDelaySeconds = 0;
    Date startedAt;
    /// The catch-up has all but reached live and the return is in its last step.
    bool finishing = false;

    bool operator==(const ReturnToLiveState&) const = default;
};

}  // namespace velmorant
