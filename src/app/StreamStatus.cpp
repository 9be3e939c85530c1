/*
 * Reduces a stream's status to its slow-moving part, so that comparing two projections ignores the
 * fast figures.
 */
#include "app/StreamStatus.h"

namespace velmorant {

StreamStatus StreamStatus::slowProjection() const {
    StreamStatus slow = *this;
    slow.durationSeconds = 0;
    // Starts from defaults, so a health field not copied below drops out of the projection.
    StreamHealth coarse;
    coarse.quality = health.quality;
    coarse.targetBitrate = health.targetBitrate;
    coarse.targetFPS = health.targetFPS;
    coarse.audioOK = health.audioOK;
    coarse.reconnects = health.reconnects;
    coarse.warnings = health.warnings;
    slow.health = std::move(coarse);
    return slow;
}

}  // namespace velmorant
