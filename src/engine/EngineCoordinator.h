#pragma once
// The one main-thread object that owns every engine of the application, wires them to one
// another and to the model, and serves the model as its `AppServices`. The application builds it
// once, right after the model and the credential store, and hands it to `AppState::services`; the
// model owns it and it refers to the model without owning it.
//
// Engines call back on their own queues. Callbacks that only pass pictures or sound on stay
// there; every callback that changes coordinator or model state posts a task to the main thread
// that holds the coordinator weakly and does nothing once the coordinator is gone.
//
// Operations whose engines are not part of this build yet are accepted and logged ("... not built
// yet" at debug level, category app); they change nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/SystemStats.h"
#include "app/AppServices.h"
#include "app/EngineFolders.h"
#include "app/EngineModelLink.h"
#include "base/MainScheduler.h"
#include "audio/AudioBus.h"
#include "base/Connection.h"
#include "base/MainExecutor.h"
#include "capture/CaptureState.h"
#include "capture/RecordingSeries.h"
#include "base/PublishThrottle.h"
#include "app/EngineMirrors.h"
#include "media/MediaPlaylist.h"
#include "delay/ProgramDelayState.h"
#include "replay/PlayoutOptions.h"
#include "replay/ReplayEngine.h"
#include "replayservice/ReplayTransportSnapshot.h"
#include "clips/ClipExporter.h"
#include "recording/StorageMonitor.h"
#include "settings/CredentialStore.h"
#include "settings/RunMode.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

class AppState;
class AudioMeterEngine;
class AudioOutput;
class RecordingsAndClipsService;
class RecordingsAndClipsSettings;
class TimelineDataSource;
class TimelineVersionCoalescer;
class FrameStoreOutput;
class HostClock;
class MonitorAudioOutput;
class ProgramMeterOutput;
class SerialQueue;
class SwitcherDevice;
class Switcher;
class CaptureDevice;
class AudioMonitoringSettings;
class AudioOutputDirectory;
class MediaInputDevice;
class SwitcherService;
class SwitcherSettings;
class HardwareOutputBackend;
class ProgramWindowControl;
class OutputWindowFollower;
class ArchivedRecording;
class ProgramRecorder;
class DelayChannelService;
class ReplayTransportService;
class ReplayTransportHost;
class MediaService;
class MediaSettings;
class MediaTakeHost;
struct ProgramDelayStatus;
struct ClocksSnapshot;
struct EngineStatus;
struct RecordingTick;
struct DiagnosticsTick;
struct RecordingDrops;
class OutputsService;
class OutputsSettings;
class StreamsService;
class StreamsSettings;
struct MediaAsset;
class WaveformStore;
struct SRTInputSetting;
struct SegmentIndex;
class OnDutyActivity;
class StayAwake;
class OverlayPictureReader;
class TitleRenderer;
class RecordingInputs;
class RecordingService;
class RecordingSettings;
class OverlayService;
class OverlaySettings;
class EmergencyCut;
class EmergencyCutHost;
class ReturnToLive;
class ReturnToLiveHost;
class AudioMonitoringService;
class MediaTake;
class InputRecorders;

class EngineCoordinator final : public AppServices {
public:
    /// What the application hands in; tests replace the main thread, the timers and the run mode.
    struct Environment {
        /// The model's main thread; must outlive the coordinator.
        MainExecutor* mainExecutor = nullptr;
        /// Times the status timer and the launch tasks; must outlive the coordinator.
        MainScheduler* scheduler = nullptr;
        /// Snapshot runs and development copies keep their presets and media under a private
        /// folder and their secrets in memory.
        RunMode mode;
        /// The explicit test-hook flag: quiets earlier coordinators of the same test process.
        bool underTest = false;
        /// Told each construction step by name, in order (tests read the order).
        std::function<void(std::string_view)> onStep;
        /// The playout cards the hardware Program output may use; none means no card is there.
        std::shared_ptr<HardwareOutputBackend> hardwareOutputs;
        /// The full-screen Program window; none where there is no window to show.
        std::shared_ptr<ProgramWindowControl> outputWindow;
        /// The monotonic clock of the status tick's intervals; the system's when absent.
        HostClock* clock = nullptr;
        /// The system's sound output devices, watched while a switcher has run; none where
        /// there is no such list.
        std::shared_ptr<AudioOutputDirectory> audioOutputs;
        /// Makes the sound output of each headphone and bus player; the null output (no
        /// device, nothing played) when absent.
        std::function<std::unique_ptr<AudioOutput>()> makeAudioOutput;
        /// What the replay, review and delay engines are given in place of the machine (tests
        /// tick them by hand).
        PlayoutOptions playout;
        /// Keeps this computer awake while the show runs; nothing is asked of the desktop when
        /// absent.
        std::shared_ptr<StayAwake> stayAwake;
        /// Makes the Program and preview media players; `MediaPlayer::create` when empty.
        std::function<std::shared_ptr<MediaPlayer>(std::shared_ptr<ProgramBus> bus, const std::string& name,
                                                   bool isPreview, std::function<std::map<Uuid, MediaAsset>()> assets)>
            makeMediaPlayer;
        /// Reads an overlay slot's picture; without one no picture overlay can be read.
        std::shared_ptr<OverlayPictureReader> overlayPictures;
        /// Draws title overlays; without one titles show nothing.
        std::shared_ptr<const TitleRenderer> titles;
        /// Makes the streaming service of a preset (the main stream, an extra destination, a
        /// connection test); the service of the preset's destination kind when empty.
        std::function<std::shared_ptr<StreamingService>(const StreamPreset&)> makeStreamService;
    };

    /// How often the status timer fires; each firing posts one main-thread task.
    static constexpr double statusInterval = 0.05;
    // Launch task delays in seconds.
    static constexpr double autoStartDelay = 0.6;
    static constexpr double idleMonitorDelay = 0.7;
    static constexpr double hardwareOutputDelay = 0.8;
    static constexpr double deferredStartupDelay = 1.0;

    /// Builds every engine in order, starts the Program clock, the storage monitor and the status
    /// timer and creates the launch tasks. Main thread; cannot fail. `presetDirectory` and
    /// `mediaDirectory` are used only outside snapshot runs and development copies.
    EngineCoordinator(AppState& state, std::shared_ptr<CredentialStore> credentialStore,
                      std::optional<std::filesystem::path> presetDirectory,
                      std::optional<std::filesystem::path> mediaDirectory, Environment environment);
    /// Stops the timers and every engine (as `shutdown` does, without waiting for writers).
    ~EngineCoordinator() override;
    EngineCoordinator(const EngineCoordinator&) = delete;
    EngineCoordinator& operator=(const EngineCoordinator&) = delete;

    // ---- AppServices: engines and stores.
    SwitcherDevice* switcher() override;
    ProgramBus* programBus() override;
    ProgramClock* programClock() override;
    RecordingEngine* recorder() override;
    InputRecorders* inputRecorders() override;
    ReplayEngine* replay() override;
    ReplayEngine* reviewEngine() override;
    ArchivedRecording* archive() override;
    ProgramDelayEngine* delayEngine() override;
    ProgramTimeline* programTimeline() override;
    bool previewingCut() const override;
    void setPreviewingCut(bool previewing) override;
    MediaLibrary* mediaLibrary() override;
    MediaPlayer* mediaPlayer() override;
    MediaPlayer* previewPlayer() override;
    std::optional<PlaylistKind> currentPlaylistKind() const override;
    void setCurrentPlaylistKind(std::optional<PlaylistKind> kind) override;
    StreamPresetStore* presetStore() override;
    CredentialStore& credentialStore() override { return *folders_.credentialStore; }

    // ---- AppServices: life and start-up.
    void shutdown(std::function<void()> completion) override;
    void runDeferredStartup() override;

    // ---- AppServices: capture and recording.
    void startCapture(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) override;
    void startSwitcherWithoutInputOne() override;
    void stopCapture() override;
    void restartMonitor() override;
    void devicesChanged(const std::vector<CaptureDeviceInfo>& devices) override;
    RecordingConfiguration recordingConfiguration(const AppSettings& settings) const override;
    void testWriteSpeed() override;

    // ---- AppServices: replay, review, archive and clips.
    void enterReplay() override;
    void play() override;
    void pause() override;
    void setSpeed(ReplaySpeed speed) override;
    void step(int64_t frames) override;
    void seek(int64_t toFrame) override;
    void setDelay(int64_t frames) override;
    void playRange(int64_t from, int64_t to, bool loops) override;
    void enterDelayedLive() override;
    void leaveReplay(bool restoringFeed) override;
    void selectReplayAngle(std::optional<Uuid> angle) override;
    void replayPicksChanged() override;
    void replayAngleLeft(const Uuid& angle) override;
    void reviewEnter(std::optional<int64_t> atFrame) override;
    void reviewExit() override;
    void reviewSetSpeed(ReplaySpeed speed) override;
    void reviewSetPreviewSkip(std::optional<HalfOpenFrameRange> range) override;
    std::optional<int64_t> reviewCurrentFrame() const override;
    void openArchive(const std::string& folder) override;
    void detachArchive() override;
    void markersChanged(const std::vector<ReplayMarker>& markers) override;
    void exportClip(const ClipExportRequest& request) override;
    void renameClip(const ReplayClip& clip, const std::string& to) override;
    /// Lets the operator save a copy of a clip's movie elsewhere; the copy runs on a worker.
    void exportClipCopy(const ReplayClip& clip) override;
    /// Moves a clip to the Trash and takes it out of the clip list.
    void deleteClip(const ReplayClip& clip) override;

    // ---- AppServices: Program delay and edits.
    void programDelayEnabledChanged() override;
    void programDelaySettingsChanged() override;
    void startReturnToLive(double speedPercent) override;
    void armReturnToLiveAfterMedia() override;
    void cancelReturnToLive() override;
    void finishReturnToLive(const TransitionStyle& transition) override;
    void applyRemoval(int64_t from, int64_t to, const std::string& reason) override;
    int64_t applyRestore(int64_t from, int64_t to, const std::string& reason) override;
    void redoEdit() override;
    void syncEditStatus() override;
    void killLast(double seconds) override;
    void emergencyCut() override;
    void clearEmergency() override;
    void endStaleEmergency() override;
    void setProgramMuted(bool muted) override;

    // ---- AppServices: Program, switcher and monitoring.
    void setProgramSource(ProgramSource source, const TransitionStyle& transition) override;
    bool toggleFadeToBlack(double seconds) override;
    void switcherAddInput(const SwitcherInputSetting& input) override;
    void switcherPreview(const Uuid& input) override;
    void switcherCut(std::optional<Uuid> to) override;
    void switcherSetManualPosition(double position) override;
    void switcherReleaseManualTransition(double seconds) override;
    void recordedInputChanged() override;
    void mediaInputOptionsChanged(const Uuid& sourceID) override;
    void setSolo(const std::set<Uuid>& inputs, bool preview) override;
    void updateMonitoring() override;
    void monitorOutputChanged() override;
    void audioMixerChanged() override;
    StereoMeter* busMeter(AudioBus bus) override;
    void syncOverlays() override;
    void toggleOverlay(int number) override;
    MediaInputDevice* switcherMediaDevice(const Uuid& input) override;
    void switcherMediaTogglePlay(const Uuid& input) override;
    void switcherMediaSeek(const Uuid& input, double to) override;
    void switcherMediaCue(const Uuid& input, int item, double at, bool playing, double timeout,
                          std::function<void(bool)> completion) override;

    // ---- AppServices: outputs and streams.
    void outputWindowChanged(bool atLaunch) override;
    void hardwareOutputChanged() override;
    void refreshHardwareOutputDevices() override;
    void ndiOutputChanged() override;
    void goLiveOnStream(const StreamPreset& preset, const std::string& streamKey, bool keepProgram) override;
    void endStream() override;
    void reconnectStream() override;
    /// Writes the configured part of `AppState::stream` from the selected preset and its key,
    /// then rebuilds the extra streams' statuses.
    void streamConfigurationChanged() override;
    std::shared_ptr<StreamingService> makeStreamService(const StreamPreset& preset) override;
    void testStream(const StreamPreset& preset, const std::string& streamKey,
                    std::function<void(std::optional<std::string> error)> completion) override;
    /// Starts streaming Program to the preset with `id` besides the main stream.
    void startExtraStream(const Uuid& id) override;
    /// Stops that destination, also one that failed; nothing when none is held for `id`.
    void stopExtraStream(const Uuid& id) override;

    // ---- AppServices: media.
    void playPlaylist(const MediaPlaylist& playlist, int startAt, const TransitionStyle& transition,
                      bool keepsReplayDesk) override;
    void playlistDidChange(const MediaPlaylist& playlist) override;
    void mediaTogglePlayPause() override;
    void cueMediaInPreview(const MediaPlaylist& playlist, int item) override;
    void clearMediaPreview() override;
    bool previewIsVideo() const override;
    void previewMediaSeek(double seconds) override;
    void previewMediaTogglePlay() override;
    void takeMediaPreview() override;
    void cancelPendingTake() override;

    // ---- The services it composes, in the order it builds them, and the media take and the
    // emergency cut made over them; each lives as long as the coordinator. Callers reach a
    // service's own operations through these.
    AudioMonitoringService& monitoring() const { return *monitoring_.service; }
    RecordingService& recording() const { return *capture_.service; }
    MediaService& media() const { return *media_.service; }
    RecordingsAndClipsService& listings() const { return *listings_.service; }
    OverlayService& overlayService() const { return *overlays_.service; }
    SwitcherService& switcherService() const { return *switcherSide_.service; }
    DelayChannelService& delayChannel() const { return *delayChannel_; }
    ReplayTransportService& replayTransport() const { return *replayTransport_; }
    StreamsService& streams() const { return *streams_.service; }
    OutputsService& outputs() const { return *outputs_.service; }
    MediaTake& mediaTake() const { return *media_.take; }
    EmergencyCut& emergency() const { return *replayDelay_.emergency; }
    /// The keeper of this computer's wakefulness during the show.
    const OnDutyActivity& onDuty() const { return *duty_.onDuty; }
    MonitorAudioOutput& monitorAudio() { return *program_.monitorAudio; }
    const std::optional<std::filesystem::path>& keptRecordingURL() const { return capture_.keptRecordingURL; }
    const std::optional<std::filesystem::path>& presetDirectory() const { return folders_.presetDirectory; }
    const std::optional<std::filesystem::path>& mediaDirectory() const { return folders_.mediaDirectory; }

    /// Copies engine state into the model; run by each firing of the status timer, and by tests
    /// that fire it by hand. Main thread.
    void publishStatus();

    /// Where presets and media live and which credential store is used: in a snapshot run or a
    /// development copy the private folders and a new in-memory store whatever was passed in;
    /// otherwise the folders and the store passed in.
    static EngineFolders chooseFolders(const RunMode& mode, std::shared_ptr<CredentialStore> credentialStore,
                                       std::optional<std::filesystem::path> presetDirectory,
                                       std::optional<std::filesystem::path> mediaDirectory);
    /// The SRT passphrase lookup handed to the SRT inputs: see
    /// `CoordinatorConfiguration::srtPassphrase`. Holds the store, not the coordinator.
    static std::function<std::optional<std::string>(const SRTInputSetting&)> srtPassphraseLookup(
        std::shared_ptr<const CredentialStore> store);

    // ---- Hooks: what the application and tests put in place of the coordinator's own calls
    // and waits, and what tests read of its timers and listings (main thread).

    /// What the switcher side asks of the replay side, the input recorders and the monitor.
    /// An empty function means the coordinator's own operation; tests record the calls.
    struct SwitcherCalls {
        std::function<void()> enterReplay, play, pause, restartMonitor;
        std::function<void(std::optional<Uuid>)> selectReplayAngle;
        std::function<void(const Uuid&)> endInput, resumeInput;
    };
    void setSwitcherCalls(SwitcherCalls calls);

    /// A camera angle's own recording: what replay reads and the series it belongs to.
    struct AngleRecording {
        std::shared_ptr<FrameSource> source;
        RecordingSeries series;
    };
    /// What the angle, archive and clip side asks of the input recorders, the exporters, the
    /// storage monitor and the save panel. An empty function means the coordinator's own
    /// engines; tests record the calls.
    struct ReplaySourceCalls {
        /// An input's own running recording; none when it is not recorded on its own.
        std::function<std::optional<AngleRecording>(const Uuid&)> angleRecording;
        /// The recording session's current series; none while nothing records.
        std::function<std::shared_ptr<const RecordingSeries>()> liveSeries;
        /// The newest frame handed to an input's recorder; −1 when none.
        std::function<int64_t(const Uuid&)> lastDelivered;
        /// Runs one export on an exporter; the completion may come on any thread.
        std::function<void(ClipExporter&, const ClipExportRequest&, const RecordingSeries&,
                           std::function<void(const ClipExportResult&)>)>
            runExport;
        /// The drive speed test; the completion may come on any thread.
        std::function<void(std::function<void(WriteSpeedResult)>)> measureWriteSpeed;
        /// Asks the operator where a copy of a clip goes; none when cancelled (the application
        /// shows its save panel; without one nothing is copied).
        std::function<std::optional<std::filesystem::path>(const ReplayClip&)> chooseCopyDestination;
    };
    void setReplaySourceCalls(ReplaySourceCalls calls);

    /// The waits of a shutdown, each given what to run once its wait is over; an empty one is
    /// the engines' own (tests hold them back).
    struct ShutdownWaits {
        /// The recorder's writer has written everything it was given.
        std::function<void(std::function<void()>)> writerIdle;
        /// Every per-input recorder is idle.
        std::function<void(std::function<void()>)> inputRecordersIdle;
        /// The media library has saved everything queued so far.
        std::function<void(std::function<void()>)> libraryPersisted;
    };
    void setShutdownWaits(ShutdownWaits waits);
    /// Told each step of a shutdown by name as it is taken, in order.
    void setShutdownObserver(std::function<void(std::string_view)> observer);
    /// Measures the reclaimable bytes under a recording root, off the main thread;
    /// `RecordingDrives::reclaimableBytes` unless a test replaces it.
    void setReclaimableMeasure(std::function<int64_t(const std::filesystem::path&)> measure);

    /// The status timer runs (earlier coordinators of a test process have theirs stopped).
    bool statusTimerRuns() const { return status_.timer != nullptr; }
    /// Status publications so far.
    int64_t statusTickCountForTests() const { return status_.publications; }
    /// The launch tasks not yet run or cancelled, by name ("deferredStartup", "autoStart",
    /// "hardwareOutput", "idleMonitor").
    std::vector<std::string> pendingLaunchTasks() const;
    /// Waits until the recordings scans, clip reloads and output device listings asked for so
    /// far have read the disk or the driver; their results are then posted to the main thread,
    /// not yet written.
    void waitForListings();

private:
    // The tests' access type forwards to the reactions and steps below, which tests call
    // directly where reaching them through the engines would take a running capture or player.
    friend struct EngineCoordinatorTestAccess;

    // ---- The coordinator's own reactions to the recording session, the media players and the
    // replay engine, and steps of the status tick (main thread).

    /// The recording session's state, warning and series, as its listeners take them.
    void captureStateChanged(const CaptureState& state);
    void captureWarning(const std::string& message);
    void seriesChanged(const std::optional<RecordingSeries>& series);
    /// A playlist of the Program media player ended; what follows on Program.
    void playlistEnded(const Uuid& playlistID);
    /// Plays a holding playlist on Program unless a media take is on its way; true when it airs.
    bool playHoldingAutomatically(const MediaPlaylist& playlist, int startAt);
    /// The complete switcher around `primary`: input 1, the saved inputs, Live and Preview
    /// carried over from the model, the replay input last when wanted. Not held.
    std::shared_ptr<Switcher> makeSwitcher(std::shared_ptr<CaptureDevice> primary,
                                           const CaptureConfiguration& configuration);
    /// The delay is off and there is footage: a recording runs or an earlier one is open.
    bool wantsReplayInput();
    /// Adds or removes the replay input of the switcher in use as `wantsReplayInput` says.
    void syncReplayInput();
    /// The first recorded angle when replay starts without one.
    void chooseDefaultReplayAngle();
    /// Reaction to the show engine catching up with the live edge.
    void replayReachedLive();
    /// Gathers the storage monitor's estimate inputs from `status` (just published) and the
    /// recorder's `index` (none when nothing records). Once per status tick.
    void updateEstimateInputs(const EngineStatus& status, const SegmentIndex* index);
    /// Opens the folder of a recording that just stopped and keeps it open for replay, unless
    /// capture started again or a session is open by the time it is read.
    void keepFinishedRecording(const std::filesystem::path& folder);
    /// The tick's monotonic time in seconds.
    double statusNow() const;
    /// The main stream's status, health and trouble, the outputs, the media players and cues,
    /// the Program status and the bus's default transition: the status tick's step. `now` is
    /// the tick's monotonic seconds.
    void publishStreamAndMedia(double now, ClocksSnapshot& clocks);

    // The construction steps, in order.
    void buildRecording();
    /// Connects the clock output that keeps `AppState::onAirFrameStore` showing what airs.
    void attachOnAirTap();
    /// Hands the recording service's events to the model and joins the other domains to them.
    void connectRecording();
    void buildProgram();
    void installSessionSinks();
    void buildMedia();
    /// The follower of the full-screen Program window, over the window handed in (or none).
    void buildOutputWindow();
    /// The outputs service over the Program clock, copied into the model by its snapshots.
    void buildOutputs();
    void createLaunchTasks();
    /// Runs `body` after `delay` seconds unless the coordinator has gone; listed as pending until then.
    void scheduleLaunchTask(const char* name, double delay, void (*body)(EngineCoordinator&));
    /// The automatic start of a saved input 1 that the device list names only after launch: the
    /// automatic start task, once, from when it is listed; not after recording was started or
    /// stopped.
    void autoStartWhenListed();
    // The launch tasks' work: each acts only while capture is idle.
    void autoStartIfIdle();
    void monitorIfIdle();
    void startStorage();
    void installSessionCallbacks();
    void startStatusTimer();
    // Steps of the status tick, in their order.
    /// What the tick reads of the recorder, the recording session and the drive for the model.
    RecordingTick readRecording() const;
    void everySecond();
    /// The performance monitor's figures into the model, and a system-statistics sample taken
    /// on its own queue for the next diagnostics.
    void publishPerformance();
    /// What the diagnostics figures read beyond the recording's tick.
    DiagnosticsTick readDiagnostics(double now, std::optional<double> replayDecodeMs) const;
    /// What each input's own recording and Program's lost, named.
    std::vector<RecordingDrops> readOtherRecordingDrops() const;

    /// Posts `work` to the main thread from any thread; it runs there while the coordinator
    /// lives and is not shut down. The hop holds the coordinator weakly and reads none of its
    /// state when called, so an engine's listener takes it when it connects, never `this`.
    std::function<void(std::function<void(EngineCoordinator&)>)> mainHop() const;
    /// A call that runs `work` once the current main-thread task is over, through the hop;
    /// calls made before then join that one run. Main thread.
    std::function<void()> onceThisTaskIsOver(void (EngineCoordinator::*work)());
    void constructionStep(std::string_view name);
    void quietEarlierTestCoordinators();
    void stopEngines();

    // Recording and the idle monitor of input 1 (main thread).
    void closeKeptRecordingForRecord();
    /// What the recording service asks about input 1 and its switcher, answered here.
    std::unique_ptr<RecordingInputs> makeRecordingInputs();
    bool recordingActive() const;
    /// Empties the live figures of the model after a recording ends.
    void clearLiveFigures();
    void leaveReplayAfterAnEvent();
    /// Places the Program window again after the displays changed.
    void outputWindowScreensChanged();

    // The switcher side's own steps.
    /// The calls of `setSwitcherCalls`, each empty one filled with the coordinator's own.
    SwitcherCalls switcherCalls();
    /// Makes the switcher service over the Program bus and clock and the monitoring players,
    /// and copies what it tells into the model.
    void buildSwitcher();
    /// The running switcher, held by the switcher service; none while none runs.
    const std::shared_ptr<Switcher>& runningSwitcher() const;
    /// The running switcher is let go; its late reports change nothing.
    void dropSwitcher();
    /// The monitoring service followed a change of the sound output devices: routes again
    /// when the headphones moved, and applies the mixer.
    void audioOutputsChanged(bool headphonesMoved);
    /// The switcher made by an adoption gets input 1's strip and the new input, and is shown.
    void adoptedSwitcherTakesInput(const std::shared_ptr<Switcher>& switcher, const SwitcherInputSetting& input);
    void addReplayInput(Switcher& switcher);
    /// Cuts the running switcher away from the replay input when it is on Program.
    void takeReplayInputOffProgram();
    void replayInputWentLive();

    // ---- Replay transport, the delay channel and the Program source (main thread).
    /// Builds and installs the show's replay engine of a new series, then its delay channel.
    void buildReplayEngine(const RecordingSeries& series);
    /// Builds the delay channel of a new series: edit list, delay engine, sound, review engine.
    void buildChannelTwo(const RecordingSeries& series);
    /// The Program positions of a delay status into `Clocks`.
    void applyProgramClocks(const ProgramDelayStatus& status);
    void delayFollowsProgram(ProgramSource source);
    /// What an event of the show's current replay engine does.
    void showEngineEvent(const ReplayEngine::Event& event);
    /// The recording session's newest frame; none before the first.
    std::function<std::optional<int64_t>()> liveFrameProvider() const;
    void buildReviewEngine(const RecordingSeries& series);
    void replaceProgramRecorder(const RecordingSeries& series);
    /// The status tick's replay, review and delay step: their engines' statuses into the model
    /// and their positions into `clocks`. Returns the replay engine's decode time when the
    /// replay was read (the diagnostics show it).
    std::optional<double> publishPlayoutStatus(ClocksSnapshot& clocks, const EngineStatus& status, double now);
    /// The status tick's reading of the Program recorder: a failure it has not told of before
    /// raises "Program recording stopped", and the model's `programRecordingFailure` follows the
    /// recorder in use. The alert is never withdrawn here: it stays its warning's time.
    void publishProgramRecording();
    /// The frame below which the recording may be deleted: the least the playout engines show.
    std::optional<int64_t> playoutReaderFloor();
    /// At quit: the delay stops, review and replay return to live, Program as aired is finished.
    void stopPlayout();
    /// Finishes the recording of Program as aired, when one runs.
    void finishProgramRecorder();
    /// What a recording stop does to the delay channel: the delay stops (and is not started
    /// again by a Program switch), review returns to live, Program as aired is finished.
    void stopDelayChannel();
    /// A state of a delay engine reached the main thread: into the model, the clocks and the
    /// safety alert.
    void delayStateChanged(const ProgramDelayStatus& status, const ProgramDelayState& delayState);
    /// Builds the delay channel service over the recording and the Program bus, and follows it
    /// and the settings it reads.
    void buildDelayChannel();
    /// Pauses the Program media player when it plays.
    void pauseProgramMedia();

    // ---- Duty, shutdown and devices (main thread).
    /// The status tick's part: whether the show runs, and the estimate inputs.
    void tickDuty(const EngineStatus& status);
    /// Starts measuring the reclaimable bytes under `root` when due.
    void measureReclaimableIfDue(const std::filesystem::path& root, bool active);
    /// Shutdown's synchronous steps before the capture sessions stop.
    void stopForShutdown();
    /// Told to the shutdown observer.
    void shutdownStep(std::string_view name) const;
    /// Steps this coordinator down from driving the process's shared machinery.
    void retireAsEarlierCoordinator();
    /// Gives the test pattern devices the stored format now and each one set later.
    void followMockFormat();
    /// A new switcher output format reaches the next recording: see `monitorTakesOutputFormat`.
    void followOutputFormat();
    /// While no recording runs, rebuilds the input monitor when its switcher was made for another
    /// output format than the one set, so the next recording (which takes the monitor over) and
    /// the figures shown meanwhile are in the format set.
    void monitorTakesOutputFormat();

    struct DutyParts {
        std::unique_ptr<OnDutyActivity> onDuty;
        ShutdownWaits shutdownWaits;
        std::function<void(std::string_view)> shutdownObserver;
        std::function<int64_t(const std::filesystem::path&)> measureReclaimable;
        /// The last measured reclaimable bytes and the root they were measured for.
        std::optional<std::pair<std::filesystem::path, int64_t>> reclaimable;
        bool reclaimableMeasuring = false;
        std::optional<int64_t> reclaimableMeasuredTick;
        /// Measures the reclaimable bytes; made on first use.
        std::shared_ptr<SerialQueue> measureQueue;
        /// Waits for the media library's saves at shutdown; made then.
        std::shared_ptr<SerialQueue> shutdownQueue;
    } duty_;
    // ---- Media on Program: takes and the overlay slots.
    /// What a media take asks of the coordinator: the model's Program source and the alerts.
    std::unique_ptr<MediaTakeHost> makeMediaTakeHost();
    /// Makes the overlay slots that the Program bus draws over every picture, and copies the
    /// slots on air and their alerts into the model.
    void installOverlays();

    struct Overlays {
        /// What the service reads of the settings and the library; outlives it.
        std::unique_ptr<OverlaySettings> settings;
        std::shared_ptr<OverlayService> service;
        /// Its snapshots and alerts into the model.
        ConnectionBag connections;
    } overlays_;

    EngineModelLink model_;
    Environment environment_;
    // Main-thread tasks hold it weakly. The destructor lets go of it once the engines are
    // stopped; until then it is only read (copied into hops and tasks), never written.
    std::shared_ptr<EngineCoordinator*> alive_;

    EngineFolders folders_;

    struct Capture {
        /// What the service reads of the settings and asks about input 1; outlive it.
        std::unique_ptr<RecordingSettings> settings;
        std::unique_ptr<RecordingInputs> inputs;
        /// Runs both capture sessions, the recorders, the storage monitor and the live sinks.
        std::shared_ptr<RecordingService> service;
        std::optional<std::filesystem::path> keptRecordingURL;
        std::shared_ptr<WaveformStore> waveforms;
    } capture_;

    /// The editing timeline's data source (shared with the model) and the coalescer of its
    /// data version.
    struct Timeline {
        std::shared_ptr<TimelineDataSource> data;
        std::unique_ptr<TimelineVersionCoalescer> version;
    } timeline_;

    struct Program {
        std::shared_ptr<ProgramBus> programBus;
        std::shared_ptr<ProgramClock> programClock;
        std::shared_ptr<MonitorAudioOutput> monitorAudio;
        std::shared_ptr<AudioMeterEngine> programMeters;
        std::shared_ptr<ProgramMeterOutput> programMeterOutput;
        std::shared_ptr<FrameStoreOutput> onAirTap;
    } program_;

    /// Makes the monitoring service and hears the output devices' changes it followed.
    void makeMonitoring();
    /// Hears what the headphones listen to (the solo choices, the media preview, the review,
    /// Listen and its volume, the running switcher) and routes again at each change.
    void followListening();
    /// What the headphones listen to may have changed: the solo choices are kept in step and
    /// the headphones routed again once they have their device.
    void listeningChanged();
    /// Ends the solo choices whose inputs left, the media preview solo without a preview, and
    /// gives the running switcher the solo choices.
    void keepSoloChoices();
    /// Plays the headphone player of what is listened to now.
    void routeHeadphones();
    struct Monitoring {
        /// What the service reads of the settings; outlives it.
        std::unique_ptr<AudioMonitoringSettings> settings;
        std::shared_ptr<AudioMonitoringService> service;
        /// The output devices' changes it followed, routed here again.
        ConnectionBag connections;
    } monitoring_;

    struct Media {
        /// What the service reads of the settings and the model; outlives it.
        std::unique_ptr<MediaSettings> settings;
        std::unique_ptr<MediaService> service;
        /// The take from the preview to Program, over the service; told through its host.
        std::unique_ptr<MediaTakeHost> takeHost;
        std::unique_ptr<MediaTake> take;
    } media_;

    /// What the emergency cut reads and tells of the show: the model, the settings, the media.
    std::shared_ptr<EmergencyCutHost> makeEmergencyCutHost();

    // Replay transport, the delay channel, the emergency cut and the Program source.
    struct ReplayDelay {
        std::shared_ptr<ProgramRecorder> programRecorder;
        Connection programRecorderTicks;
        // The emergency cut, over the delay channel and the media service.
        std::unique_ptr<EmergencyCut> emergency;
    } replayDelay_;

    struct Outputs {
        /// What the service reads of the settings; outlives it.
        std::unique_ptr<OutputsSettings> settings;
        std::shared_ptr<OutputsService> service;
        /// Its snapshots and alerts into the model.
        ConnectionBag connections;
        /// Opens and closes the full-screen Program window; made with the other engines.
        std::unique_ptr<OutputWindowFollower> windowFollower;
    } outputs_;

    struct SwitcherSide {
        SwitcherCalls calls;
        /// What the service reads of the settings and the model; outlives it.
        std::unique_ptr<SwitcherSettings> settings;
        /// The switcher around input 1 and the other inputs, the media inputs and the tally.
        std::shared_ptr<SwitcherService> service;
        /// Its states and alerts into the model, and the switchers it makes.
        ConnectionBag connections;
    } switcherSide_;

    // ---- Streams: the main stream, the extra destinations and their status (main thread).
    /// Makes the streams service, reads the presets' file into the model and copies what the
    /// service tells into the model.
    void buildStreams();
    void publishExtraStreams();
    void publishMediaStatus(double now, ClocksSnapshot& clocks);
    /// The model's post-show playlist: the library's playlist of that kind; none without one.
    std::optional<MediaPlaylist> postShowPlaylist() const;
    /// Stops every destination; true when the main stream was running. Nothing follows it (no
    /// post-show, no stop of the recording): quitting ends the streams this way.
    bool endStreamServices();

    struct Streams {
        /// What the service reads of the settings and the keys; outlives it.
        std::unique_ptr<StreamsSettings> settings;
        std::shared_ptr<StreamsService> service;
        /// Its states, events and alerts into the model.
        ConnectionBag connections;
    } streams_;

    struct Status {
        std::unique_ptr<ScheduledWork> timer;
        int64_t tickCount = 0;
        int64_t publications = 0;
        /// The extra destinations' rows are rebuilt at most twice a second; the domain states
        /// keep the throttles of what they take.
        PublishThrottle extraStreamsThrottle{0.5};
        /// Monotonic seconds at construction: the base of the diagnostics' uptime.
        double launchTime = 0;
        /// The last Program recorder failure alerted; one text is told once per run.
        std::optional<std::string> programRecorderFailureShown;
        bool deferredStartupDone = false;
        int64_t recordingsScanTick = 0;
        std::map<std::string, std::unique_ptr<ScheduledWork>, std::less<>> launchTasks;
        std::set<std::string, std::less<>> pendingTasks;
        /// The saved input 1 that automatic start waits for, when its card was not listed yet at
        /// launch: drivers report their cards a moment after the device list first asks.
        std::optional<CaptureDeviceID> autoStartAwaits;
        std::shared_ptr<SystemStats> systemStats = std::make_shared<SystemStats>();
        std::unique_ptr<SerialQueue> systemStatsQueue;
        std::optional<SystemStats::Sample> systemSample;
    } status_;

    /// The recording session's newest frame; −1 before the first.
    int64_t liveFrame() const;
    /// Puts Program on `source` with a cut and tells the model.
    void cutProgramTo(ProgramSource source);

    // ---- Recordings list, clip list and NDI tally (main thread).
    /// The tick's part: the recordings rescan every `recordingsScanEvery`th tick after the
    /// deferred start-up, the clips when their folder changed.
    void publishListingsAndTally();
    /// Sets the NDI tally of every NDI input received (see `NDITally`).
    void updateNDITally();
    /// The NDI tally while discovery is on, at each change of what decides it, and every
    /// `tallyCatchUpSeconds` for the inputs that began receiving since, of which nothing tells.
    void followNDITally();
    /// `updateNDITally` while discovery is on.
    void tallyWhileDiscovering();
    /// The recordings and clips service over the recorder, copied into the model by its
    /// snapshots; it makes the show's clip exporter and the clip library.
    void buildListings();

    struct Listings {
        /// What the service reads of the settings; outlives it.
        std::unique_ptr<RecordingsAndClipsSettings> settings;
        std::shared_ptr<RecordingsAndClipsService> service;
        /// Its snapshots, alerts and ended export requests into the model.
        ConnectionBag connections;
        /// The NDI tally's catch-up.
        std::unique_ptr<ScheduledWork> tallyTimer;
    } listings_;

    // ---- Markers, angles, archives and clips (main thread).
    ReplaySourceCalls replaySourceCalls() const;
    /// Makes an opened session the replay source, in front of the show and any angle.
    void attach(std::shared_ptr<ArchivedRecording> archive);
    void angleEvent(const ReplayEngine::Event& event);
    void archiveEvent(const ReplayEngine::Event& event);
    /// The start of a run of failed markers saves: the operator's alert.
    void markersSaved(const std::optional<std::string>& failure);

    struct ReplaySources {
        ReplaySourceCalls calls;
    } replaySources_;

    /// Builds the replay transport over the recording and the Program bus, and hears its events.
    void buildReplayTransport();
    /// An event of a current replay engine, on the main thread.
    void replayEngineEvent(ReplayEngineKind kind, const ReplayEngine::Event& event);
    // The replay transport: the show's, review, angle and earlier-recording engines, the replay
    // input and the operator's transport on them, over its host (the model); built with the
    // Program bus. What the coordinator hears of it goes first, the host last.
    std::unique_ptr<ReplayTransportHost> replayTransportHost_;
    std::unique_ptr<ReplayTransportService> replayTransport_;
    ConnectionBag replayTransportConnections_;

    bool shutDown_ = false;
    // The delay channel of each series; built with the Program bus.
    std::unique_ptr<DelayChannelService> delayChannel_;
    // What the coordinator hears of the channel, and the settings it hands on to it: kept until
    // the coordinator goes, so that the channel's last states after the engines stop still
    // reach the model.
    ConnectionBag delayChannelConnections_;
    /// What the return to live reads and tells of the show: the model, the settings, the media
    /// on Program and the delay switch.
    std::shared_ptr<ReturnToLiveHost> makeReturnToLiveHost();
    // The return to live over the channel; built with the channel, it goes before it.
    std::unique_ptr<ReturnToLive> returnToLive_;
    // Listeners go before the state they touch.
    ConnectionBag connections_;
};

}  // namespace velmorant
