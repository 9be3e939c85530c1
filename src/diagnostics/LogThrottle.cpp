#include "diagnostics/LogThrottle.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/HostTime.h"

namespace velmorant {

LogThrottle::LogThrottle(int64_t intervalNanos) : LogThrottle(intervalNanos, HostClock::system()) {}

LogThrottle::LogThrottle(int64_t intervalNanos, HostClock& clock) : intervalNanos_(intervalNanos), clock_(clock) {}

bool LogThrottle::log(LogLevel level, LogCategory category, const std::string& text) {
    const int64_t now = clock_.now();
    int64_t heldBack = 0;
    {
        std::lock_guard g(lock_);
        auto found = seen_.find(text);
        if (found != seen_.end() && now - found->second.writtenAt < intervalNanos_) {
            ++found->second.heldBack;
            return false;
        }
        if (found == seen_.end() && seen_.size() >= maxTexts) {
            auto oldest = std::min_element(seen_.begin(), seen_.end(), [](const auto& a, const auto& b) {
                return a.second.writtenAt < b.second.writtenAt;
            });
            seen_.erase(oldest);
        }
        Seen& seen = seen_[text];
        heldBack = seen.heldBack;
        seen = Seen{now, 0};
    }
    AppLog::shared().log(level, category, [&] {
        if (heldBack == 0) return text;
        return fmt::format("{} (repeated {} more time{} since it was last logged)", text, heldBack,
                           heldBack == 1 ? "" : "s");
    });
    return true;
}

}  // namespace velmorant
