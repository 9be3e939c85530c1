#pragma once
// The stereo meter of a mixer strip as plain arithmetic: the amplitude scale, the fixed level
// zones in the heard (greens, yellow, red) and not-heard (blues) colour sets, the two bars with
// their hold lines, and the hover, help and accessibility texts. Heights are measured from the
// bottom of the meter.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QRectF>

#include "audio/StereoMeter.h"

namespace velmorant {

struct MixerMeterRules {
    struct Band {
        float top;
        QColor heard;
        QColor quiet;
    };
    /// The level zones from −60 dBFS up, each to its `top`.
    static const std::array<Band, 5>& bands();

    struct Gradient {
        std::vector<QColor> colors;
        std::vector<double> locations;
        bool operator==(const Gradient&) const = default;
    };
    /// Ten stops with hard edges at 0, 1/3, 2/3, 0.85, 0.95 and 1 of the height.
    static Gradient bandGradient(bool heard);

    /// Linear amplitude → height fraction, linear in dB from −60 (0) to 0 dBFS (1); quieter than
    /// 0.000001, negative and not-a-number amplitudes give 0.
    static double fraction(double amplitude);

    struct Bar {
        QRectF well;
        /// Height of the gradient shown from the bottom.
        double levelHeight = 0;
        /// Inside the well; none when the peak has no height on the scale.
        std::optional<QRectF> hold;
        bool operator==(const Bar&) const = default;
    };
    /// Left then right, in a meter `width` × `height`.
    static std::array<Bar, 2> bars(double width, double height, const StereoMeter::Reading& reading);

    /// A held peak in dBFS with one decimal ("-6.0"), or "−∞" at or below 0.001.
    static std::string peakText(double amplitude);
    /// Left and right peak texts, one space apart.
    static std::string readout(const StereoMeter::Reading& reading);
    /// The louder of the current levels as `peakText` reads it.
    static std::string accessibilityValue(const StereoMeter::Reading& reading);
    static std::string help(const std::string& label);
};

}  // namespace velmorant
