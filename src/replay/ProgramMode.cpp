/*
 * Converts the mode to and from its raw text, with `toString` as the one table that both
 * directions and the JSON form rest on.
 */
#include "replay/ProgramMode.h"

#include <string>

#include <fmt/format.h>

#include "base/Json.h"

namespace velmorant {

std::string_view toString(ProgramMode mode) {
    switch (mode) {
        case ProgramMode::live: return "live";
        case ProgramMode::replay: return "replay";
        case ProgramMode::delayedLive: return "delayedLive";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "live";
}

std::optional<ProgramMode> programModeFromString(std::string_view text) {
    // Searching through `toString` keeps reading and writing in step, but a new mode must also be
    // added to `allProgramModes` or its text is not recognised. Case counts: "Live" gives nullopt.
    for (auto mode : allProgramModes)
        if (toString(mode) == text) return mode;
    return std::nullopt;
}

nlohmann::json toJson(ProgramMode mode) { return std::string(toString(mode)); }

ProgramMode programModeFromJson(const nlohmann::json& json) {
    // Tested before `get`, which would otherwise throw the JSON library's own type error instead
    // of JsonDecodeError.
    if (!json.is_string()) throw JsonDecodeError("program mode: expected a string");
    auto text = json.get<std::string>();
    auto mode = programModeFromString(text);
    if (!mode) throw JsonDecodeError(fmt::format("program mode: unknown mode \"{}\"", text));
    return *mode;
}

}  // namespace velmorant
