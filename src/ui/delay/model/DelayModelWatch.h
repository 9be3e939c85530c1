#pragma once
// The model values, other than the clocks, that the delay controls read: one watch that calls
// back when any of them is announced, so each control recomputes its view state and redraws
// only what differs. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/WholeModelFor.h"

namespace velmorant {

class AlertsModel;
class AppSettings;
class Clocks;
class DelayEditsModel;
class DelayQueries;
class OperatorActions;
class ProgramStatusQueries;
struct DeckSectionState;
struct DiagnosticsState;
struct DelayMetrics;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;
namespace DelaySwitchRules {
struct Inputs;
}

/// What the delay controls' watch follows: the delay's status and Program, the streams and
/// outputs, the capture, the sidebar, the emergency and the return to live, and the settings.
struct DelayWatchSources {
    ProgramState& program;
    StreamingState& streaming;
    OutputsState& outputs;
    RecordingState& recording;
    DeckSectionState& sections;
    DelayEditsModel& edits;
    AppSettings& settings;

    template <class Model>
    static DelayWatchSources of(Model& model) {
        return {model, model, model, model, model, model.delayEditsModel, model.settings()};
    }
};

/// Connections that call `changed` whenever the delay's status, Program, the streams and
/// outputs, the capture, an emergency, a return to live or a delay setting changes.
std::vector<Connection> watchDelayModel(const DelayWatchSources& sources, const std::function<void()>& changed);
template <class Model>
    requires WholeModelFor<Model, DelayWatchSources>
std::vector<Connection> watchDelayModel(Model& model, const std::function<void()>& changed) {
    return watchDelayModel(DelayWatchSources::of(model), changed);
}

/// Joins `changed` to model values; the connections it returns end that. A control that reads
/// only a few domains takes one of these and what it reads, instead of the model.
using DelayModelWatch = std::function<std::vector<Connection>(const std::function<void()>& changed)>;
/// `watchDelayModel` over the sources, which outlive the watch.
DelayModelWatch delayModelWatch(const DelayWatchSources& sources);
template <class Model>
    requires WholeModelFor<Model, DelayWatchSources>
DelayModelWatch delayModelWatch(Model& model) {
    return delayModelWatch(DelayWatchSources::of(model));
}

/// What a delay's drive estimate reads besides the delay model: the buffer held (clocks), the
/// measured write rate (diagnostics), and the codec, test format, buffer and reserve settings.
DelayModelWatch delayDiskEstimateWatch(const DelayWatchSources& sources, Clocks& clocks, DiagnosticsState& diagnostics);

/// What the metrics line, the distance bar and the delay switch follow, read and ask: the
/// watch's parts, the clocks, the delay figures, the switch's questions, the operator's
/// switching of the delay, and the alerts a change's note goes to.
struct DelayFeedSources {
    DelayWatchSources watch;
    Clocks& clocks;
    const ProgramStatusQueries& status;
    const DelayQueries& queries;
    OperatorActions& actions;
    AlertsModel& alerts;

    template <class Model>
    static DelayFeedSources of(Model& model) {
        return {DelayWatchSources::of(model), model.clocks, model, model, model, model.alertsModel};
    }
};

/// What the metrics line and the distance bar follow (the delay model and every clock change)
/// and the figures they copy on each change.
struct DelayMetricsFeed {
    DelayModelWatch watch;
    std::function<DelayMetrics()> metrics;
};
/// The metrics feed over the sources, which outlive it.
DelayMetricsFeed delayMetricsFeed(const DelayFeedSources& sources);
template <class Model>
    requires WholeModelFor<Model, DelayFeedSources>
DelayMetricsFeed delayMetricsFeed(Model& model) {
    return delayMetricsFeed(DelayFeedSources::of(model));
}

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
/// The switch's feed over the sources, which outlive it.
DelaySwitchFeed delaySwitchFeed(const DelayFeedSources& sources);
template <class Model>
    requires WholeModelFor<Model, DelayFeedSources>
DelaySwitchFeed delaySwitchFeed(Model& model) {
    return delaySwitchFeed(DelayFeedSources::of(model));
}

}  // namespace velmorant
