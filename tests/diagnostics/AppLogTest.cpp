#include <gtest/gtest.h>

#include <atomic>
#include <syslog.h>

#include "diagnostics/AppLog.h"

using namespace velmorant;

namespace {
// A private log instance so the shared ring's other users do not interfere.
struct QuietLog : AppLog {
    QuietLog() { setMirrorEnabled(false); }
};
}  // namespace

TEST(AppLog, RingKeepsTheNewest20000InOrder) {
    QuietLog log;
    for (int i = 1; i <= 20001; ++i) log.info(LogCategory::app, [i] { return std::to_string(i); });
    auto all = log.entries(LogLevel::debug, 100000);
    ASSERT_EQ(all.size(), 20000u);
    EXPECT_EQ(all.front().message, "2");
    EXPECT_EQ(all.back().message, "20001");
    for (size_t k = 0; k < all.size(); ++k) ASSERT_EQ(all[k].message, std::to_string(k + 2));
}

TEST(AppLog, EntriesPickTheNewestAtOrAboveTheLevel) {
    QuietLog log;
    log.warning(LogCategory::storage, [] { return "W1"; });
    log.info(LogCategory::storage, [] { return "I1"; });
    log.error(LogCategory::storage, [] { return "E1"; });
    log.warning(LogCategory::storage, [] { return "W2"; });
    auto pick = [&](LogLevel level, size_t limit) {
        std::vector<std::string> out;
        for (auto& e : log.entries(level, limit)) out.push_back(e.message);
        return out;
    };
    EXPECT_EQ(pick(LogLevel::warning, 2), (std::vector<std::string>{"E1", "W2"}));
    EXPECT_EQ(pick(LogLevel::warning, 10), (std::vector<std::string>{"W1", "E1", "W2"}));
    EXPECT_TRUE(pick(LogLevel::debug, 0).empty());
    EXPECT_EQ(pick(LogLevel::error, 5), (std::vector<std::string>{"E1"}));
}

TEST(AppLog, MessageIsProducedOnceAndObserversSeeEveryEntry) {
    QuietLog log;
    std::atomic<int> produced{0};
    std::vector<std::string> seen;
    log.addObserver([&](const LogEntry& e) { seen.push_back(e.message); });
    log.debug(LogCategory::capture, [&] { ++produced; return std::string("hello"); });
    EXPECT_EQ(produced.load(), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"hello"});
}

TEST(AppLog, ExportLineAndHeader) {
    LogEntry e;
    e.date = *Json::parseDate("2025-03-04T12:34:56Z") + std::chrono::milliseconds(789);
    e.level = LogLevel::warning;
    e.category = LogCategory::storage;
    e.message = "Disk slow";
    EXPECT_EQ(AppLog::exportLine(e), "2025-03-04T12:34:56.789Z [WARN] storage: Disk slow\n");
    e.category = LogCategory::export_;
    e.level = LogLevel::notice;
    EXPECT_EQ(AppLog::exportLine(e), "2025-03-04T12:34:56.789Z [NOTICE] export: Disk slow\n");

    QuietLog log;
    auto empty = log.exportText();
    const std::string header = "Velmorant Vazaro diagnostics log \u2014 exported ";
    ASSERT_EQ(empty.rfind(header, 0), 0u);
    auto firstBreak = empty.find('\n');
    EXPECT_EQ(empty.substr(firstBreak + 1), AppLog::systemSummary() + "\n\n");
    log.error(LogCategory::ui, [] { return "two\nlines"; });
    auto text = log.exportText();
    EXPECT_NE(text.find("[ERROR] ui: two\nlines\n"), std::string::npos);
}

TEST(AppLog, LevelsMapToTheSystemLog) {
    EXPECT_EQ(syslogPriority(LogLevel::warning), LOG_ERR);
    EXPECT_EQ(syslogPriority(LogLevel::error), LOG_ERR);
    EXPECT_EQ(syslogPriority(LogLevel::notice), LOG_NOTICE);
    EXPECT_EQ(logLevelFromRaw(5), std::nullopt);
    EXPECT_EQ(logCategoryFromString("export"), LogCategory::export_);
    EXPECT_EQ(logCategoryFromString("Export"), std::nullopt);
}

TEST(AppLog, EntryJsonRoundTripsAndRejectsUnknownValues) {
    LogEntry e{Uuid::random(), *Json::parseDate("2025-03-04T12:34:56Z"), LogLevel::error, LogCategory::audio, "m"};
    auto j = toJson(e);
    EXPECT_EQ(j.dump(), nlohmann::ordered_json::parse(j.dump()).dump());
    EXPECT_EQ(std::string(j.begin().key()), "id");
    EXPECT_EQ(logEntryFromJson(nlohmann::json::parse(j.dump())), e);
    auto bad = nlohmann::json::parse(j.dump());
    bad["level"] = 7;
    EXPECT_THROW(logEntryFromJson(bad), JsonDecodeError);
}

TEST(SystemSummary, AssemblesTheOneLine) {
    SystemSummaryParts p;
    p.shortVersion = "1.2";
    p.osName = "Debian GNU/Linux 12 (bookworm)";
    p.model = "Standard PC";
    p.cores = 8;
    p.memoryBytes = 16ull << 30;
    EXPECT_EQ(summaryText(p),
              "Velmorant Vazaro 1.2 (?) \u00b7 Debian GNU/Linux 12 (bookworm) \u00b7 Standard PC, 8 cores, 16 GB");
    p.memoryBytes = uint64_t(12.5 * double(1ull << 30));
    EXPECT_NE(summaryText(p).find(", 13 GB"), std::string::npos);
    EXPECT_EQ(AppLog::systemSummary().rfind("Velmorant Vazaro ", 0), 0u);
}

TEST(SystemSummary, TheBuildNumberIsTheOneTheBuildWasGivenAndNoneReadsAsAQuestionMark) {
    const std::string configured = CONFIGURED_BUILD_VERSION;
    const SystemSummaryParts parts = SystemSummaryParts::current();
    if (configured.empty()) {
        EXPECT_FALSE(parts.buildNumber.has_value());
        EXPECT_NE(AppLog::systemSummary().find(" (?) \u00b7 "), std::string::npos) << AppLog::systemSummary();
    } else {
        EXPECT_EQ(parts.buildNumber, configured);
    }
}
