#pragma once
// Follows the model and acts when the delay state, Program, Preview or the capture changes: a
// cued delay takes Program by itself once it is ready (with a short "Delay ready" alert), the
// cue flags are cleared when what they wait for is gone, and an armed take that no longer
// matches Preview or Program is dropped. It also guards the recording buffer of a held delay:
// every 5 seconds it checks that the footage viewers have yet to see still fits in the buffer,
// raises the buffer for the current recording when it does not, and puts the operator's value
// back when the next recording starts (the raise is kept in the application defaults, so a
// restart finds it).
//
// One watcher per process, on the main thread. It holds the model weakly: a change or a timer
// that comes after the model is gone does nothing.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Connection.h"
#include "base/MainScheduler.h"
#include "control/DeckModel.h"
#include "control/DeckRequests.h"

namespace velmorant {

/// What the watcher reads of the model beyond the deck's values, and the model actions it calls.
class ProgramWatchModel {
public:
    virtual ~ProgramWatchModel() = default;
    virtual DeckModel& deck() = 0;
    /// The recording series being recorded; none before the first.
    virtual std::optional<Uuid> seriesID() const = 0;
    virtual double minimumSafetySeconds() const = 0;
    virtual double bufferDurationSeconds() const = 0;
    /// How far viewers are behind live now; none while the delay is off or builds.
    virtual std::optional<double> runningDelaySeconds() const = 0;
    /// Media of the holding playlist is on Program, and that playlist's transition if it has one.
    virtual bool holdingPlaylistOnProgram() const = 0;
    virtual std::optional<TransitionStyle> holdingPlaylistTransition() const = 0;
    /// The buffer length that covers a delay this long, or none when `current` already does
    /// with room to spare; and the largest of the buffer presets.
    virtual std::optional<double> guardedBufferSeconds(double forDelay, double current) const = 0;
    virtual double largestBufferPreset() const = 0;
    /// A double of the application defaults; none when absent or not a number. Storing none
    /// removes the key.
    virtual std::optional<double> storedDouble(std::string_view key) const = 0;
    virtual void storeDouble(std::string_view key, std::optional<double> value) = 0;
    /// The disk estimate's advice for a delay this long; none when the recording drive has room.
    virtual std::optional<std::string> delayDiskAdvice(double seconds) const = 0;
    /// Raises the buffer so it covers a delay this long; the text that tells it, when it did.
    virtual std::optional<std::string> guardBufferForDelay(double seconds) = 0;
    virtual void applyMinimumSafetyKeepingRunningDelay(double seconds) = 0;
    virtual void setBufferDuration(double seconds) = 0;
    virtual void dismissAlert(const Uuid& id) = 0;
    virtual void endStaleEmergency() = 0;
    /// The engine's clear of the emergency, when the engines exist.
    virtual void clearEmergency() = 0;
};

// ---- The operator's entry points that respect the cue, and the Program menu's cue entry.

/// The operator's switch of Program (menus, bus row, media controls): choosing the delay while
/// it builds and Program shows the live input or media cues it instead; any other switch goes
/// through, and drops the cue unless a take is armed for that very source.
void setProgramSourceManually(DeckModel& model, ProgramSource source);
/// Before the operator starts a playlist: one with items, while Program is not on media, drops
/// the cue (the media takes Program instead of the delay).
void dropDelayCueForManualPlaylist(const DeckValues& values, size_t itemCount);
/// The Program menu's delay entry while the delay builds and Program shows the live input or
/// media: "Cancel Delay Cue", or "Cue Delay · in " and the seconds left; none otherwise.
std::optional<std::string> delayCueMenuTitle(const DeckValues& values);
/// The entry's help text.
std::string delayCueMenuHelp(const DeckValues& values);


class DeckProgramWatcher {
public:
    /// Seconds between two checks of the running delay, and how long "Delay ready" stays.
    static constexpr double guardInterval = 5;
    static constexpr double readyAlertSeconds = 4;
    /// The application defaults keys of a raise (doubles, so the buffer compares exactly).
    static constexpr const char* bufferBeforeRaiseKey = "VelmorantBufferBeforeRunningRaise";
    static constexpr const char* raisedBufferKey = "VelmorantBufferRaisedForRunningDelay";

    /// The watcher of the process; none before `start`.
    static DeckProgramWatcher* current();
    /// Creates the watcher once (a second call returns the first one and changes nothing):
    /// puts back a raise left from an earlier run when nothing records, guards the buffer for
    /// the configured delay, and starts the periodic check.
    static DeckProgramWatcher& start(std::weak_ptr<ProgramWatchModel> model, MainScheduler& scheduler);
    /// Ends the watcher of the process (tests, and the model's end).
    static void stop();

    DeckProgramWatcher(std::weak_ptr<ProgramWatchModel> model, MainScheduler& scheduler);
    ~DeckProgramWatcher();
    DeckProgramWatcher(const DeckProgramWatcher&) = delete;
    DeckProgramWatcher& operator=(const DeckProgramWatcher&) = delete;

    /// A watched value changed: a burst of changes runs `changed()` once, on the next turn of
    /// the main loop, after all of them.
    void modelChanged();
    /// Acts on what changed since the last call.
    void changed();

    /// One check of the running delay against the buffer.
    void guardRunningDelay();
    /// Puts the operator's buffer back after a raise, and forgets the raise.
    void restoreOperatorBuffer();

    std::optional<double> operatorBuffer() const { return operatorBuffer_; }
    std::optional<double> raisedBuffer() const { return raisedBuffer_; }

private:
    void checkCue(ProgramWatchModel& model, const ProgramDelayState& d, bool entered);
    void endStaleEmergency(ProgramWatchModel& model, const ProgramDelayState& d, bool capturing);
    void saveOperatorBuffer(ProgramWatchModel& model);
    void loadOperatorBuffer(const ProgramWatchModel& model);

    std::weak_ptr<ProgramWatchModel> model_;
    MainScheduler& scheduler_;

    ProgramDelayState lastDelayState_;
    ProgramSource lastSource_ = ProgramSource::live;
    bool lastCapturing_ = false;
    ProgramSource lastPreview_ = ProgramSource::live;
    std::optional<Uuid> lastSeriesID_;

    std::optional<double> operatorBuffer_, raisedBuffer_;
    bool raiseAnnounced_ = false;
    bool capWarned_ = false;

    bool scheduled_ = false;
    std::unique_ptr<ScheduledWork> changeWork_, spentChangeWork_, guardWork_;
    /// The timers that dismiss "Delay ready" alerts; the ones already run are dropped on the
    /// next alert.
    struct Dismissal {
        std::unique_ptr<ScheduledWork> work;
        std::shared_ptr<bool> done;
    };
    std::vector<Dismissal> dismissals_;
    Connection delayCued_, settlingBuild_;
};

}  // namespace velmorant
