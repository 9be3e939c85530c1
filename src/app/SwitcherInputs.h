#pragma once
// The rules of shaping the switcher's inputs: the identity and configuration of media inputs,
// the refusals of adding and removing, names, and the switcher state rebuilt from the stored
// inputs while no switcher engine runs. Plain functions; `AppState` stores and calls.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/SwitchingActions.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "program/SwitcherInputSetting.h"
#include "program/SwitcherState.h"

namespace velmorant {

/// At most this many inputs, the replay input not counted.
constexpr int64_t switcherInputLimit = 8;

/// The device of a media input playing the library item or playlist `source`: mock, "media:"
/// and the id's upper-case text.
CaptureDeviceID mediaInputDeviceID(const Uuid& source);
/// The item or playlist a media input plays; none for any other device, and for a media
/// device whose id does not follow "media:" with a UUID.
std::optional<Uuid> mediaInputSource(const CaptureDeviceID& id);
/// A new media input's configuration: virtual, 1920 × 1080 p59.94, 4:2:2 8-bit, Rec. 709, no
/// format detection, 2 channels of 32-bit sound.
CaptureConfiguration mediaInputConfiguration();

/// "The switcher is full" when `count` inputs leave no room.
std::optional<SwitcherRefusal> switcherFullRefusal(int64_t count);
SwitcherRefusal alreadyAnInputRefusal(const std::string& name);
SwitcherRefusal liveInputRemovalRefusal(const std::string& name);

/// The name trimmed of white space and line breaks at both ends; none when nothing is left.
std::optional<std::string> trimmedInputName(const std::string& name);
/// "Switcher: Cam B set to HDMI · auto", or the format's description without detection.
std::string configurationLogLine(const std::string& name, const CaptureConfiguration& configuration);

/// What the model-only switcher state is built from.
struct SwitcherRebuild {
    /// Input 1, when it is stored: its device, name (already chosen) and strip.
    struct Primary {
        CaptureDeviceID deviceID;
        std::string name;
        SwitcherAudioSetting audio;
    };
    std::optional<Primary> primary;
    std::vector<SwitcherInputSetting> inputs;
    bool inputsStartInPreview = true;
    /// Whether the device manager knows the device.
    std::function<bool(const CaptureDeviceID&)> deviceKnown;
    /// Whether the library still has the item or playlist behind a media input.
    std::function<bool(const Uuid&)> mediaAvailable;
};
/// The switcher state of the stored inputs, keeping `current`'s Live and Preview where they
/// still name an input.
SwitcherState rebuiltSwitcherState(const SwitcherRebuild& from, const SwitcherState& current);

}  // namespace velmorant
