#include "format/RecordingEstimateText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "format/ByteCount.h"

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

std::string timeLeft(std::optional<double> secondsLeft) {
    if (!secondsLeft) return "Records without filling the drive";
    if (!(*secondsLeft > 0)) return "Not enough space";
    return hoursMinutes(*secondsLeft) + " left";
}

int64_t roundedUp(int64_t bytes) {
    if (bytes < 1000) return bytes < 0 ? 0 : bytes;
    const double n = double(bytes);
    double step = 1, c = n;
    do {
        c /= 1000;
        step *= 1000;
    } while (c >= 1000);
    if (c < 10) step = std::max(step / 10, 1.0);
    // The top of the 64-bit range rounds past what it can hold: clamp before converting back.
    const double rounded = std::ceil(n / step) * step;
    return rounded >= double(largestRoundedUp) ? largestRoundedUp : int64_t(rounded);
}

namespace {

std::string headlineWith(std::optional<double> secondsLeft, int64_t shortfallBytes,
                         std::string (*figure)(double)) {
    if (!secondsLeft) return "Records without filling the drive";
    if (!(*secondsLeft > 0)) {
        const int64_t missing = shortfallBytes < 1 ? 1'000'000'000 : shortfallBytes;
        return "Not enough space: free " + UIFormat::byteCount(roundedUp(missing)) + " more";
    }
    if (*secondsLeft < 60) return "Less than a minute of recording";
    return "About " + figure(*secondsLeft) + " of recording";
}

}  // namespace

std::string headline(std::optional<double> secondsLeft, int64_t shortfallBytes) {
    return headlineWith(secondsLeft, shortfallBytes, &hoursMinutes);
}

std::string spokenHeadline(std::optional<double> secondsLeft, int64_t shortfallBytes) {
    return headlineWith(secondsLeft, shortfallBytes, &spokenHoursMinutes);
}

std::string detail(const DetailParts& parts) {
    std::string line;
    auto add = [&line](const std::string& part) {
        if (!line.empty()) line += " \u00b7 ";
        line += part;
    };
    if (!parts.driveName.empty() && parts.driveName != "\u2014") add(parts.driveName);
    add(UIFormat::byteCount(parts.freeBytes) + " free");
    if (parts.minimumFreeBytes > 0) add(UIFormat::byteCount(parts.minimumFreeBytes) + " kept free");
    // Whole bytes of one hour; a rate that is not a positive number counts as nothing.
    const auto perHour = [](double bytesPerSecond) {
        return UIFormat::byteCount(int64_t(bytesPerSecond > 0 ? std::min(bytesPerSecond * 3600, 9e18) : 0));
    };
    const double separate = parts.separateInputsBytesPerSecond > 0 ? parts.separateInputsBytesPerSecond : 0;
    const double own = parts.bytesPerSecond - separate;
    std::string codec = parts.codecName + " uses about " + perHour(own) + " per hour";
    if (separate > 0) codec += ", the inputs recorded on their own another " + perHour(separate) + " per hour";
    if (parts.recordsProgram)
        codec += ", and Program.mov another " +
                 perHour(parts.programBytesPerSecond > 0 ? parts.programBytesPerSecond : own) + " per hour";
    add(codec);
    return line;
}

}  // namespace velmorant::RecordingEstimateText
