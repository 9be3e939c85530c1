/*
 * Joins many model values to one callback without arguments, and bundles that watch with the
 * functions that read the model into feeds for the delay controls. Nothing is merged, so a change
 * that announces two values calls back twice. The feeds hold the state by reference and compute
 * their figures only when asked.
 */
#include "ui/delay/DelayModelWatch.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayMetrics.h"

namespace velmorant {

std::vector<Connection> watchDelayModel(AppState& state, const std::function<void()>& changed) {
    // Generic, since the connected values differ in type, and the announced value itself is
    // dropped: listeners read the model again. It holds its own copy of `changed`, because the
    // parameter is only a reference.
    auto any = [changed](const auto&) { changed(); };
    AppSettings& s = state.settings();
    std::vector<Connection> connections;
    connections.push_back(state.programDelay.connect(any));
    connections.push_back(state.program.connect(any));
    connections.push_back(state.stream.connect(any));
    connections.push_back(state.extraStreams.connect(any));
    connections.push_back(state.hardwareOutput.connect(any));
    connections.push_back(state.ndiOutput.connect(any));
    connections.push_back(state.engine.connect(any));
    connections.push_back(state.sidebar.connect(any));
    connections.push_back(state.delayEditsModel.isEmergencyActive.connect(any));
    connections.push_back(state.delayEditsModel.returnToLiveProgress.connect(any));
    connections.push_back(s.programDelayEnabled.connect(any));
    connections.push_back(s.programDelaySeconds.connect(any));
    connections.push_back(s.minimumSafetySeconds.connect(any));
    connections.push_back(s.catchUpAtPauses.connect(any));
    connections.push_back(s.delayChangesBySpeed.connect(any));
    connections.push_back(s.delaySpeedPercent.connect(any));
    connections.push_back(s.showOutputWindow.connect(any));
    return connections;
}

DelayModelWatch delayModelWatch(AppState& state) {
    return [&state](const std::function<void()>& changed) { return watchDelayModel(state, changed); };
}

DelayMetricsFeed delayMetricsFeed(AppState& state) {
    DelayMetricsFeed feed;
    feed.watch = [&state](const std::function<void()>& changed) {
        std::vector<Connection> connections = watchDelayModel(state, changed);
        // Added to the same list, so whoever holds the list holds the model and clock connections
        // together.
        connections.push_back(state.clocks.connectSnapshot(changed));
        return connections;
    };
    feed.metrics = [&state] {
        return DelayMetrics::of(state, state.settings(), state.delayEditsModel, state.clocks, state.delayFigures());
    };
    return feed;
}

DelaySwitchFeed delaySwitchFeed(AppState& state) {
    // The values follow the member order of `DelaySwitchFeed`. The inputs are gathered at each
    // call, not when the feed is made.
    return {delayModelWatch(state), state.settings(), state.alertsModel, [&state] { return state.delaySwitchInputs(); },
            [&state](bool on) { return state.setProgramDelayEnabledKeepingBuffer(on); }};
}

}  // namespace velmorant
