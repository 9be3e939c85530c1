/*
 * Turns hold reasons, safety levels and the delay state into fixed words, and the first two back
 * again. Parsing compares the text with what `toString` gives for each listed value, so each word
 * is spelled in one place for both directions. The JSON pair for hold reasons builds on the same
 * functions.
 */
#include "delay/ProgramDelayState.h"

#include <array>

#include <fmt/format.h>

#include "base/Json.h"

namespace velmorant {

namespace {
// A reason missing here would still be written by `toJson` but be refused on reading; the deduced
// array size hides the omission.
constexpr std::array allHoldReasons{HoldReason::operatorPause, HoldReason::safety, HoldReason::emergency,
                                    HoldReason::waitingForFrames, HoldReason::mediaOnProgram};
constexpr std::array allSafetyLevels{SafetyLevel::safe, SafetyLevel::warning, SafetyLevel::critical,
                                     SafetyLevel::off};
}  // namespace

std::string_view toString(HoldReason reason) {
    switch (reason) {
        case HoldReason::operatorPause: return "HOLD";
        case HoldReason::safety: return "SAFETY DELAY LOW";
        case HoldReason::emergency: return "EMERGENCY CUT";
        case HoldReason::waitingForFrames: return "WAITING";
        case HoldReason::mediaOnProgram: return "WAITING FOR MEDIA";
    }
    // Reached only by a value outside the enumerators, such as one from a cast.
    return "HOLD";
}

std::optional<HoldReason> holdReasonFromString(std::string_view text) {
    // Whole words are compared, so "WAITING FOR MEDIA" passes over `waitingForFrames` ("WAITING")
    // and gives `mediaOnProgram`.
    for (auto reason : allHoldReasons)
        if (toString(reason) == text) return reason;
    return std::nullopt;
}

nlohmann::json toJson(HoldReason reason) { return std::string(toString(reason)); }

HoldReason holdReasonFromJson(const nlohmann::json& json) {
    // Tested first because `get` would throw the JSON library's own type error instead.
    if (!json.is_string()) throw JsonDecodeError("hold reason: expected a string");
    auto text = json.get<std::string>();
    auto reason = holdReasonFromString(text);
    if (!reason) throw JsonDecodeError(fmt::format("hold reason: unknown word \"{}\"", text));
    return *reason;
}

std::string_view toString(SafetyLevel level) {
    switch (level) {
        case SafetyLevel::safe: return "SAFE";
        case SafetyLevel::warning: return "WARNING";
        case SafetyLevel::critical: return "DO NOT GO LIVE";
        case SafetyLevel::off: return "\u2014";
    }
    return "\u2014";
}

std::optional<SafetyLevel> safetyLevelFromString(std::string_view text) {
    for (auto level : allSafetyLevels)
        if (toString(level) == text) return level;
    return std::nullopt;
}

std::string_view ProgramDelayState::displayWord() const {
    switch (kind_) {
        // Only a hold may read `reason_`: `off` and `onAir` carry `operatorPause` there, which
        // would read "HOLD".
        case Kind::hold: return toString(reason_);
        case Kind::off: return "OFF";
        case Kind::onAir: return "ON AIR";
    }
    return "OFF";
}

}  // namespace velmorant
