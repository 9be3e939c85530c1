#pragma once
// Start-up trace lines, "[trace <seconds since 1970>] <message>", on standard error when the
// application was started with "--trace". (Writing them to a "--trace-file" as well comes with
// the full trace.)
#include <string_view>

namespace velmorant::DebugTrace {

bool isEnabled();
void log(std::string_view message);

}  // namespace velmorant::DebugTrace
