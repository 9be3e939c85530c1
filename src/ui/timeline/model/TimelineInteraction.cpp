/*
 * Stores the pointer state and signals its changes; each setter writes its field before it emits,
 * so a slot that reads the property back gets the new value.
 */
#include "ui/timeline/model/TimelineInteraction.h"

#include <algorithm>

namespace velmorant {

int64_t TimelineTrim::framesStayingRemoved(int64_t to) const {
    // For a removed range 100 to 200, dragging the start to 130 leaves 70 frames removed, and
    // dragging the end to 130 leaves 30.
    const int64_t staying = edge == CutEdge::start ? range.upperBound - to : to - range.lowerBound;
    return std::max<int64_t>(0, staying);
}

void TimelineInteraction::setHoverFrame(std::optional<qint64> frame) {
    if (hoverFrame_ == frame) return;
    hoverFrame_ = frame;
    Q_EMIT hoverFrameChanged();
}

void TimelineInteraction::setArchiveRightEdge(std::optional<qint64> frame) {
    if (archiveRightEdge_ == frame) return;
    archiveRightEdge_ = frame;
    Q_EMIT archiveRightEdgeChanged();
}

void TimelineInteraction::setCustomTracksLive(bool tracks) {
    if (customTracksLive_ == tracks) return;
    customTracksLive_ = tracks;
    Q_EMIT customTracksLiveChanged();
}

void TimelineInteraction::setTrim(std::optional<TimelineTrim> trim) {
    trim_ = trim;
    Q_EMIT trimChanged();
}

void TimelineInteraction::setTrimTo(std::optional<qint64> frame) {
    if (trimTo_ == frame) return;
    trimTo_ = frame;
    Q_EMIT trimToChanged();
}

}  // namespace velmorant
