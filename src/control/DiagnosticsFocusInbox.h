#pragma once
// The one pending request to bring a diagnostics figure into view. Any thread may post; the
// diagnostics pane takes it when it can show it, so a request made while the pane is closed is
// still served when the pane opens soon after. A later post replaces an earlier one; a request
// older than 5 s is dropped; taking it leaves nothing behind.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace velmorant {

class DiagnosticsFocusInbox {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds lifetime{5};

    /// The process's inbox, which `DiagnosticsFocusRequest::post` fills.
    static DiagnosticsFocusInbox& shared();

    void post(std::string id, Clock::time_point now);
    /// The pending id when it was posted at most 5 s before `now`; the request is used up either way.
    std::optional<std::string> take(Clock::time_point now);

private:
    std::mutex mutex_;
    std::optional<std::pair<std::string, Clock::time_point>> pending_;
};

}  // namespace velmorant
