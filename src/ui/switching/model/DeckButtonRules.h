#pragma once
// The rules of the deck's fade-to-black and audio mixer buttons, free of widgets.
#include <optional>
#include <string>

#include "base/Json.h"

namespace velmorant {

struct FadeToBlackState {
    bool lit = false;
    /// Lit and reduce motion is off.
    bool blinks = false;
    std::string help;
    std::string accessibleName;
    std::string accessibleValue;

    bool operator==(const FadeToBlackState&) const = default;

    static FadeToBlackState derive(bool fadedToBlack, double fadeSeconds, bool reduceMotion);
    /// The blink's opacity at `now`: 0.45 in the half seconds whose count since 1 January 2001
    /// is odd, else 1, so every lit button blinks in step.
    static double blinkOpacity(Date now);
};

struct MixerButtonState {
    std::string label;
    std::string help;
    std::string accessibleName;
    /// Drawn in the accent colour (the mixer shows).
    bool accent = false;

    bool operator==(const MixerButtonState&) const = default;

    /// Any stored placement but "hidden" (also an unknown one) counts as shown.
    static MixerButtonState derive(const std::string& placement);

    struct Press {
        /// The placement to store; none: unchanged.
        std::optional<std::string> store;
        bool opensWindow = false;
    };
    /// "docked" → "hidden"; "window" stays and its window comes forward; anything else → "docked".
    static Press press(const std::string& placement);
};

}  // namespace velmorant
