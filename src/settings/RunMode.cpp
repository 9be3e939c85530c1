#include "settings/RunMode.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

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
    return RunMode{std::move(appID), testRun, hasArgument(arguments, "--snapshot")};
}

RunMode RunMode::current() { return from(std::string(builtAppID()), isTestRun(), processArguments()); }

std::string_view RunMode::builtAppID() { return VELMORANT_APP_ID; }

void RunMode::markTestRun() { testRunMark = true; }

bool RunMode::isTestRun() { return testRunMark; }

const std::vector<std::string>& RunMode::processArguments() {
    static const std::vector<std::string> arguments = [] {
        std::vector<std::string> result;
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\0', start);
            if (end == std::string::npos) end = all.size();
            result.emplace_back(all.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }();
    return arguments;
}

bool RunMode::hasArgument(const std::vector<std::string>& arguments, std::string_view argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

}  // namespace velmorant
