/*
 * Maps a suite name to its file path and keeps one shared store per path, which lives in a static
 * map until the process ends.
 */
#include "settings/DefaultsSuites.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace velmorant::DefaultsSuites {

std::filesystem::path folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && std::filesystem::path(config).is_absolute()) return std::filesystem::path(config) / "velmorant";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".config" / "velmorant";
}

std::filesystem::path file(std::string_view suiteName) { return folder() / (std::string(suiteName) + ".json"); }

std::shared_ptr<DefaultsStore> open(std::string_view suiteName) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<DefaultsStore>> opened;
    const auto path = file(suiteName);
    // Held through the construction as well: two threads opening one suite at once could otherwise
    // each load a store and later overwrite the other's changes in the file.
    std::lock_guard lock(mutex);
    auto& store = opened[path];
    if (!store) store = std::make_shared<JsonFileDefaultsStore>(path);
    return store;
}

}  // namespace velmorant::DefaultsSuites
