/*
 * Labels band centres, converts equaliser settings to and from JSON and hashes them. Decoding
 * fills a fresh record and assigns it at the end, so a throw leaves the target unchanged.
 */
#include "audio/AudioEQ.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "audio/LenientJson.h"
#include "base/Hash.h"

namespace velmorant {

std::string AudioEQ::label(double hertz) {
    // 1500 Hz gives "1k", and 999.9 Hz stays below the limit and gives "999".
    if (hertz >= 1000) return std::to_string(int64_t(std::trunc(hertz / 1000))) + "k";
    return std::to_string(int64_t(std::trunc(hertz)));
}

void to_json(nlohmann::json& json, const AudioEQ& eq) {
    json = nlohmann::json{{"isOn", eq.isOn}, {"bandsDB", eq.bandsDB}};
}

void from_json(const nlohmann::json& json, AudioEQ& eq) {
    Json::requireObject(json, "AudioEQ");
    AudioEQ out;
    out.isOn = LenientJson::boolean(json, "isOn", false);
    // An unreadable list (not an array, or an element that is no number) reads as empty.
    std::vector<double> read;
    if (const nlohmann::json* bands = LenientJson::member(json, "bandsDB"); bands && bands->is_array()) {
        for (const auto& band : *bands) {
            if (!band.is_number()) {
                // Drops the numbers read before the bad element too: [3, "x", 5] gives ten zeros,
                // not a first band of 3.
                read.clear();
                break;
            }
            read.push_back(band.get<double>());
        }
    }
    // Runs over the ten bands, not over the input: [20, -3] gives 12, -3 and eight zeros, and an
    // eleventh element is ignored.
    for (size_t i = 0; i < out.bandsDB.size(); ++i)
        out.bandsDB[i] = i < read.size() ? LenientJson::clamped(read[i], AudioEQ::minBandDB, AudioEQ::maxBandDB) : 0.0;
    eq = std::move(out);
}

}  // namespace velmorant

size_t std::hash<velmorant::AudioEQ>::operator()(const velmorant::AudioEQ& eq) const noexcept {
    size_t seed = std::hash<bool>{}(eq.isOn);
    for (double band : eq.bandsDB) velmorant::hashCombine(seed, std::hash<double>{}(band));
    return seed;
}
