/*
 * Builds the spoken and hover texts of a solo button from its on state and two names.
 */
#include "ui/mixer/model/SoloButtonState.h"

namespace velmorant {

SoloButtonState SoloButtonState::derive(bool isOn, const std::string& name, const std::string& output) {
    SoloButtonState out;
    out.accessibleName = "Solo " + name;
    // The state is carried by the value, so the accessible name stays the same when the button is
    // toggled.
    out.accessibleValue = isOn ? "On" : "Off";
    out.help = isOn ? "Solo is on: you hear " + name + " on " + output +
                          " instead of Program. Click to stop. Right-click to choose where you listen."
                    : "Solo: hear " + name + " on " + output +
                          " instead of Program, to cue it, without putting it on air. Viewers and the recording never "
                          "hear Solo. Right-click to choose where you listen.";
    return out;
}

}  // namespace velmorant
