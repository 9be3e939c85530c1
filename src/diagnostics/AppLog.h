#pragma once
// The one process-wide log: a ring of the newest 20,000 entries in memory, mirrored to syslog,
// handed to observers. No log file is written.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"

namespace velmorant {

enum class LogLevel : int { debug = 0, info = 1, notice = 2, warning = 3, error = 4 };
std::optional<LogLevel> logLevelFromRaw(int raw);
/// "DEBUG", "INFO", "NOTICE", "WARN", "ERROR".
std::string_view exportLabel(LogLevel level);
/// syslog(3) priority used for the mirror: debug→LOG_DEBUG, info→LOG_INFO, notice→LOG_NOTICE,
/// warning and error→LOG_ERR (both are "error" type in the system log).
int syslogPriority(LogLevel level);

enum class LogCategory { app, device, capture, format, recording, storage, replay, export_, audio, diagnostics, ui };
constexpr std::array<LogCategory, 11> allLogCategories{
    LogCategory::app,       LogCategory::device, LogCategory::capture,     LogCategory::format,
    LogCategory::recording, LogCategory::storage, LogCategory::replay,     LogCategory::export_,
    LogCategory::audio,     LogCategory::diagnostics, LogCategory::ui};
std::string_view toString(LogCategory category);
std::optional<LogCategory> logCategoryFromString(std::string_view text);

struct LogEntry {
    Uuid id;
    Date date;
    LogLevel level = LogLevel::info;
    LogCategory category = LogCategory::app;
    std::string message;

    bool operator==(const LogEntry&) const = default;
};
/// Keys "id", "date", "level" (integer raw value), "category", "message"; all required.
nlohmann::ordered_json toJson(const LogEntry& entry);
LogEntry logEntryFromJson(const nlohmann::json& json);

class AppLog {
public:
    static constexpr size_t capacity = 20'000;
    static constexpr const char* subsystem = "com.torvanel.Ombrel";

    static AppLog& shared();

    /// `message` runs exactly once per call, first, whatever the mirror's settings.
    template <class F>
    void log(LogLevel level, LogCategory category, F&& message) {
        record(level, category, std::string(message()));
    }
    template <class F> void debug(LogCategory c, F&& m) { log(LogLevel::debug, c, std::forward<F>(m)); }
    template <class F> void info(LogCategory c, F&& m) { log(LogLevel::info, c, std::forward<F>(m)); }
    template <class F> void notice(LogCategory c, F&& m) { log(LogLevel::notice, c, std::forward<F>(m)); }
    template <class F> void warning(LogCategory c, F&& m) { log(LogLevel::warning, c, std::forward<F>(m)); }
    template <class F> void error(LogCategory c, F&& m) { log(LogLevel::error, c, std::forward<F>(m)); }

    Uuid addObserver(std::function<void(const LogEntry&)> observer);
    /// No call to that observer starts after this returns (one already running may finish).
    void removeObserver(const Uuid& id);
    /// The newest `limit` entries at or above `minimumLevel`, oldest first.
    std::vector<LogEntry> entries(LogLevel minimumLevel, size_t limit) const;
    std::string exportText() const;
    static std::string systemSummary();

    /// Turns the syslog mirror on or off (on by default; tests and benchmarks turn it off).
    void setMirrorEnabled(bool enabled);
    bool mirrorEnabled() const;
    /// How the export formats the line of one entry.
    static std::string exportLine(const LogEntry& entry);

    AppLog();
    ~AppLog();
    AppLog(const AppLog&) = delete;
    AppLog& operator=(const AppLog&) = delete;

private:
    void record(LogLevel level, LogCategory category, std::string message);

    mutable std::mutex lock_;
    // Circular buffer: `ring_` grows to `capacity`, then `head_` marks the oldest entry.
    std::vector<LogEntry> ring_;
    size_t head_ = 0;
    std::unordered_map<Uuid, std::function<void(const LogEntry&)>> observers_;
    std::atomic<bool> mirror_{true};
};

/// Parts of the one-line system summary, read from the machine; `summaryText` assembles them.
struct SystemSummaryParts {
    std::optional<std::string> shortVersion;
    std::optional<std::string> buildNumber;
    std::string osName;       // PRETTY_NAME of /etc/os-release
    std::string model;        // machine model, may be empty
    int64_t cores = 0;        // physical cores, else logical processors
    uint64_t memoryBytes = 0; // physical memory

    static SystemSummaryParts current();
};
std::string summaryText(const SystemSummaryParts& parts);

}  // namespace velmorant
