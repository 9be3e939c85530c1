#pragma once
// The notes shown beside the Remove and Kill controls when Program does not show the delayed
// program, so an edit there would not change what viewers see.
#include <optional>
#include <string>

namespace velmorant {

class AppState;

/// With the delay switched on and the input on Program: what was recorded already went out
/// live; none otherwise.
std::optional<std::string> removeBypassNote(const AppState& state);
/// Unless the delayed program is on Program: viewers keep seeing the source on Program.
std::optional<std::string> killBypassNote(const AppState& state);

}  // namespace velmorant
