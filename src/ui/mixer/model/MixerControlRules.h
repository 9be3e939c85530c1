#pragma once
// The hand controls of a mixer strip as plain arithmetic: the fader's five-knot law and its
// drags, the balance with its centre detent, the level knob, their assistive adjustments and
// their spoken and help texts. Values that are not finite are taken at their nearest end (not
// a number at the lower one) before any of this, so no rule sees them.
#include <string>

namespace velmorant {

struct MixerFaderRules {
    struct Range {
        double lower = -60;
        double upper = 10;
    };
    static constexpr double width = 26;
    static constexpr double resetDB = 0;

    /// Level in dB → fader position 0…1.
    static double position(double db);
    /// Fader position → level in dB.
    static double level(double position);

    /// max(height − thumb, 1).
    static double travel(double height, double thumbHeight);
    /// The thumb's top edge, from the top of the fader.
    static double thumbTop(double db, double height, double thumbHeight);
    /// The level written by a drag that started at position `start` and has moved `dy` points
    /// down: on the law, to the nearest half decibel, then into `range`.
    static double dragged(double start, double dy, double travel, Range range);
    static double increment(double db, Range range);
    static double decrement(double db, Range range);

    static std::string accessibilityLabel(const std::string& name);
    /// "−∞" at or below −60 dB, "0 dB", else the signed level ("−7.5 dB").
    static std::string valueText(double db);
    static std::string help(const std::string& name, double db);
};

struct MixerBalanceRules {
    static constexpr double height = 12;
    static constexpr double thumbWidth = 8;
    static constexpr double resetValue = 0;

    /// Not a number → −1, else clamped to −1…1.
    static double shown(double balance);
    /// The thumb's leading edge in a balance `width` points wide.
    static double thumbX(double balance, double width);
    /// The balance written by a drag that started at `start` and has moved `dx` points right:
    /// clamped, ±0.04 around the centre snapped to 0, to hundredths.
    static double dragged(double start, double dx, double width);
    static double increment(double balance);
    static double decrement(double balance);

    static std::string accessibilityLabel(const std::string& name);
    /// "C", or "L"/"R", a space and the percentage.
    static std::string valueText(double balance);
    static std::string help(double balance);
};

struct MixerKnobRules {
    static constexpr double size = 20;
    static constexpr double resetValue = 0.8;
    /// Points of upward drag that span the whole range.
    static constexpr double dragSpan = 120;

    /// Not a number → 0, else clamped to 0…1.
    static double shown(double value);
    /// Clockwise degrees of the pointer from straight up: −135 at 0, +135 at 1.
    static double pointerAngle(double value);
    static double dragged(double start, double dy);
    static double increment(double value);
    static double decrement(double value);

    /// The whole percentage and " %" ("81 %").
    static std::string valueText(double value);
    static std::string help(const std::string& label, double value);
};

struct MixerSquareButtonRules {
    static constexpr double width = 20;
    static constexpr double height = 18;
    static std::string valueText(bool on) { return on ? "On" : "Off"; }
};

}  // namespace velmorant
