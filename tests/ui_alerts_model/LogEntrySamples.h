#pragma once
// A log entry of the app's category, stamped now, as the diagnostics tests list them.
#include <chrono>
#include <string>
#include <utility>

#include "base/Uuid.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

inline LogEntry entry(LogLevel level, std::string message) {
    return LogEntry{Uuid::random(), std::chrono::system_clock::now(), level, LogCategory::app, std::move(message)};
}

}  // namespace velmorant
