#pragma once
// The replay engines of the show and what they feed: the show's replay engine of every series
// with its frame locator and sound feeder, the review engine beside the delayed Program with its
// sound feeder, the switcher's replay input, the engine of the selected camera angle and the
// opened earlier recording with its engine, sound feeder and clip exporter. The service owns
// them and their connections; the transport addresses the active engine: the earlier
// recording's, else the angle's, else the show's.
//
// Main thread, apart from `snapshot()`. The engines' picture and sound callbacks stay on the
// engines' queues and touch only the Program bus, the replay input, the feeders and the review
// sound sink; engine events and the replay input's show and hide hop to the main thread through
// the executor the service is given and are told there through its signals. Events of an
// engine that another replaced while they were on their way are not told.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/FrameRange.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "base/Uuid.h"
#include "capture/RecordingSeries.h"
#include "replay/PlayoutOptions.h"
#include "replay/ReplayEngine.h"
#include "replay/ReplayMarker.h"
#include "replay/ReplaySpeed.h"
#include "replayservice/ReplayTransportSnapshot.h"

namespace velmorant {

class ArchivedRecording;
class ClipExporter;
class FrameSource;
class MainExecutor;
class ProgramBus;
class ReplayAudioFeeder;
class ReplayInputDevice;
class ReplayTransportHost;
struct ReplayTransportState;
class SerialQueue;
class VideoFrameStore;
struct CaptureAudioPacket;

class ReplayTransportService {
public:
    struct Dependencies {
        /// Where the engines' events are told; must outlive the service.
        MainExecutor* main = nullptr;
        /// What the transport reads and changes elsewhere in the show; must outlive the service.
        ReplayTransportHost* host = nullptr;
        /// The show's recording: what the show's engine and the review engine read.
        std::shared_ptr<FrameSource> recording;
        /// The recording session's newest frame; none before the first. Any thread.
        std::function<std::optional<int64_t>()> liveFrames;
        /// Where replay's pictures and sound go, as the replay source.
        std::shared_ptr<ProgramBus> bus;
        /// Where the replay engines and the review engine keep the picture they show.
        std::shared_ptr<VideoFrameStore> replayPictures;
        std::shared_ptr<VideoFrameStore> reviewPictures;
        /// The folder of the live recording's session for a series; none while it keeps none
        /// for that series, as once it has moved on to the next one. Main thread.
        std::function<std::optional<std::filesystem::path>(const Uuid& series)> sessionFolder;
        /// Where review's sound goes; called on the review feeder's queue.
        std::function<void(const CaptureAudioPacket&)> reviewSound;
        PlayoutOptions playout;
    };

    /// An input's own recording, which a camera angle replays.
    struct AngleSource {
        std::shared_ptr<FrameSource> source;
        RecordingSeries series;
        /// The sound format used when the series has none of its own.
        std::optional<AudioFormat> fallbackAudio;
    };

    explicit ReplayTransportService(Dependencies dependencies);
    /// Calls `shutdown`.
    ~ReplayTransportService();
    ReplayTransportService(const ReplayTransportService&) = delete;
    ReplayTransportService& operator=(const ReplayTransportService&) = delete;

    // ---- The show's engine and review, one of each per series.
    /// Replaces the show's engine with one at the series' format over the recording; the old
    /// engine returns to live first and its listeners end before the new one's begin.
    void buildShow(const RecordingSeries& series);
    /// Replaces the review engine with one at the series' format; `committedSkips` gives the
    /// removals it plays around. The old one's listeners end first.
    void buildReview(const RecordingSeries& series, std::function<std::vector<HalfOpenFrameRange>()> committedSkips);
    /// None before the first series.
    ReplayEngine* show() const { return show_.engine.get(); }
    ReplayAudioFeeder* showFeeder() const { return show_.feeder.get(); }
    ReplayEngine* review() const { return review_.get(); }
    ReplayAudioFeeder* reviewFeeder() const { return reviewFeeder_.get(); }
    /// Closes the segment files the show's, review's and the angle's sound was read from, each
    /// on its engine's queue; the next sound they feed opens its file again. For a recording
    /// that stopped: its drive may be changed or unmounted next.
    void closeSoundFiles();
    /// Review plays a proposed cut as it would air: `range` is skipped (none: nothing is), and
    /// review's sound starts afresh when the preview ends.
    void setPreviewSkip(std::optional<HalfOpenFrameRange> range);
    /// A cut is previewed on review (its sound is then heard).
    bool previewingCut() const { return previewingCut_; }
    void setPreviewingCut(bool previewing) { previewingCut_ = previewing; }

    /// The switcher's replay input, made on first use.
    const std::shared_ptr<ReplayInputDevice>& replayInput();

    // ---- Camera angles.
    /// Replays `input` from its own recording, or the show when none: the active engine
    /// returns to live, the previous angle's listeners end, the new engine is installed.
    void selectAngle(std::optional<Uuid> input, std::optional<AngleSource> recording);
    /// A new or ended series: the angle's engine, if any, returns to live and goes; replay
    /// plays the show (or the earlier recording in front of it) again.
    void dropAngle();
    /// The frame the active engine shows; none at live or without an engine.
    std::optional<int64_t> shownFrame() const;
    /// Puts the active engine where `noted` had the transport before an engine change: live
    /// stays live, delayed live is entered again, replay resumes at `position` (else at the
    /// replay delay), playing at its speed if it played.
    void carryOver(const ReplayTransportState& noted, std::optional<int64_t> position);
    ReplayEngine* angle() const { return angle_.engine.get(); }
    const std::optional<Uuid>& angleInput() const { return angleInput_; }
    /// What the selected angle's engine reads; none while replay plays the show.
    const std::shared_ptr<FrameSource>& angleSource() const { return angleSource_; }

    // ---- The opened earlier recording.
    /// Installs an opened recording in front of the show and any angle, with its engine and
    /// an exporter of clips into `clipDirectory`; one already open is detached first.
    void attachArchive(std::shared_ptr<ArchivedRecording> archive, const std::filesystem::path& clipDirectory);
    /// The engine returns to live, its listeners end and the exporter is let go off the main
    /// thread; returns the recording that was open.
    std::shared_ptr<ArchivedRecording> detachArchive();
    ArchivedRecording* archive() const { return archive_.get(); }
    ReplayEngine* archiveEngine() const { return archiveEngine_.engine.get(); }
    ClipExporter* archiveExporter() const { return archiveExporter_.get(); }
    /// Opens earlier recordings and lets exporters go, one at a time; made on first use.
    SerialQueue& archiveQueue();

    /// The earlier recording's engine, else the angle's, else the show's; none without any.
    ReplayEngine* active() const;
    // ---- The operator's transport, on the active engine. Each step that needs replay entered
    // enters it first; what cannot be replayed is told to the operator through the host.
    /// The engine that answers a replay command, or none after telling the operator why.
    ReplayEngine* ensureAvailable();
    /// Enters replay on `engine` at the replay delay at normal speed, paused when the settings say so.
    void enterReplayOn(ReplayEngine& engine);
    /// Enters replay paused at the live edge; false when nothing can be replayed.
    bool enterPausedAtLive();
    void enterReplay();
    void play();
    void pause();
    void setSpeed(ReplaySpeed speed);
    void step(int64_t frames);
    void seek(int64_t toFrame);
    /// Plays live behind the replay delay; an open earlier recording is closed first.
    void enterDelayedLive();
    void playRange(int64_t from, int64_t to, bool loops);

    // ---- Markers.
    /// The folder whose "markers.json" a change of `series`' markers goes to: the open earlier
    /// recording's, else the live session's of that series; none without either.
    std::optional<std::filesystem::path> markersFolder(const Uuid& series) const;
    /// Saves `markers` into the markers folder, off the main thread and one save after another,
    /// so the file always ends with the newest list; nothing without a folder. An open earlier
    /// recording takes them whole; the live session only the markers of its own series.
    void saveMarkers(const std::vector<ReplayMarker>& markers);
    /// Waits until the saves asked for so far are on disk and their outcome is posted.
    void waitForMarkerWrites();

    /// Every replay engine (show, angle, earlier recording) takes the replay delay.
    void setDelay(int64_t frames);
    /// The show's and the angle's engines return to live and the show's sound starts afresh.
    void showAndAngleToLive();

    /// Reads the engines' statuses into a new snapshot (the status tick's step), published
    /// when it differs from the last.
    void sample();

    /// Ends the event listeners (events on their way are dropped), shuts down the angle and
    /// archive engines and the archive exporter. Idempotent; the show's and review engines
    /// stay readable.
    void shutdown();

    /// The state last published; from any thread.
    std::shared_ptr<const ReplayTransportSnapshot> snapshot() const { return snapshot_.load(); }

    // Listeners, called on the main thread.
    [[nodiscard]] Connection connectSnapshot(
        std::function<void(const std::shared_ptr<const ReplayTransportSnapshot>&)> listener);
    /// An event of the current engine of its kind.
    [[nodiscard]] Connection connectEngineEvent(
        std::function<void(ReplayEngineKind kind, const ReplayEngine::Event& event)> listener);
    /// A markers save failed after the last one that worked (one call per run of failures),
    /// with the reason; every failure is logged.
    [[nodiscard]] Connection connectMarkersFailed(std::function<void(const std::string& failure)> listener);
    /// The replay input went live on the switcher, or left it.
    [[nodiscard]] Connection connectInputShown(std::function<void()> listener);
    [[nodiscard]] Connection connectInputHidden(std::function<void()> listener);

private:
    struct Wired {
        std::shared_ptr<ReplayEngine> engine;
        std::shared_ptr<ReplayAudioFeeder> feeder;
        std::shared_ptr<ConnectionBag> connections;
    };
    /// An engine over `source` wired to the bus, the replay input and its own sound feeder; its
    /// events are told under `kind` while it is the current engine of that kind.
    Wired makeEngine(ReplayEngineKind kind, std::shared_ptr<FrameSource> source, const CaptureFormat& format,
                     std::optional<AudioFormat> audio);
    void engineEvent(ReplayEngineKind kind, const std::weak_ptr<ReplayEngine>& engine,
                     const ReplayEngine::Event& event);
    void publish();
    void markersSaved(const std::optional<std::string>& failure);

    ReplayTransportHost* host_;
    std::shared_ptr<FrameSource> recording_;
    std::function<std::optional<int64_t>()> liveFrames_;
    std::shared_ptr<ProgramBus> bus_;
    std::shared_ptr<VideoFrameStore> replayPictures_;
    std::shared_ptr<VideoFrameStore> reviewPictures_;
    std::function<std::optional<std::filesystem::path>(const Uuid&)> sessionFolder_;
    std::function<void(const CaptureAudioPacket&)> reviewSound_;
    PlayoutOptions playout_;
    bool shutDown_ = false;

    std::shared_ptr<ReplayInputDevice> input_;
    ConnectionBag inputConnections_;

    Wired show_;

    std::shared_ptr<ReplayEngine> review_;
    std::shared_ptr<ReplayAudioFeeder> reviewFeeder_;
    ConnectionBag reviewConnections_;
    bool previewingCut_ = false;

    Wired angle_;
    std::optional<Uuid> angleInput_;
    std::shared_ptr<FrameSource> angleSource_;

    std::shared_ptr<ArchivedRecording> archive_;
    Wired archiveEngine_;
    std::shared_ptr<ClipExporter> archiveExporter_;
    std::shared_ptr<SerialQueue> archiveQueue_;
    /// Writes "markers.json", one save after another in call order; made on first use.
    std::shared_ptr<SerialQueue> markersWriter_;
    /// A markers save failed since the last one that worked.
    bool markersFailing_ = false;

    Snapshot<ReplayTransportSnapshot> snapshot_;
    Signal<const std::shared_ptr<const ReplayTransportSnapshot>&> snapshotChanged_;
    Signal<ReplayEngineKind, const ReplayEngine::Event&> engineEvent_;
    Signal<const std::string&> markersFailed_;
    Signal<> inputShown_;
    Signal<> inputHidden_;

    // Carries the engines' and the replay input's events and the markers' outcome to the main
    // thread; ended at shutdown.
    MainHop hop_;
};

}  // namespace velmorant
