/*
 * Words the return to live from plain numbers and the state of a running return. Delays go through
 * `nonNegative`, and speeds are tested for being finite, so NaN and infinity count as 0 in the
 * arithmetic.
 */
#include "ui/delay/model/ReturnToLiveTexts.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "format/UIFormat.h"

namespace velmorant {

namespace {

double nonNegative(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

/// The whole number of 100 + `percent`, the fraction dropped.
std::string wholePercent(double percent) {
    // 100 is added before the fraction is cut: 5.9 gives 105.
    const double p = std::trunc(100 + (std::isfinite(percent) ? percent : 0));
    return std::to_string(static_cast<long long>(p));
}

}  // namespace

namespace ReturnToLiveTexts {

std::string behindLine(bool enabled, bool stateOff, double viewerDelaySeconds) {
    if (enabled && !stateOff) return "Viewers are " + UIFormat::duration(nonNegative(viewerDelaySeconds)) + " behind Live.";
    return "Program is Live.";
}

double catchUpSeconds(double viewerDelaySeconds, double speed) {
    const double p = std::isfinite(speed) ? speed : 0;
    // At speed 5 the delay shrinks by 0.05 s per second, so 30 s behind takes (30 - 0.5) / 0.05 =
    // 590 s, which is 9:50. Delays under half a second give 0, and the divisor's floor makes a
    // zero or negative speed count as 1 percent instead of dividing by zero.
    return std::max(nonNegative(viewerDelaySeconds) - 0.5, 0.0) / std::max(p / 100, 0.01);
}

std::string catchUpEstimate(double viewerDelaySeconds, double speed) {
    return "About " + UIFormat::duration(std::ceil(catchUpSeconds(viewerDelaySeconds, speed))) + " at " +
           wholePercent(speed) + " %, sooner with pauses.";
}

std::string skipLine(double viewerDelaySeconds) {
    return "Program goes to the input at once. Viewers skip the last " + UIFormat::duration(nonNegative(viewerDelaySeconds)) +
           ", and anything you were about to cut in it airs as it happens from now on.";
}

std::string speedTitle(double speed) { return wholePercent(speed) + " %"; }

std::string running(const ReturnToLiveState& progress) {
    // This test has to come before the `std::get` below, which throws when the variant holds
    // something other than a `CatchUp`.
    if (std::holds_alternative<ReturnToLiveState::AfterMedia>(progress.method))
        return "Live after the break: when the Media on Program ends, or you press Back, Program goes to Live.";
    if (progress.finishing) return "Program is half a second behind Live and switches to the input at the next pause.";
    const double p = std::get<ReturnToLiveState::CatchUp>(progress.method).speedPercent;
    return "Catching up at " + wholePercent(p) + " %: Program plays a little faster and pauses shorten.";
}

}  // namespace ReturnToLiveTexts

}  // namespace velmorant
