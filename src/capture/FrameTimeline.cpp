#include "capture/FrameTimeline.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant {

FrameTimeline::FrameTimeline(FrameRate frameRate, MediaTime startHostTime, Date startDate)
    : frameRate(frameRate), startHostTime(startHostTime), startDate(startDate) {}

int64_t FrameTimeline::hostClockIndex(const MediaTime& hostTime) const {
    int64_t next = lastFrame + 1;
    const bool fromLast = lastHostTime && lastHostTime->isNumeric() && lastFrame >= 0;
    MediaTime elapsed = hostTime - (fromLast ? *lastHostTime : startHostTime);
    if (!elapsed.isNumeric()) return next;
    // elapsed seconds × timescale / duration, exactly, rounded half away from zero.
    const int64_t frames = divideRoundingHalfAway(__int128(elapsed.value) * frameRate.timescale,
                                                  __int128(elapsed.timescale) * frameRate.duration);
    const __int128 index = __int128(fromLast ? lastFrame : 0) + frames;
    return index > next ? int64_t(std::min<__int128>(index, INT64_MAX)) : next;
}

FrameTimeline::Placement FrameTimeline::place(const MediaTime& streamTime, const MediaTime& hostTime) {
    int64_t index;
    if (!anchorStreamTime || !streamTime.isNumeric()) {
        index = hostClockIndex(hostTime);
        // A picture without a usable stream time cannot anchor the stream clock; the next one
        // is placed by the host clock as well.
        if (streamTime.isNumeric()) {
            anchorFrame = index;
            anchorStreamTime = streamTime;
        }
    } else {
        index = anchorFrame + frameRate.frameDelta(*anchorStreamTime, streamTime);
        __int128 distance = __int128(index) - lastFrame;
        if (distance < 0) distance = -distance;
        if (distance > frameRate.frames(3600)) {
            int64_t fromStream = index;
            index = hostClockIndex(hostTime);
            AppLog::shared().warning(LogCategory::capture, [&] {
                return fmt::format("Stream clock jumped (frame {} → {}); re-anchoring at {} from the host clock",
                                   lastFrame, fromStream, index);
            });
            anchorFrame = index;
            anchorStreamTime = streamTime;
        }
    }
    if (hostTime.isNumeric()) lastHostTime = hostTime;
    if (index > lastFrame) {
        int64_t missing = index - lastFrame - 1;
        lastFrame = index;
        return {index, missing >= 1 ? Placement::Kind::gap : Placement::Kind::next, missing};
    }
    lastFrame += 1;
    return {lastFrame, Placement::Kind::duplicate, 0};
}

Date FrameTimeline::date(int64_t frameIndex) const {
    auto nanos = __int128(frameIndex) * frameRate.duration * 1'000'000'000 / frameRate.timescale;
    return startDate + std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(int64_t(nanos)));
}

}  // namespace velmorant
