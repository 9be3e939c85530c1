#pragma once
// Which engine feeds Program. Stored as its raw text.
#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmorant {

enum class ProgramSource { editedDelay, live, replay, media };
constexpr std::array<ProgramSource, 4> allProgramSources{ProgramSource::editedDelay, ProgramSource::live,
                                                         ProgramSource::replay, ProgramSource::media};
constexpr size_t programSourceCount = allProgramSources.size();

/// "editedDelay", "live", "replay", "media".
std::string_view toString(ProgramSource source);
std::optional<ProgramSource> programSourceFromString(std::string_view text);
/// The word in Program log lines: "DELAY", "LIVE", "REPLAY", "MEDIA".
std::string_view logWord(ProgramSource source);
constexpr size_t index(ProgramSource source) { return size_t(source); }

nlohmann::json toJson(ProgramSource source);
/// A string naming a case (exactly); anything else throws ProgramDecodingError.
ProgramSource programSourceFromJson(const nlohmann::json& json);

inline void to_json(nlohmann::json& json, ProgramSource source) { json = toJson(source); }
inline void from_json(const nlohmann::json& json, ProgramSource& source) { source = programSourceFromJson(json); }

}  // namespace velmorant
