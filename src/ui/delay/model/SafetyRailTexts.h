#pragma once
// The safety rail's texts, pure (`SafetyRailInputs` → `SafetyRailTexts`): Hold and Resume, the
// kill buttons' captions and help, Emergency and Clear Emergency, what the rail says it is doing,
// and why every control is off while the delay has nothing to play.
#include <array>
#include <optional>
#include <string>

#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "delay/EmergencyFallback.h"

namespace velmorant {

struct SafetyRailInputs {
    ProgramDelayState state = ProgramDelayState::off();
    bool enabled = false;
    bool emergencyActive = false;
    ProgramSource program = ProgramSource::editedDelay;
    bool emergencyFallbackShowsMedia = false;
    EmergencyFallback::Kind fallback = EmergencyFallback::Kind::freezeLastFrame;
    std::optional<std::string> holdBypassNote;
    std::optional<std::string> killBypassNote;
    bool operator==(const SafetyRailInputs&) const = default;
};

struct SafetyRailTexts {
    bool off = false;
    bool holding = false;
    std::string holdTitle, holdSymbol, holdHelp, holdAccessible;
    /// The captions and the help of the kill buttons, in the order of `killLengths`.
    std::string caption;
    std::array<std::string, 4> killHelp;
    std::string emergencyTitle, emergencyHelp, emergencyAccessible;
    /// "Safety Rail. " and the rail status.
    std::string railAccessible;
    std::string offHelp;
    bool operator==(const SafetyRailTexts&) const = default;

    static SafetyRailTexts derive(const SafetyRailInputs& in, bool shortCaption);
    static std::string offHelpText(bool enabled);
    static std::string fallbackDescription(EmergencyFallback::Kind fallback, bool showsMedia);
    static std::string status(const ProgramDelayState& state);

    static constexpr std::array<double, 4> killLengths{2, 5, 10, 15};
    /// "⌃⌘1" … "⌃⌘4" for 2, 5, 10, 15 s (Ctrl+Meta on this system); none for any other length.
    static std::optional<std::string> killKey(double seconds);
    /// The whole seconds of a kill length: "2", "15".
    static std::string wholeSeconds(double seconds);
};

}  // namespace velmorant
