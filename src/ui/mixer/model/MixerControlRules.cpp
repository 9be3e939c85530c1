/*
 * Maps the strip's fader, balance and knob between stored values, positions on screen and texts.
 * The fader's position and level read one table in opposite directions, and a drag goes from the
 * start position through level to a half-decibel step. Balance and knob drags pass their start
 * value through shown first, so a bad stored value cannot spread. Each drag is computed from where
 * it started plus the total movement, so rounding does not build up.
 */
#include "ui/mixer/model/MixerControlRules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "audio/SwitcherAudioSetting.h"

namespace velmorant {

namespace {

struct Knot {
    double position;
    double db;
};
// Straight lines join the knots. Both columns must rise strictly, since the searches stop at the
// first knot reached and divide by the differences between neighbours.
constexpr std::array<Knot, 5> law{{{0.04, -60}, {0.25, -30}, {0.5, -10}, {0.75, 0}, {1.0, 10}}};

// Must equal the law's first level, so that off lies at the bottom of the fader.
constexpr double offDB = -60;

/// Not a number → the lower end; infinities → their end.
double finiteIn(double value, double lower, double upper) {
    if (std::isnan(value)) return lower;
    return std::clamp(value, lower, upper);
}

/// A level for the fader's arithmetic: not a number is off; infinities stay far outside the law.
double finiteDB(double db) {
    if (std::isnan(db)) return offDB;
    return std::clamp(db, -1e6, 1e6);
}

}  // namespace

double MixerFaderRules::position(double db) {
    // Off sits at position 0, not at the first knot's 0.04; the negated test sends NaN there too.
    if (!(db > law.front().db)) return 0;
    for (size_t i = 1; i < law.size(); ++i) {
        if (law[i].db >= db) {
            const Knot& a = law[i - 1];
            const Knot& b = law[i];
            // For −20 dB, between −30 and −10, this gives 0.25 + 10 × 0.25 / 20 = 0.375.
            return a.position + (db - a.db) * (b.position - a.position) / (b.db - a.db);
        }
    }
    return 1;
}

double MixerFaderRules::level(double position) {
    // The whole stretch up to 0.04 is off, which leaves a small resting zone at the bottom.
    if (!(position > law.front().position)) return offDB;
    for (size_t i = 1; i < law.size(); ++i) {
        if (law[i].position >= position) {
            const Knot& a = law[i - 1];
            const Knot& b = law[i];
            return a.db + (position - a.position) * (b.db - a.db) / (b.position - a.position);
        }
    }
    return law.back().db;
}

double MixerFaderRules::travel(double height, double thumbHeight) {
    const double t = height - thumbHeight;
    // Written so that a NaN height also gives 1, keeping the travel usable as a divisor.
    return t >= 1 ? t : 1;
}

double MixerFaderRules::thumbTop(double db, double height, double thumbHeight) {
    return (1 - position(db)) * travel(height, thumbHeight);
}

double MixerFaderRules::dragged(double start, double dy, double travel, Range range) {
    const double p = finiteIn(finiteIn(start, 0, 1) - finiteIn(dy, -1e6, 1e6) / std::max(travel, 1.0), 0, 1);
    // Rounding is done in decibels, after the law. From 0.75, 3 points down on a travel of 100
    // gives 0.72, then −1.2 dB, stored as −1.
    const double rounded = std::round(level(p) * 2) / 2;
    return std::min(std::max(rounded, range.lower), range.upper);
}

double MixerFaderRules::increment(double db, Range range) {
    // Everything at or below −59, off included, steps to −58.
    return std::min(std::max(finiteDB(db), -59.0) + 1, range.upper);
}

double MixerFaderRules::decrement(double db, Range range) {
    const double lowered = finiteDB(db) - 1;
    // Reaching −60 gives the range's own lower end: −59 steps to it, while −58.5 gives −59.5.
    return lowered <= offDB ? range.lower : lowered;
}

std::string MixerFaderRules::accessibilityLabel(const std::string& name) { return "Level for " + name; }

std::string MixerFaderRules::valueText(double db) { return SwitcherAudioSetting::dbLabel(finiteDB(db), offDB); }

std::string MixerFaderRules::help(const std::string& name, double db) {
    return name + ": " + valueText(db) + ". Drag to change, double-click for 0 dB.";
}

double MixerBalanceRules::shown(double balance) { return finiteIn(balance, -1, 1); }

double MixerBalanceRules::thumbX(double balance, double width) {
    return (1 + shown(balance)) * std::max(width - thumbWidth, 0.0) / 2;
}

double MixerBalanceRules::dragged(double start, double dx, double width) {
    // The factor 2 is the width of −1…1. At a width of 60 the travel is 52, so 13 points right of
    // centre gives 0.5.
    const double b = shown(start) + 2 * finiteIn(dx, -1e6, 1e6) / std::max(width - thumbWidth, 1.0);
    if (!(b >= -1)) return -1;
    if (b >= 1) return 1;
    // The detent applies to the result, so a drag passing the centre rests at 0 until it is 0.04
    // away.
    if (std::fabs(b) < 0.04) return 0;
    return std::round(b * 100) / 100;
}

double MixerBalanceRules::increment(double balance) { return std::min(shown(balance) + 0.1, 1.0); }
double MixerBalanceRules::decrement(double balance) { return std::max(shown(balance) - 0.1, -1.0); }

std::string MixerBalanceRules::accessibilityLabel(const std::string& name) { return "Balance for " + name; }

std::string MixerBalanceRules::valueText(double balance) {
    SwitcherAudioSetting setting;
    // The label comes from SwitcherAudioSetting, so only the balance needs filling in.
    setting.balance = shown(balance);
    return setting.balanceLabel();
}

std::string MixerBalanceRules::help(double balance) {
    return "Balance " + valueText(balance) + ". Drag left or right, double-click to centre.";
}

double MixerKnobRules::shown(double value) { return finiteIn(value, 0, 1); }

// The sweep is 270 degrees centred on straight up, so 0.8 points to 81.
double MixerKnobRules::pointerAngle(double value) { return shown(value) * 270 - 135; }

double MixerKnobRules::dragged(double start, double dy) {
    // Upward movement is negative dy and raises the value: 30 points up from 0.5 gives 0.75. The
    // result is not rounded.
    return std::clamp(shown(start) - finiteIn(dy, -1e6, 1e6) / dragSpan, 0.0, 1.0);
}

double MixerKnobRules::increment(double value) { return std::min(shown(value) + 0.05, 1.0); }
double MixerKnobRules::decrement(double value) { return std::max(shown(value) - 0.05, 0.0); }

std::string MixerKnobRules::valueText(double value) {
    // std::round takes halves away from zero before formatting, which would round them to even:
    // 0.125 reads 13 %, not 12 %.
    return fmt::format("{:.0f} %", std::round(shown(value) * 100));
}

std::string MixerKnobRules::help(const std::string& label, double value) {
    // The 80 % in this text is written out, so it must change together with resetValue.
    return label + ": " + fmt::format("{:.0f}", std::round(shown(value) * 100)) +
           " %. Drag up or down, double-click for 80 %.";
}

}  // namespace velmorant
