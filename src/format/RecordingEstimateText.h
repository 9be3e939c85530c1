#pragma once
// The short and spoken figures of a recording time, counted in whole minutes (the fraction is
// dropped, not rounded). Stateless.
#include <string>

namespace velmorant::RecordingEstimateText {

/// "under a minute", "<m> min", "<h> h" or "<h> h <m> min". Negative counts as 0.
std::string hoursMinutes(double seconds);
/// "less than a minute", "1 minute"/"<m> minutes", "1 hour"/"<h> hours", or both joined by a space.
std::string spokenHoursMinutes(double seconds);

}  // namespace velmorant::RecordingEstimateText
