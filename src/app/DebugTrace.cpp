/*
 * Turns the process's start-up arguments into a trace configuration and writes time-stamped lines
 * by it. log checks the switch, formats through traceLine and hands the result to write, which
 * serves the error stream first and then the optional file. traceSignposts routes signpost events
 * into the same log.
 */
#include "app/DebugTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "diagnostics/PerfSignpost.h"
#include "settings/RunMode.h"

namespace velmorant::DebugTrace {

Config configFrom(const std::vector<std::string>& arguments) {
    Config config;
    config.enabled = RunMode::hasArgument(arguments, "--trace");
    // In /tmp, "--trace --trace-file t.log" gives /tmp/t.log. The file argument alone does not
    // switch tracing on.
    auto flag = std::find(arguments.begin(), arguments.end(), "--trace-file");
    if (flag != arguments.end() && std::next(flag) != arguments.end()) {
        std::error_code error;
        auto path = std::filesystem::absolute(*std::next(flag), error);
        // When the current folder cannot be determined, the path is kept as it was given.
        config.fileURL = error ? std::filesystem::path(*std::next(flag)) : path;
    }
    return config;
}

const Config& config() {
    // Initialized on first use, which the language makes safe across threads.
    static const Config config = configFrom(RunMode::processArguments());
    return config;
}

bool isEnabled() { return config().enabled; }

std::string traceLine(double seconds, std::string_view message) {
    char digits[64];
    // Fixed notation at the shortest precision that round-trips: no exponent for present-day times.
    auto result = std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed);
    std::string line = "[trace ";
    // A number too long for the buffer, such as 1e300 in fixed notation, leaves the seconds empty.
    line.append(digits, result.ec == std::errc() ? result.ptr : digits);
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

void write(const Config& config, std::string_view line, std::FILE* errorStream) {
    if (errorStream) {
        std::fwrite(line.data(), 1, line.size(), errorStream);
        std::fflush(errorStream);
    }
    if (!config.fileURL) return;
    // One call creates or appends: an existing file is never replaced, and concurrent first
    // writers do not overwrite each other.
    const int fd = ::open(config.fileURL->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t written = 0;
    // The system may accept only part of the line, so the loop goes on from the first unwritten
    // byte. An interrupted call is repeated; another error, or no progress, drops the rest.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    ::close(fd);
}

void log(std::string_view message) {
    const Config& current = config();
    if (!current.enabled) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    write(current, traceLine(seconds, message), stderr);
}

void traceSignposts() {
    if (!isEnabled()) return;
    // Installed only when tracing is on.
    PerfSignpost::setTraceHook([](std::string_view name, PerfSignpost::Event event, uint64_t id, std::string_view message) {
        log(PerfSignpost::traceText(name, event, id, message));
    });
}

}  // namespace velmorant::DebugTrace
