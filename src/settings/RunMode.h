#pragma once
// How this process runs: under the test host, as a snapshot run ("--snapshot"), and whether it
// is a development copy. One answer for the whole process; settings suites, the crash flag,
// the update controller and the engine folders all ask here.
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

struct RunMode {
    /// The application identifier this copy was built with ("com.torvanel.Velmorant", a
    /// development build "com.torvanel.Velmorant.dev").
    std::string appID;
    /// Started by a test program.
    bool testRun = false;
    /// Started for an interface snapshot (`DebugSnapshot::isActive`).
    bool snapshotRun = false;

    /// The identifier ends with ".dev", or this is a test or snapshot run.
    bool isDevelopmentCopy() const;

    /// The run mode from its facts.
    static RunMode from(std::string appID, bool testRun, const std::vector<std::string>& arguments);
    /// This process: the built-in identifier, the test mark and the process's arguments.
    static RunMode current();

    /// The identifier this copy was built with.
    static std::string_view builtAppID();
    /// Marks the process as a test run; a test program calls it before anything asks.
    static void markTestRun();
    static bool isTestRun();
    /// The arguments of this process (read once from /proc/self/cmdline).
    static const std::vector<std::string>& processArguments();
    /// True when `arguments` holds exactly `argument` as one whole argument.
    static bool hasArgument(const std::vector<std::string>& arguments, std::string_view argument);
};

}  // namespace velmorant
