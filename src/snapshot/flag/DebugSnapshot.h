#pragma once
// The one fact of the interface snapshot harness that the rest of the system reads: whether
// this process was started for a snapshot. Plain C++ with no dependencies, so the settings,
// the engines' constructors and `main` can read it before any Qt object exists.
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::DebugSnapshot {

/// True when one launch argument is exactly "--snapshot" (whole argument, case-sensitive, any
/// position). Read from the process's arguments on first call, then fixed for its life.
bool isActive();

/// The same rule over given arguments.
bool isActiveIn(const std::vector<std::string>& arguments);

/// The arguments of this process (read once from /proc/self/cmdline).
const std::vector<std::string>& processArguments();

/// True when `arguments` holds exactly `argument` as one whole argument.
bool hasArgument(const std::vector<std::string>& arguments, std::string_view argument);

}  // namespace velmorant::DebugSnapshot
