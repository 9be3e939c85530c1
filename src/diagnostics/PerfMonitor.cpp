#include "diagnostics/PerfMonitor.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// The process's start on the boot clock, in milliseconds: field 22 of /proc/self/stat, in
// clock ticks since boot. None when it cannot be read.
std::optional<int64_t> processStartMs() {
    std::ifstream file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name (field 2) may hold spaces: count fields after its closing parenthesis.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22) {
            const long ticks = sysconf(_SC_CLK_TCK);
            if (ticks <= 0) return std::nullopt;
            return int64_t(std::stoll(field) * 1000 / ticks);
        }
    return std::nullopt;
}

}  // namespace

PerfMonitor& PerfMonitor::shared() {
    static PerfMonitor monitor;
    return monitor;
}

int64_t PerfMonitor::millisecondsSinceProcessStart() {
    static const std::optional<int64_t> start = processStartMs();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const int64_t nowMs = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    if (!start || nowMs < *start) return 0;
    return nowMs - *start;
}

bool PerfMonitor::noteFirstWindow() {
    int64_t unset = -1;
    const int64_t elapsed = millisecondsSinceProcessStart();
    if (!launchToFirstWindowMs_.compare_exchange_strong(unset, elapsed)) return false;
    AppLog::shared().info(LogCategory::diagnostics,
                          [&] { return "launchToFirstWindowMs=" + std::to_string(elapsed); });
    return true;
}

std::optional<int64_t> PerfMonitor::launchToFirstWindowMs() const {
    const int64_t value = launchToFirstWindowMs_.load();
    if (value < 0) return std::nullopt;
    return value;
}

}  // namespace velmorant
