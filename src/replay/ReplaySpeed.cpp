/*
 * Maps each transport speed to its clock rate, and derives the reverse lookup and the display
 * title from that one mapping, so the three cannot disagree.
 */
#include "replay/ReplaySpeed.h"

#include <fmt/format.h>

namespace velmorant {

double rawValue(ReplaySpeed speed) {
    switch (speed) {
        case ReplaySpeed::reverse4x: return -4.0;
        case ReplaySpeed::reverse2x: return -2.0;
        case ReplaySpeed::reverse1x: return -1.0;
        case ReplaySpeed::reverseHalf: return -0.5;
        case ReplaySpeed::quarter: return 0.25;
        case ReplaySpeed::half: return 0.5;
        case ReplaySpeed::normal: return 1.0;
        case ReplaySpeed::double_: return 2.0;
        case ReplaySpeed::quadruple: return 4.0;
        case ReplaySpeed::octuple: return 8.0;
    }
    return 1.0;
}

std::optional<ReplaySpeed> replaySpeedFromRawValue(double value) {
    for (auto speed : ReplaySpeeds::allCases)
        if (rawValue(speed) == value) return speed;
    return std::nullopt;
}

std::string title(ReplaySpeed speed) {
    double value = rawValue(speed);
    // Shortest decimal that reads back exactly: "0.25", "0.5", "1", "8".
    std::string digits = fmt::format("{}", value < 0 ? -value : value);
    // Some fmt versions print a whole double as "4.0"; cutting the ending gives "4", while "0.5"
    // stays as it is.
    if (digits.size() > 2 && digits.ends_with(".0")) digits.resize(digits.size() - 2);
    return (value < 0 ? "\u2212" : "") + digits + "\u00D7";
}

}  // namespace velmorant
