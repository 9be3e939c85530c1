#pragma once
// What an input strip of the mixer shows, from plain inputs: its tally, its level read-out, the
// state and help of its toggles, and whether it takes input at all (only while the switcher
// mixes the inputs). The widget copies these inputs from the model and draws the result.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <span>

#include "audio/AudioDevices.h"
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
        /// The row of toggles, fader and meter is at least this high.
        double controlsMinimumHeight = 60;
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

/// What a bus strip shows (the master's level is Program's, its mute Program's mute; buses A and
/// B have their own level, mute and output device).
struct MixerBusStripRules {
    struct Inputs {
        AudioBus bus = AudioBus::master;
        double level = 0;
        bool muted = false;
        std::optional<std::string> deviceUID;
        /// The chosen device's name, when that device is connected and its name can be read.
        std::optional<std::string> deviceName;
        bool compact = false;
        bool operator==(const Inputs&) const = default;
    };
    struct ViewState {
        std::string name;
        double width = 86;
        /// The destination line, the output control and the space under the read-out that lines
        /// the fader up with the input strips' faders: all absent in the compact form.
        bool showsDestination = true;
        bool showsOutputControl = true;
        bool showsSpacer = true;
        /// The fader's row is at least this high.
        double controlsMinimumHeight = 60;
        std::string destination;
        std::string levelText;
        bool levelMuted = false;
        std::string muteSymbol;
        std::string muteHelp;
        std::string muteAccessibilityLabel;
        std::string outputHelp;
        std::string outputAccessibilityLabel;
        std::string meterLabel;
        bool heard = true;
        bool operator==(const ViewState&) const = default;
    };
    static constexpr double spacerHeight = 18;

    static ViewState derive(const Inputs& inputs);
    /// "Program" for the master; "No output" without a device; the device's name while it is
    /// connected and named; else "Not connected".
    static std::string destination(AudioBus bus, const std::optional<std::string>& deviceUID,
                                   const std::optional<std::string>& deviceName);
    static std::string muteHelp(AudioBus bus, bool muted);

    struct MenuItem {
        bool divider = false;
        std::string label;
        /// The device the item chooses; none for "No Output".
        std::optional<std::string> uid;
        bool operator==(const MenuItem&) const = default;
    };
    /// "No Output", a divider, then every output device in the order given; the chosen one
    /// carries "✓ ". A chosen device that is not listed checks nothing, "No Output" included.
    static std::vector<MenuItem> outputMenu(const std::optional<std::string>& deviceUID,
                                            const std::vector<AudioDevices::Output>& outputs);
};

/// What the headphones strip shows: the listen toggle (lit for Program or for a solo, which it
/// then clears), the headphone level and the output it plays on.
struct MixerMonitorStripRules {
    struct Inputs {
        bool soloActive = false;
        std::string soloDescription;
        bool monitorLive = false;
        double volume = 0.8;
        /// A device other than the system's default output is chosen (present or not).
        bool deviceChosen = false;
        /// The output the headphones play on now.
        std::string outputName;
        bool compact = false;
        bool operator==(const Inputs&) const = default;
    };
    enum class ListenColour { green, solo };
    struct ViewState {
        bool listenOn = false;
        ListenColour listenColour = ListenColour::green;
        std::string listenHelp;
        bool showsNotOnAir = true;
        std::string volumeText;
        bool showsClearSolo = false;
        bool outputLit = false;
        std::string outputHelp;
        std::string outputAccessibilityLabel;
        bool operator==(const ViewState&) const = default;
    };
    static constexpr double width = 72;

    static ViewState derive(const Inputs& inputs);
    /// The volume as a whole percentage followed by " %", at the 0…1 clamp (not a number: 0).
    static std::string volumeText(double volume);
};

/// Program's level for a strip meter from the Program meter's channels: one channel drives both
/// sides, none is silence, and a level at or below −89 dB reads as 0.
StereoMeter::Reading programReading(std::span<const ChannelLevel> levels);

}  // namespace velmorant
