#pragma once
// The ten-band equaliser of an input strip: on/off and one gain per band centre.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmorant {

struct AudioEQ {
    /// Band centres in hertz; band i of `bandsDB` is the gain at frequencies[i].
    static constexpr std::array<double, 10> frequencies{31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    static constexpr double minBandDB = -12;
    static constexpr double maxBandDB = 12;

    bool isOn = false;
    /// Gains in dB; a decoded record always holds exactly ten, each within ±12 dB.
    std::vector<double> bandsDB = std::vector<double>(frequencies.size(), 0.0);

    /// Short label of a band centre: whole kilohertz with "k" from 1000 Hz up ("1k", "16k"),
    /// whole hertz below ("31", "999"), both truncated toward zero.
    static std::string label(double hertz);

    bool operator==(const AudioEQ&) const = default;
};

/// Writes "isOn" and "bandsDB" as held. Reading is lenient per key: a band list that is
/// missing or holds anything but numbers reads as ten zeros; the list is cut or padded with
/// zeros to ten bands and each band clamped to ±12 dB. Only a non-object throws.
void to_json(nlohmann::json& json, const AudioEQ& eq);
void from_json(const nlohmann::json& json, AudioEQ& eq);

}  // namespace velmorant

template <>
struct std::hash<velmorant::AudioEQ> {
    size_t operator()(const velmorant::AudioEQ& eq) const noexcept;
};
