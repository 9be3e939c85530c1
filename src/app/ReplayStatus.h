#pragma once
// A replay player's status (the replay and the review), as the model mirrors it.
#include <cstdint>
#include <optional>

#include "base/Json.h"
#include "replay/ProgramMode.h"
#include "replay/ReplaySpeed.h"

namespace velmorant {

struct ReplayStatus {
    ProgramMode mode = ProgramMode::live;
    bool isPlaying = false;
    ReplaySpeed speed = ReplaySpeed::normal;
    std::optional<int64_t> currentFrame;
    std::optional<Date> currentDate;
    int64_t delayFrames = 0;
    double delaySeconds = 30;
    double offsetFromLiveSeconds = 0;
    int lateFrames = 0;
    bool operator==(const ReplayStatus&) const = default;
};

}  // namespace velmorant
