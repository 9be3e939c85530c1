#pragma once
// What a replay engine is doing: idle at live, the operator's replay transport, or following
// live at a fixed delay. Stored and compared by its raw text.
#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmorant {

enum class ProgramMode { live, replay, delayedLive };

constexpr std::array<ProgramMode, 3> allProgramModes{ProgramMode::live, ProgramMode::replay,
                                                     ProgramMode::delayedLive};
/// "live", "replay", "delayedLive".
std::string_view toString(ProgramMode mode);
/// Exact match of the raw text only.
std::optional<ProgramMode> programModeFromString(std::string_view text);
/// Stored as its raw text; reading anything else throws JsonDecodeError.
nlohmann::json toJson(ProgramMode mode);
ProgramMode programModeFromJson(const nlohmann::json& json);

}  // namespace velmorant
