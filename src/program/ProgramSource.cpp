#include "program/ProgramSource.h"

#include <fmt/format.h>

#include "program/ProgramDecodingError.h"

namespace velmorant {

std::string_view toString(ProgramSource source) {
    switch (source) {
        case ProgramSource::editedDelay: return "editedDelay";
        case ProgramSource::live: return "live";
        case ProgramSource::replay: return "replay";
        case ProgramSource::media: return "media";
    }
    return "live";
}

std::optional<ProgramSource> programSourceFromString(std::string_view text) {
    for (auto s : allProgramSources)
        if (toString(s) == text) return s;
    return std::nullopt;
}

std::string_view logWord(ProgramSource source) {
    switch (source) {
        case ProgramSource::editedDelay: return "DELAY";
        case ProgramSource::live: return "LIVE";
        case ProgramSource::replay: return "REPLAY";
        case ProgramSource::media: return "MEDIA";
    }
    return "LIVE";
}

nlohmann::json toJson(ProgramSource source) { return std::string(toString(source)); }

ProgramSource programSourceFromJson(const nlohmann::json& json) {
    if (!json.is_string())
        throw ProgramDecodingError(ProgramDecodingError::Kind::typeMismatch,
                                   fmt::format("Expected a Program source text but found {}", json.type_name()));
    auto text = json.get<std::string>();
    auto source = programSourceFromString(text);
    if (!source)
        throw ProgramDecodingError(ProgramDecodingError::Kind::dataCorrupted,
                                   fmt::format("Cannot initialize ProgramSource from invalid String value {}", text));
    return *source;
}

}  // namespace velmorant
