#include "diagnostics/AppLog.h"

#include <sys/resource.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>

#ifndef VELMORANT_VERSION
#define VELMORANT_VERSION "?"
#endif
#ifndef VELMORANT_BUILD
#define VELMORANT_BUILD "?"
#endif

namespace velmorant {

std::optional<LogLevel> logLevelFromRaw(int raw) {
    if (raw < 0 || raw > 4) return std::nullopt;
    return LogLevel(raw);
}

std::string_view exportLabel(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return "DEBUG";
        case LogLevel::info: return "INFO";
        case LogLevel::notice: return "NOTICE";
        case LogLevel::warning: return "WARN";
        case LogLevel::error: return "ERROR";
    }
    return "INFO";
}

int syslogPriority(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return LOG_DEBUG;
        case LogLevel::info: return LOG_INFO;
        case LogLevel::notice: return LOG_NOTICE;
        case LogLevel::warning:
        case LogLevel::error: return LOG_ERR;
    }
    return LOG_INFO;
}

std::string_view toString(LogCategory category) {
    switch (category) {
        case LogCategory::app: return "app";
        case LogCategory::device: return "device";
        case LogCategory::capture: return "capture";
        case LogCategory::format: return "format";
        case LogCategory::recording: return "recording";
        case LogCategory::storage: return "storage";
        case LogCategory::replay: return "replay";
        case LogCategory::export_: return "export";
        case LogCategory::audio: return "audio";
        case LogCategory::diagnostics: return "diagnostics";
        case LogCategory::ui: return "ui";
    }
    return "app";
}

std::optional<LogCategory> logCategoryFromString(std::string_view text) {
    for (auto c : allLogCategories)
        if (toString(c) == text) return c;
    return std::nullopt;
}

nlohmann::ordered_json toJson(const LogEntry& e) {
    nlohmann::ordered_json j;
    j["id"] = e.id.toString();
    j["date"] = Json::formatDate(e.date);
    j["level"] = int(e.level);
    j["category"] = std::string(toString(e.category));
    j["message"] = e.message;
    return j;
}

LogEntry logEntryFromJson(const nlohmann::json& j) {
    LogEntry e;
    e.id = Json::uuidAt(j, "id");
    e.date = Json::dateAt(j, "date");
    auto level = logLevelFromRaw(Json::int32At(j, "level"));
    if (!level) throw JsonDecodeError("\"level\": unknown log level");
    e.level = *level;
    auto category = logCategoryFromString(Json::stringAt(j, "category"));
    if (!category) throw JsonDecodeError("\"category\": unknown log category");
    e.category = *category;
    e.message = Json::stringAt(j, "message");
    return e;
}

AppLog& AppLog::shared() {
    static AppLog* instance = new AppLog();  // never torn down: logging may happen during exit
    return *instance;
}

AppLog::AppLog() {
    // One ident for the process; the category is written into each message, as syslog has no
    // per-category handle.
    openlog(subsystem, LOG_PID | LOG_NDELAY, LOG_USER);
    ring_.reserve(1024);
}

AppLog::~AppLog() = default;

void AppLog::setMirrorEnabled(bool enabled) { mirror_ = enabled; }
bool AppLog::mirrorEnabled() const { return mirror_.load(); }

void AppLog::record(LogLevel level, LogCategory category, std::string message) {
    LogEntry entry{Uuid::random(), std::chrono::system_clock::now(), level, category, std::move(message)};
    if (mirror_.load(std::memory_order_relaxed))
        syslog(syslogPriority(level), "[%s] %s", std::string(toString(category)).c_str(), entry.message.c_str());

    std::vector<std::function<void(const LogEntry&)>> callbacks;
    {
        std::lock_guard g(lock_);
        if (ring_.size() < capacity) {
            ring_.push_back(entry);
        } else {
            ring_[head_] = entry;
            head_ = (head_ + 1) % capacity;
        }
        if (!observers_.empty()) {
            callbacks.reserve(observers_.size());
            for (auto& [id, cb] : observers_) callbacks.push_back(cb);
        }
    }
    for (auto& cb : callbacks) cb(entry);
}

Uuid AppLog::addObserver(std::function<void(const LogEntry&)> observer) {
    Uuid id = Uuid::random();
    std::lock_guard g(lock_);
    observers_[id] = std::move(observer);
    return id;
}

void AppLog::removeObserver(const Uuid& id) {
    std::lock_guard g(lock_);
    observers_.erase(id);
}

std::vector<LogEntry> AppLog::entries(LogLevel minimumLevel, size_t limit) const {
    std::vector<LogEntry> out;
    if (limit == 0) return out;
    std::lock_guard g(lock_);
    // Walk newest to oldest so only the kept entries are copied.
    size_t n = ring_.size();
    for (size_t k = 0; k < n && out.size() < limit; ++k) {
        const LogEntry& e = ring_[(head_ + n - 1 - k) % n];
        if (e.level >= minimumLevel) out.push_back(e);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string AppLog::exportLine(const LogEntry& e) {
    return fmt::format("{} [{}] {}: {}\n", Json::formatDateMillis(e.date), exportLabel(e.level), toString(e.category),
                       e.message);
}

std::string AppLog::exportText() const {
    std::vector<LogEntry> copy;
    {
        std::lock_guard g(lock_);
        copy.reserve(ring_.size());
        for (size_t k = 0; k < ring_.size(); ++k) copy.push_back(ring_[(head_ + k) % ring_.size()]);
    }
    std::string out = "Velmorant Vazaro diagnostics log \u2014 exported " +
                      Json::formatDateMillis(std::chrono::system_clock::now()) + "\n";
    out += systemSummary();
    out += "\n\n";
    for (const auto& e : copy) out += exportLine(e);
    return out;
}

std::string AppLog::systemSummary() { return summaryText(SystemSummaryParts::current()); }

namespace {

std::string readFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

std::string osPrettyName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
        return v;
    }
    return "Linux";
}

// Physical cores: distinct (physical id, core id) pairs in /proc/cpuinfo.
int64_t physicalCores() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    std::set<std::pair<std::string, std::string>> cores;
    std::string physical;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        if (key == "physical id") physical = value;
        else if (key == "core id") cores.emplace(physical, value);
    }
    return int64_t(cores.size());
}

}  // namespace

SystemSummaryParts SystemSummaryParts::current() {
    SystemSummaryParts p;
    p.shortVersion = std::string(VELMORANT_VERSION);
    p.buildNumber = std::string(VELMORANT_BUILD);
    // A build made without a version or build number has none ("?" in the summary).
    if (p.shortVersion->empty() || *p.shortVersion == "?") p.shortVersion.reset();
    if (p.buildNumber->empty() || *p.buildNumber == "?") p.buildNumber.reset();
    p.osName = osPrettyName();
    p.model = readFirstLine("/sys/devices/virtual/dmi/id/product_name");
    p.cores = physicalCores();
    if (p.cores <= 0) p.cores = sysconf(_SC_NPROCESSORS_ONLN);
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    p.memoryBytes = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    return p;
}

std::string summaryText(const SystemSummaryParts& p) {
    auto gib = int64_t(std::round(double(p.memoryBytes) / 1073741824.0));
    return fmt::format("Velmorant Vazaro {} ({}) \u00b7 {} \u00b7 {}, {} cores, {} GB", p.shortVersion.value_or("?"),
                       p.buildNumber.value_or("?"), p.osName, p.model, p.cores, gib);
}

}  // namespace velmorant
