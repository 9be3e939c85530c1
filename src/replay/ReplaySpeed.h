#pragma once
// The transport speeds an operator can choose for replay.
#include <array>
#include <optional>
#include <string>

namespace velmorant {

/// Its raw value is the clock rate handed to the replay engine. There is no reverse quarter
/// speed, and pausing is not a speed.
enum class ReplaySpeed {
    reverse4x,
    reverse2x,
    reverse1x,
    reverseHalf,
    quarter,
    half,
    normal,
    double_,  // "double" is a C++ keyword
    quadruple,
    octuple,
};

namespace ReplaySpeeds {
/// Fastest reverse first, as speed pickers show them.
constexpr std::array<ReplaySpeed, 10> allCases{ReplaySpeed::reverse4x, ReplaySpeed::reverse2x, ReplaySpeed::reverse1x,
                                               ReplaySpeed::reverseHalf, ReplaySpeed::quarter,  ReplaySpeed::half,
                                               ReplaySpeed::normal,    ReplaySpeed::double_,   ReplaySpeed::quadruple,
                                               ReplaySpeed::octuple};
}  // namespace ReplaySpeeds

double rawValue(ReplaySpeed speed);
/// The identifier of a speed is its raw value.
inline double id(ReplaySpeed speed) { return rawValue(speed); }
/// The speed whose raw value equals `rawValue` exactly; absent for any other value.
std::optional<ReplaySpeed> replaySpeedFromRawValue(double rawValue);
/// "−4×" … "0.25×" … "8×": the raw value as a short decimal with U+2212 for reverse and U+00D7.
std::string title(ReplaySpeed speed);

}  // namespace velmorant
