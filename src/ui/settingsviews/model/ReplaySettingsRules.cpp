/*
 * Brings typed replay times into their ranges through one shared clamp and words the
 * return-to-live title by whether the delay is on.
 */
#include "ui/settingsviews/model/ReplaySettingsRules.h"

#include <algorithm>
#include <cmath>

namespace velmorant::ReplaySettingsRules {

namespace {

/// `seconds` within `low`…`high`; +∞ gives `high`, -∞ and not a number `low`.
double clampedTyped(double seconds, double low, double high) {
    // Tested first because comparisons with not a number are false, so std::clamp would hand it
    // back unchanged.
    if (std::isnan(seconds)) return low;
    return std::clamp(seconds, low, high);
}

}  // namespace

double clampedDelay(double seconds) { return clampedTyped(seconds, 1, 86400); }

double clampedRoll(double seconds) { return clampedTyped(seconds, 0, 600); }

QString returnToLiveTitle(bool programDelayEnabled) {
    return QStringLiteral("Back to %1 when Vazaro catches up to live")
        .arg(programDelayEnabled ? QStringLiteral("Delay") : QStringLiteral("Input"));
}

}  // namespace velmorant::ReplaySettingsRules
