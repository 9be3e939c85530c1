#pragma once
// The model values, other than the clocks, that the delay controls read: one watch that calls
// back when any of them is announced, so each control recomputes its view state and redraws
// only what differs. Main thread only.
#include <functional>
#include <vector>

#include "base/Connection.h"

namespace velmorant {

class AppState;
struct DelayMetrics;

/// Connections that call `changed` whenever the delay's status, Program, the streams and
/// outputs, the capture, an emergency, a return to live or a delay setting changes.
std::vector<Connection> watchDelayModel(AppState& state, const std::function<void()>& changed);

/// Joins `changed` to model values; the connections it returns end that. A control that reads
/// only a few domains takes one of these and what it reads, instead of the model.
using DelayModelWatch = std::function<std::vector<Connection>(const std::function<void()>& changed)>;
/// `watchDelayModel` over `state`, which outlives the watch.
DelayModelWatch delayModelWatch(AppState& state);

/// What the metrics line and the distance bar follow (the delay model and every clock change)
/// and the figures they copy on each change.
struct DelayMetricsFeed {
    DelayModelWatch watch;
    std::function<DelayMetrics()> metrics;
};
/// The metrics feed over `state`, which outlives it.
DelayMetricsFeed delayMetricsFeed(AppState& state);

}  // namespace velmorant
