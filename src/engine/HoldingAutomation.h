#pragma once
// The holding slide while the delay builds: when a delay starts building (with capture, or again
// mid-show after a safety hold or with Program on air), the media library's Holding playlist
// goes on Program in place of the frozen first frame, and the delay is cued to take over once
// it is ready. A build that follows the operator's own hold or emergency within two seconds, or
// comes during the settling after Clear Emergency, is left to the operator. The automation
// never replaces Input, Vazaro or Media on Program.
//
// Owned by the engine coordinator, which reports every state of its current delay engine.
// Main thread only.
#include <functional>
#include <optional>

#include "base/Json.h"
#include "delay/ProgramDelayState.h"

namespace velmorant {

class AppState;
class MediaLibrary;
struct MediaPlaylist;

class HoldingAutomation {
public:
    /// Puts `playlist` on Program from that item as the automatic holding take; false when it
    /// could not.
    using Play = std::function<bool(const MediaPlaylist& playlist, int startAt)>;

    /// `state` and `library` must outlive this.
    HoldingAutomation(AppState& state, MediaLibrary& library, Play play);

    /// The delay engine reported `next` at `now`.
    void delayStateChanged(const ProgramDelayState& next, Date now);
    /// Forgets the last state and the end of the last operator hold, as for a new delay channel.
    void reset();

    /// Seconds after an operator hold or emergency ends during which a rebuild is left alone.
    static constexpr double operatorHoldGraceSeconds = 2;

private:
    void holdIfWanted(bool captureStart);

    AppState& state_;
    MediaLibrary& library_;
    Play play_;
    ProgramDelayState last_ = ProgramDelayState::off();
    std::optional<Date> operatorHoldEndedAt_;
};

}  // namespace velmorant
