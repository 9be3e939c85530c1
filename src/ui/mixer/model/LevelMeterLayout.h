#pragma once
// The geometry of the level meters as plain arithmetic, so tables can test it without widgets:
// the dBFS scale (−60 at the bottom, 0 at the top), the bars and lamps of `LevelMeterView`, the
// dB scale beside the panel's input bars and the bar the panel draws itself in snapshot runs.
// Heights and y positions are measured from the bottom of the meter, as the scale reads.
#include <optional>
#include <string>
#include <vector>

#include <QRectF>

#include "audio/ChannelLevel.h"

namespace velmorant {

/// The thickness of a meter's hold line, in points (the level meters' and the mixer strips').
inline constexpr double meterHoldThickness = 1.5;

/// (L + 60) / 60 clamped to 0…1; not a number and −∞ give 0, +∞ gives 1.
double dbfsFraction(double db);

/// One meter channel's level from a store reading; silence for a channel it does not have.
ChannelLevel levelOrSilence(const std::vector<ChannelLevel>& levels, int index);

struct LevelMeterLayout {
    double barWidth = 1;
    /// Lamp diameter; 0 without lamps.
    double lampSize = 0;
    /// Height of the bars (the view's height less the lamp row).
    double meterHeight = 0;
    bool operator==(const LevelMeterLayout&) const = default;

    /// Below 2 counts as 1.
    static int channelCount(int requested) { return requested < 2 ? 1 : requested; }
    static LevelMeterLayout compute(double width, double height, int channels, double spacing, bool lamps);
};

/// One bar of `LevelMeterView`, bottom-up inside the view.
struct LevelMeterColumn {
    QRectF well;
    double peakHeight = 0;
    double rmsHeight = 0;
    /// Inside the well; none when the hold peak is not a number or −∞.
    std::optional<QRectF> hold;
    bool holdRed = false;
    /// In the view; none without lamps.
    std::optional<QRectF> lamp;
    bool lampRed = false;
    bool operator==(const LevelMeterColumn&) const = default;

    static LevelMeterColumn compute(int index, const ChannelLevel& level, const LevelMeterLayout& layout,
                                    double spacing, double viewHeight, bool lamps);
};

/// What a channel of a level meter reads aloud: "no signal" without an entry, "clipping" while
/// clipped, else its peak in whole decibels ("-12 dB").
std::string levelMeterChannelValue(const std::vector<ChannelLevel>& levels, int index);

/// The panel's own bar (snapshot runs), bottom-up in a bar `height` points tall.
struct MeterBarGeometry {
    double peakHeight = 0;
    double rmsHeight = 0;
    /// The bottom of the 1.5-point hold line: f(hold) × H − 1; none when the hold peak is not a
    /// number or −∞.
    std::optional<double> holdBottom;
    bool holdRed = false;
    bool operator==(const MeterBarGeometry&) const = default;

    static MeterBarGeometry compute(const ChannelLevel& level, double height);
};

/// The dB scale beside the input bars.
struct MeterScale {
    struct Mark {
        int db = 0;
        /// Points from the top of the scale.
        double y = 0;
        bool operator==(const Mark&) const = default;
    };
    static constexpr int marks[] = {0, -6, -12, -18, -24, -36, -48};
    /// The marks that fit at `height`: each at least 13 points below the last one kept.
    static std::vector<Mark> visibleMarks(double height);
    /// "0", or the minus sign U+2212 and the magnitude.
    static std::string label(int db);
};

}  // namespace velmorant
