#pragma once
// The display labels of shared enumerations: replay speeds, stream states, transitions and the
// symbols of marker categories.
#include <string>

#include "app/EngineMirrors.h"
#include "program/TransitionStyle.h"
#include "replay/ReplayMarker.h"
#include "replay/ReplaySpeed.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

// `title(ReplaySpeed)` ("−0.5×", "1×", "8×") comes with the speed itself.
/// "Live", "Reconnecting (3)", "Stream error" (the failure text is not shown), "Waiting for a
/// receiver", "Offline", "Connecting…".
std::string title(const StreamState& state);
/// "Cut", or "Fade " / "Cross Dissolve " and the length as the delay figure writes it.
std::string title(const TransitionStyle& style);
/// The symbol name drawn for a marker of `category`.
const char* symbol(MarkerCategory category);
/// "YouTube Live", "Custom RTMP", "SRT".
std::string displayName(StreamDestinationKind destination);

}  // namespace velmorant
