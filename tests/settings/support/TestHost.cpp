// Linked into every test program that reaches the settings: the program runs as a test run, and
// its defaults suites live in a private folder that is removed at exit, never in the user's
// configuration.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/RunMode.h"

namespace {

std::string& configFolder() {
    static std::string folder;
    return folder;
}

const bool testHostReady = [] {
    velmorant::RunMode::markTestRun();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmorant-config-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) {
        configFolder() = made;
        setenv("XDG_CONFIG_HOME", made, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(configFolder(), ignored);
        });
    }
    return true;
}();

}  // namespace
