#include "format/RecordingEstimateText.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace velmorant::RecordingEstimateText {

namespace {

// Whole minutes of a non-negative duration, cut towards zero; capped far beyond any real time.
int64_t wholeMinutes(double seconds) {
    const double minutes = std::trunc((seconds >= 0 ? seconds : 0) / 60);
    constexpr double largest = 1e15;
    return minutes >= largest ? int64_t(largest) : int64_t(minutes);
}

}  // namespace

std::string hoursMinutes(double seconds) {
    const int64_t m = wholeMinutes(seconds);
    if (m < 1) return "under a minute";
    if (m < 60) return fmt::format("{} min", m);
    if (m % 60 == 0) return fmt::format("{} h", m / 60);
    return fmt::format("{} h {} min", m / 60, m % 60);
}

std::string spokenHoursMinutes(double seconds) {
    const int64_t m = wholeMinutes(seconds);
    if (m < 1) return "less than a minute";
    const int64_t r = m % 60;
    const std::string minutes = r == 1 ? std::string("1 minute") : fmt::format("{} minutes", r);
    if (m < 60) return minutes;
    const std::string hours = m < 120 ? std::string("1 hour") : fmt::format("{} hours", m / 60);
    if (r == 0) return hours;
    return hours + " " + minutes;
}

}  // namespace velmorant::RecordingEstimateText
