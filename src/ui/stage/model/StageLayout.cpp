/*
 * Divides the stage's width among the monitors after taking off the fixed columns and gaps, then
 * shrinks the pictures together when the height cannot hold them. The height cap runs the same
 * computation without a height limit, so the two agree. StageSplit turns pointer or step distances
 * into shares of that same remaining width; a drag needs endDrag before the next one starts.
 */
#include "ui/stage/model/StageLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorant {

double StageLayout::fixedWidth(bool delayEnabled, int channels) {
    return meterColumnWidth(channels) + takeColumnWidth + (delayEnabled ? 4 : 3) * gap;
}

double StageLayout::clampedShare(double share) {
    if (!(share >= minimumShare)) return minimumShare;  // below, or not a number
    return std::min(share, maximumShare);
}

StageLayout computeStageLayout(double width, double height, double share, bool delayEnabled, int channels,
                               bool compact) {
    StageLayout layout;
    layout.header = StageLayout::headerHeight(compact);
    const double fixed = StageLayout::fixedWidth(delayEnabled, channels);
    double m = width - fixed;
    // The negated test also turns a NaN width into 0, which a plain m < 0 would let through.
    if (!(m >= 0)) m = 0;
    const double s = StageLayout::clampedShare(share);
    double p, q, r;
    if (delayEnabled) {
        // With width 1426, two channels and share 0.5, fixed is 226 and m is 1200, so each picture
        // gets 400; share 0.75 gives 600, 300 and 300.
        p = s * m * 2 / 3;
        q = (m - p) / 2;
        r = m - p - q;
    } else {
        p = s * m;
        q = 0;
        r = m - p;
    }
    double available = height - layout.header;
    if (!(available >= 0)) available = 0;
    const double need = std::max({p, q, r}) * 9 / 16;
    if (need > 0 && need > available) {
        const double scale = available / need;
        p *= scale, q *= scale, r *= scale;
    }
    auto whole = [](double v) {
        const double floored = std::floor(v);
        return floored >= 0 ? floored : 0.0;  // negative or not a number: 0
    };
    layout.previewWidth = whole(p);
    layout.liveWidth = whole(q);
    layout.programWidth = whole(r);
    layout.height = std::max({layout.previewWidth, layout.liveWidth, layout.programWidth}) * 9 / 16 + layout.header;
    // Uses the widths before flooring, so rounding does not widen the margins; a stage narrower
    // than its fixed part gives 0.
    layout.inset = whole((width - fixed - p - q - r) / 2);
    return layout;
}

std::optional<double> stageHeightCap(double width, double share, bool delayEnabled, int channels, bool compact) {
    if (!(width > 0)) return std::nullopt;
    return computeStageLayout(width, std::numeric_limits<double>::max(), share, delayEnabled, channels, compact).height;
}

StageSplit StageSplit::forStage(double stageWidth, bool delayEnabled, int channels) {
    StageSplit split;
    split.monitorWidth = std::max(stageWidth - StageLayout::fixedWidth(delayEnabled, channels), 1.0);
    return split;
}

double StageSplit::drag(double storedShare, double translation) {
    // The translation counts from the start of the drag, so the first share is kept; adding it to
    // a stored share updated meanwhile would count the movement twice. At monitorWidth 1200, 0.5
    // moved by 120 gives 0.6.
    const double start = dragStart.value_or(StageLayout::clampedShare(storedShare));
    dragStart = start;
    return StageLayout::clampedShare(start + translation / monitorWidth);
}

double StageSplit::step(double storedShare, double delta) const {
    return StageLayout::clampedShare(StageLayout::clampedShare(storedShare) + delta / monitorWidth);
}

}  // namespace velmorant
