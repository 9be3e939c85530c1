#pragma once
// The model values, other than the clocks, that the delay controls read: one watch that calls
// back when any of them is announced, so each control recomputes its view state and redraws
// only what differs. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"

namespace velmorant {

class AlertsModel;
class AppSettings;
class AppState;
struct DelayMetrics;
namespace DelaySwitchRules {
struct Inputs;
}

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

/// What the delay switch follows, reads and asks: the delay model, the settings, the alerts a
/// change's note goes to, the switch rules' values now, and the model's switching of the delay
/// on or off (its buffer note, or none).
struct DelaySwitchFeed {
    DelayModelWatch watch;
    AppSettings& settings;
    AlertsModel& alerts;
    std::function<DelaySwitchRules::Inputs()> inputs;
    std::function<std::optional<std::string>(bool on)> setEnabled;
};
/// The switch's feed over `state`, which outlives it.
DelaySwitchFeed delaySwitchFeed(AppState& state);

}  // namespace velmorant
