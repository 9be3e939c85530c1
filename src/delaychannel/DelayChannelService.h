#pragma once
// The delay channel of every recording series: a fresh edit list and the delay engine that airs
// the recording late through it into the Program bus, with the varispeed sound path (a sound
// feeder in front of a time-stretch stage) that lets the delay play faster or slower with its
// pitch kept, and the steering of that play rate toward the set delay or, on a return, toward
// live. The service owns the engine, the feeder, the stage, their connections, the steering's
// memory, the queue that writes the edit list into the session folder, the queue its sound is
// read and fed on and the holding automation, which hears every state of the current engine.
// Its status tick catches up at pauses, watches the Program buffer and steers the speed; its
// edits change the edit list of the current series, never what has aired. What they read of
// the show comes through the `DelayChannelShow` it is given; what they change there goes out
// through its signals.
//
// Main thread, apart from `snapshot()`. The engine's picture callback stays on its queue and the
// sound of each frame shown is fed on the sound queue; they touch only the bus, the feeder, the
// stage (under its lock) and the edit list (under its lock); its state changes, expired-footage
// events and edit-list changes hop to the main thread through the executor the service is
// given, and are told there through its signals.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "base/Uuid.h"
#include "delay/ReturnToLiveState.h"
#include "delay/SafetyBuffer.h"
#include "delaychannel/DelaySteering.h"
#include "delaychannel/DelayChannelSnapshot.h"
#include "replay/PlayoutOptions.h"

namespace velmorant {

class DelayChannelShow;
class MainExecutor;
class ProgramBus;
class ProgramDelayEngine;
class ProgramTimeline;
class FrameSource;
class HoldingAutomation;
class HoldingShow;
class ReplayAudioFeeder;
class SerialQueue;
class VarispeedAudioStage;
class EditAction;
class WaveformStore;
struct ProgramDelayState;
struct RecordingSeries;

class DelayChannelService {
public:
    /// What the channel reads of the settings; handed over again whenever one of them changes.
    struct Configuration {
        /// The sound's fade-in after an edit, in milliseconds.
        double editAudioFadeMs = 5;
        double minimumSafetySeconds = 15;
        /// The delay below which the level is a warning; 0 means one and a half times the minimum.
        double warningSeconds = 0;
        /// What the steering reads: whether the delay is on, its set length, whether a longer
        /// one is reached by playing slower, and the operator's catch-up speed.
        bool delayEnabled = false;
        double delaySeconds = 0;
        bool changesBySpeed = false;
        double speedPercent = 0;
        /// The delay comes down by itself at pauses in the sound.
        bool catchUpAtPauses = false;

        bool operator==(const Configuration&) const = default;
    };

    struct Dependencies {
        /// Where the engine's events are told; must outlive the service.
        MainExecutor* main = nullptr;
        /// The recording the delay and its sound read.
        std::shared_ptr<FrameSource> recording;
        /// Where the recording keeps the session of a series, which that series' edit list is
        /// written into; none while it has no folder for that series (the list then lives in
        /// memory only), as once the recording has moved on to the next series.
        std::function<std::optional<std::filesystem::path>(const Uuid& series)> sessionFolder;
        /// Where the delayed pictures and sound go, as the edited delay.
        std::shared_ptr<ProgramBus> bus;
        PlayoutOptions playout;
        Configuration configuration;
        /// What the status tick and the edits read of the show; without it they do nothing.
        std::shared_ptr<DelayChannelShow> show;
    };

    /// The longest sound fade after an edit, in milliseconds.
    static constexpr double longestEditFadeMs = 250;

    explicit DelayChannelService(Dependencies dependencies);
    /// Calls `shutdown`.
    ~DelayChannelService();
    DelayChannelService(const DelayChannelService&) = delete;
    DelayChannelService& operator=(const DelayChannelService&) = delete;

    /// The fade-in after an edit in sample frames at the stage's rate: `milliseconds` clamped to
    /// 0 … `longestEditFadeMs`, none when not a number.
    static int64_t editFadeInSamples(double milliseconds);
    /// The safety margins from the settings' minimum and warning mark, with a lower `override`
    /// in force instead of the minimum (the warning mark stays where the settings put it).
    static SafetyBuffer safetyMargins(double minimum, double warning, std::optional<double> override,
                                      const FrameRate& rate);

    /// Takes the settings' current values; the next series' sound and the next safety asked for
    /// use them.
    void configure(const Configuration& configuration);
    const Configuration& configuration() const { return configuration_; }
    /// The margins in force at `rate`: the configuration's, with the override if one is set.
    SafetyBuffer safety(const FrameRate& rate) const;
    /// The delay the engine starts with, builds and steers toward at `rate`, in frames: the set
    /// delay, or the minimum in force and the margin a safety hold waits for when that is longer.
    /// A Program started closer to live than that would hold for safety at once.
    int64_t aimFrames(const FrameRate& rate) const;

    /// Replaces the channel with a new series' one: a new edit list and a delay engine at the
    /// series' format, off, reading the recording, with its sound path. The previous engine's
    /// listeners end; the override and the speed steering start again. `liveFrames` gives the
    /// live head as the owner knows it. Does not start the engine.
    void build(const RecordingSeries& series, std::function<std::optional<int64_t>()> liveFrames);
    /// Starts the engine, if there is one (queued), at `aimFrames`: on air when that much is
    /// recorded and no Go To Program is awaited, else building toward it.
    void startEngine(const FrameRate& rate, bool waitForGo);
    /// Stops the engine, if there is one (queued).
    void stopEngine();

    /// Puts the holding slide on Program through `show` while a delay builds, from the next
    /// state the current engine reports; each new series starts its memory again. Ignored after
    /// shutdown.
    void holdWith(std::shared_ptr<HoldingShow> show);
    /// None until `holdWith`.
    HoldingAutomation* holding() const { return holding_.get(); }

    /// None before the first series.
    ProgramDelayEngine* engine() const { return engine_.get(); }
    /// The current engine's status; none before the first series.
    std::optional<ProgramDelayStatus> engineStatus() const;
    ProgramTimeline* timeline() const { return timeline_.get(); }
    const std::shared_ptr<ProgramTimeline>& sharedTimeline() const { return timeline_; }
    ReplayAudioFeeder* feeder() const { return feeder_.get(); }
    /// Where the feeder runs; absent before the first series.
    SerialQueue* soundQueue() const { return soundQueue_.get(); }
    VarispeedAudioStage* speedStage() const { return stage_.get(); }

    /// The play rate the steering set; `setSpeed` gives it to the stage and the engine.
    double speed() const { return speed_; }
    void setSpeed(double rate);
    /// Only the stage's ratio follows, without telling the engine.
    void resetStageSpeed();
    bool growing() const { return growing_; }
    void setGrowing(bool growing);
    const std::optional<double>& safetyOverride() const { return safetyOverride_; }
    void setSafetyOverride(std::optional<double> seconds);
    bool stoppedWithCapture() const { return stoppedWithCapture_; }
    void setStoppedWithCapture(bool stopped);

    /// What the steering reads of the rest of the show at each step.
    struct SteeringContext {
        FrameRate rate;
        /// The Program bus shows the delay.
        bool programOnDelay = false;
        bool emergency = false;
        /// The return to live under way, if any.
        std::optional<ReturnToLiveState::Method> returning;
    };
    /// One pass of the play-rate steering at `now` (monotonic seconds); too soon after the last
    /// one, or without an engine, it reads nothing. A lowered minimum no longer needed is let go
    /// here (the engine gets the margins without it); the caller carries out the rest of the
    /// answer, as `tick` does (a new speed through `setSpeed`, a return's finish told).
    /// `isQuiet` is asked about the Program frame only while a catch-up is finishing.
    DelaySteering::Outcome steer(double now, const SteeringContext& context,
                                 const std::function<bool(std::optional<int64_t>)>& isQuiet);
    /// Forgets when a catch-up began finishing: a return started, ended or was given up.
    void forgetReturnFinishing() { returnFinishingSince_.reset(); }
    /// Whether frames went missing too fast since the last watch, while the delay is on air and
    /// on Program (`programOnDelay`); every watch remembers the count it saw.
    bool missingTooFast(bool programOnDelay, const FrameRate& rate);
    /// Program's sound in `waveforms` is quiet at a recorded frame; no frame, or no sound, is
    /// never quiet.
    static bool isQuiet(const WaveformStore* waveforms, std::optional<int64_t> frame);

    /// A changed delay length or margin reaches the running engine, counted at `rate`: the
    /// margins in force and the set length. A raise of at most a minute while on air is reached
    /// by playing slower when changes by speed are on (the steering grows it); any other change
    /// holds Program until it is reached. Nothing without an engine.
    void applyDelayLength(const FrameRate& rate);

    /// The status tick's delay step at `now` (monotonic seconds), in order: the pause catch-up,
    /// the missing-frame watch and the speed steering. Nothing without a show or after shutdown.
    void tick(double now);

    // The operator's edits on the delayed Program, trimmed to the frames after the one on
    // Program; without an edit list (before the first series) or after shutdown they do nothing.
    /// Removes from…to (to not included); needs the engine too.
    void applyRemoval(int64_t from, int64_t to, const std::string& reason);
    /// Puts removed frames of from…to back; how many came back.
    int64_t applyRestore(int64_t from, int64_t to, const std::string& reason);
    /// Re-applies the last undone edit unless it has aired since.
    void redoEdit();
    /// Removes the last `seconds` before live; needs the engine too.
    void killLast(double seconds);
    /// Tells the edit list's figures.
    void syncEditStatus();

    /// Ends the engine's listeners and shuts it down (its queued operations run first); events
    /// already on their way to the main thread are dropped, and the holding automation and the
    /// show go.
    /// Idempotent; the engine stays readable and its operations do nothing.
    void shutdown();

    /// The state last published; from any thread.
    std::shared_ptr<const DelayChannelSnapshot> snapshot() const { return snapshot_.load(); }

    // Listeners, called on the main thread.
    /// Every new snapshot.
    [[nodiscard]] Connection connectSnapshot(
        std::function<void(const std::shared_ptr<const DelayChannelSnapshot>&)> listener);
    /// A state the engine reported, with the engine's status on the main thread; `current` is
    /// false for an engine that a later series replaced. The holding automation hears a
    /// current state after the listeners.
    [[nodiscard]] Connection connectStateChange(
        std::function<void(const ProgramDelayStatus& status, const ProgramDelayState& next, bool current)> listener);
    /// Footage the recording deleted before it aired was skipped: its length in seconds.
    [[nodiscard]] Connection connectSkippedExpired(std::function<void(double seconds)> listener);
    /// The edit list changed and now holds `count` decisions.
    [[nodiscard]] Connection connectEditCount(std::function<void(int64_t count)> listener);
    /// The edit list's figures after an edit of the service's, or when asked.
    [[nodiscard]] Connection connectEditFigures(std::function<void(const EditListFigures&)> listener);
    /// What the operator is to be told.
    [[nodiscard]] Connection connectAlert(std::function<void(const DelayChannelAlert&)> listener);
    /// A catch-up came within half a second of live: the return is finishing.
    [[nodiscard]] Connection connectReturnFinishing(std::function<void()> listener);
    /// A catch-up reached live at a quiet moment, or waited for one long enough: Program is to
    /// cut to live and the return to end.
    [[nodiscard]] Connection connectReturnReached(std::function<void()> listener);

private:
    void wireEngine(const RecordingSeries& series, std::function<std::optional<int64_t>()> liveFrames);
    void editListChanged(const std::weak_ptr<ProgramTimeline>& list, const Uuid& series, int64_t count);
    /// Publishes with `status` when given (the reading an event was told with), otherwise
    /// with the engine's status now.
    void publish(const ProgramDelayStatus* status = nullptr);
    void catchUpAtPauses();
    void watchProgramBuffer();
    void steerSpeed(double now);
    void applyOperatorEdit(int64_t from, int64_t end, EditAction action, const std::string& reason);
    void tell(DelayChannelAlert::Severity severity, std::string title, std::string detail);

    std::shared_ptr<FrameSource> recording_;
    std::function<std::optional<std::filesystem::path>(const Uuid&)> sessionFolder_;
    std::shared_ptr<ProgramBus> bus_;
    PlayoutOptions playout_;
    Configuration configuration_;
    std::shared_ptr<DelayChannelShow> show_;

    std::shared_ptr<ProgramTimeline> timeline_;
    std::shared_ptr<ProgramDelayEngine> engine_;
    std::shared_ptr<ReplayAudioFeeder> feeder_;
    std::shared_ptr<VarispeedAudioStage> stage_;
    std::shared_ptr<SerialQueue> editWriter_;
    std::shared_ptr<SerialQueue> soundQueue_;
    double speed_ = 1;
    bool growing_ = false;
    std::optional<double> safetyOverride_;
    bool stoppedWithCapture_ = false;
    int64_t editCount_ = 0;
    // The steering's memory between steps; the speed and growth above are its too.
    std::optional<double> lastSteer_;
    std::optional<double> returnFinishingSince_;
    int64_t lastMissing_ = 0;
    bool shutDown_ = false;
    std::unique_ptr<HoldingAutomation> holding_;

    Snapshot<DelayChannelSnapshot> snapshot_;
    Signal<const std::shared_ptr<const DelayChannelSnapshot>&> snapshotChanged_;
    Signal<const ProgramDelayStatus&, const ProgramDelayState&, bool> stateChanged_;
    Signal<double> skippedExpired_;
    Signal<int64_t> editCountChanged_;
    Signal<const EditListFigures&> editFigures_;
    Signal<const DelayChannelAlert&> alert_;
    Signal<> returnFinishing_;
    Signal<> returnReached_;

    // How the engine's listeners and the edit list reach the main thread; ends at shutdown.
    MainHop hop_;
    // Declared last: the engine's listeners end before anything they reach.
    ConnectionBag connections_;
};

}  // namespace velmorant
