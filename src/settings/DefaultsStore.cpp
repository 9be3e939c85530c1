/*
 * Both stores take a change along one path: `set` normalizes the value, hands it to the subclass's
 * `store`, then announces the key through DefaultsKeyChanges. Announcements come after the mutex
 * is released, because it is not recursive and a listener reading the store back on the same
 * thread would deadlock. The file-backed store loads its object once, at construction, answers
 * reads from memory, and rewrites the whole object in `persistLocked`.
 */
#include "settings/DefaultsStore.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "base/Json.h"
#include "diagnostics/AppLog.h"
#include "settings/DefaultsKeyChanges.h"

namespace velmorant {

namespace {

/// Replaces numbers that are not finite, wherever they sit, by their texts.
void keepNonFiniteAsText(nlohmann::json& value) {
    if (value.is_number_float()) {
        double x = value.get<double>();
        // The element turns from a number into a string in place. Left as it is, it would be
        // written as null, which is how nlohmann::json serializes NaN and the infinities.
        if (std::isnan(x)) value = "nan";
        else if (std::isinf(x)) value = x > 0 ? "inf" : "-inf";
    } else if (value.is_structured()) {
        for (auto& element : value) keepNonFiniteAsText(element);
    }
}

std::string timestampForFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The text takes 19 characters, well inside the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
    return text;
}

}  // namespace

void DefaultsStore::set(std::string_view key, nlohmann::json value) {
    if (value.is_null()) {
        // `remove` does its own announcing, so returning here avoids a second one.
        remove(key);
        return;
    }
    keepNonFiniteAsText(value);
    store(key, std::move(value));
    DefaultsKeyChanges::announce(*this, key);
}

std::optional<nlohmann::json> InMemoryDefaultsStore::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void InMemoryDefaultsStore::store(std::string_view key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
}

void InMemoryDefaultsStore::remove(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    }
    DefaultsKeyChanges::announce(*this, key);
}

void InMemoryDefaultsStore::clear() {
    {
        std::lock_guard lock(mutex_);
        values_.clear();
    }
    DefaultsKeyChanges::announceAll(*this);
}

std::vector<std::string> InMemoryDefaultsStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const auto& entry : values_) result.push_back(entry.first);
    return result;
}

// `open` runs without the lock: no other thread can reach the object during its construction.
JsonFileDefaultsStore::JsonFileDefaultsStore(std::filesystem::path path) : path_(std::move(path)) { open(); }

void JsonFileDefaultsStore::open() {
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) return;
    std::string problem;
    try {
        nlohmann::json parsed = Json::readFile(path_);
        // Valid JSON of another kind, such as an array, is treated as unreadable too: indexing it
        // by key in `store` would throw.
        if (parsed.is_object()) {
            values_ = std::move(parsed);
            return;
        }
        problem = "it does not hold an object of settings";
    } catch (const std::exception& e) {
        problem = e.what();
    }
    auto aside = path_;
    // Appended to the full file name, so the renamed file stays in the same folder.
    aside += ".unreadable-" + timestampForFileName();
    std::filesystem::rename(path_, aside, error);
    if (error) {
        // From here on `persistLocked` returns before touching the file, which still holds the old
        // settings.
        writable_ = false;
        AppLog::shared().error(LogCategory::app, [&] {
            return fmt::format("The settings file {} cannot be read ({}) nor moved aside ({}); the settings start "
                               "from their defaults and changes are not saved this time",
                               path_.string(), problem, error.message());
        });
        return;
    }
    AppLog::shared().error(LogCategory::app, [&] {
        return fmt::format("The settings file {} cannot be read ({}); it was kept as {} and the settings start "
                           "from their defaults",
                           path_.string(), problem, aside.string());
    });
}

bool JsonFileDefaultsStore::writesThrough() const {
    std::lock_guard lock(mutex_);
    return writable_;
}

std::optional<nlohmann::json> JsonFileDefaultsStore::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

void JsonFileDefaultsStore::store(std::string_view key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = std::move(value);
    if (held_.contains(key)) {
        heldChangePending_ = true;
        return;
    }
    persistLocked();
}

void JsonFileDefaultsStore::holdWrites(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = held_.try_emplace(std::string(key), 0);
    ++it->second;
}

void JsonFileDefaultsStore::releaseWrites(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(key);
    if (it == held_.end()) return;
    // Each hold needs its own release: after two holds the first release takes the count from 2 to
    // 1 and stops here, the second takes it to 0 and drops the entry.
    if (--it->second > 0) return;
    held_.erase(it);
    if (held_.empty() && heldChangePending_) persistLocked();
}

void JsonFileDefaultsStore::remove(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        // An absent key causes neither a write nor an announcement. A present one is written out
        // at once even while it is held, unlike a change through `store`.
        if (values_.erase(std::string(key)) == 0) return;
        persistLocked();
    }
    DefaultsKeyChanges::announce(*this, key);
}

void JsonFileDefaultsStore::clear() {
    {
        std::lock_guard lock(mutex_);
        // Only the values go; `held_` keeps its counts, so holds taken earlier still need their
        // releases.
        values_ = nlohmann::json::object();
        persistLocked();
    }
    DefaultsKeyChanges::announceAll(*this);
}

std::vector<std::string> JsonFileDefaultsStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const auto& entry : values_.items()) result.push_back(entry.key());
    return result;
}

// The caller must hold `mutex_`. A failed write is logged and not retried by itself, but since the
// whole object is written each time, the next successful write carries the missed change too.
void JsonFileDefaultsStore::persistLocked() {
    // The file gets every value, held ones included.
    heldChangePending_ = false;
    if (!writable_) return;
    try {
        std::filesystem::create_directories(path_.parent_path());
        writeJsonAtomically(path_, values_);
    } catch (const std::exception& e) {
        AppLog::shared().error(LogCategory::app,
                               [&] { return fmt::format("Cannot save settings to {}: {}", path_.string(), e.what()); });
    }
}

}  // namespace velmorant
