#pragma once
// What the delay popover's status line says the delay is doing, from values copied out of the
// model.
#include <cstdint>
#include <optional>
#include <string>

#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"

namespace velmorant {

class AppSettings;
class Clocks;
struct ProgramState;
struct RecordingState;

struct DelayPopoverStatusLineRules {
    struct Inputs {
        double programDelaySeconds = 30;
        std::optional<DelayBuild> build;
        bool delayOff = true;
        int64_t delayFrames = 0;
        FrameRate frameRate;
    };
    /// The values now, with `figures` the delay figures of this moment.
    static Inputs inputs(const AppSettings& settings, const ProgramState& program, const RecordingState& recording,
                         const Clocks& clocks, const DelayFigures& figures);
    /// "Set to 30 s · building 12 s", "… · waits for recording", "… · running 30.0 s".
    static std::string text(const Inputs& in);
};

}  // namespace velmorant
