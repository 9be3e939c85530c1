#pragma once
// What an input strip of the mixer shows, from plain inputs: its tally, its level read-out, the
// state and help of its toggles, and whether it takes input at all (only while the switcher
// mixes the inputs). The widget copies these inputs from the model and draws the result.
#include <array>
#include <cstdint>
#include <string>

#include <span>

#include "audio/ChannelLevel.h"
#include "audio/StereoMeter.h"
#include "audio/SwitcherAudioSetting.h"

namespace velmorant {

/// The bar over a strip's title: none, Live on air, Live while Program airs something else, or
/// Preview.
enum class StripTally { none, liveOnAir, live, preview };

struct MixerInputStripRules {
    struct Inputs {
        std::string name;
        int64_t number = 0;
        SwitcherAudioSetting audio;
        bool isLive = false;
        bool isPreview = false;
        bool liveIsOnAir = false;
        bool heard = false;
        bool soloed = false;
        bool mixApplies = true;
        bool captureActive = false;
        bool compact = false;
        bool operator==(const Inputs&) const = default;
    };
    struct ViewState {
        StripTally tally = StripTally::none;
        double width = 86;
        bool showsBalance = true;
        bool showsSettings = true;
        bool showsAutoMix = true;
        bool showsRouting = true;
        std::string titleHelp;
        std::string accessibilityLabel;
        /// "MUTED" while muted or off, else the fader level ("−∞" at −60 dB).
        std::string levelText;
        bool levelMuted = false;
        bool muteOn = false;
        std::string muteSymbol;
        std::string muteHelp;
        bool soloOn = false;
        bool autoMixOn = false;
        std::string autoMixHelp;
        std::array<bool, 3> busOn{};
        /// The controls take input only while the mix applies; the strip is dimmed otherwise.
        bool enabled = true;
        double opacity = 1;
        std::string stripHelp;
        bool operator==(const ViewState&) const = default;
    };
    static constexpr double width = 86;
    static constexpr double compactWidth = 72;

    static ViewState derive(const Inputs& inputs);
    static std::string muteHelp(const std::string& name, const SwitcherAudioSetting& audio, bool heard);
    /// The level read-out: "MUTED" when muted, else `text`.
    static std::string levelLabel(const std::string& text, bool muted) { return muted ? "MUTED" : text; }
};

/// Program's level for a strip meter from the Program meter's channels: one channel drives both
/// sides, none is silence, and a level at or below −89 dB reads as 0.
StereoMeter::Reading programReading(std::span<const ChannelLevel> levels);

}  // namespace velmorant
