#pragma once
// What the engine coordinator reaches of the model, and nothing more: the settings, the domain
// states it publishes into, the components it reads and feeds, the inputs' providers and device
// manager, the picture stores, and the few model actions and queries that span the domains
// (`EngineModelCalls`). The coordinator and its model adapters hold a link instead of the whole
// model, so they build against the parts they use. Every member refers into the model, which
// outlives the coordinator; main thread only, like the model.
#include <memory>
#include <optional>
#include <vector>

#include "app/OutputWindowFollower.h"
#include "program/ProgramSource.h"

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
class Uuid;
class VideoFrameStore;
struct ArchiveStatus;
struct DeckSectionState;
struct DiagnosticsState;
struct ListingsState;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct ReplayMarker;
struct ReplayState;
struct StreamPreset;
struct StreamingState;
struct SwitcherInputState;
struct SwitchingState;

/// The model's own actions and queries that the coordinator calls: they read or change several
/// domains at once, so they stay with the model (AppState implements them).
class EngineModelCalls {
public:
    /// Rebuilds the switcher's inputs from the stored ones while no switcher device runs.
    virtual void refreshSwitcherFromSettings() = 0;
    /// A stream is live, the output window shows, hardware output runs, or NDI has a receiver.
    virtual bool programIsOnAir() const = 0;
    /// The source Program returns to when nothing overrides it.
    virtual ProgramSource normalProgramSource() const = 0;
    /// The holding playlist plays on Program.
    virtual bool holdingIsOnAir() const = 0;
    /// Zooms the timeline out to show the kept recording of that length.
    virtual void fitTimelineToKeptRecording(double seconds) = 0;
    /// An earlier recording was opened for replay, or closed again.
    virtual void archiveDidOpen(const ArchiveStatus& status, std::vector<ReplayMarker> markers) = 0;
    virtual void archiveDidClose() = 0;
    /// Starts recording input 1, or the switcher without it, or opens the input picker.
    virtual void startCapture() = 0;
    /// The selected stream preset, by the stored settings.
    virtual std::optional<StreamPreset> selectedPreset() const = 0;
    /// The camera angles and whether an input is one, by the stored settings.
    virtual std::vector<SwitcherInputState> replayAngleChoices() const = 0;
    virtual bool recordsForReplay(const Uuid& id) const = 0;
    /// The program delay is still building toward its target, by the stored settings.
    virtual bool isDelayBuilding() const = 0;

protected:
    ~EngineModelCalls() = default;
};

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
