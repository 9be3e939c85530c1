#include "settings/SettingCoding.h"

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant::SettingCoding {

std::string unreadableBackupKey(std::string_view key) { return std::string(key) + ".unreadable"; }

void keepUnreadable(DefaultsStore& store, std::string_view key, const nlohmann::json& stored, const char* problem) {
    const auto backupKey = unreadableBackupKey(key);
    AppLog::shared().warning(LogCategory::app, [&] {
        return fmt::format("Setting \"{}\" cannot be read ({}); it starts from its default, and what was stored is "
                           "kept under \"{}\"",
                           key, problem, backupKey);
    });
    store.set(backupKey, stored);
}

}  // namespace velmorant::SettingCoding
