/*
 * Holds the rules for identifying, naming and limiting switcher inputs, and rebuilds the switcher
 * state from stored settings. A media input is an ordinary device id with a marked text, written
 * by one function and parsed back by another; the rebuild uses that parse to decide whether the
 * library or the device manager is asked about an input. The functions keep no state and return
 * their results for the caller to store or show.
 */
#include "app/SwitcherInputs.h"

#include <algorithm>

namespace velmorant {

namespace {
// Shared by the writer and the parser below, which must agree; changing it would leave ids already
// stored unrecognised as media.
constexpr std::string_view mediaPrefix = "media:";
}

CaptureDeviceID mediaInputDeviceID(const Uuid& source) {
    return {CaptureManufacturer::mock, std::string(mediaPrefix) + source.toString()};
}

std::optional<Uuid> mediaInputSource(const CaptureDeviceID& id) {
    // Both tests are needed: other mock devices exist, and their ids lack the prefix.
    if (id.manufacturer != CaptureManufacturer::mock || !id.persistentID.starts_with(mediaPrefix)) return std::nullopt;
    return Uuid::parse(std::string_view(id.persistentID).substr(mediaPrefix.size()));
}

CaptureConfiguration mediaInputConfiguration() {
    // The standard picture (1920 × 1080 p59.94 4:2:2 8-bit Rec. 709), played, not detected.
    CaptureConfiguration configuration = CaptureConfiguration::standard();
    configuration.connection = CaptureConnection::virtual_;
    configuration.autoDetectFormat = false;
    configuration.audioChannels = 2;
    configuration.audioBitDepth = 32;
    return configuration;
}

std::optional<SwitcherRefusal> switcherFullRefusal(int64_t count) {
    // `count` is the number before adding: with 7 inputs an eighth is allowed, with 8 the next is
    // refused.
    if (count < switcherInputLimit) return std::nullopt;
    return SwitcherRefusal{"The switcher is full",
                   "It takes up to " + std::to_string(switcherInputLimit) + " inputs. Remove one first."};
}

SwitcherRefusal alreadyAnInputRefusal(const std::string& name) {
    return {name + " is already an input", "Each Media item or playlist can be one input."};
}

SwitcherRefusal liveInputRemovalRefusal(const std::string& name) {
    return {name + " is Live", "Cut to another input before removing it."};
}

std::optional<std::string> trimmedInputName(const std::string& name) {
    constexpr std::string_view space = " \t\n\r\v\f";
    const auto first = name.find_first_not_of(space);
    if (first == std::string::npos) return std::nullopt;
    // For " Cam B " the first kept character is at 1 and the last at 5, so 5 - 1 + 1 = 5
    // characters remain. The last search cannot fail once the first has found something.
    return name.substr(first, name.find_last_not_of(space) - first + 1);
}

std::string configurationLogLine(const std::string& name, const CaptureConfiguration& configuration) {
    return "Switcher: " + name + " set to " + std::string(label(configuration.connection)) + " · " +
           (configuration.autoDetectFormat ? std::string("auto") : configuration.format.description());
}

// Only Live and Preview are taken from `current`; the inputs come from the stored settings and
// anything else starts at its default.
SwitcherState rebuiltSwitcherState(const SwitcherRebuild& from, const SwitcherState& current) {
    SwitcherState state;
    auto add = [&](const Uuid& id, const std::string& name, const CaptureDeviceID& deviceID,
                   const SwitcherAudioSetting& audio) {
        SwitcherInputState input;
        input.id = id;
        // Numbers follow the order of adding, without gaps. When no primary is stored, the first
        // saved input becomes number 1.
        input.number = int64_t(state.inputs.size()) + 1;
        input.name = name;
        input.deviceID = deviceID;
        input.audio = audio;
        if (deviceID.manufacturer == CaptureManufacturer::mock && mediaInputSource(deviceID)) {
            // An empty callback counts as a missing source; calling it would throw.
            if (!from.mediaAvailable || !from.mediaAvailable(*mediaInputSource(deviceID)))
                input.failure = "Missing from Media";
        } else if (!from.deviceKnown || !from.deviceKnown(deviceID)) {
            input.failure = "Not connected";
        }
        state.inputs.push_back(std::move(input));
    };
    if (from.primary) add(SwitcherInputSetting::primaryID, from.primary->name, from.primary->deviceID, from.primary->audio);
    for (const auto& saved : from.inputs) add(saved.id, saved.name, saved.deviceID, saved.audio);

    auto names = [&](const std::optional<Uuid>& id) {
        return id && std::any_of(state.inputs.begin(), state.inputs.end(),
                                 [&](const SwitcherInputState& input) { return input.id == *id; });
    };
    // Live is settled first because Preview must differ from it. If the old Live is gone and
    // inputs do not start in Preview, the first input goes Live; otherwise Live stays empty.
    if (names(current.liveID)) state.liveID = current.liveID;
    else if (!from.inputsStartInPreview && !state.inputs.empty()) state.liveID = state.inputs.front().id;
    if (names(current.previewID) && current.previewID != state.liveID) {
        state.previewID = current.previewID;
    } else {
        // Takes the first input that is not Live. With A and B and A Live this gives B; a single
        // Live input leaves Preview empty.
        for (const auto& input : state.inputs)
            if (input.id != state.liveID) {
                state.previewID = input.id;
                break;
            }
    }
    return state;
}

}  // namespace velmorant
