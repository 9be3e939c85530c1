/*
 * Computes the spans the window picker works with and turns a span into button text. `shown`
 * reduces a span in seconds to a preset or a reading beyond the presets, and `label` words that
 * result.
 */
#include "ui/timeline/model/TimelineWindowPickerRules.h"

#include <algorithm>
#include <cmath>

#include "app/Clocks.h"
#include "format/UIFormat.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {

namespace {
int64_t roundedFrames(double value) { return std::llround(value); }
}  // namespace

TimelineWindowPickerRules::UpNextInputs TimelineWindowPickerRules::UpNextInputs::of(const FrameRate& footageRate,
                                                                                    const Clocks& clocks,
                                                                                    bool building) {
    UpNextInputs in;
    in.frameRate = footageRate;
    in.delayFrames = clocks.delayFrames();
    in.building = building;
    return in;
}

// Follows `TimelineViewport::upNextRange` with Program at frame 0 and live at the delay, so the
// two must change together. At 60 fps a delay of 3600 frames gives -180 to 3708, which is 3888
// frames or 64.8 s; while building it is 0 to 3708, or 61.8 s.
double TimelineWindowPickerRules::upNextSeconds(const UpNextInputs& in) {
    const double fps = TimelineViewport::framesPerSecond(in.frameRate);
    const int64_t d = std::max<int64_t>(in.delayFrames, 0);
    const int64_t m = roundedFrames(10 * fps);
    const int64_t s = std::max(d, m);
    const int64_t a = std::max(roundedFrames(0.05 * double(s)), roundedFrames(2 * fps));
    const int64_t t = roundedFrames(0.03 * double(s));
    int64_t lower = 0, upper = 0;
    if (in.building) {
        upper = std::max(m, d + t);
    } else {
        lower = -a;
        upper = std::max(d + t, -a);
    }
    int64_t span = upper - lower;
    if (span < 2) span = 1;
    return double(span) * TimelineViewport::secondsPerFrame(in.frameRate);
}

double TimelineWindowPickerRules::zoomSeconds(const FrameRate& footageRate, double zoomSeconds) {
    int64_t frames = footageRate.frames(zoomSeconds);
    if (frames < 2) frames = 1;
    return double(frames) * TimelineViewport::secondsPerFrame(footageRate);
}

TimelineWindowPickerRules::Shown TimelineWindowPickerRules::shown(double windowSeconds, bool upNext) {
    // std::max would pass a NaN through, so it is caught first; the floor of 0.1 keeps the
    // logarithm below finite for zero and negative spans.
    const double x = std::isnan(windowSeconds) ? 0.1 : std::max(windowSeconds, 0.1);
    Shown result;
    result.beyond = upNext && x > levels.back() * 1.02;
    double best = INFINITY;
    for (double level : levels) {
        // Compares ratios, not differences: 44 s picks 60 (factor 1.36) over 30 (factor 1.47),
        // though 30 is closer in seconds. An infinite span beats no level and leaves the default.
        const double distance = std::fabs(std::log(level / x));
        if (distance < best) {
            best = distance;
            result.nearest = level;
        }
    }
    result.roundedSeconds = std::isfinite(x) ? std::round(x) : x;
    return result;
}

std::string TimelineWindowPickerRules::presetLabel(double seconds) { return UIFormat::seconds(seconds); }

std::string TimelineWindowPickerRules::label(const Shown& shown) {
    if (shown.beyond) return "Up Next · " + UIFormat::delay(shown.roundedSeconds);
    return presetLabel(shown.nearest);
}

}  // namespace velmorant
