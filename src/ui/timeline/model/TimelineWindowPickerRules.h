#pragma once
// The timeline window picker's readings: the presets from five seconds to thirty minutes, the
// Up Next span for the delay, the preset nearest a span, and the texts the button shows.
#include <array>
#include <cstdint>
#include <string>

#include "capture/FrameRate.h"

namespace velmorant {

class Clocks;

struct TimelineWindowPickerRules {
    static constexpr std::array<double, 9> levels{5, 10, 30, 60, 120, 300, 600, 900, 1800};

    struct Shown {
        bool beyond = false;
        double nearest = 60;
        double roundedSeconds = 0;
        bool operator==(const Shown&) const = default;
    };
    /// What the Up Next span is made of.
    struct UpNextInputs {
        FrameRate frameRate{1001, 60000};
        int64_t delayFrames = 0;
        bool building = false;
        /// From the footage's rate, the delay on the clocks and whether the delay builds.
        static UpNextInputs of(const FrameRate& footageRate, const Clocks& clocks, bool building);
    };

    /// The Up Next window's span for the delay, in seconds.
    static double upNextSeconds(const UpNextInputs& in);
    /// The zoom span `zoomSeconds` in whole frames of footage at `footageRate`, in seconds.
    static double zoomSeconds(const FrameRate& footageRate, double zoomSeconds);
    static Shown shown(double windowSeconds, bool upNext);
    /// The button's text: the nearest preset's, or "Up Next · 30:37" beyond the presets.
    static std::string label(const Shown& shown);
    static std::string presetLabel(double seconds);
};

}  // namespace velmorant
