#pragma once
// Requests between views that do not know each other, posted within the process: the Program
// menu asks the delay band to open its popover (on its Program section or not), a status lamp
// asks the diagnostics to focus one statistic. Whoever observes hears every post made while it
// is connected, on the thread that posts (the main thread).
#include <functional>
#include <string>

#include "base/Connection.h"

namespace velmorant {

namespace DelayPopoverRequest {
inline constexpr const char* name = "com.torvanel.Velmorant.DelayPopoverRequest";
/// `program`: open on the Program section.
void post(bool program);
[[nodiscard]] Connection observe(std::function<void(bool program)> listener);
}  // namespace DelayPopoverRequest

namespace DiagnosticsFocusRequest {
inline constexpr const char* name = "com.torvanel.Velmorant.DiagnosticsFocusRequest";
/// `stat`: the statistic's name.
void post(const std::string& stat);
[[nodiscard]] Connection observe(std::function<void(const std::string& stat)> listener);
}  // namespace DiagnosticsFocusRequest

}  // namespace velmorant
