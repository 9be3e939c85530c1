#pragma once
// What a return of the delayed Program to live reads and tells of the rest of the show: the
// show's frame rate, the delay settings it reads and writes, the return under way as the model
// shows it, Program's source in the model, the operator's notice, the media on Program and the
// delay switch. Answered by the return's owner; main thread only.
#include <optional>
#include <string>

#include "capture/FrameRate.h"
#include "delay/ReturnToLiveState.h"
#include "program/ProgramSource.h"

namespace velmorant {

class ReturnToLiveHost {
public:
    virtual ~ReturnToLiveHost() = default;

    /// The show's frame rate, which the return counts seconds in.
    virtual FrameRate frameRate() const = 0;
    /// The show's picture format is known.
    virtual bool formatKnown() const = 0;
    /// The delay setting is on.
    virtual bool delayEnabled() const = 0;
    virtual double minimumSafetySeconds() const = 0;
    /// The set delay length in seconds; a new one is stored in the settings.
    virtual double delaySeconds() const = 0;
    virtual void setDelaySeconds(double seconds) = 0;

    /// The return under way as the model shows it; none while none runs.
    virtual std::optional<ReturnToLiveState> progress() const = 0;
    virtual void setProgress(const std::optional<ReturnToLiveState>& progress) = 0;
    /// A catch-up came within half a second of live: the model's return shows it finishing.
    virtual void markFinishing() = 0;
    /// The Program bus switched to `source`: the model's Program source follows.
    virtual void programShows(ProgramSource source) = 0;
    /// A notice for the operator, titled `title`.
    virtual void inform(const std::string& title, const std::string& detail) = 0;

    /// Abandons the media take on its way to Program, if any.
    virtual void cancelPendingTake() = 0;
    /// Pauses the Program media player when it plays.
    virtual void pauseProgramMedia() = 0;
    /// The delay setting goes off, and the delay with it.
    virtual void switchDelayOff() = 0;
};

}  // namespace velmorant
