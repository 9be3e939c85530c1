/*
 * Decides what the fade-to-black and audio mixer buttons say and do, as plain values computed from
 * the arguments, with no stored state. The derive functions give texts and flags for display,
 * blinkOpacity turns a clock time into a blink phase, and press maps a stored placement to the
 * next one.
 */
#include "ui/switching/model/DeckButtonRules.h"

#include <chrono>
#include <cmath>

#include "ui/kit/model/ShortcutText.h"
#include "ui/mixer/model/AudioMixerRules.h"
#include "ui/switching/model/TransitionRules.h"

namespace velmorant {

FadeToBlackState FadeToBlackState::derive(bool fadedToBlack, double fadeSeconds, bool reduceMotion) {
    const std::string over = TransitionRules::label(fadeSeconds);
    FadeToBlackState out;
    out.lit = fadedToBlack;
    out.blinks = fadedToBlack && !reduceMotion;
    // accessibleValue is set only while Program is black; otherwise it keeps its empty default.
    if (fadedToBlack) {
        out.help = "Fade Up from Black (" + shortcutText("Ctrl+Shift+B") + "): Program comes back over " + over + ".";
        out.accessibleName = "Fade up from black";
        out.accessibleValue = "Program is black";
    } else {
        out.help = "Fade to Black (" + shortcutText("Ctrl+Shift+B") + "): Program's picture and sound fade out on every output over " + over +
                   ". Press again to come back.";
        out.accessibleName = "Fade to black";
    }
    return out;
}

double FadeToBlackState::blinkOpacity(Date now) {
    // Seconds since 1 January 2001, 00:00 UTC.
    constexpr double referenceOffset = 978307200;
    const double seconds =
        std::chrono::duration<double>(now.time_since_epoch()).count() - referenceOffset;
    // Counts half seconds: 10.2 s gives 20, even, so 1.0; 10.7 s gives 21, odd, so 0.45.
    const double halves = std::floor(2 * seconds);
    // fmod keeps the sign of its argument, so without fabs an odd count before the reference date
    // would give -1 and miss the comparison.
    return std::fmod(std::fabs(halves), 2.0) == 1.0 ? 0.45 : 1.0;
}

MixerButtonState MixerButtonState::derive(const std::string& placement) {
    const bool shown = placement != AudioMixerPlacement::hidden;
    if (!shown)
        return {"Show Audio Mixer",
                "Audio Mixer (" + shortcutText("Ctrl+Alt+A") +
                    "): a strip per input with its fader, Solo, mute and meter, beside the timeline.",
                "Show the Audio Mixer", false};
    // The braces fill label, help, accessibleName and accent in declaration order. Swapping the
    // strings would still compile.
    return {"Hide Audio Mixer", "Hide the Audio Mixer (" + shortcutText("Ctrl+Alt+A") + ").", "Hide the Audio Mixer",
            true};
}

// An unknown placement falls through to the last line, so a press replaces it with a known one.
MixerButtonState::Press MixerButtonState::press(const std::string& placement) {
    if (placement == AudioMixerPlacement::docked) return {std::string(AudioMixerPlacement::hidden), false};
    if (placement == AudioMixerPlacement::window) return {std::nullopt, true};
    return {std::string(AudioMixerPlacement::docked), false};
}

}  // namespace velmorant
