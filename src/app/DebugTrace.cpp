#include "app/DebugTrace.h"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "settings/RunMode.h"

namespace velmorant::DebugTrace {

bool isEnabled() {
    static const bool enabled = RunMode::hasArgument(RunMode::processArguments(), "--trace");
    return enabled;
}

void log(std::string_view message) {
    if (!isEnabled()) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::fputs(fmt::format("[trace {:.3f}] {}\n", seconds, message).c_str(), stderr);
}

}  // namespace velmorant::DebugTrace
