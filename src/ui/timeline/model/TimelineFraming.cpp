/*
 * Reads and writes one string preference, turning a missing, non-string or unknown stored value
 * into Up Next as it is read; the store itself is left as it was.
 */
#include "ui/timeline/model/TimelineFraming.h"

#include "settings/DefaultsStore.h"

namespace velmorant {

TimelineFraming storedTimelineFraming(const DefaultsStore& defaults) {
    const auto value = defaults.object(timelineFramingKey);
    if (!value || !value->is_string()) return TimelineFraming::upNext;
    return timelineFramingFromString(value->get<std::string>()).value_or(TimelineFraming::upNext);
}

void storeTimelineFraming(DefaultsStore& defaults, TimelineFraming framing) {
    defaults.set(timelineFramingKey, std::string(toString(framing)));
}

}  // namespace velmorant
