/*
 * Connects one callback to the model signals that the delay views depend on, and bundles such
 * watches with functions that read the current values. The callback carries no value, so a
 * listener reads the model again after each call. The base watch leaves the clocks out; the disk
 * estimate and metrics feeds add the clock signals they need on top of it. The returned functions
 * keep references to the models, which must therefore outlive them.
 */
#include "ui/delay/model/DelayModelWatch.h"

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DiagnosticsState.h"
#include "app/DelayEditsModel.h"
#include "app/DelayQueries.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayMetrics.h"

namespace velmorant {

// Returns the connections to the caller, and nothing here keeps a second copy. A value that a
// delay view starts to read needs its signal added here, or a change to it alone will not reach
// the view.
std::vector<Connection> watchDelayModel(const DelayWatchSources& sources, const std::function<void()>& changed) {
    // The generic parameter lets one lambda serve signals of different value types, and the value
    // itself is dropped.
    auto any = [changed](const auto&) { changed(); };
    AppSettings& s = sources.settings;
    std::vector<Connection> connections;
    connections.push_back(sources.program.programDelay.connect(any));
    connections.push_back(sources.program.program.connect(any));
    connections.push_back(sources.streaming.stream.connect(any));
    connections.push_back(sources.streaming.extraStreams.connect(any));
    connections.push_back(sources.outputs.hardwareOutput.connect(any));
    connections.push_back(sources.outputs.ndiOutput.connect(any));
    connections.push_back(sources.recording.engine.connect(any));
    connections.push_back(sources.sections.sidebar.connect(any));
    connections.push_back(sources.edits.isEmergencyActive.connect(any));
    connections.push_back(sources.edits.returnToLiveProgress.connect(any));
    connections.push_back(s.programDelayEnabled.connect(any));
    connections.push_back(s.programDelaySeconds.connect(any));
    connections.push_back(s.minimumSafetySeconds.connect(any));
    connections.push_back(s.catchUpAtPauses.connect(any));
    connections.push_back(s.delayChangesBySpeed.connect(any));
    connections.push_back(s.delaySpeedPercent.connect(any));
    connections.push_back(s.showOutputWindow.connect(any));
    return connections;
}

// Connects nothing yet: each call of the returned function makes a fresh set of connections for
// the callback it is given.
DelayModelWatch delayModelWatch(const DelayWatchSources& sources) {
    return [sources](const std::function<void()>& changed) { return watchDelayModel(sources, changed); };
}

// Extends the base watch with what the disk estimate also depends on, such as codec, format,
// buffer length and the free space to keep. From the clocks it follows only the held buffer, so
// other clock fields do not trigger a new estimate.
DelayModelWatch delayDiskEstimateWatch(const DelayWatchSources& sources, Clocks& clocks, DiagnosticsState& diagnostics) {
    return [sources, &clocks, &diagnostics](const std::function<void()>& changed) {
        auto any = [changed](const auto&) { changed(); };
        AppSettings& s = sources.settings;
        std::vector<Connection> connections = watchDelayModel(sources, changed);
        // While recording, the estimate counts the measured rate and what the buffer already holds.
        connections.push_back(clocks.connect(ClocksSnapshot::Field::bufferHeldSeconds, changed));
        connections.push_back(diagnostics.diagnostics.connect(any));
        connections.push_back(s.codec.connect(any));
        connections.push_back(s.mockFormat.connect(any));
        connections.push_back(s.bufferDurationSeconds.connect(any));
        connections.push_back(s.minimumFreeSpaceGB.connect(any));
        return connections;
    };
}

DelayMetricsFeed delayMetricsFeed(const DelayFeedSources& sources) {
    DelayMetricsFeed feed;
    feed.watch = [sources](const std::function<void()>& changed) {
        std::vector<Connection> connections = watchDelayModel(sources.watch, changed);
        // Listens to the whole clock snapshot, because the metrics include figures that move with
        // time while no setting or state changes.
        connections.push_back(sources.clocks.connectSnapshot(changed));
        return connections;
    };
    // Builds a new record on every call, asking for the delay figures at that moment, so a caller
    // can compare it with the last one and redraw only on a difference.
    feed.metrics = [sources] {
        return DelayMetrics::of(sources.watch.program, sources.watch.settings, sources.watch.edits, sources.clocks,
                                sources.status.delayFigures());
    };
    return feed;
}

// Reading and acting stay separate: one function fetches the switch's inputs when called, the
// other passes the requested state on and hands back the action's result.
DelaySwitchFeed delaySwitchFeed(const DelayFeedSources& sources) {
    return {delayModelWatch(sources.watch), sources.watch.settings, sources.alerts,
            [&queries = sources.queries] { return queries.delaySwitchInputs(); },
            [&actions = sources.actions](bool on) { return actions.setProgramDelayEnabledKeepingBuffer(on); }};
}

}  // namespace velmorant
