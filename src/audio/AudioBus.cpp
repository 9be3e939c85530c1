/*
 * Maps the two audio enums to fixed texts and back. Writing goes through toString, reading
 * searches allAudioBuses or allAudioChannelModes, so a new enumerator needs a case in the switches
 * and an entry in its list.
 */
#include "audio/AudioBus.h"

#include <string>

#include <nlohmann/json.hpp>

#include "base/RawValue.h"

namespace velmorant {

std::string_view toString(AudioBus bus) {
    switch (bus) {
        case AudioBus::master: return "M";
        case AudioBus::a: return "A";
        case AudioBus::b: return "B";
    }
    // Reached just for a value that is no enumerator, such as one made by a cast.
    return "M";
}

std::string_view displayName(AudioBus bus) {
    switch (bus) {
        case AudioBus::master: return "Master";
        case AudioBus::a: return "Bus A";
        case AudioBus::b: return "Bus B";
    }
    return "Master";
}

std::string_view toString(AudioChannelMode mode) {
    switch (mode) {
        case AudioChannelMode::stereo: return "stereo";
        case AudioChannelMode::left: return "left";
        case AudioChannelMode::right: return "right";
    }
    return "stereo";
}

std::optional<AudioBus> audioBusFromString(std::string_view text) { return fromRawValue(allAudioBuses, text); }

std::optional<AudioChannelMode> audioChannelModeFromString(std::string_view text) {
    return fromRawValue(allAudioChannelModes, text);
}

// nlohmann finds this overload through the enum's namespace; without it the library would write
// the enum as an integer.
void to_json(nlohmann::json& json, AudioBus bus) { json = std::string(toString(bus)); }
// A throw leaves `bus` as it was, since the assignment comes after the look-up.
void from_json(const nlohmann::json& json, AudioBus& bus) { bus = rawValueFromJson(json, allAudioBuses, "AudioBus"); }
void to_json(nlohmann::json& json, AudioChannelMode mode) { json = std::string(toString(mode)); }
void from_json(const nlohmann::json& json, AudioChannelMode& mode) {
    mode = rawValueFromJson(json, allAudioChannelModes, "AudioChannelMode");
}

}  // namespace velmorant
