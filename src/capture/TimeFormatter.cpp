/*
 * Formats durations, frame counts, byte counts and dates as text, and reads a session stamp back
 * into a date. The duration functions filter unusable doubles before converting them to integers,
 * since an out-of-range conversion is undefined. The wall-clock functions share localParts(),
 * which splits a date into local calendar fields. No state is kept between calls.
 */
#include "capture/TimeFormatter.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace velmorant {

namespace TimeFormatter {

namespace {
constexpr const char* placeholder = "--:--:--:--";
// Finite, non-negative seconds that fit in 64 bits; everything else reads as zero.
bool usable(double s) { return std::isfinite(s) && s >= 0 && s < 9.2e18; }
}  // namespace

// Negative counts are not scaled and stay in bytes. The decimals flag set at GB also holds for TB.
std::string bytes(int64_t count) {
    double v = double(count);
    const char* unit = "B";
    bool decimals = false;
    if (count >= 1000) {
        v /= 1000;
        unit = "KB";
        if (v >= 1000) {
            v /= 1000;
            unit = "MB";
            if (v >= 1000) {
                v /= 1000;
                unit = "GB";
                decimals = true;
                if (v >= 1000) {
                    v /= 1000;
                    unit = "TB";
                }
            }
        }
    }
    return decimals ? fmt::format("{:.2f} {}", v, unit) : fmt::format("{:.0f} {}", v, unit);
}

std::string hms(double seconds) {
    if (std::isinf(seconds) && seconds > 0) return placeholder;
    // Truncates, so 3725.9 reads 01:02:05. Positive infinity has already returned the placeholder;
    // other unusable values count as zero.
    int64_t s = usable(seconds) ? int64_t(std::floor(seconds)) : 0;
    return fmt::format("{:02d}:{:02d}:{:02d}", s / 3600, (s % 3600) / 60, s % 60);
}

std::string hmsTenths(double seconds) {
    if (std::isinf(seconds) && seconds > 0) return placeholder;
    double x = usable(seconds) ? seconds : 0;
    int64_t s = int64_t(x);
    // Tenths are cut, not rounded, so 61.25 shows 00:01:01.2 and a tenth appears only once it is
    // reached.
    int tenths = int(std::floor((x - double(s)) * 10));
    // Multiplying a fraction just under 1 can round up to 10, which would print two digits.
    if (tenths > 9) tenths = 9;
    return fmt::format("{:02d}:{:02d}:{:02d}.{}", s / 3600, (s % 3600) / 60, s % 60, tenths);
}

std::string timecode(int64_t frames, const FrameRate& rate) {
    double fps = rate.fps();
    if (!std::isfinite(fps)) return placeholder;
    int64_t n = int64_t(std::round(fps));
    if (n < 1) return placeholder;
    // Frames before the start read as zero.
    int64_t number = frames < 0 ? 0 : frames;
    // Drop-frame skips frame numbers, not pictures, so that the text keeps pace with real time at
    // 30000/1001 and 60000/1001.
    bool dropFrame = rate.duration == 1001 && (n == 30 || n == 60);
    if (dropFrame) {
        // Numbers skipped at each minute except every tenth: 2 at 30, 4 at 60. At 30 that leaves
        // 17982 frames in ten minutes and 1798 in a shortened minute.
        int64_t drop = n / 15;
        int64_t per10 = n * 600 - drop * 9;
        int64_t perMinute = n * 60 - drop;
        int64_t k = number / per10, m = number % per10;
        int64_t add = k * drop * 9;
        // The first minute of each ten is full length, hence the offset by drop. At 30, frame 1799
        // gets nothing added and reads 00:00:59;29; frame 1800 gets 2 and reads 00:01:00;02. Frame
        // 17982 gets 18 from the line above and reads 00:10:00;00.
        if (m > drop) add += ((m - drop) / perMinute) * drop;
        number += add;
    }
    int64_t ff = number % n, total = number / n;
    // Hours wrap after 23.
    return fmt::format("{:02d}:{:02d}:{:02d}{}{:02d}", (total / 3600) % 24, (total / 60) % 60, total % 60,
                       dropFrame ? ";" : ":", ff);
}

std::string compactOffset(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) return placeholder;
    // Rounded before the hour test, so 3599.6 becomes 1:00:00 and not 60:00. Working on the
    // magnitude makes -65.5 round to 66 and read −1:06.
    int64_t a = int64_t(std::round(std::fabs(seconds)));
    const char* sign = seconds < 0 ? "\u2212" : "";
    if (a < 3600) return fmt::format("{}{}:{:02d}", sign, a / 60, a % 60);
    return fmt::format("{}{}:{:02d}:{:02d}", sign, a / 3600, (a % 3600) / 60, a % 60);
}

namespace {
std::tm localParts(Date date) {
    // Floors first, so times before 1970 also fall in the second that contains them.
    time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
}  // namespace

std::string clock(Date date) {
    auto tm = localParts(date);
    return fmt::format("{:02d}:{:02d}:{:02d}", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string clockWithTenths(Date date) {
    auto tm = localParts(date);
    // Measured from the floored second, the remainder is never negative and the tenths stay within
    // 0 to 9.
    auto sub = date - std::chrono::floor<std::chrono::seconds>(date);
    auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(sub).count() / 100;
    return fmt::format("{:02d}:{:02d}:{:02d}.{}", tm.tm_hour, tm.tm_min, tm.tm_sec, tenths);
}

std::string sessionStamp(Date date) {
    auto tm = localParts(date);
    // tm counts years from 1900 and months from 0; parseSessionStamp() undoes both shifts.
    return fmt::format("{:04d}-{:02d}-{:02d} {:02d}.{:02d}.{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::optional<Date> parseSessionStamp(std::string_view text) {
    // "yyyy-MM-dd HH.mm.ss": digits where the pattern has 'd', the separators exactly.
    constexpr std::string_view pattern = "dddd-dd-dd dd.dd.dd";
    // Only a minimum length: the loop checks the first 19 characters and anything after them is
    // ignored.
    if (text.size() < pattern.size()) return std::nullopt;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[i];
        if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return std::nullopt;
    }
    auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm tm{};
    tm.tm_year = number(0, 4) - 1900;
    tm.tm_mon = number(5, 2) - 1;
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    // Kept for the comparison below, because mktime rewrites its argument.
    const std::tm asked = tm;
    const time_t t = std::mktime(&tm);
    // mktime moves fields that are out of range (a 31st of February, hour 25) into range: such a
    // text names no moment. An hour skipped by a clock change moves too and is refused alike.
    if (t == time_t(-1) || tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday ||
        tm.tm_hour != asked.tm_hour || tm.tm_min != asked.tm_min || tm.tm_sec != asked.tm_sec)
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(t);
}

}  // namespace TimeFormatter

namespace TimelineMath {
int64_t delayFrames(double seconds, const FrameRate& rate) {
    // A negative delay becomes no delay.
    int64_t f = rate.frames(seconds);
    return f < 0 ? 0 : f;
}
}  // namespace TimelineMath

}  // namespace velmorant
