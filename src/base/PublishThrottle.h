#pragma once
// How often one group of status may be rewritten for changes of mere counters. The throttle
// never publishes by itself: the publishing step asks `isDue` and stamps it when it writes,
// also when it writes a change at once, so that a counter change right after waits its turn.
#include <optional>

namespace velmorant {

struct PublishThrottle {
    PublishThrottle() = default;
    explicit PublishThrottle(double minimumInterval) : minimumInterval(minimumInterval) {}

    /// Least seconds between two publications of the group.
    double minimumInterval = 0.5;
    /// Tick time (monotonic seconds) of the last publication; absent before the first.
    std::optional<double> lastPublish;

    /// Due when never stamped or when at least `minimumInterval` has passed since the stamp.
    bool isDue(double now) const { return !lastPublish || !(now - *lastPublish < minimumInterval); }
    void stamp(double now) { lastPublish = now; }

    bool operator==(const PublishThrottle&) const = default;
};

}  // namespace velmorant
