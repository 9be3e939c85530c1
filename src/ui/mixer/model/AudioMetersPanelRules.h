#pragma once
// The rules of the input and Program meters panel as plain functions of plain inputs: how many
// input bars, how they share the area with the dB scale and the channel numbers, and the texts
// and looks of the help, the Program mute toggle and the headphone control.
#include <cstdint>
#include <optional>
#include <string>

#include "capture/CaptureFormat.h"

namespace velmorant {

struct AudioMetersPanelRules {
    static constexpr double padding = 6;
    static constexpr double columnGap = 8;
    static constexpr double rowGap = 6;
    static constexpr double programColumnWidth = 26;
    static constexpr double barGap = 3;
    static constexpr double scaleWidth = 22;
    static constexpr double numbersHeight = 12;
    static constexpr double cornerRadius = 8;

    /// The configured count (at least 1); without `showAll`, the channels that carried signal
    /// (at least 2) when fewer.
    static int visibleChannelCount(int signalChannels, int64_t configuredChannels, bool showAll);

    struct InputLayout {
        double barWidth = 3;
        /// The bars' row: 3(n − 1) + n·w.
        double rowWidth = 0;
        /// Height of the bars.
        double barHeight = 0;
        bool scaleShown = false;
        bool numbersShown = false;
        /// The scale's padding above and below, beside the bars.
        double scaleTop = 0;
        double scaleBottom = 0;
        bool operator==(const InputLayout&) const = default;
    };
    static InputLayout inputLayout(int bars, double width, double height);

    static std::string help(bool delayEnabled, double delaySeconds);
    /// The audio format's name, or "No audio".
    static std::string accessibilityValue(const std::optional<AudioFormat>& format);

    struct Mute {
        bool muted = false;
        std::string title;
        std::string symbol;
        std::string help;
        std::string accessibilityLabel;
        bool operator==(const Mute&) const = default;
    };
    static Mute mute(bool muted);

    struct Headphones {
        /// The yellow solo button instead of the listen toggle.
        bool solo = false;
        std::string accessibilityLabel;
        std::string hint;
        std::string help;
        bool listenOn = false;
        bool operator==(const Headphones&) const = default;
    };
    static Headphones headphones(bool soloActive, const std::string& soloDescription, bool monitorLive,
                                 const std::string& outputName);
};

}  // namespace velmorant
