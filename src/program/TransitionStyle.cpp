/*
 * Gives a transition style its log word, its JSON form and its hash. Both JSON directions rely on
 * caseNames: writing indexes it by kind, and reading finds the one name present and casts its
 * index back to a kind. Reading checks the shape from the outside in and throws at the first
 * mismatch, so later steps can rely on the earlier ones.
 */
#include "program/TransitionStyle.h"

#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "base/Hash.h"
#include "program/ProgramDecodingError.h"

namespace velmorant {

namespace {
constexpr const char* keyCountText = "Invalid number of keys found, expected one.";
// Must list the names in the order of Kind, one for each value, since the index and the enum value
// are converted by plain casts.
constexpr std::string_view caseNames[] = {"cut", "fade", "dissolve"};
}  // namespace

std::string_view TransitionStyle::logWord() const {
    switch (kind) {
        case Kind::cut: return "Cut";
        case Kind::fade: return "Fade";
        case Kind::dissolve: return "Cross dissolve";
    }
    return "Cut";
}

nlohmann::json toJson(const TransitionStyle& style) {
    auto name = std::string(caseNames[size_t(style.kind)]);
    if (style.kind == TransitionStyle::Kind::cut) return nlohmann::json{{name, nlohmann::json::object()}};
    nlohmann::json seconds;
    // Whole seconds are written as integers ("seconds": 1), as the settings have always held them.
    double s = style.seconds;
    // The bound keeps the cast inside int64_t and lies below 2^53, up to which a double holds
    // every whole number exactly. So 2.0 is written as 2, while 0.5, infinities and NaN stay
    // doubles.
    if (std::isfinite(s) && s == std::trunc(s) && std::fabs(s) < 9.0e15) seconds = int64_t(s);
    else seconds = s;
    return nlohmann::json{{name, nlohmann::json{{"seconds", seconds}}}};
}

TransitionStyle transitionStyleFromJson(const nlohmann::json& json) {
    using Kind = ProgramDecodingError::Kind;
    if (!json.is_object())
        throw ProgramDecodingError(Kind::typeMismatch,
                                   fmt::format("Expected a transition object but found {}", json.type_name()));
    const nlohmann::json* member = nullptr;
    size_t found = 0, which = 0;
    for (size_t i = 0; i < std::size(caseNames); ++i) {
        auto it = json.find(std::string(caseNames[i]));
        if (it == json.end()) continue;
        ++found;
        which = i;
        member = &*it;
    }
    // Rejects both no known name and several, such as "cut" beside "fade". Past this check member
    // is not null and which is the index of the single match.
    if (found != 1) throw ProgramDecodingError(Kind::typeMismatch, keyCountText);
    auto name = caseNames[which];
    if (!member->is_object())
        throw ProgramDecodingError(Kind::typeMismatch,
                                   fmt::format("\"{}\": expected an object but found {}", name, member->type_name()));
    auto kind = TransitionStyle::Kind(which);
    // Returns before "seconds" is looked up, so anything inside a cut's object is ignored.
    if (kind == TransitionStyle::Kind::cut) return TransitionStyle::cut();
    auto seconds = member->find("seconds");
    if (seconds == member->end())
        throw ProgramDecodingError(Kind::keyNotFound, fmt::format("\"{}\": no value for \"seconds\"", name));
    if (!seconds->is_number())
        throw ProgramDecodingError(Kind::typeMismatch,
                                   fmt::format("\"{}\".\"seconds\": expected a number but found {}", name,
                                               seconds->type_name()));
    // Integers pass is_number as well, and get converts them, so a stored 1 reads back as 1.0.
    return TransitionStyle{kind, seconds->get<double>()};
}

}  // namespace velmorant

size_t std::hash<velmorant::TransitionStyle>::operator()(const velmorant::TransitionStyle& style) const noexcept {
    size_t h = std::hash<int>()(int(style.kind));
    // Equality ignores the seconds of a cut; hashing them would give equal styles different
    // hashes.
    if (style.kind != velmorant::TransitionStyle::Kind::cut) {
        double s = style.seconds == 0 ? 0.0 : style.seconds;  // -0.0 hashes as 0.0
        velmorant::hashCombine(h, std::hash<double>()(s));
    }
    return h;
}
