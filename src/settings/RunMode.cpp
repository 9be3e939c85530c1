#include "settings/RunMode.h"

#include <atomic>

#include "snapshot/flag/DebugSnapshot.h"

#ifndef VELMORANT_APP_ID
#define VELMORANT_APP_ID "com.torvanel.Velmorant"
#endif

namespace velmorant {

namespace {
std::atomic<bool> testRunMark{false};
}

bool RunMode::isDevelopmentCopy() const {
    constexpr std::string_view suffix = ".dev";
    const bool devIdentifier = appID.size() >= suffix.size() && std::string_view(appID).ends_with(suffix);
    return devIdentifier || testRun || snapshotRun;
}

RunMode RunMode::from(std::string appID, bool testRun, const std::vector<std::string>& arguments) {
    return RunMode{std::move(appID), testRun, DebugSnapshot::isActiveIn(arguments)};
}

RunMode RunMode::current() {
    return RunMode{std::string(builtAppID()), isTestRun(), DebugSnapshot::isActive()};
}

std::string_view RunMode::builtAppID() { return VELMORANT_APP_ID; }

void RunMode::markTestRun() { testRunMark = true; }

bool RunMode::isTestRun() { return testRunMark; }

const std::vector<std::string>& RunMode::processArguments() { return DebugSnapshot::processArguments(); }

bool RunMode::hasArgument(const std::vector<std::string>& arguments, std::string_view argument) {
    return DebugSnapshot::hasArgument(arguments, argument);
}

}  // namespace velmorant
