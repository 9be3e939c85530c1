/*
 * Builds the end of the quit log line. source filters the sender's process id and hands it with
 * the reason to describe, which words both and falls back on processName when the caller gave no
 * lookup. Nothing is kept between calls, and a name that cannot be found only shortens the text.
 */
#include "app/QuitRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace velmorant::QuitRequest {

std::string source(const std::optional<QuitEvent>& event, const NameLookup& nameOf) {
    if (!event) return "";
    std::optional<int32_t> pid;
    if (event->senderPid && *event->senderPid > 0) pid = event->senderPid;
    return describe(pid, event->reason, nameOf);
}

std::string describe(std::optional<int32_t> pid, std::optional<uint32_t> reason, const NameLookup& nameOf) {
    std::vector<std::string> parts;
    if (pid) {
        auto name = nameOf ? nameOf(*pid) : processName(*pid);
        const std::string id = std::to_string(*pid);
        // Process 812 named "bash" gives "bash (pid 812)"; a lookup that finds nothing, or an
        // empty name, leaves "pid 812".
        parts.push_back(name && !name->empty() ? *name + " (pid " + id + ")" : "pid " + id);
    }
    // A code other than these six adds no part, so without a process id it ends as " by another
    // app".
    if (reason) {
        const uint32_t code = *reason;
        if (code == fourCharCode("logo") || code == fourCharCode("rlgo"))
            parts.emplace_back("logging out");
        else if (code == fourCharCode("rest") || code == fourCharCode("rrst"))
            parts.emplace_back("restarting");
        else if (code == fourCharCode("rsdn") || code == fourCharCode("shut"))
            parts.emplace_back("shutting down");
    }
    if (parts.empty()) return " by another app";
    std::string text = " by ";
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text;
}

std::optional<std::string> processName(int32_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string path = "/proc/" + std::to_string(pid) + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::array<char, 256> buffer{};
    ssize_t got;
    // A read interrupted by a signal before it got data is repeated, not taken for a missing name.
    do got = ::read(fd, buffer.data(), buffer.size());
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    std::string name(buffer.data(), static_cast<size_t>(got));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace velmorant::QuitRequest
