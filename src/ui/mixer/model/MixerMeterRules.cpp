/*
 * Turns linear amplitudes into heights, colours and text for a two-bar meter. The bars and hold
 * lines use the same 60 dB span as the gradient stops, so the tip of a bar lies in the colour zone
 * of its level. The numeric texts share one formatter with its own cut-off and no ceiling at 0
 * dBFS. Results depend on the arguments and one constant colour table.
 */
#include "ui/mixer/model/MixerMeterRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ui/mixer/model/LevelMeterLayout.h"

namespace velmorant {

namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

constexpr double barGap = 2;

}  // namespace

const std::array<MixerMeterRules::Band, 5>& MixerMeterRules::bands() {
    static const std::array<Band, 5> table{{
        {-40, rgb(0.10, 0.45, 0.15), rgb(0.10, 0.25, 0.50)},
        {-20, rgb(0.15, 0.70, 0.25), rgb(0.15, 0.40, 0.75)},
        {-9, rgb(0.45, 0.85, 0.30), rgb(0.25, 0.55, 0.90)},
        {-3, rgb(0.95, 0.80, 0.20), rgb(0.45, 0.70, 0.95)},
        {0, rgb(0.95, 0.25, 0.20), rgb(0.70, 0.85, 1.00)},
    }};
    return table;
}

// Each band adds its colour twice, at its lower and its upper edge. The next band starts where the
// last one ended, which makes the edge hard: the second runs from (-40 + 60) / 60 = 1/3 to (-20 +
// 60) / 60 = 2/3.
MixerMeterRules::Gradient MixerMeterRules::bandGradient(bool heard) {
    Gradient gradient;
    double previousTop = -60;
    for (const Band& band : bands()) {
        const QColor& colour = heard ? band.heard : band.quiet;
        gradient.colors.push_back(colour);
        gradient.colors.push_back(colour);
        gradient.locations.push_back((previousTop + 60) / 60);
        gradient.locations.push_back((band.top + 60) / 60.0);
        previousTop = band.top;
    }
    return gradient;
}

double MixerMeterRules::fraction(double amplitude) {
    // The negated test also catches not-a-number, which clamp would let through. An amplitude of
    // 0.5 is about -6.02 dB and gives roughly 0.9.
    if (!(amplitude > 0.000001)) return 0;
    return std::clamp((20 * std::log10(amplitude) + 60) / 60, 0.0, 1.0);
}

std::array<MixerMeterRules::Bar, 2> MixerMeterRules::bars(double width, double height,
                                                           const StereoMeter::Reading& reading) {
    // A width of 30 gives two bars of 14, the second starting at 16.
    const double w = std::max((width - barGap) / 2, 1.0);
    const double h = height > 0 ? height : 0;
    const double levels[2] = {reading.left, reading.right};
    const double peaks[2] = {reading.peakLeft, reading.peakRight};
    std::array<Bar, 2> result;
    for (int i = 0; i < 2; ++i) {
        Bar& bar = result[size_t(i)];
        bar.well = QRectF(i * (w + barGap), 0, w, h);
        bar.levelHeight = h * fraction(levels[i]);
        const double peak = fraction(peaks[i]);
        // The line starts 1 below the peak's height, but never under the bottom of the well.
        if (peak > 0) bar.hold = QRectF(0, std::max(h * peak - 1, 0.0), w, meterHoldThickness);
    }
    return result;
}

std::string MixerMeterRules::peakText(double amplitude) {
    if (!(amplitude > 0.001)) return "\u2212\u221E";
    // An infinite reading reads as the loudest finite one.
    const double finite = std::min(amplitude, double(std::numeric_limits<float>::max()));
    return fmt::format("{:.1f}", 20 * std::log10(finite));
}

std::string MixerMeterRules::readout(const StereoMeter::Reading& reading) {
    return peakText(reading.peakLeft) + " " + peakText(reading.peakRight);
}

std::string MixerMeterRules::accessibilityValue(const StereoMeter::Reading& reading) {
    // A side that is not a number does not count as the louder one.
    const double left = std::isnan(reading.left) ? 0 : reading.left;
    const double right = std::isnan(reading.right) ? 0 : reading.right;
    // With both sides not a number this compares 0 with 0 and reads as "−∞".
    return peakText(std::max(left, right));
}

std::string MixerMeterRules::help(const std::string& label) {
    return label + ": left and right in dBFS. Hover for the highest peak of the last two seconds.";
}

}  // namespace velmorant
