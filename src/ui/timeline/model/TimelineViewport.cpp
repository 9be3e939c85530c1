/*
 * Turns the framing state into the window of frames the timeline shows.
 * `TimelineFramingInputs::of` takes a snapshot of the models, `TimelineViewport::of` picks a mode
 * and computes the window from that snapshot alone, and `TimelineGeom` maps frames to points and
 * back.
 */
#include "ui/timeline/model/TimelineViewport.h"

#include <algorithm>
#include <cmath>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/FootageQueries.h"
#include "app/ProgramStatusQueries.h"
#include "app/ReplayActionsModel.h"
#include "base/Rounding.h"
#include "delay/DelayFigures.h"
#include "ui/timeline/model/TimelineInteraction.h"

namespace velmorant {

namespace {

// Half the reach of int64_t, so a frame number below this can still be added to a rounded value
// without overflow.
constexpr int64_t viewportFrameLimit = int64_t(1) << 62;

int64_t rounded(double x) { return roundHalfAwayClamped(x, viewportFrameLimit); }

}  // namespace

TimelineFramingInputs TimelineFramingInputs::of(const DelayEditsModel& edits, const ReplayActionsModel& replay,
                                                const Clocks& clocks, const FootageQueries& footage,
                                                const ProgramStatusQueries& status,
                                                const TimelineInteraction* interaction) {
    TimelineFramingInputs in;
    in.followsLive = edits.timelineFollowsLive();
    in.zoomSeconds = edits.timelineZoomSeconds();
    in.rightEdge = edits.timelineRightEdge();
    if (const auto& archive = replay.archive()) in.archiveRange = archive->range;
    in.upNextAvailable = status.upNextFramingAvailable();
    in.delayBuilding = status.delayFigures().isBuilding();
    in.frameRate = footage.footage().frameRate;
    in.liveFrame = footage.footageLiveFrame();
    in.oldestFrame = footage.footageOldestFrame();
    in.programFrame = clocks.programFrame();
    if (const auto available = clocks.availableRange()) in.availableRange = FrameRange{available->first, available->last};
    if (interaction) {
        in.customTracksLive = interaction->customTracksLive();
        in.archiveRightEdge = interaction->archiveRightEdge();
    }
    return in;
}

double TimelineViewport::framesPerSecond(const FrameRate& rate) {
    const double fps = rate.fps();
    return std::isfinite(fps) && fps > 0 ? fps : 30;
}

double TimelineViewport::secondsPerFrame(const FrameRate& rate) {
    // A timescale of 0 gives infinity or NaN in floating point, and the check below turns both
    // into 1/30.
    const double spf = double(rate.duration) / double(rate.timescale);
    return std::isfinite(spf) && spf > 0 ? spf : 1.0 / 30;
}

// A window the operator took over outranks the preference.
TimelineFramingMode TimelineViewport::modeOf(const TimelineFramingInputs& in, TimelineFraming preference) {
    if (!in.followsLive) return TimelineFramingMode::custom;
    if (preference == TimelineFraming::live) return TimelineFramingMode::latest;
    return in.upNextAvailable ? TimelineFramingMode::upNext : TimelineFramingMode::latest;
}

std::optional<FrameRange> TimelineViewport::upNextRange(const TimelineFramingInputs& in) {
    if (!in.upNextAvailable || in.archiveRange || !in.programFrame || !in.liveFrame) return std::nullopt;
    const int64_t program = *in.programFrame, live = *in.liveFrame;
    const double fps = framesPerSecond(in.frameRate);
    const int64_t minimum = rounded(10 * fps);
    // At 60 fps with Program at 10000 and live at 13600, the span is 3600, the lead-in max(180,
    // 120) = 180 and the tail 108, so the window is 9820 to 13708. With a short delay the 10 s
    // minimum sizes the margins instead.
    const int64_t span = std::max(live - program, minimum);
    const int64_t leadIn = std::max(rounded(0.05 * double(span)), rounded(2 * fps));
    const int64_t tail = rounded(0.03 * double(span));
    if (in.delayBuilding) {
        // While the delay builds, the lead-in must not reach back before the oldest frame; if none
        // is known, the window starts at Program itself.
        const int64_t oldest =
            in.availableRange ? in.availableRange->lowerBound : in.oldestFrame.value_or(program);
        const int64_t lower = std::max(program - leadIn, oldest);
        return FrameRange{lower, std::max(lower + minimum, live + tail)};
    }
    const int64_t lower = program - leadIn;
    return FrameRange{lower, std::max(live + tail, lower)};
}

TimelineViewport TimelineViewport::of(const TimelineFramingInputs& in, TimelineFraming preference) {
    TimelineFramingMode mode = modeOf(in, preference);
    if (mode == TimelineFramingMode::upNext) {
        if (const auto window = upNextRange(in)) return {mode, *window};
        // The returned mode changes too, so a caller never gets upNext with a window computed for
        // latest.
        mode = TimelineFramingMode::latest;
    }
    const int64_t live = in.liveFrame.value_or(0);
    const int64_t span = std::max<int64_t>(1, in.frameRate.frames(in.zoomSeconds));
    // Leaves a gap of 6% of the zoom to the right of live: 60 s at 60 fps gives about 216 frames.
    const int64_t latestEdge = live + in.frameRate.frames(in.zoomSeconds * 0.06);
    int64_t right = latestEdge;
    if (mode == TimelineFramingMode::custom) {
        if (!in.archiveRange) {
            right = in.customTracksLive ? latestEdge : in.rightEdge;
        } else if (!in.archiveRightEdge) {
            right = live;
        } else {
            // Unlike std::clamp, this stays defined if the bounds are reversed; the upper bound
            // then wins.
            right = std::min(std::max(*in.archiveRightEdge, in.archiveRange->lowerBound), in.archiveRange->upperBound);
        }
    }
    return {mode, FrameRange{right - span, right}};
}

// Subtracting as integers first keeps large frame numbers exact before the conversion to double.
double TimelineGeom::x(int64_t frame) const { return labelWidth + double(frame - leftFrame) * pxPerFrame; }

int64_t TimelineGeom::frame(double x) const {
    if (!std::isfinite(pxPerFrame) || pxPerFrame <= 0) return leftFrame;
    return leftFrame + rounded((x - labelWidth) / pxPerFrame);
}

}  // namespace velmorant
