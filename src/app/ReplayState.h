#pragma once
// The replay mirrors of the model: the replay player, the camera angle it plays and the review
// player. The players are read from the replay transport's snapshot at the status tick; the
// engine coordinator writes the angle. Main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "app/ReplayStatus.h"
#include "base/PublishThrottle.h"
#include "base/Uuid.h"

namespace velmorant {

struct ClocksSnapshot;
struct ReplayTransportSnapshot;
namespace StatusPublication {
struct Footage;
}

struct ReplayState {
    ModelProperty<ReplayStatus> replay;
    /// The camera angle replay plays; none: the show recording.
    ModelProperty<std::optional<Uuid>> replayAngle;
    /// The review player.
    ModelProperty<ReplayStatus> review;

    /// Mirrors the replay player (unless Program is live) and, while `reviewing`, the review
    /// player as the replay transport read their engines at `now`, each written by the playback
    /// rule under its own throttle. The replay is dated from `replayFootage` (an open earlier
    /// recording's, else the live one's), the review from `reviewFootage` (the live one's).
    /// Their positions go into `clocks`: the replay's cleared while Program is live, the
    /// review's while not reviewing; without an engine's reading they stay. Returns the replay
    /// engine's decode time when it read one.
    std::optional<double> take(const ReplayTransportSnapshot& transport, bool reviewing,
                               const StatusPublication::Footage& replayFootage,
                               const StatusPublication::Footage& reviewFootage, double now, ClocksSnapshot& clocks);

private:
    PublishThrottle replayThrottle_{0.5};
    PublishThrottle reviewThrottle_{0.5};
};

}  // namespace velmorant
