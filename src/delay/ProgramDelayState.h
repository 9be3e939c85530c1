#pragma once
// The delay's state with its hold reason, and the safety level. Each carries a fixed display
// word: the state's word is what the delay writes in its log lines, and a hold reason is stored
// as its word, so the words are part of the record.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmorant {

enum class HoldReason { operatorPause, safety, emergency, waitingForFrames, mediaOnProgram };

/// "HOLD", "SAFETY DELAY LOW", "EMERGENCY CUT", "WAITING", "WAITING FOR MEDIA".
std::string_view toString(HoldReason reason);
/// Exact words only (letter case counts); absent for any other text.
std::optional<HoldReason> holdReasonFromString(std::string_view text);
/// A JSON string holding the word.
nlohmann::json toJson(HoldReason reason);
/// Throws JsonDecodeError for a non-string or a text that is none of the five words.
HoldReason holdReasonFromJson(const nlohmann::json& json);

enum class SafetyLevel { safe, warning, critical, off };

/// "SAFE", "WARNING", "DO NOT GO LIVE", "—" (a single em dash, U+2014).
std::string_view toString(SafetyLevel level);
std::optional<SafetyLevel> safetyLevelFromString(std::string_view text);

class ProgramDelayState {
public:
    enum class Kind { hold, off, onAir };

    /// `off`.
    ProgramDelayState() = default;
    static ProgramDelayState hold(HoldReason reason) { return ProgramDelayState(Kind::hold, reason); }
    static ProgramDelayState off() { return ProgramDelayState(Kind::off, HoldReason::operatorPause); }
    static ProgramDelayState onAir() { return ProgramDelayState(Kind::onAir, HoldReason::operatorPause); }

    Kind kind() const { return kind_; }
    bool isHold() const { return kind_ == Kind::hold; }
    /// The reason of a hold; absent for `off` and `onAir`.
    std::optional<HoldReason> holdReason() const {
        return kind_ == Kind::hold ? std::optional<HoldReason>(reason_) : std::nullopt;
    }
    /// The reason's word for a hold, "OFF", "ON AIR".
    std::string_view displayWord() const;

    /// Same case and, for a hold, the same reason.
    bool operator==(const ProgramDelayState& other) const {
        return kind_ == other.kind_ && (kind_ != Kind::hold || reason_ == other.reason_);
    }

private:
    ProgramDelayState(Kind kind, HoldReason reason) : kind_(kind), reason_(reason) {}

    Kind kind_ = Kind::off;
    HoldReason reason_ = HoldReason::operatorPause;  // meaningful only for a hold
};

}  // namespace velmorant

template <>
struct std::hash<velmorant::ProgramDelayState> {
    size_t operator()(const velmorant::ProgramDelayState& s) const noexcept {
        auto reason = s.holdReason();
        return size_t(s.kind()) * 31 + (reason ? size_t(*reason) + 1 : 0);
    }
};
