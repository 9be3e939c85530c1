#pragma once
// The operator's stored framing of the timeline ("Up Next" or "Latest") and what the timeline
// is doing now.
#include <string_view>

#include "delay/DelayFigures.h"

namespace velmorant {

class DefaultsStore;

/// Up Next, Latest, or a window the operator has taken over.
enum class TimelineFramingMode { upNext, latest, custom };

/// The stored preference's key; its values are "upNext" (the default) and "live".
inline constexpr std::string_view timelineFramingKey = "timelineFraming";

/// The stored preference; Up Next when none is stored or it is not one of the two.
TimelineFraming storedTimelineFraming(const DefaultsStore& defaults);
void storeTimelineFraming(DefaultsStore& defaults, TimelineFraming framing);

}  // namespace velmorant
