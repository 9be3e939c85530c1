#pragma once
// What the replay transport reads and changes elsewhere in the show: the operator's transport as
// the interface shows it, whether there is footage, the settings it reads, the operator's alerts,
// the camera angle picked when replay starts without one and the way out of an earlier recording. The owner of
// the service implements it; main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "replay/ProgramMode.h"
#include "replay/ReplaySpeed.h"

namespace velmorant {

/// The operator's transport: where Program's replay is, whether it plays, at which speed, and
/// the replay delay it enters at.
struct ReplayTransportState {
    ProgramMode mode = ProgramMode::live;
    bool isPlaying = false;
    ReplaySpeed speed = ReplaySpeed::normal;
    int64_t delayFrames = 0;

    bool operator==(const ReplayTransportState&) const = default;
};

class ReplayTransportHost {
public:
    virtual ~ReplayTransportHost() = default;
    virtual ReplayTransportState transport() const = 0;
    /// Applies `change` to the transport, as one change.
    virtual void changeTransport(const std::function<void(ReplayTransportState&)>& change) = 0;
    /// The recording has frames to replay.
    virtual bool hasFootage() const = 0;
    /// The settings the transport reads, as they are now: replay is entered paused; the show's
    /// own recording (Program) may be replayed when no camera angle is.
    virtual bool pausesOnEnter() const = 0;
    virtual bool replaysProgram() const = 0;
    /// An information alert for the operator.
    virtual void inform(const std::string& title, const std::string& detail) = 0;
    /// Replay starts: the host picks a camera angle when none is chosen.
    virtual void chooseDefaultAngle() = 0;
    /// Closes the earlier recording and leaves replay, putting Program's feed back when
    /// `restoringFeed`.
    virtual void closeArchiveAndLeave(bool restoringFeed) = 0;
};

}  // namespace velmorant
