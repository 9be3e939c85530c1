#pragma once
// What the engine coordinator reaches of the model, and nothing more: the settings, the domain
// states it publishes into, the components it reads and feeds, the inputs' providers and device
// manager, the picture stores, and the few model actions and queries that span the domains
// (`EngineModelCalls`). The coordinator and its model adapters hold a link instead of the whole
// model, so they build against the parts they use. Every member refers into the model, which
// outlives the coordinator; main thread only, like the model.
#include <memory>

#include "app/EngineModelCalls.h"
#include "app/OutputWindowFollower.h"

namespace velmorant {

class AlertsModel;
class AppSettings;
class AppState;
class CaptureDeviceManager;
class Clocks;
class DelayEditsModel;
class MediaModel;
class Meters;
class MockCaptureProvider;
class NDICaptureProvider;
class ReplayActionsModel;
class SRTInputProvider;
class StreamsModel;
class TimelineDataSource;
class VideoFrameStore;
struct DeckSectionState;
struct DiagnosticsState;
struct ListingsState;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct ReplayState;
struct StreamingState;
struct SwitchingState;

/// The parts of the model the engine coordinator touches.
struct EngineModelLink {
    /// Links to the parts of `model`, which must outlive every copy of the link.
    static EngineModelLink forModel(AppState& model);

    AppSettings& settings;
    EngineModelCalls& calls;

    // ---- The domain states the engines' snapshots and events are published into.
    RecordingState& recordingState;
    SwitchingState& switchingState;
    ReplayState& replayState;
    StreamingState& streamingState;
    OutputsState& outputsState;
    ProgramState& programState;
    MediaState& mediaState;
    DiagnosticsState& diagnosticsState;
    ListingsState& listingsState;
    DeckSectionState& deckSectionState;

    // ---- Components.
    AlertsModel& alertsModel;
    Clocks& clocks;
    DelayEditsModel& delayEditsModel;
    MediaModel& mediaModel;
    ReplayActionsModel& replayModel;
    StreamsModel& streamsModel;
    Meters& meters;

    // ---- The inputs' providers and the device manager over them.
    const std::shared_ptr<NDICaptureProvider>& ndiProvider;
    std::shared_ptr<MockCaptureProvider>& mockProvider;
    std::shared_ptr<SRTInputProvider>& srtProvider;
    std::unique_ptr<CaptureDeviceManager>& deviceManager;

    // ---- The picture stores the views show.
    VideoFrameStore& liveFrameStore;
    VideoFrameStore& previewBusFrameStore;
    VideoFrameStore& programFrameStore;
    VideoFrameStore& programMonitorFrameStore;
    VideoFrameStore& replayFrameStore;
    VideoFrameStore& reviewFrameStore;
    VideoFrameStore& onAirFrameStore;
    VideoFrameStore& mediaPreviewFrameStore;

    /// The live picture's smoothed latency, read by the status tick.
    const double& latestLiveLatencyMs;
    /// The timeline's feed, which the coordinator makes.
    std::shared_ptr<TimelineDataSource>& timelineData;
    /// The full-screen Program window's alerts and flag, into the model.
    OutputWindowFollower::Hooks outputWindowHooks;
};

}  // namespace velmorant
