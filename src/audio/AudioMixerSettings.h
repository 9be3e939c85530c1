#pragma once
// The stored levels and outputs of the mixer's Program master and its two auxiliary buses
// (the setting "audioMixer"; a show project carries the same record under "mixer").
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmorant {

/// The output of one auxiliary bus.
struct AudioBusOutput {
    double gainDB = 0;
    bool muted = false;
    /// Unique id of the output device that plays the bus; absent: the bus plays nowhere.
    std::optional<std::string> deviceUID;

    bool operator==(const AudioBusOutput&) const = default;
};

struct AudioMixerSettings {
    /// Program's level; the master has no mute or device of its own here.
    double masterDB = 0;
    AudioBusOutput busA;
    AudioBusOutput busB;

    bool operator==(const AudioMixerSettings&) const = default;
};

/// Levels are written as held and clamped to −60…+10 dB when read back. Reading is lenient
/// per key (missing, null or mistyped values take their defaults; a bus that is not an object
/// takes the default bus output); "deviceUID" is written only when present. Only a value that
/// is not an object throws JsonDecodeError, and the caller keeps its default record.
void to_json(nlohmann::json& json, const AudioBusOutput& output);
void from_json(const nlohmann::json& json, AudioBusOutput& output);
void to_json(nlohmann::json& json, const AudioMixerSettings& settings);
void from_json(const nlohmann::json& json, AudioMixerSettings& settings);

}  // namespace velmorant

template <>
struct std::hash<velmorant::AudioBusOutput> {
    size_t operator()(const velmorant::AudioBusOutput& output) const noexcept;
};
template <>
struct std::hash<velmorant::AudioMixerSettings> {
    size_t operator()(const velmorant::AudioMixerSettings& settings) const noexcept;
};
