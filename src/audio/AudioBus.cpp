#include "audio/AudioBus.h"

#include <string>

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace velmorant {

namespace {

template <class Enum, size_t N>
std::optional<Enum> fromRaw(const std::array<Enum, N>& cases, std::string_view text) {
    for (Enum e : cases)
        if (toString(e) == text) return e;
    return std::nullopt;
}

template <class Enum, size_t N>
Enum decodeRaw(const nlohmann::json& json, const std::array<Enum, N>& cases, std::string_view what) {
    if (json.is_string()) {
        if (auto e = fromRaw(cases, json.get_ref<const std::string&>())) return *e;
        throw JsonDecodeError(std::string(what) + ": unknown value \"" + json.get<std::string>() + "\"");
    }
    throw JsonDecodeError(std::string(what) + ": expected a text");
}

}  // namespace

std::string_view toString(AudioBus bus) {
    switch (bus) {
        case AudioBus::master: return "M";
        case AudioBus::a: return "A";
        case AudioBus::b: return "B";
    }
    return "M";
}

std::string_view toString(AudioChannelMode mode) {
    switch (mode) {
        case AudioChannelMode::stereo: return "stereo";
        case AudioChannelMode::left: return "left";
        case AudioChannelMode::right: return "right";
    }
    return "stereo";
}

std::optional<AudioBus> audioBusFromString(std::string_view text) { return fromRaw(allAudioBuses, text); }

std::optional<AudioChannelMode> audioChannelModeFromString(std::string_view text) {
    return fromRaw(allAudioChannelModes, text);
}

void to_json(nlohmann::json& json, AudioBus bus) { json = std::string(toString(bus)); }
void from_json(const nlohmann::json& json, AudioBus& bus) { bus = decodeRaw(json, allAudioBuses, "AudioBus"); }
void to_json(nlohmann::json& json, AudioChannelMode mode) { json = std::string(toString(mode)); }
void from_json(const nlohmann::json& json, AudioChannelMode& mode) {
    mode = decodeRaw(json, allAudioChannelModes, "AudioChannelMode");
}

}  // namespace velmorant
