#pragma once
// The typed key-value store behind the settings and the interface's stored layout values
// ("user defaults"). Each key holds one JSON value and keeps its kind: a boolean stays a
// boolean, a number a number, a structured value nested JSON. Every change is written through
// at once, except to a key that is held (`holdWrites`): its changes stay in memory, where every
// reader sees them, until the last hold ends. No operation reports an error: a store that
// cannot write logs it and keeps going.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmorant {

class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    /// The value under `key`; absent when the key holds nothing.
    virtual std::optional<nlohmann::json> object(std::string_view key) const = 0;
    /// Stores `value` under `key`. JSON has no numbers that are not finite, so NaN and the
    /// infinities (also inside structured values) are kept as the texts "nan", "inf" and
    /// "-inf"; a null value removes the key.
    void set(std::string_view key, nlohmann::json value);
    virtual void remove(std::string_view key) = 0;
    /// Removes every key.
    virtual void clear() = 0;
    virtual std::vector<std::string> keys() const = 0;

    /// While `key` is held (holds count), storing it changes the value in memory only; the
    /// change reaches the file when the last hold of the key ends (or earlier, with the next
    /// change of a key that is not held). Keys that are not held still write through at once.
    /// For values that change many times a second, such as a size dragged by the pointer.
    virtual void holdWrites(std::string_view key) { (void)key; }
    /// Ends one hold of `key`; writes what changed when no hold is left. A key not held is ignored.
    virtual void releaseWrites(std::string_view key) { (void)key; }

protected:
    virtual void store(std::string_view key, nlohmann::json value) = 0;
};

/// Keeps its values in memory only (tests, and a suite that cannot be opened).
class InMemoryDefaultsStore : public DefaultsStore {
public:
    std::optional<nlohmann::json> object(std::string_view key) const override;
    void remove(std::string_view key) override;
    void clear() override;
    std::vector<std::string> keys() const override;

protected:
    void store(std::string_view key, nlohmann::json value) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json, std::less<>> values_;
};

/// One JSON file per suite: an object of keys, pretty-printed, replaced atomically (written as
/// "name.tmp", fsynced, renamed) on every change, so a value written a moment before a crash
/// is there at the next launch.
///
/// A file that cannot be read or parsed is moved aside as "name.unreadable-<date and time>"
/// (so nothing in it is lost, and it can be looked at), an error is logged, and the suite
/// starts empty. When it cannot even be moved aside, the suite keeps its values in memory and
/// never overwrites the file.
class JsonFileDefaultsStore final : public DefaultsStore {
public:
    explicit JsonFileDefaultsStore(std::filesystem::path path);

    std::optional<nlohmann::json> object(std::string_view key) const override;
    void remove(std::string_view key) override;
    void clear() override;
    std::vector<std::string> keys() const override;

    void holdWrites(std::string_view key) override;
    void releaseWrites(std::string_view key) override;

    const std::filesystem::path& path() const { return path_; }
    /// False after the file could neither be read nor moved aside.
    bool writesThrough() const;

protected:
    void store(std::string_view key, nlohmann::json value) override;

private:
    void open();
    void persistLocked();

    const std::filesystem::path path_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    bool writable_ = true;
    /// Held keys with their number of holds, and whether a held change awaits the file.
    std::map<std::string, int, std::less<>> held_;
    bool heldChangePending_ = false;
};

}  // namespace velmorant
