#pragma once
// The pure rules behind the diagnostics window's export and its live latency figure.
#include <string>

#include "base/Json.h"

namespace velmorant {

/// The file name the export proposes: "Velmorant Vazaro Diagnostics yyyy-MM-dd HH.mm.ss.txt",
/// in local time.
std::string diagnosticsExportName(Date now);

/// The live latency figure after one report: an exponential moving average, 0.2 of the report
/// and 0.8 of `previous`. A report that is not finite or is negative is no measurement and
/// leaves the figure as it was (one NaN would otherwise stay in the figure for the whole run).
double smoothedLiveLatency(double previous, double reportMs);

}  // namespace velmorant
