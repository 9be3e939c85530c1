/*
 * Reads the process's CPU time, memory and start time from system calls and /proc. Parsing is kept
 * apart from file reading: the parsers take plain text, and an unreadable file reaches them as an
 * empty string, which they turn into 0 or an absent value. The start date joins the parsed start
 * tick with readings of two clocks.
 */
#include "diagnostics/ProcessProbes.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace velmorant::ProcessProbes {

namespace {

// Reads to the end of the stream instead of asking for a size first, because files under /proc
// report a size of zero.
std::string readAll(const char* path) {
    std::ifstream file(path);
    if (!file) return {};
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

double seconds(const timeval& value) { return double(value.tv_sec) + double(value.tv_usec) / 1'000'000.0; }

double clockSeconds(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The number of kB on the status line that starts with `key` (for example "RssAnon:").
std::optional<int64_t> statusKilobytes(std::string_view text, std::string_view key) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack a newline and then runs to the end of the text; the next start
        // lies past the size and ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        int64_t value = 0;
        // Parsing stops at the first character that is not a digit, so the unit is ignored:
        // "RssAnon: 1200 kB" gives 1200.
        auto [ptr, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error != std::errc() || value < 0) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

double processCPUSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A missing line counts as 0, so either one is enough. With 1000 kB and 24 kB the result is 1024 ×
// 1024 = 1,048,576 bytes.
int64_t footprintBytesFromStatus(std::string_view statusText) {
    const int64_t anon = statusKilobytes(statusText, "RssAnon:").value_or(0);
    const int64_t shmem = statusKilobytes(statusText, "RssShmem:").value_or(0);
    return (anon + shmem) * 1024;
}

int64_t footprintBytes() { return footprintBytesFromStatus(readAll("/proc/self/status")); }

std::optional<int64_t> startTicksFromStat(std::string_view statText) {
    // The last closing parenthesis ends the command name even when the name contains one: in "7
    // (a) b) S 1" the rest is " S 1", which begins with field 3.
    const size_t close = statText.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = statText.substr(close + 1);
    // Fields 3 onwards, separated by single blanks; field 22 is the 20th of them.
    for (int field = 3; field <= 22; ++field) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        // The minimum turns "no blank found" into the remaining length, so the final field needs
        // no blank after it. A length of 0 means the text ran out before field 22.
        const size_t end = std::min(rest.find(' '), rest.size());
        if (end == 0) return std::nullopt;
        if (field == 22) {
            int64_t ticks = 0;
            auto [ptr, error] = std::from_chars(rest.data(), rest.data() + end, ticks);
            // The whole field must be a number: "12x" is refused because parsing stops before the
            // field's end.
            if (error != std::errc() || ptr != rest.data() + end || ticks < 0) return std::nullopt;
            return ticks;
        }
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

// The start tick is parsed on the first call and kept, a failed read included. The clocks are read
// on each call, so the date follows adjustments of the wall clock.
std::optional<double> processStartDate() {
    // The kernel's start tick counts on the boot clock, so the age is taken there and the date
    // from the wall clock now: exact to the tick, where /proc/stat's "btime" is whole seconds.
    static const std::optional<int64_t> startTicks = startTicksFromStat(readAll("/proc/self/stat"));
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!startTicks || ticksPerSecond <= 0) return std::nullopt;
    // With 100 ticks a second, start tick 5000 and a boot clock at 80 s, the age is 80 − 50 = 30
    // s.
    const double age = clockSeconds(CLOCK_BOOTTIME) - double(*startTicks) / double(ticksPerSecond);
    return wallClockSeconds() - std::max(age, 0.0);
}

double wallClockSeconds() { return clockSeconds(CLOCK_REALTIME); }

double uptimeSeconds() { return clockSeconds(CLOCK_MONOTONIC); }

}  // namespace velmorant::ProcessProbes
