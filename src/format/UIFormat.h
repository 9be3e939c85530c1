#pragma once
// The one place where the interface turns a number of seconds into text, so that the same
// quantity reads the same way in every view. Numbers are written as the C locale writes them
// (ASCII digits, "." as decimal point, no grouping), whatever the user's locale. Stateless;
// callable from any thread.
//
// No input is undefined: a NaN counts as 0 where negative values are clamped, positive infinity
// reads "--:--" in the clock-like texts (duration, delay, streamClock), and finite values too
// large for whole seconds are held at a maximum before any conversion to an integer.
#include <cstdint>
#include <string>

namespace velmorant::UIFormat {

/// A whole number of seconds as a clock: "m:ss" under an hour, "h:mm:ss" from an hour on
/// (hours not wrapped at 24). Negative counts as 0.
std::string clock(int64_t seconds);
/// A length: "%.1f s" while it rounds (to tenths) below a minute, else the clock of the
/// seconds rounded half away from zero. Negative and NaN count as 0.
std::string duration(double seconds);
/// A setting-like amount of time: "%g h" for whole hours, "%g min" for whole minutes, "%.0f min"
/// (minutes rounded half away from zero) from a minute on, else "%g s". Not clamped.
std::string seconds(double seconds);
/// A delay figure: tenths below a minute ("10 s", "2.3 s"), the clock from a minute on.
/// Negative and NaN count as 0.
std::string delay(double seconds);
/// A duration in words ("1 hour, 1 minute, 1 second"), rounded half away from zero to whole
/// seconds; zero-valued units are left out and a zero duration reads "0 seconds".
std::string spokenDuration(double seconds);
/// A running time that always shows hours, "h:mm:ss", rounded down. Negative and NaN count as 0.
std::string streamClock(double seconds);

}  // namespace velmorant::UIFormat
