#include "format/UIFormat.h"

#include <cmath>

#include <fmt/format.h>

namespace velmorant::UIFormat {

namespace {

// Whole seconds beyond this are shown as this: far beyond any real time, and clear of the
// overflow an infinite or huge value would otherwise cause.
constexpr double largestSeconds = 4'611'686'018'427'387'904.0;  // 2^62

double nonNegative(double x) { return x >= 0 ? x : 0; }  // NaN fails the test too

// What a clock-like text shows for a time beyond any number: positive infinity.
constexpr const char* unknownTime = "--:--";

int64_t wholeSeconds(double rounded) {
    if (rounded >= largestSeconds) return int64_t(largestSeconds);
    return int64_t(rounded);
}

// Rounded to tenths, half away from zero.
double tenths(double x) { return std::round(x * 10) / 10; }

}  // namespace

std::string clock(int64_t n) {
    if (n < 0) n = 0;
    if (n < 3600) return fmt::format("{}:{:02}", n / 60, n % 60);
    return fmt::format("{}:{:02}:{:02}", n / 3600, (n % 3600) / 60, n % 60);
}

std::string duration(double x) {
    if (std::isinf(x) && x > 0) return unknownTime;
    x = nonNegative(x);
    if (tenths(x) < 60) return fmt::format("{:.1f} s", x);
    return clock(wholeSeconds(std::round(x)));
}

std::string seconds(double x) {
    if (x >= 3600 && std::fmod(x, 3600) == 0) return fmt::format("{:g} h", x / 3600);
    if (x >= 60) {
        if (std::fmod(x, 60) == 0) return fmt::format("{:g} min", x / 60);
        return fmt::format("{:.0f} min", std::round(x / 60));
    }
    return fmt::format("{:g} s", x);
}

std::string delay(double x) {
    if (std::isinf(x) && x > 0) return unknownTime;
    x = nonNegative(x);
    const double t = tenths(x);
    if (t < 60) {
        if (t == std::floor(t)) return fmt::format("{:.0f} s", t);
        return fmt::format("{:.1f} s", t);
    }
    return clock(wholeSeconds(std::round(x)));
}

std::string spokenDuration(double x) {
    const int64_t r = wholeSeconds(nonNegative(std::round(x)));
    auto unit = [](int64_t count, const char* singular, const char* plural) {
        return fmt::format("{} {}", count, count == 1 ? singular : plural);
    };
    if (r == 0) return unit(0, "second", "seconds");
    std::string text;
    auto add = [&](int64_t count, const char* singular, const char* plural) {
        if (count == 0) return;
        if (!text.empty()) text += ", ";
        text += unit(count, singular, plural);
    };
    add(r / 3600, "hour", "hours");
    add((r % 3600) / 60, "minute", "minutes");
    add(r % 60, "second", "seconds");
    return text;
}

std::string streamClock(double x) {
    if (std::isinf(x) && x > 0) return unknownTime;
    const int64_t n = wholeSeconds(std::floor(nonNegative(x)));
    return fmt::format("{}:{:02}:{:02}", n / 3600, (n % 3600) / 60, n % 60);
}

}  // namespace velmorant::UIFormat
