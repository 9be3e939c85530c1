#pragma once
// The replay mirrors of the model: the replay player, the camera angle it plays and the review
// player. The engine coordinator writes them; main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "app/ReplayStatus.h"
#include "base/Uuid.h"

namespace velmorant {

struct ReplayState {
    ModelProperty<ReplayStatus> replay;
    /// The camera angle replay plays; none: the show recording.
    ModelProperty<std::optional<Uuid>> replayAngle;
    /// The review player.
    ModelProperty<ReplayStatus> review;
};

}  // namespace velmorant
