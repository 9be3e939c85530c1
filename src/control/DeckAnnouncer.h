#pragma once
// Turns changes of the model into spoken lines: the Program source, the Program tally, the main
// stream, the delay's safety level, new operator alerts and the progress of a building delay.
// One event is spoken once, by one handler: the stream going live that put Program on air
// speaks for the tally; a tally that only passes through a safety hold, and safety levels that
// flip back, wait to settle; alerts their poster spoke, or that another handler covers, stay
// silent; the same line within 3 s is dropped.
//
// The deck surface feeds each handler with the old and the new value of a change (never the
// initial value). Intervals run on a steady clock; the settle timers are owned here, so none
// outlives the announcer. Main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/MainScheduler.h"
#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "control/TallyKind.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// The model's values the announcer reads when it acts.
struct AnnouncerValues {
    TallyKind tally = TallyKind::noOutput;
    ProgramSource programSource = ProgramSource::live;
    bool outputWindowShowing = false;
    /// The main stream is live.
    bool streamLive = false;
    ProgramDelayState delayState;
    SafetyLevel safety = SafetyLevel::off;
    bool programIsOnAir = false;
    bool programDelayEnabled = false;
    double programDelaySeconds = 0;
    /// What viewers see during an emergency cut; none: Program is held.
    std::optional<std::string> emergencyViewerNote;
    int64_t delayFrames = 0;
    FrameRate frameRate;
    bool settlingBuild = false;
};

/// An operator alert as it is spoken.
struct AnnouncedAlert {
    enum class Severity { info, warning, critical };
    Uuid id;
    Severity severity = Severity::info;
    /// The raw title, which the rules of what is spoken read.
    std::string title;
    /// The detail as the operator reads it.
    std::string detail;
    /// The title as the operator reads it; empty: the raw title.
    std::string shownTitle;
};

class DeckAnnouncer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Values = std::function<AnnouncerValues()>;

    /// `values` reads the model now; `now` measures the intervals (the steady clock when none).
    DeckAnnouncer(Values values, MainScheduler& scheduler, Clock now = {});
    ~DeckAnnouncer();
    DeckAnnouncer(const DeckAnnouncer&) = delete;
    DeckAnnouncer& operator=(const DeckAnnouncer&) = delete;

    /// The surface appears: the present stream, safety and source are taken as known.
    void appear(const StreamState& stream);

    void sourceChanged(ProgramSource source);
    void tallyChanged(TallyKind from, TallyKind to);
    void streamChanged(const StreamState& from, const StreamState& to);
    void safetyChanged(SafetyLevel to);
    /// `oldIDs`: the alert ids before the change; `alerts`: the list now, in order.
    void alertsChanged(const std::vector<Uuid>& oldIDs, const std::vector<AnnouncedAlert>& alerts);
    /// Every change of the building delay's figures (each frame while it builds).
    void buildChanged(const std::optional<DelayBuild>& from, const std::optional<DelayBuild>& to);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void say(const std::string& text, bool high);
    bool since(const std::optional<TimePoint>& at, double seconds) const;
    bool streamDecidesProgram(const AnnouncerValues& values) const;
    bool streamDroveTally(const AnnouncerValues& values) const;
    void settleTally(TallyKind kind, std::function<void()> action);
    void settleSafety();
    void speakSafety(SafetyLevel level);
    void announceBuild(double remaining);

    Values values_;
    MainScheduler& scheduler_;
    Clock now_;

    std::string lastLine_;
    std::optional<TimePoint> lastLineAt_;
    std::unique_ptr<ScheduledWork> safetyTask_, tallyTask_, spentTask_;
    SafetyLevel leftSafety_ = SafetyLevel::off;
    std::optional<TimePoint> safetySpokenAt_;
    bool spokeSafetyHold_ = false;
    std::optional<int> buildMark_;
    SafetyLevel spokenSafety_ = SafetyLevel::off;
    bool streamWasLive_ = false;
    std::optional<TimePoint> streamFlippedAt_;
    std::optional<TimePoint> sourceChangedAt_;
    std::optional<ProgramSource> seenSource_;
};

}  // namespace velmorant
