#pragma once
// Who asked the application to quit, as a short text for the log line "Quit requested…".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

/// A quit asked for from outside: a termination signal, with the sender's process id when the
/// kernel names one, and a reason code (four characters) when the session gives one.
struct QuitEvent {
    int signalNumber = 0;
    std::optional<int32_t> senderPid;
    std::optional<uint32_t> reason;
};

namespace QuitRequest {

/// The four characters of `code` as one big-endian number ("rsdn" → 0x7273646E).
constexpr uint32_t fourCharCode(std::string_view code) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(i < code.size() ? code[i] : ' ');
    return value;
}

using NameLookup = std::function<std::optional<std::string>(int32_t pid)>;

/// The text after "Quit requested": "" without an event; otherwise `describe` of its sender
/// (only a process id above 0 counts) and reason.
std::string source(const std::optional<QuitEvent>& event, const NameLookup& nameOf = {});
/// " by <name> (pid <id>)" or " by pid <id>", then the reason ("logging out", "restarting",
/// "shutting down"), joined by ", "; " by another app" when there is neither. `nameOf` finds a
/// process's name; none: `processName`.
std::string describe(std::optional<int32_t> pid, std::optional<uint32_t> reason, const NameLookup& nameOf = {});
/// The operating system's name of process `pid` (at most 256 bytes, without the line end);
/// none when it has none or cannot be read.
std::optional<std::string> processName(int32_t pid);

}  // namespace QuitRequest

}  // namespace velmorant
