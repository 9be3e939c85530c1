#pragma once
// The Vazaro page's rules: the ranges typed replay delays and rolls are stored within, and the
// return-to-live switch's title.
#include <QString>

namespace velmorant::ReplaySettingsRules {

/// A typed replay delay as stored: 1…86400 s; -∞ and not a number give 1.
double clampedDelay(double seconds);
/// A typed pre- or post-roll as stored: 0…600 s; -∞ and not a number give 0.
double clampedRoll(double seconds);
/// "Back to Delay when Vazaro catches up to live", or "… Input …" with the delay off.
QString returnToLiveTitle(bool programDelayEnabled);

}  // namespace velmorant::ReplaySettingsRules
