/*
 * Converts channel levels in dBFS into bar heights, hold lines, lamps and scale marks.
 * LevelMeterLayout::compute first settles the sizes all columns share, and
 * LevelMeterColumn::compute then places one channel with them, so both must be given the same
 * spacing and lamps. The snapshot bar and the columns use the same dbfsFraction and red limit,
 * which keeps their readings alike.
 */
#include "ui/mixer/model/LevelMeterLayout.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velmorant {

namespace {

// The comparison is strict, so a hold at exactly −3 is not red, and NaN is not red either.
constexpr float redHoldAboveDB = -3;

/// A hold peak that has a place on the scale: every number but NaN and −∞.
bool holdShown(float db) { return !std::isnan(db) && db != -INFINITY; }

}  // namespace

double dbfsFraction(double db) {
    // NaN would pass through std::clamp, while infinities are brought to 0 or 1 by it. A level of
    // −15 gives 45 / 60 = 0.75.
    if (std::isnan(db)) return 0;
    return std::clamp((db + 60) / 60, 0.0, 1.0);
}

ChannelLevel levelOrSilence(const std::vector<ChannelLevel>& levels, int index) {
    // The negative test must precede the cast, which would turn −1 into a huge index.
    if (index < 0 || size_t(index) >= levels.size()) return {};
    return levels[size_t(index)];
}

LevelMeterLayout LevelMeterLayout::compute(double width, double height, int channels, double spacing, bool lamps) {
    const int n = channelCount(channels);
    LevelMeterLayout layout;
    // The gaps lie only between bars: a width of 21 with 2 channels and spacing 1 leaves 10 for
    // each.
    const double w = (width - (n - 1) * spacing) / n;
    layout.barWidth = w >= 1 ? w : 1;  // also for a width that is not a number
    layout.lampSize = lamps ? std::min(layout.barWidth, 5.0) : 0;
    // The lamp row takes the lamp and a 3-point gap, so a height of 100 with 5-point lamps leaves
    // 92 for the bars.
    const double m = lamps ? height - (3 + layout.lampSize) : height;
    layout.meterHeight = m > 0 ? m : 0;
    return layout;
}

LevelMeterColumn LevelMeterColumn::compute(int index, const ChannelLevel& level, const LevelMeterLayout& layout,
                                           double spacing, double viewHeight, bool lamps) {
    const double w = layout.barWidth, m = layout.meterHeight;
    LevelMeterColumn column;
    const double x = index * (w + spacing);
    column.well = QRectF(x, 0, w, m);
    column.peakHeight = dbfsFraction(level.peak) * m;
    column.rmsHeight = dbfsFraction(level.rms) * m;
    if (holdShown(level.holdPeak))
        column.hold = QRectF(0, std::max(0.0, dbfsFraction(level.holdPeak) * m - meterHoldThickness), w, meterHoldThickness);
    column.holdRed = level.holdPeak > redHoldAboveDB;
    if (lamps) {
        const double s = layout.lampSize;
        column.lamp = QRectF(x + (w - s) * 0.5, viewHeight - s, s, s);
        column.lampRed = level.clipped;
    }
    return column;
}

std::string levelMeterChannelValue(const std::vector<ChannelLevel>& levels, int index) {
    if (index < 0 || size_t(index) >= levels.size()) return "no signal";
    const ChannelLevel& level = levels[size_t(index)];
    // Clipping takes precedence over the peak's number.
    if (level.clipped) return "clipping";
    // A peak off the scale reads as its nearest end of the store's range.
    const double peak = std::isnan(level.peak) ? ChannelLevel::floorDB : std::clamp<double>(level.peak, -90, 90);
    return fmt::format("{:.0f} dB", peak);
}

MeterBarGeometry MeterBarGeometry::compute(const ChannelLevel& level, double height) {
    const double h = height > 0 ? height : 0;
    MeterBarGeometry bar;
    bar.peakHeight = dbfsFraction(level.peak) * h;
    bar.rmsHeight = dbfsFraction(level.rms) * h;
    // Not stopped at 0 as the column's hold is: a hold at −60 gives −1.
    if (holdShown(level.holdPeak)) bar.holdBottom = dbfsFraction(level.holdPeak) * h - 1;
    bar.holdRed = level.holdPeak > redHoldAboveDB;
    return bar;
}

std::vector<MeterScale::Mark> MeterScale::visibleMarks(double height) {
    std::vector<Mark> kept;
    for (int db : marks) {
        const double y = (1 - (db + 60) / 60.0) * height;
        // Compared with the last mark kept, not the last one tried. At a height of 100 the marks
        // −6 and −18 drop out, leaving 0, −12, −24, −36 and −48.
        if (kept.empty() || y >= kept.back().y + 13) kept.push_back({db, y});
    }
    return kept;
}

std::string MeterScale::label(int db) {
    if (db == 0) return "0";
    return (db < 0 ? "\u2212" : "") + std::to_string(std::abs(db));
}

}  // namespace velmorant
