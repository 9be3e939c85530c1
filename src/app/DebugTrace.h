#pragma once
// Start-up trace lines, "[trace <seconds since 1970>] <message>", written when the application
// was started with "--trace": to standard error and, when "--trace-file <path>" is given too,
// appended to that file. Independent of the shared log; works before anything else exists.
// Callable from any thread; every call opens, writes and closes the file by itself.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::DebugTrace {

struct Config {
    /// One argument equals "--trace".
    bool enabled = false;
    /// The argument after the first "--trace-file" (relative to the current folder); none when
    /// that is the last argument or absent.
    std::optional<std::filesystem::path> fileURL;
};

/// The configuration that `arguments` ask for.
Config configFrom(const std::vector<std::string>& arguments);
/// This process's configuration, read once from its arguments.
const Config& config();
bool isEnabled();

/// "[trace <seconds>] <message>\n", the seconds in the shortest form that reads back to the same
/// double.
std::string traceLine(double secondsSince1970, std::string_view message);
/// Writes `line` to `errorStream` and, when the configuration names a file, appends it there
/// (creating the file; never truncating or replacing it). Failures are silent.
void write(const Config& config, std::string_view line, std::FILE* errorStream);

/// One trace line now, when tracing is on.
void log(std::string_view message);

/// When tracing is on, every signpost interval's begin and end becomes a trace line too, so
/// the timed operations can be followed without a profiler. Does nothing otherwise.
void traceSignposts();

}  // namespace velmorant::DebugTrace
