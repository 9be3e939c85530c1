#pragma once
// The texts of a return from the delay to live, pure: how far behind viewers are, how long a
// catch-up takes, what going live now skips, and what a running return is doing.
#include <string>

#include "app/InterfaceRecords.h"

namespace velmorant {

namespace ReturnToLiveTexts {
/// "Viewers are 30.0 s behind Live." while the delay is on and not off; else "Program is Live.".
std::string behindLine(bool enabled, bool stateOff, double viewerDelaySeconds);
/// The catch-up time at `speed` percent faster, ending half a second short of live.
double catchUpSeconds(double viewerDelaySeconds, double speed);
/// "About 9:50 at 105 %, sooner with pauses."
std::string catchUpEstimate(double viewerDelaySeconds, double speed);
std::string skipLine(double viewerDelaySeconds);
/// "105 %" for 5.
std::string speedTitle(double speed);
/// The running return's sentence.
std::string running(const ReturnToLiveState& progress);
}  // namespace ReturnToLiveTexts

}  // namespace velmorant
