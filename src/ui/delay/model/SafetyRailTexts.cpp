/*
 * Derives the safety rail's whole set of texts in one pass from a plain input record. `derive`
 * settles off, holding and the off help first, because the later strings choose by them. In the
 * help texts the off reason wins over the rest, and a bypass note replaces the standard
 * explanation. The small static functions supply the fragments that `derive` joins.
 */
#include "ui/delay/model/SafetyRailTexts.h"

#include <cmath>

#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

namespace {

// Just the operator's pause and the emergency count as holding. Under the other holds, such as
// safety or waiting for frames, the button still offers Hold, although `status` reports that the
// delay is holding.
bool isHolding(const ProgramDelayState& state) {
    return state == ProgramDelayState::hold(HoldReason::operatorPause) ||
           state == ProgramDelayState::hold(HoldReason::emergency);
}

}  // namespace

std::string SafetyRailTexts::offHelpText(bool enabled) {
    if (enabled) return "Hold, Kill and Emergency work once recording starts (" + shortcutText("Ctrl+Shift+R") + ").";
    return "Turn on Program Delay (the switch in the delay band) to use Hold, Kill and Emergency.";
}

std::string SafetyRailTexts::fallbackDescription(EmergencyFallback::Kind fallback, bool showsMedia) {
    switch (fallback) {
        case EmergencyFallback::Kind::freezeLastFrame: return "a frozen frame";
        case EmergencyFallback::Kind::black: return "black";
        case EmergencyFallback::Kind::media:
            return showsMedia ? "the emergency media" : "a frozen frame (the emergency media was removed)";
    }
    // A value the switch does not name also reads as a frozen frame, so the function returns a
    // text on every path.
    return "a frozen frame";
}

std::string SafetyRailTexts::status(const ProgramDelayState& state) {
    if (state == ProgramDelayState::onAir()) return "Program running";
    if (state == ProgramDelayState::hold(HoldReason::operatorPause)) return "Program on hold";
    if (state == ProgramDelayState::hold(HoldReason::safety)) return "Program holding for safety";
    if (state == ProgramDelayState::hold(HoldReason::emergency)) return "Emergency cut";
    if (state == ProgramDelayState::hold(HoldReason::waitingForFrames)) return "Delay building";
    if (state == ProgramDelayState::hold(HoldReason::mediaOnProgram)) return "Delay waiting while Media airs";
    // Off ends up here and gives an empty text; `derive` puts the off help in its place.
    return "";
}

SafetyRailTexts SafetyRailTexts::derive(const SafetyRailInputs& in, bool shortCaption) {
    SafetyRailTexts t;
    t.off = in.state == ProgramDelayState::off();
    t.holding = isHolding(in.state);
    t.offHelp = offHelpText(in.enabled);
    const std::string holdKeys = "(H or " + shortcutText("Ctrl+Shift+H") + ")";
    const std::string emergencyKeys = "(" + shortcutText("Ctrl+Shift+X") + ")";

    t.holdTitle = t.holding ? "Resume" : "Hold";
    t.holdSymbol = t.holding ? "play.fill" : "hand.raised.fill";
    t.holdAccessible = t.holding ? "Resume Program" : "Hold Program";
    if (t.off)
        t.holdHelp = t.offHelp;
    else if (t.holding)
        t.holdHelp = "Resume Program " + holdKeys;
    else if (in.holdBypassNote)
        t.holdHelp = "Hold Program " + holdKeys + ". " + *in.holdBypassNote;
    else
        t.holdHelp = "Hold Program " + holdKeys +
                     ". Freezes what viewers see. Recording continues, and viewers fall further behind until you resume.";

    // The order matters: a short caption is "Kill" even while off, so an enabled but off delay
    // says "Waits for recording" only in the long form, and "Delay off" is left for a delay that
    // is not enabled.
    if (t.off && in.enabled && !shortCaption)
        t.caption = "Waits for recording";
    else if (shortCaption)
        t.caption = "Kill";
    else if (t.off)
        t.caption = "Delay off";
    else
        t.caption = "Kill last";

    // One index serves both `killLengths` and `killHelp`, so the two arrays must keep the same
    // size and order. For index 2 the length is 10 s and the hint is the text of Meta+Ctrl+3.
    for (size_t i = 0; i < killLengths.size(); ++i) {
        const double seconds = killLengths[i];
        const std::string n = wholeSeconds(seconds);
        const auto key = killKey(seconds);
        const std::string hint = key ? " (" + *key + ")" : "";
        if (t.off)
            t.killHelp[i] = t.offHelp;
        else if (in.killBypassNote)
            t.killHelp[i] = "Kill the Last " + n + " Seconds" + hint + ". " + *in.killBypassNote;
        else
            t.killHelp[i] = "Kill the Last " + n + " Seconds" + hint + ". Viewers never see the last " + n +
                            " s of live input. The full recording keeps it.";
    }

    t.emergencyTitle = in.emergencyActive ? "Clear Emergency" : "Emergency";
    t.emergencyAccessible = in.emergencyActive ? "Clear Emergency" : "Emergency Cut";
    // The hold note stands in for the emergency help only when Program is not the edited delay and
    // the fallback shows no media. With media to show, the standard text stays.
    const std::optional<std::string> emergencyBypass =
        in.program != ProgramSource::editedDelay && !in.emergencyFallbackShowsMedia ? in.holdBypassNote : std::nullopt;
    if (t.off)
        t.emergencyHelp = t.offHelp;
    else if (in.emergencyActive)
        t.emergencyHelp = "Clear Emergency " + emergencyKeys + ". Returns viewers to the delayed program.";
    else if (emergencyBypass)
        t.emergencyHelp = "Emergency Cut " + emergencyKeys + ". " + *emergencyBypass;
    else
        t.emergencyHelp = "Emergency Cut " + emergencyKeys + ". Viewers see " +
                          fallbackDescription(in.fallback, in.emergencyFallbackShowsMedia) + " at once.";

    t.railAccessible = "Safety Rail. " + (t.off ? t.offHelp : status(in.state));
    return t;
}

// Rounds to the nearest integer and drops the decimals, so 15.0 becomes "15".
std::string SafetyRailTexts::wholeSeconds(double seconds) { return std::to_string(std::llround(seconds)); }

// Exact comparison works because the lengths are small whole numbers that a double holds exactly,
// and `derive` passes the table's own values. The key digit is the index plus one: 5 s gives 2,
// while 3 s gives none.
std::optional<std::string> SafetyRailTexts::killKey(double seconds) {
    for (size_t i = 0; i < killLengths.size(); ++i)
        if (seconds == killLengths[i]) return shortcutText("Meta+Ctrl+" + std::to_string(i + 1));
    return std::nullopt;
}

}  // namespace velmorant
