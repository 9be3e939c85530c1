#pragma once
// What the delay popover's status line says the delay is doing, from values copied out of the
// model.
#include <cstdint>
#include <optional>
#include <string>

#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"

namespace velmorant {

class AppState;

struct DelayPopoverStatusLineRules {
    struct Inputs {
        double programDelaySeconds = 30;
        std::optional<DelayBuild> build;
        bool delayOff = true;
        int64_t delayFrames = 0;
        FrameRate frameRate;
    };
    static Inputs inputs(const AppState& state);
    /// "Set to 30 s · building 12 s", "… · waits for recording", "… · running 30.0 s".
    static std::string text(const Inputs& in);
};

}  // namespace velmorant
