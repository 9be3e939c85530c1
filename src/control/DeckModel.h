#pragma once
// The application model as the deck operations see it: a record of the values they read,
// gathered afresh on every call (so every input change is seen, nothing is cached), the model's
// own state they write, and the model's operator actions they call (`OperatorActions`, the same
// the menus and the deck's buttons call). The model implements `DeckModel` over itself; tests
// implement it over a plain record and record the calls. Names and lists in the record point into the
// model and are valid until the model changes: an operation that acts reads the record again
// before it decides anything further.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"
#include "replay/ProgramMode.h"
#include "replay/ReplayMarker.h"
#include "replay/ReplaySpeed.h"
#include "streaming/StreamState.h"
#include "control/DeckFocus.h"
#include "control/OperatorActions.h"

namespace velmorant {

/// The replay player or the Edit-mode review player.
struct DeckPlayerValues {
    ProgramMode mode = ProgramMode::live;
    bool isPlaying = false;
    ReplaySpeed speed = ReplaySpeed::normal;
};

/// The media item cued in Preview.
struct DeckMediaCue {
    Uuid assetID;
    std::optional<Uuid> playlistID;
    int itemIndex = 0;
    std::string_view name;
};

struct DeckValues {
    // ---- Focus and players.
    /// The sidebar shows the replay section (Vazaro focus), or the dashboard.
    bool sidebarIsReplay = false;
    bool sidebarIsDashboard = true;
    /// An armed take waiting for its confirmation.
    std::optional<ProgramSource> pendingProgramSource;
    bool archiveOpen = false;
    std::string_view archiveName;
    DeckPlayerValues replay, review;
    bool isReviewing = false;

    // ---- Media.
    std::optional<DeckMediaCue> mediaPreviewCue;
    /// The Program media player.
    std::optional<Uuid> programMediaAssetID, programMediaPlaylistID;
    std::optional<int> programMediaItemIndex;
    bool programMediaIsPlaying = false;
    std::string_view programMediaAssetName;
    /// The Preview media player.
    std::optional<Uuid> previewMediaAssetID;
    bool previewMediaUnplayable = false;

    // ---- Program and its outputs.
    ProgramSource programSource = ProgramSource::live;
    bool outputWindowShowing = false;
    StreamState::Kind streamState = StreamState::Kind::offline;
    bool anyExtraStreamLive = false;
    bool hardwareOutputRunning = false;
    bool ndiOutputRunning = false;
    int ndiReceivers = 0;
    bool isEmergencyActive = false;
    /// What the emergency badge calls the emergency cut.
    std::string emergencyBadgeTitle;

    // ---- The delay.
    bool programDelayEnabled = false;
    double programDelaySeconds = 0;
    ProgramDelayState delayState;
    SafetyLevel safety = SafetyLevel::off;
    /// The figures of a building delay; none unless it builds.
    std::optional<DelayBuild> delayBuild;
    /// A return to live waits for the media on Program to end.
    bool returningToLiveAfterMedia = false;

    // ---- Switcher.
    bool switcherPreviewOnMonitor = false;
    bool switcherTransitioning = false;
    bool mediaCueTakesThroughSwitcher = false;
    bool replayTileOnAir = false;
    bool switcherHasReplayInput = false;
    bool replayInputIsLive = false;
    /// The switcher has two or more inputs.
    bool switcherCanSwitch = false;
    /// The Preview monitor shows a media input of the switcher that the transport keys steer.
    bool switcherMediaOnPreviewMonitor = false;

    // ---- Recording and positions.
    /// Capture is starting, capturing or reconnecting.
    bool captureRunning = false;
    FrameRate frameRate;
    /// The opened archive's rate and start, else the recording's.
    FrameRate footageFrameRate;
    std::optional<Date> footageSeriesStartDate, seriesStartDate;
    /// The last frame of the opened archive, else the live frame.
    std::optional<int64_t> footageLiveFrame;
    int64_t delayFrames = 0;
    std::optional<int64_t> replayFrame, reviewFrame, programFrame;
    std::optional<Date> replayDate, reviewDate;
    /// The edit position: the review position while reviewing, else the Program frame.
    std::optional<int64_t> editCursor;
    /// An edit selection (In before Out) exists.
    bool hasEditSelection = false;
    /// The markers of the recording in use, in list order.
    std::span<const ReplayMarker> markers;
};

/// The engine calls the deck makes; present only while the engines exist.
class DeckServices {
public:
    virtual ~DeckServices() = default;
    virtual void enterReplay() = 0;
    virtual void enterDelayedLive() = 0;
    virtual void leaveReplay(bool restoringFeed) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setSpeed(ReplaySpeed speed) = 0;
    virtual void step(int64_t frames) = 0;
    virtual void seek(int64_t toFrame) = 0;
    /// Pauses the review engine, when there is one.
    virtual void pauseReview() = 0;
    virtual void clearMediaPreview() = 0;
    virtual void reconnectStream() = 0;
    /// Switches the Program bus; `program.source` holds the result when it returns.
    virtual void setProgramSource(ProgramSource source, const TransitionStyle& transition) = 0;
};

/// The model's own state the deck writes and the model actions it calls.
class DeckModel {
public:
    virtual ~DeckModel() = default;

    virtual DeckValues values() const = 0;
    /// The engines; none while they are absent, and then every engine call is skipped.
    virtual DeckServices* services() = 0;
    /// The model's operator actions, the same the menus and the deck's buttons call.
    virtual OperatorActions& actions() = 0;
    /// The Alt key is held down now (the keyboard's state, not a key event's).
    virtual bool altKeyHeld() const = 0;

    // ---- Model state.
    virtual void setPendingProgramSource(std::optional<ProgramSource> source) = 0;
    /// Shows the sidebar section of that focus: the replay section, or the dashboard.
    virtual void showSidebarSection(DeckFocus focus) = 0;
    virtual void setSelectedMarkerID(const Uuid& id) = 0;
    /// Some alert in the operator's list has exactly this title.
    virtual bool hasAlertTitled(std::string_view title) const = 0;
    /// Appends an alert dated now, by the list's own rules.
    virtual void appendAlert(const Uuid& id, bool warning, std::string title, std::string detail) = 0;
    /// Tells the listeners that a take put Preview's source on Program.
    virtual void postDeckDidTake() = 0;
};

}  // namespace velmorant
