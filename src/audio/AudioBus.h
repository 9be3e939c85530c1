#pragma once
// The mixer's buses and the channel choice of an input strip, stored by their raw texts.
#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velmorant {

/// Program (master) and the two auxiliary buses; raw values "M", "A", "B".
enum class AudioBus { master, a, b };

/// Which channels of an input's pair feed its strip; raw values "stereo", "left", "right".
enum class AudioChannelMode { stereo, left, right };

inline constexpr std::array<AudioBus, 3> allAudioBuses{AudioBus::master, AudioBus::a, AudioBus::b};
inline constexpr std::array<AudioChannelMode, 3> allAudioChannelModes{
    AudioChannelMode::stereo, AudioChannelMode::left, AudioChannelMode::right};

std::string_view toString(AudioBus bus);
std::string_view toString(AudioChannelMode mode);
/// The bus's name in messages: "Master", "Bus A", "Bus B".
std::string_view displayName(AudioBus bus);
/// The case with exactly this raw value (case-sensitive), or none.
std::optional<AudioBus> audioBusFromString(std::string_view text);
std::optional<AudioChannelMode> audioChannelModeFromString(std::string_view text);

/// Written as the raw text; reading anything else than one of the raw texts throws
/// JsonDecodeError.
void to_json(nlohmann::json& json, AudioBus bus);
void from_json(const nlohmann::json& json, AudioBus& bus);
void to_json(nlohmann::json& json, AudioChannelMode mode);
void from_json(const nlohmann::json& json, AudioChannelMode& mode);

}  // namespace velmorant
