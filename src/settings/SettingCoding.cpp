#include "settings/SettingCoding.h"

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant::SettingCoding {

std::string unreadableBackupKey(std::string_view key) { return std::string(key) + ".unreadable"; }

void keepUnreadable(DefaultsStore& store, std::string_view key, const nlohmann::json& stored, const char* problem) {
    // A value kept aside at an earlier launch stays: a different one goes under the next
    // numbered key; the same one again is not copied twice.
    const std::string first = unreadableBackupKey(key);
    std::string backupKey = first;
    for (int n = 2;; ++n) {
        const std::optional<nlohmann::json> kept = store.object(backupKey);
        if (!kept || *kept == stored) break;
        backupKey = first + "-" + std::to_string(n);
    }
    AppLog::shared().warning(LogCategory::app, [&] {
        return fmt::format("Setting \"{}\" cannot be read ({}); it starts from its default, and what was stored is "
                           "kept under \"{}\"",
                           key, problem, backupKey);
    });
    store.set(backupKey, stored);
}

}  // namespace velmorant::SettingCoding
