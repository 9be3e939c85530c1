#pragma once
// The audio mixer's stored records that a switcher input's strip and the mixer settings embed:
// channel choice, output buses, equaliser, compressor, noise gate, and the levels and devices
// of the master and the two auxiliary buses. They sit with the switcher's records, below the
// audio engine, so the switcher, the mixer and the settings share one definition.
//
// Decoding is lenient, key by key: a missing or unreadable key takes its default and numbers
// are clamped to their ranges; only a value that is not a JSON object fails (JsonDecodeError).
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmorant {

/// Which source channels feed a strip. Raw values "stereo", "left", "right".
enum class AudioChannelMode { stereo, left, right };
std::string_view toString(AudioChannelMode mode);
std::optional<AudioChannelMode> audioChannelModeFromString(std::string_view text);

/// An output bus of the mixer. Raw values "M", "A", "B".
enum class AudioBus { master, a, b };
std::string_view toString(AudioBus bus);
std::optional<AudioBus> audioBusFromString(std::string_view text);

/// Ten bands, each −12 … +12 dB.
struct AudioEQ {
    static constexpr size_t bandCount = 10;
    bool isOn = false;
    std::array<double, bandCount> bandsDB{};

    bool operator==(const AudioEQ&) const = default;
};

struct AudioCompressor {
    double ratio = 1;          // 1 … 20
    double thresholdDB = -20;  // −60 … 0

    bool operator==(const AudioCompressor&) const = default;
};

struct AudioNoiseGate {
    bool isOn = false;
    double thresholdDB = -50;  // −80 … 0

    bool operator==(const AudioNoiseGate&) const = default;
};

/// Level, mute and output device of an auxiliary bus.
struct AudioBusOutput {
    double gainDB = 0;  // −60 … +10
    bool muted = false;
    std::optional<std::string> deviceUID;

    bool operator==(const AudioBusOutput&) const = default;
};

struct AudioMixerSettings {
    double masterDB = 0;  // −60 … +10, the Program level
    AudioBusOutput busA;
    AudioBusOutput busB;

    bool operator==(const AudioMixerSettings&) const = default;
};

/// {"isOn", "bandsDB"}. Reading: ten bands always (extra dropped, missing 0); a band list that
/// is not an array of numbers gives ten bands at 0.
nlohmann::json toJson(const AudioEQ& eq);
AudioEQ audioEQFromJson(const nlohmann::json& json);
/// {"ratio", "thresholdDB"}.
nlohmann::json toJson(const AudioCompressor& compressor);
AudioCompressor audioCompressorFromJson(const nlohmann::json& json);
/// {"isOn", "thresholdDB"}.
nlohmann::json toJson(const AudioNoiseGate& gate);
AudioNoiseGate audioNoiseGateFromJson(const nlohmann::json& json);
/// {"gainDB", "muted", "deviceUID" (only when present)}.
nlohmann::json toJson(const AudioBusOutput& output);
AudioBusOutput audioBusOutputFromJson(const nlohmann::json& json);
/// {"masterDB", "busA", "busB"}; a bus that is not an object takes the default bus.
nlohmann::json toJson(const AudioMixerSettings& settings);
AudioMixerSettings audioMixerSettingsFromJson(const nlohmann::json& json);

/// An array of raw values in bus order.
nlohmann::json toJson(const std::set<AudioBus>& buses);
/// Throws JsonDecodeError for anything but an array of bus raw values.
std::set<AudioBus> audioBusesFromJson(const nlohmann::json& json);

namespace LenientJson {
/// The number under `key` clamped to `low … high`; `fallback` when missing or not a number.
double number(const nlohmann::json& object, std::string_view key, double fallback, double low, double high);
/// The boolean under `key`; `fallback` when missing or not a boolean.
bool flag(const nlohmann::json& object, std::string_view key, bool fallback);
}  // namespace LenientJson

}  // namespace velmorant
