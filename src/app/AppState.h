#pragma once
// The observable model of the application: one object, made at start-up, that every view reads
// and through which operator actions reach the engines (only through `services`). It implements
// `OperatorActions`, the actions the menus, the deck's buttons and the keys call. Main thread
// only. It owns the settings; its fields are grouped into components (alerts, replay actions,
// delay edits, streams, media, project) that can each be used and tested alone; the engine
// mirrors and the other plain state sit in small domain states (RecordingState, ProgramState, …)
// that it derives from, and the engine access sits here.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DeckSections.h"
#include "app/DelayEditsModel.h"
#include "app/DelayQueries.h"
#include "app/DelaySwitchRules.h"
#include "app/DiagnosticsSnapshot.h"
#include "app/DiagnosticsState.h"
#include "app/EditConfirmations.h"
#include "app/EngineModelCalls.h"
#include "app/EnginePresence.h"
#include "app/EngineMirrors.h"
#include "app/FootageQueries.h"
#include "app/HardwareOutputDeviceList.h"
#include "app/ListingsState.h"
#include "app/MediaActions.h"
#include "app/MediaImportState.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "app/MediaState.h"
#include "app/ModelProperty.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/ProgramStatusTexts.h"
#include "app/ProjectModel.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/SheetRequests.h"
#include "app/StreamingState.h"
#include "app/StreamsModel.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "app/UpdateState.h"
#include "app/WindowState.h"
#include "app/YouTubeModel.h"
#include "audio/AudioBus.h"
#include "audio/Meters.h"
#include "base/Connection.h"
#include "base/Uuid.h"
#include "capture/VideoFrameStore.h"
#include "clips/ReplayClip.h"
#include "control/DeckTake.h"
#include "control/DeckTransport.h"
#include "control/OperatorActions.h"
#include "delay/ProgramDelayStatus.h"
#include "diagnostics/PerfSnapshot.h"
#include "recording/EngineStatus.h"
#include "recording/RecordingDrives.h"
#include "recording/RecordingEstimate.h"
#include "streaming/StreamPreset.h"
#include "timeline/EditTool.h"

namespace velmorant {

class AppLog;
class AppServices;
class AppSettings;
class CaptureDeviceManager;
class CredentialStore;
class DeckLinkCaptureProvider;
class MainExecutor;
class MainScheduler;
class MediaPanels;
class MediaSwitcherTake;
class MediaTakeHost;
class MockCaptureProvider;
class NDICaptureProvider;
class NetworkCaptureProvider;
class ProgramDelayEngine;
class ProgramTimeline;
class SRTInputProvider;
class ScheduledWork;
class Switcher;
class TimelineDataSource;
class UpdateController;
struct AudioBusOutput;
struct CaptureDeviceInfo;
struct DelayDiskEstimate;
struct MediaFolder;
struct MediaInputOptions;
struct OverlayContent;
struct OverlaySetting;
struct ProblemSpot;

/// A view that reads one domain takes that domain's state (a base below), and the settings it reads.
class AppState final : public OperatorActions,
                       public RecordingState,
                       public SwitchingState,
                       public ReplayState,
                       public StreamingState,
                       public OutputsState,
                       public ProgramState,
                       public MediaState,
                       public DiagnosticsState,
                       public UpdateState,
                       public ListingsState,
                       public WindowState,
                       public DeckSectionState,
                       public DelayQueries,
                       public EngineModelCalls,
                       public FootageQueries,
                       public EnginePresence,
                       public MediaQueries,
                       public ProgramStatusQueries,
                       public SwitcherQueries {
public:
    /// The quit confirmation: the question, its explanation and the confirming button's title.
    struct QuitPrompt {
        std::string title;
        std::string message;
        std::string confirmTitle;
        bool operator==(const QuitPrompt&) const = default;
    };

    /// Builds the model from the settings: the providers of every input family and the device
    /// manager over them (monitoring started, the first device list already handled), NDI
    /// discovery when the settings ask for it, the status mirrors of the settings, the log
    /// subscription and the launch summary, and the engine input in line with the settings.
    /// Device changes and log entries reach the model through `mainExecutor`, which must
    /// outlive it. There are no services yet.
    explicit AppState(std::unique_ptr<AppSettings> settings, MainExecutor& mainExecutor);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    AppSettings& settings() { return *settings_; }
    const AppSettings& settings() const { return *settings_; }
    AppLog& log() const;

    // ---- Owned objects, built once.
    const std::shared_ptr<NDICaptureProvider> ndiProvider;
    VideoFrameStore liveFrameStore, previewBusFrameStore, programFrameStore, programMonitorFrameStore,
        replayFrameStore, reviewFrameStore, onAirFrameStore, mediaPreviewFrameStore;
    Meters meters;
    std::shared_ptr<MockCaptureProvider> mockProvider;
    std::shared_ptr<DeckLinkCaptureProvider> deckLinkProvider;
    std::shared_ptr<NetworkCaptureProvider> networkProvider;
    std::shared_ptr<SRTInputProvider> srtProvider;
    std::unique_ptr<CaptureDeviceManager> deviceManager;

    // ---- Engine access: absent until the application assigns the engine coordinator; every
    // assignment is announced.
    ModelProperty<std::shared_ptr<AppServices>> services;
    bool hasEngines() const override;
    Connection connectEnginesChanged(std::function<void()> listener) override;

    /// The positions that change with every frame, each observed on its own.
    Clocks clocks;

    // ---- Diagnostics export and live latency.
    /// The live picture's latency in milliseconds, smoothed; the status tick publishes it.
    /// Main thread only.
    double latestLiveLatencyMs = 0;
    /// Folds one measured latency of the live monitor into `latestLiveLatencyMs` (0.2 of the
    /// report, 0.8 of the figure); callable from any thread, applied on the main thread. A
    /// report that is not finite or is negative is ignored.
    void reportLiveLatency(double ms);
    /// Asks where to export the log, proposing `name` (plain text only); none: cancelled.
    /// Set by the application shell; unset, nothing is exported.
    std::function<std::optional<std::filesystem::path>(const std::string& name)> chooseExportFile;
    /// Writes the whole in-memory log to a file the operator chooses.
    void exportDiagnosticsLog() override;

    // ---- Components.
    AlertsModel alertsModel;
    ReplayActionsModel replayModel;
    DelayEditsModel delayEditsModel{services};
    StreamsModel streamsModel;
    MediaModel mediaModel;
    ProjectModel projectModel;

    /// Asks, application-modally and with the application in front, "Stop recording while on
    /// air?" with `message`; true for "Stop Recording", false for "Keep Recording". Set by the
    /// application shell; without it the answer is "Keep Recording".
    std::function<bool(const std::string& message)> askStopRecordingWhileOnAir;

    // ---- Input selection and capture control.

    void selectDevice(const CaptureDeviceInfo& device, CaptureConnection connection, const CaptureFormat& format,
                      bool autoDetect) override;
    /// Rebuilds the input fields of `engine` and `replay.delayFrames` from the settings.
    void syncEngineInputFromSettings();
    void setNetworkSource(const std::string& text, bool restartInputs) override;
    /// Starts recording input 1, or the switcher without it, or opens the input picker.
    void startCapture() override;
    /// `text` as an address, when it parses as one (any scheme).
    static std::optional<std::string> parsedNetworkURL(const std::string& text);
    /// `text` parses as an address whose scheme begins with "http" (http, https).
    static bool isStreamAddress(const std::string& text);
    /// The operator's Stop Recording: asks first while on air.
    void stopCaptureRequested() override;
    /// The Stop Recording question's confirmation: capture stops at once.
    void confirmStopCapture() override;
    /// When nothing is recorded, restarts the idle monitor with the current input settings.
    void restartMonitor() override;
    void testWriteSpeed() override;
    /// Loads the clip library, scans the recordings, looks for missing media; once.
    void runDeferredStartup() override;

    // ---- Outputs and on-air queries.

    /// "the stream", "the Output Window", "the hardware output", "NDI": those that carry
    /// Program to viewers now, in this order.
    std::vector<std::string> programAudienceOutputs() const;
    std::string stopRecordingOnAirMessage() const override;
    /// None when nothing needs confirming before a quit.
    std::optional<QuitPrompt> quitPrompt() const;
    /// A stream is live, the output window shows, hardware output runs, or NDI has a receiver.
    bool programIsOnAir() const override;
    /// Shows or hides the full-screen Program window (the setting inverted).
    void toggleOutputWindow() override;
    /// The engines re-read the settings of NDI, the hardware output and the Output Window.
    void ndiOutputChanged() override;
    void hardwareOutputChanged() override;
    void outputWindowChanged() override;
    /// The engines list the hardware output devices again into `hardwareOutputDevices`.
    void refreshHardwareOutputDevices() override;
    /// The names joined as the current locale joins a list ("a, b, and c" in US English).
    static std::string joinedList(const std::vector<std::string>& names);

    /// True when `id` names a library asset that is not missing.
    bool mediaSourceIsAvailable(const Uuid& id);

    // ---- YouTube support and the Add from YouTube import (app/YouTubeModel). Main thread; the
    // component is made at first use.

    /// Whether yt-dlp is found, and the install or update of the application's own copy.
    ModelProperty<YouTubeSupportStatus> youTubeSupport;
    /// The tool and the importer of the YouTube actions, read at first use; whatever is left
    /// empty is this computer's yt-dlp, the model's executor and the Qt event loop's timers.
    YouTubeModel::Environment youTubeEnvironment;
    /// Searches for the tool and a JavaScript runtime again, off the main thread.
    void refreshYouTubeSupport() override;
    /// Installs the application's own copy; nothing while an install or update runs.
    void installYouTubeSupport() override;
    /// Updates the application's own copy; another copy, or none, is only explained.
    void updateYouTubeSupport() override;
    /// Why the switcher cannot take one more input; none while it can.
    std::optional<std::string> youTubeInputRefusal();
    void startYouTubeImport(const std::string& link, std::optional<Uuid> into, bool asSwitcherInput) override;
    /// Drops the import and cancels its download; nothing while it is being added to Media.
    void cancelYouTubeImport() override;
    /// Removes a finished or failed import, or cancels a download; nothing while adding.
    void clearYouTubeImport() override;
    /// Stops a running YouTube download for the quit; `completion` runs exactly once on the
    /// main thread, when the download has ended or after `timeout` seconds.
    void stopYouTubeImportForQuit(double timeout, std::function<void()> completion);
    /// The task of the current import, kept after it ended until the next start, cancel or clear.
    std::shared_ptr<YouTubeImportTask> youTubeImportTask() const;

private:
    YouTubeModel& youTube();
    std::unique_ptr<YouTubeModelHost> youTubeHost_;
    // After the host: it goes first.
    std::unique_ptr<YouTubeModel> youTubeModel_;

public:
    // ---- End of the YouTube actions.

    void setBufferDuration(double seconds) override;

    /// The camera angles and whether an input is one, by the stored settings.
    using SwitchingState::replayAngleChoices;
    std::vector<SwitcherInputState> replayAngleChoices() const override {
        return SwitchingState::replayAngleChoices(*settings_, replayModel.replayAngles());
    }
    using SwitchingState::recordsForReplay;
    bool recordsForReplay(const Uuid& id) const override { return SwitchingState::recordsForReplay(*settings_, id); }

    /// The preset's stream key: the stored secret; when none is stored, "" for an SRT preset
    /// (an unencrypted stream) and none for the others; without services likewise. When the
    /// secret store cannot be read the answer is none, with the alert "Can't read the stream
    /// key": whatever needs the key (going live, a test) stops.
    std::optional<std::string> streamKey(const StreamPreset& preset);
    /// The secret store, held for as long as the pointer is (for reads off the main thread);
    /// none without engines.
    std::shared_ptr<CredentialStore> sharedCredentialStore() const;
    /// The preset whose id is the selected stream preset id, else the first; none without presets.
    using StreamingState::selectedPreset;
    std::optional<StreamPreset> selectedPreset() const override { return StreamingState::selectedPreset(*settings_); }
    /// Adds the preset, or replaces the one with its id; writes the preset file; the first saved
    /// preset becomes the selection when there is none.
    void savePreset(const StreamPreset& preset) override;
    /// Deletes the preset with `id`, and its stored key unless another preset shares it; the
    /// selection moves to the first preset when it was this one. The last preset stays.
    void deletePreset(const Uuid& id) override;
    /// Stores `key` (trimmed) as the preset's key, or removes the stored key when nothing is
    /// left; a store that refuses raises "Could not save the stream key".
    void setStreamKey(const std::string& key, const StreamPreset& preset) override;
    void setAlsoStream(const Uuid& id, bool on) override;
    /// Tests the selected preset with its key; the result lands in `streamsModel`.
    void testStreamConnection() override;
    /// Go Live: the sheet when the stream is set up and something records (or media plays).
    void goLiveRequested() override;
    void confirmGoLive(bool keepProgram) override;
    /// End Stream: asks first when the setting says so and the main stream runs.
    void endStreamRequested() override;
    void confirmEndStream() override;
    /// The engines re-read the stream presets, the selection and the extra destinations.
    void streamConfigurationChanged() override;
    /// Starts streaming Program to the preset with `id` besides the main stream.
    void startExtraStream(const Uuid& id) override;
    /// Stops that extra destination; nothing when none runs for `id`.
    void stopExtraStream(const Uuid& id) override;
    /// The one entry for Program source changes. While the delay airs or holds, a switch to
    /// Live or the replay waits in `pendingProgramSource` for confirmation; none: the setting's
    /// transition.
    void setProgramSource(ProgramSource source, const std::optional<TransitionStyle>& transition = std::nullopt) override;
    /// Carries out the waiting switch, logged as bypassing the delay.
    void confirmPendingProgramSource() override;

    // ---- Show projects. Every action that replaces the show is refused while a stream is
    // active or capture is active (`projectActionRefused`).

    /// The Open command: after the save prompt ("opening another"), opens `url`, or the open
    /// panel when none is given.
    void requestOpenProject(const std::optional<std::filesystem::path>& url = std::nullopt) override;
    /// The open panel, then `openProject`.
    void chooseProjectToOpen();
    /// Reads `url` (a malformed, oversized or newer file raises "Can't open <name>" and changes
    /// nothing), re-links its media with this machine's library, importing files that are there
    /// but not in the library, and continues in `finishOpening` (at once or after the import).
    void openProject(const std::filesystem::path& url);
    /// Applies an opened document to the settings and the engines, makes it the saved project,
    /// and warns about media inputs whose files are missing.
    void finishOpening(const ShowProject& document, const std::filesystem::path& url);
    /// The New Project command: refusal test, save prompt ("starting a new one"), `newProject`.
    void newProjectCommand() override;
    /// Starts a clean show without a project file.
    void newProject();
    /// The Save Project command: writes to the project file, or asks where first.
    void saveProjectCommand() override;
    /// The save panel, then `writeProject`.
    void chooseWhereToSaveProject() override;
    /// Builds and writes the current show to `url`; on success it is the saved project. False
    /// (with the alert "Can't save the project") when writing failed.
    bool writeProject(const std::filesystem::path& url);
    /// The current show differs from the saved project (bus output devices and the save date
    /// do not count); without a saved project, whether the show has any input or overlay that
    /// the show the application started on does not have.
    bool showIsUnsaved();
    /// The show as it stands is the one the application set up at launch: it counts as saved
    /// until it changes.
    void markStartingShow();
    /// Asks whether to save an unsaved show before `action` replaces it; true to go ahead.
    bool confirmReplacingShow(const std::string& action);
    /// Brings the model and the engines in line after the show settings were replaced.
    void showChanged(const std::string& networkLink);
    std::optional<std::string> projectName() const { return projectModel.projectName(); }

    /// Refuses a project action (with a spoken refusal) while a stream or capture is active.
    bool projectActionRefused();
    /// A refusal the operator sees and hears: an info alert and its title and detail spoken,
    /// unless an alert with this title is already shown.
    void postRefusal(const std::string& title, const std::string& detail) override;

    /// Imports `files` for an opened show (no folder, no playlist, no announcement);
    /// `completion` runs on the main thread with the assets added, and only while the model
    /// lives. Goes to `importMediaFiles` when set, else through `importMedia` below.
    void importMedia(std::vector<std::filesystem::path> files, std::function<void(std::vector<MediaAsset>)> completion);
    std::function<void(std::vector<std::filesystem::path>, std::function<void(std::vector<MediaAsset>)>)>
        importMediaFiles;

    // ---- Media: adding, relinking and removing assets, editing playlists, pointing the media
    // workspace, and the holding media. Main thread. Without services nothing that needs the
    // library happens (lookups read `mediaModel.mediaDocument`).

    /// The open panel and the relink question; none: every panel is cancelled.
    std::shared_ptr<MediaPanels> mediaPanels;
    /// The running imports' count and progress and the last report: every import goes
    /// through it, the only writer of the count and the progress.
    MediaImportState mediaImports;
    /// Imports started and not yet completed (never below 0).
    const int& activeMediaImports = mediaImports.activeMediaImports();
    /// The progress of the running imports; none when none runs.
    ModelProperty<std::optional<MediaImportProgress>>& mediaImport = mediaImports.mediaImport;
    /// The report of the most recently completed import.
    ModelProperty<std::optional<MediaImportReport>>& lastMediaImportReport = mediaImports.lastMediaImportReport;
    /// What the media workspace is asked to show.
    ModelProperty<std::optional<MediaPoolRequest>> mediaPoolRequest;
    /// The waiting request, cleared in the same step, so that of several media panes only the
    /// one that takes it carries it out.
    std::optional<MediaPoolRequest> takeMediaPoolRequest();

    /// "Add Media": files and folders from the open panel, into that folder and onto that playlist.
    void chooseAndImportMedia(std::optional<Uuid> into, std::optional<Uuid> addTo) override;
    /// Imports files and folders; with `addTo`, every file of the import (new or already in
    /// Media) goes onto that playlist in import order; with `announce`, the outcome is an alert.
    /// `completion` runs on the main thread with the report, while the model lives; without
    /// services nothing happens and it never runs.
    void importMedia(std::vector<std::filesystem::path> urls, std::optional<Uuid> into, std::optional<Uuid> addTo,
                     bool announce, std::function<void(MediaImportReport)> completion) override;
    std::optional<MediaAsset> asset(const std::filesystem::path& forFile) override;
    /// "Locate…": the panel, the relink, and the question about the others found beside it.
    void chooseRelink(const Uuid& assetID) override;
    /// Points the asset at `to`; the other missing assets whose files are beside it. A failure
    /// is the alert "Can't relink".
    std::vector<Uuid> relinkAsset(const Uuid& assetID, const std::filesystem::path& to);
    /// Relinks the assets to files of the same names in `inFolder`; says so when some were not found.
    void relinkAssets(const std::vector<Uuid>& assetIDs, const std::filesystem::path& inFolder);
    /// Why these assets may not be removed (on Program, cued in Preview); none when they may.
    std::optional<std::string> removalBlockReason(const std::set<Uuid>& assetIDs) override;
    void removeAssets(const std::set<Uuid>& assetIDs) override;
    /// Changes one playlist through the library; the engines hear of it only when it changed.
    void editPlaylist(const Uuid& playlistID, const std::function<void(MediaPlaylist&)>& change) override;
    void addToPlaylist(const std::vector<Uuid>& assetIDs, const Uuid& playlistID) override;
    void removePlaylistItems(const Uuid& playlistID, const std::set<Uuid>& itemIDs) override;
    /// Trimmed; a blank name, or a built-in playlist, changes nothing.
    void renamePlaylist(const Uuid& playlistID, const std::string& to) override;
    void setPlaylistEndAction(const Uuid& playlistID, PlaylistEndAction action) override;
    void movePlaylistItems(const Uuid& playlistID, const std::set<int>& fromOffsets, int toOffset) override;
    void movePlaylistItem(const Uuid& playlistID, const Uuid& itemID, long long by) override;
    void setPlaylistItemDuration(const Uuid& playlistID, const Uuid& itemID, std::optional<double> seconds) override;
    /// Points the media workspace at the playlist, or at Add from YouTube.
    void showPlaylistInMedia(const Uuid& playlistID);
    void requestAddFromYouTube() override;
    void openNetworkStreamInput(std::optional<std::string> prefill) override;
    /// Plays the playlist on Program from that item with its own transition; an empty one is
    /// refused with "<name> is empty".
    void playPlaylist(const MediaPlaylist& playlist, int startAt) override;

    /// Puts the holding media on Program: the Holding playlist's first playable item, else the
    /// media loaded on Program, else Pre-Show; with the alerts of a missing or absent slide.
    /// Tests the holding files synchronously.
    void playHoldingMedia() override;
    /// The asset of the Holding playlist's first item (availability not tested).
    std::optional<MediaAsset> holdingFirstAsset() override;
    /// What Program shows while the delay builds: Holding, else the loaded media, else Pre-Show.
    std::optional<MediaPlaylist> holdingPlaylistForBuild() override;
    std::optional<std::string> mediaThenDescription() const override;
    /// Makes the asset the Holding playlist's first item.
    void setHoldingItem(const Uuid& assetID) override;
    void chooseHoldingFromFile() override;
    /// Imports the file (announced) and makes it, or the asset it already was, the holding
    /// item; `completion` gets that asset's id, or none.
    void setHoldingItem(const std::filesystem::path& fromFile,
                        std::function<void(std::optional<Uuid>)> completion = {}) override;
    void showHoldingPlaylistInMedia() override;
    /// The Program player's transport; nothing without the engines or their player.
    void programMediaPrevious() override;
    void programMediaNext() override;
    void programMediaTogglePlayPause() override;
    void stopProgramMedia() override;
    void programMediaSeek(double seconds) override;
    void setProgramMediaVolume(float volume) override;
    void setProgramMediaMuted(bool muted) override;
    /// The library's folders; none without the engines.
    std::vector<MediaFolder> mediaFolders() const override;
    /// Edits of the library; nothing without the engines.
    void setMediaFavorite(const Uuid& assetID, bool favorite) override;
    void moveMediaAssets(const std::set<Uuid>& assetIDs, const std::optional<Uuid>& toFolder) override;
    void addMediaFolder(const std::string& name) override;
    void renameMediaFolder(const Uuid& folderID, const std::string& to) override;
    void removeMediaFolder(const Uuid& folderID) override;
    std::optional<Uuid> addPlaylist(const std::string& name) override;
    bool removePlaylist(const Uuid& playlistID) override;
    void updateMediaAsset(const MediaAsset& asset) override;
    // ---- End of the media actions.

    // ---- The mixer, per-input switcher audio and the overlay slots; media cued in the media
    // preview, the built-in playlists and the take of the cued item. The rules live in
    // MixerActions and MediaCueChoice. Settings change at once; the engine hears of it only
    // with services.

    void setMasterLevel(double dB) override;
    void setBusOutput(AudioBus bus, const AudioBusOutput& output) override;
    /// The bus strips the mixer shows: the master, and A and B when they have a device or a feed.
    std::vector<AudioBus> mixerBusesShown() const override;
    void setAutoMix(bool on, const SwitcherInputState& input) override;
    void toggleMute(const SwitcherInputState& input) override;
    /// The stored slot, or an empty fading one; the stored list is not changed.
    using ProgramState::overlaySetting;
    OverlaySetting overlaySetting(int number) const override;
    /// What the slot shows, as text; none when it is empty.
    std::optional<std::string> overlayName(int number) const override;
    void setOverlay(int number, const std::optional<OverlayContent>& content) override;
    void setOverlayFades(int number, bool fades) override;
    /// Puts the slot on Program or takes it off; the engine refuses an empty slot.
    void toggleOverlay(int number) override;
    /// The engines re-read the mixer's settings.
    void audioMixerChanged() override;

    std::optional<MediaPlaylist> postShowPlaylist() const override;
    const std::map<Uuid, MediaAsset>& assetsByID() override { return mediaModel.assetsByID(); }
    /// Plays the Pre-Show playlist from its first item, when there is one.
    void playPreShow();
    void cueMediaInPreview(const Uuid& assetID, std::optional<Uuid> playlistID = std::nullopt,
                           int itemIndex = 0) override;
    /// Moves the cued video `seconds` (signed) from where it stands; a still is not stepped.
    void previewMediaStep(double seconds) override;
    /// Plays or pauses the cued media; nothing without the engines.
    void previewMediaTogglePlay() override;
    /// Takes the cued item to Program; nothing when nothing is cued.
    void takeMediaPreview() override;
    /// Seeks the cued media, or empties the media preview; nothing without the engines.
    void previewMediaSeek(double seconds) override;
    void clearMediaPreview() override;
    /// Stores an edited playlist in the library and hands it to the players.
    void updatePlaylist(const MediaPlaylist& playlist);
    // ---- End of the mixer, overlay and media cue actions.

    void clearSolo() override;
    /// Clears the media preview when media is cued there.
    void clearMediaPreviewIfCued();

    /// Leaves the review player.
    void exitReview() override;

    // ---- The program delay as the operator sees and steers it. Actions skip the engine calls
    // without services or without a delay engine; the marks and settings still change.

    /// Timers of the delay actions (the one-second settling after Clear Emergency); none: the
    /// Qt event loop's.
    MainScheduler* scheduler = nullptr;

    DelayFigures delayFigures() const override;
    /// The delay is switched on and waits for frames.
    using ProgramState::isDelayBuilding;
    bool isDelayBuilding() const override { return ProgramState::isDelayBuilding(*settings_); }
    bool programIsHeldByOperator() const override;
    bool upNextFramingAvailable() const override;
    /// The media library's Holding and Pre-Show playlists, when there is a library.
    std::optional<MediaPlaylist> holdingPlaylist() const override;
    std::optional<MediaPlaylist> preShowPlaylist() const override;
    bool hasHoldingMedia() override;
    std::optional<HoldingOnAir> holdingOnAir() const override;
    bool holdingIsOnAir() const override { return holdingOnAir().has_value(); }
    bool backCuesDelay() const override;
    /// The source the Back action returns Program to.
    ProgramSource normalProgramSource() const override;

    /// Releases Program: clears an active emergency, else resumes the delay engine.
    void programResume();
    /// Cuts to the emergency fallback; with the delay off, a warning instead.
    void emergencyCut();

    /// Go To Program: an armed, ready delay goes on air; before it is ready, an info alert.
    void goToProgram() override;
    void startDelayNow() override;
    /// Hold: freezes the delayed Program (and warns when viewers see something else).
    void deckHoldProgram() override;
    /// Resume: releases a hold, applying the changes deferred while it held.
    void deckResumeProgram() override;
    void deckEmergencyCut() override;
    /// Clear Emergency, applying the changes deferred while Program was held.
    void deckClearEmergency() override;
    std::optional<std::string> holdBypassNote() const override;

    /// Sets the configured delay (whole seconds, 1…7200); the operator note, or none.
    std::optional<std::string> setProgramDelayKeepingBuffer(double seconds) override;
    struct DelayChangeBySpeed {
        double seconds = 0;
        bool faster = false;
        bool operator==(const DelayChangeBySpeed&) const = default;
    };
    /// How a change of the running delay to `to` would go by speed; none when it would not.
    std::optional<DelayChangeBySpeed> delayChangeBySpeed(double to) const;
    /// How long viewers would see a frozen frame for a raise to `to`; none when none.
    std::optional<double> delayRaiseFreezeSeconds(double to) const override;
    std::string delayRaiseConfirmationTitle(double freeze) const override;
    std::string delayRaiseConfirmationMessage(double freeze, double to) const override;
    /// The confirmation message for a running delay.
    static std::string delayRaiseMessage(double freeze, double to);
    void setMinimumSafetyKeepingHold(double seconds) override;
    /// Sets Minimum Delay without changing the running delay.
    void applyMinimumSafetyKeepingRunningDelay(double seconds);
    std::optional<std::string> setProgramDelayEnabledKeepingBuffer(bool on) override;
    /// Raises the recording buffer so it holds `delay`; the note, or none.
    std::optional<std::string> guardBufferForDelay(double delay);

    DelayDiskEstimate delayDiskEstimate(double seconds) const override;

    // ---- The delay switch: when it is locked or asks first, its questions, and what a new delay
    // length would do now; the typed delay and the popover's section. The rules live in
    // DelaySwitchRules, over `delaySwitchInputs()`.

    DelaySwitchRules::Inputs delaySwitchInputs() const override;
    /// The main stream carries the delayed Program: the delay cannot be turned off.
    bool delaySwitchLockedByStream() const override;
    bool delayOffNeedsConfirmation() const override;
    /// Turning the delay on would send viewers back in time.
    bool delayOnRewindsViewers() const override;
    std::string delayOffMessage() const override;
    std::string delayOnMessage() const override;
    /// One sentence on what setting the delay to `to` seconds would do now.
    std::string delayChangePreview(double to) const override;
    bool delayPopoverIsProgramMode(bool forcesProgram) const override;

    /// Opens the Return to Live sheet, or refuses when Program is not delayed.
    void showReturnToLive() override;
    bool canCatchUpToLive() const override;
    bool canArmReturnAfterMedia() const override;
    void startReturnToLive(double speedPercent) override;
    void armReturnToLiveAfterMedia() override;
    void returnToLiveNow(const TransitionStyle& transition) override;
    void stayDelayed() override;

    // ---- An earlier recording open for replay.
    /// Shows the opened session: its status and its markers (the live markers are set aside
    /// once), with In/Out points, the selected marker and solo listening cleared.
    void archiveDidOpen(const ArchiveStatus& status, std::vector<ReplayMarker> markers) override;
    /// Clears the archive status, brings the live markers back, clears In/Out points and the
    /// selected marker, and restores the timeline zoom saved before a kept recording.
    void archiveDidClose() override;
    /// Remembers the timeline zoom once, then zooms to `seconds` × 1.06 + 1 (2…1800 s).
    void fitTimelineToKeptRecording(double seconds) override;
    /// Detaches the open archive and leaves the replay for the feed; nothing without the engines
    /// or without an open archive.
    void closeArchive() override;

    // ---- The deck's operations (control/) over this model: the focus, what Preview and
    // Program show, refusals, Take and Back, and the transport verbs. Main thread.

    /// Whether Alt is held down at this moment; none: the keyboard state of the Qt application
    /// (false without one). On Wayland that is the last state the compositor reported.
    std::function<bool()> altKeyHeld;
    DeckValues deckValues() const override;
    /// Sets the focus by moving the sidebar (refused for Edit mode while an archive is open);
    /// `deckFocus` follows the sidebar.
    void setDeckFocus(DeckFocus focus) override;
    void refuseEditWithArchiveOpen();
    bool deckIsParked() const override;
    ProgramSource previewSource() const override;
    bool mediaPreviewIsOnProgram() const override;
    std::string onAirTitle() const override;
    std::string programAccessibilitySummary() const override;
    bool canTake() const override;
    TakeRefusal takeRefusal() const override;
    void take() override;
    /// Back.
    void returnToProgram() override;
    bool backWaitsForCapture() const override;
    void postDelayCuedNote();
    bool deckIsPlaying() const override;
    ReplaySpeed deckSpeed() const override;
    std::optional<int64_t> deckHeadFrame() const override;
    int64_t deckFramesPerSecond() const override;
    std::optional<Date> deckHeadDate() const override;
    void deckSetSpeed(ReplaySpeed speed) override;
    void deckPlayPause() override;
    void deckPause();
    void deckShuttleReverse() override;
    void deckShuttleForward() override;
    void deckStep(int64_t frames) override;
    void deckNudge(double seconds) override;
    void deckSeek(int64_t toFrame) override;
    void deckGoTo() override;
    void deckSetIn() override;
    void deckSetOut() override;
    void deckSaveClip() override;
    void deckEngage(DeckFocus focus) override;
    void deckDelayedLive() override;
    bool deckPark() override;
    bool replayJumpWouldAir(const std::string& action);
    void jumpToMarker(int direction) override;
    void deckToggleHold() override;
    DeckRefusal safetyRailRefusal(const std::string& action) const;
    DeckRefusal bladeRefusal() const override;
    void deckReconnectStream() override;

private:
    /// Keeps `deckFocus` in step with the sidebar; called once by the constructor.
    void followSidebarWithDeckFocus();
    Connection deckFocusFollowsSidebar_;

public:
    // ---- Replay, review, markers, clips and the footage they work on. The footage is the open
    // archive when there is one, else the live recording; the replay head is the replay's
    // current frame, else the footage's newest frame.

    /// The open archive's status, else `engine`. Seeks and clip rolls count a damaged archive
    /// rate as 1 fps, and date its frames now.
    EngineStatus footage() const override;
    std::optional<int64_t> footageLiveFrame() const override;
    std::optional<int64_t> footageOldestFrame() const override;
    /// With an archive, the date of its newest frame (now when its rate is damaged).
    std::optional<Date> footageLiveDate() const override;
    std::optional<int64_t> replayHead() const override;
    /// The footage holds frames of a known series.
    bool hasRecording() const override;
    std::optional<double> keepWholeShowOffDeletesSeconds() const override;
    /// "45 s", "1 h", "1 h 30 min".
    static std::string footageAmount(double seconds);
    /// The storage estimate of recording in `codec` on `drive`, in `format` (none: the input's
    /// format, else the test input's); the current recording counts only on its own drive.
    RecordingEstimate estimate(RecordingCodec codec, const RecordingDrive& drive,
                               const std::optional<CaptureFormat>& format) const;
    void openArchive(const RecordingSessionInfo& session) override;

    /// One step along the replay's speed ladder, then play when paused.
    void shuttleReverse() override;
    void shuttleForward() override;
    /// Seeks the replay `seconds` (signed) from the replay head; nothing without a head.
    void seekRelative(double seconds) override;
    void setDelay(double seconds) override;
    /// Opens the review player at the frame on Program.
    void enterReview() override;
    /// The review transport, opening the review first when it is closed.
    void reviewTogglePlayPause() override;
    void reviewStep(int64_t frames) override;
    void reviewSeek(int64_t toFrame) override;
    void reviewSetSpeed(ReplaySpeed speed) override;
    void reviewShuttleReverse() override;
    void reviewShuttleForward() override;
    /// Plays In to Out on the replay, or explains that both points are needed.
    void playInToOut(bool loop) override;

    /// Marks the frame the operator looks at (`nextMarkerCategory` when none is given).
    void addMarker(std::optional<MarkerCategory> category) override;
    /// In or Out at the replay head (cleared without one).
    void setNextMarkerCategory(MarkerCategory category) override;
    void markIn() override;
    void markOut() override;
    void clearInOut() override;
    /// Asks for a clip of In…Out, In…newest, or the rolls around the head; none: a dated name.
    void saveClip(std::optional<std::string> name) override;
    /// The clip operations of the engines, which post their own alerts; nothing without them.
    void renameClip(const ReplayClip& clip, const std::string& to) override;
    void exportClipCopy(const ReplayClip& clip) override;
    void deleteClip(const ReplayClip& clip) override;

    std::optional<int64_t> editCursor() const override;
    /// The sidebar shows the dashboard or the program delay.
    bool editContextIsProgram() const;

    /// Zooms the timeline in (factor above 1) or out; factors that are not finite and above 0
    /// are ignored.
    void zoomTimeline(double factor) override;
    /// Scrolls the timeline's right edge by `delta` frames, between the oldest and the live frame.
    void panTimeline(int64_t delta) override;
    void setEditTool(EditTool tool) override;
    /// The timeline's feed: made once by the engine coordinator and refilled for each series;
    /// not observed.
    std::shared_ptr<TimelineDataSource> timelineData;
    std::shared_ptr<TimelineDataSource> footageTimelineData() const override;

private:
    /// Records one export request and starts it.
    void submit(ClipExportRequest request);

public:
    // ---- Switching from the model, the switcher's inputs, what the recording and replay
    // follow, solo listening, and media taken to Program through the switcher. Main thread.
    // With a switcher device running these go to the engine, which publishes `switcher`;
    // without one, Preview and cuts edit `switcher` itself for the device to adopt later.

    /// Puts an input on Preview; unknown ids, the Live input and Preview itself change nothing.
    void switcherPreview(const Uuid& id) override;
    void switcherPreview(int64_t number) override;
    /// Cuts Preview to Live (or takes the cued media through the switcher).
    void switcherCut() override;
    void switcherCut(const Uuid& to);
    void switcherCut(int64_t number) override;
    void switcherAuto() override;
    /// True when the T-bar may be dragged.
    bool switcherBeginTBar() override;
    void switcherReleaseTBar() override;
    void switcherSetManualPosition(double position) override;
    bool switcherPreviewOnMonitor() const override;
    bool switcherLiveIsOnAir() const override;

    /// Inputs counted toward the limit of eight (not the replay input).
    int64_t switcherInputCount() const override;
    void addSwitcherInput(const CaptureDeviceInfo& info) override;
    /// The new input's id (input 1's when it became input 1); none when refused.
    std::optional<Uuid> addSwitcherMediaInput(const Uuid& sourceID, const std::string& name) override;
    void removeSwitcherInput(const Uuid& id) override;
    void renameSwitcherInput(const Uuid& id, const std::string& name) override;
    void updateSwitcherInputConfiguration(const Uuid& id, const CaptureConfiguration& configuration) override;
    void setSwitcherAudio(const Uuid& id, const SwitcherAudioSetting& audio) override;
    using SwitchingState::switcherInputSetting;
    std::optional<SwitcherInputSetting> switcherInputSetting(const Uuid& id) const override {
        return SwitchingState::switcherInputSetting(*settings_, id);
    }
    std::vector<CaptureDeviceInfo> switcherAddableDevices() const override;
    /// Rebuilds `switcher` from the stored inputs while no switcher device runs.
    void refreshSwitcherFromSettings() override;

    void setRecordedInput(const std::optional<Uuid>& id) override;
    using SwitchingState::recordedInput;
    std::optional<SwitcherInputState> recordedInput() const { return SwitchingState::recordedInput(*settings_); }
    void setRecordsForReplay(const Uuid& id, bool on) override;
    void selectReplayAngle(const std::optional<Uuid>& id);
    /// 0 for Program, any other number for the angle with that input number.
    void selectReplayAngle(int64_t number) override;
    std::string replayAngleTitle() const;
    bool switcherMixApplies() const override;
    bool switcherInputIsHeard(const SwitcherInputState& input) const override;
    bool soloActive() const override;
    void toggleSolo(const Uuid& id) override;
    void setSoloPreview(bool on) override;
    std::string soloDescription() const override;

    /// Media is cued in Preview and Program runs without the delay.
    bool mediaCueTakesThroughSwitcher() const override;
    StereoMeter::Reading switcherInputReading(const Uuid& id, bool pre, double now) const override;
    double switcherInputGainReduction(const Uuid& id) const override;
    StereoMeter::Reading switcherBusReading(AudioBus bus, double now) const override;
    void takeMediaThroughSwitcher(bool transition) override;
    /// The input that plays `source`, added when there is none; none when adding was refused.
    std::optional<Uuid> mediaInputID(const Uuid& source, const std::string& name);
    /// The latest take; it stays after it finished until the next one replaces it.
    std::shared_ptr<MediaSwitcherTake> mediaTakeTask;
    /// Monotonic seconds for the take's deadlines; none: the steady clock.
    std::function<double()> monotonicNow;
    bool switcherDeviceRuns() const override;
    std::shared_ptr<VideoFrameStore> switcherFrameStore(const Uuid& id) const override;

    // ---- The switcher's media inputs (their stored options and the transport of the one on
    // Preview or Live), the monitor output device, and SRT inputs. Main thread. The rules live
    // in MediaInputActions and SRTInputActions. An id that is not a media input of the switcher,
    // a missing cue and missing services change nothing, silently.

    /// The options of the media input `inputID`; none when it is not a media input.
    std::optional<MediaInputOptions> mediaInputOptions(const Uuid& inputID) const override;
    bool mediaInputLoops(const Uuid& inputID) const override;
    /// Stores one option for the input's source (saved under "mediaInputOptions") and tells the
    /// engine.
    void setMediaInputLoops(const Uuid& inputID, bool loops) override;
    void setMediaInputAutoPlay(const Uuid& inputID, bool autoPlay) override;
    /// Play or pause the media input on Preview, or the one that is Live.
    void switcherMediaTogglePlay() override;
    void switcherLiveMediaTogglePlay() override;
    /// Back to the first item at 0 s.
    void switcherMediaBackToStart() override;
    void switcherLiveMediaBackToStart() override;
    void switcherMediaSeek(double seconds) override;
    /// Moves the Preview media input by `seconds` (signed), within 0 … its duration.
    void switcherMediaStep(double seconds) override;
    /// The Preview monitor shows a media input of the switcher that the transport keys may
    /// steer (not a still image).
    bool switcherMediaIsOnPreviewMonitor() const;
    /// Stores the monitor output's device (none: the system default) and tells the engine, even
    /// when the choice did not change.
    void setMonitorOutputDevice(const std::optional<std::string>& uid) override;

    /// The stored SRT input behind an SRT capture device.
    using SwitchingState::srtInput;
    std::optional<SRTInputSetting> srtInput(const CaptureDeviceID& deviceID) const override {
        return SwitchingState::srtInput(*settings_, deviceID);
    }
    std::optional<std::string> srtPassphrase(const SRTInputSetting& setting) override;
    /// A listening port of 9000…9999 no SRT input or SRT stream preset uses; none when all are.
    using StreamingState::nextFreeSRTPort;
    std::optional<int64_t> nextFreeSRTPort() const override { return StreamingState::nextFreeSRTPort(*settings_); }
    void saveSRTInput(const SRTInputSetting& setting, const std::optional<std::string>& passphrase,
                      bool addToSwitcher) override;
    void deleteSRTInput(const Uuid& id) override;

private:
    /// The running switcher device, when the coordinator has one.
    Switcher* engineSwitcher() const;
    friend class ModelMediaTakeHost;
    std::unique_ptr<MediaTakeHost> mediaTakeHost_;

public:
    // ---- Cutting the delayed Program before it airs: the edit selection, its preview and
    // removal, trims, blades and snapping; undo, redo and the put-back questions; hold, KILL,
    // emergency, fade and mute; problem spots. The rules live in DelayEditActions,
    // EditConfirmations and ProblemSpots; the selection and the questions in `delayEditsModel`.

    std::optional<int64_t> editDurationFrames() const override;
    /// In or Out at the edit cursor; nothing without a cursor.
    void setEditIn() override;
    void setEditOut() override;
    void selectRange(int64_t from, int64_t to) override;
    /// Selects the kept piece of the timeline that holds `frame`.
    void selectSegment(int64_t containing) override;
    void clearEdit() override;
    /// Plays the review from 2 s before the selection, skipping it.
    void previewCut() override;
    /// Removes the selection from the delayed Program; `reason` none: the typed reason.
    void removeSelection(std::optional<std::string> reason) override;
    void rippleDeleteSelection() override;
    void trimRemoval(HalfOpenFrameRange range, CutEdge edge, int64_t to) override;
    /// A cut point ahead of Program, at the snapped frame.
    void blade(int64_t at) override;
    int64_t snapped(int64_t frame) const override;
    void saveEditSelectionAsClip() override;

    /// Undo and redo of the edit list, asking first when they would put material back on air.
    void undoEdit() override;
    void redoEdit() override;
    void restoreRemoval(HalfOpenFrameRange range) override;
    /// Carries out the pending question; with none pending, a plain undo.
    void confirmUndoEdit();

    /// Holds the delayed Program at its frame.
    void programHold();
    /// KILL the last `seconds` before Program, or ask first when the settings say so.
    void kill(double seconds) override;
    void confirmKill();
    void endStaleEmergency();
    void toggleFadeToBlack() override;

    /// Adds a Problem marker one second before live.
    void markProblem() override;
    /// Moves the Edit or deck playhead to 2 s before the next (> 0) or previous (< 0) spot.
    void jumpToProblem(int direction) override;
    /// Every problem spot in the closed range `in`, in frame order.
    std::vector<ProblemSpot> problemSpots(FrameRange in) const;
    const ProgramTimeline* programTimeline() const override;

private:
    EditConfirmations::Inputs putBackInputs() const;
    std::optional<double> airsInSeconds(int64_t frame) const;
    /// Shows `alert` for 4 s (less when the alert list drops it first).
    void flash(OperatorAlert alert);
    /// The removal of each flashed alert, by the alert's id.
    std::vector<std::pair<Uuid, std::unique_ptr<ScheduledWork>>> flashTimers_;

public:
    // ---- Program's tally and status texts, recomputed from the model on every read
    // (ProgramStatusTexts).
    ProgramStatusTexts::Inputs programStatusInputs() const override;
    TallyKind tallyKind() const;
    std::string tallyHelp() const;
    std::string stageBadgeHelp() const;
    std::string emergencyBadgeTitle() const;
    std::optional<std::string> emergencyViewerNote() const override;
    bool emergencyFallbackShowsMedia() const override;
    /// The emergency fallback is a media item the library no longer holds.
    bool emergencyFallbackMediaIsMissing() const override;
    std::optional<std::string> killBypassNote() const override;
    std::optional<std::string> removeBypassNote() const override;
    std::optional<std::string> programSourceUnavailableReason(ProgramSource source) const override;

private:
    void devicesChanged(const std::vector<CaptureDeviceInfo>& devices);

    // ---- Delay actions.
    ProgramDelayEngine* delayEngineOrNone() const;
    void cueDelayForGo();
    struct DeferredDelay {
        bool rebuild = false;
        bool minimum = false;
    };
    DeferredDelay takeDeferredDelay();
    bool delayShortOfTarget() const;
    /// The configured delay stored again (at least 1 s) and given to the engine.
    void reapplyConfiguredDelay();
    void startSettlingBuild();
    std::unique_ptr<ScheduledWork> settlingTimer_;
    void recomputeDelayFrames();

    std::unique_ptr<AppSettings> settings_;
    MainExecutor& mainExecutor_;
    // Held weakly by the log observer: entries posted before the model went reach nothing.
    std::shared_ptr<AppState*> alive_;
    Uuid logObserver_;
    // Ends first, before the device manager and the state its listener touches.
    Connection devicesChangedConnection_;
};

}  // namespace velmorant
