#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/Json.h"
#include "support/TestSupport.h"

using namespace velmorant;
using nlohmann::json;

TEST(Json, StrictDecodingRejectsWrongTypesRangesAndMissingKeys) {
    json j = json::parse(R"({"i": 5, "f": 5.0, "big": 3000000000, "s": "x", "b": true, "huge": 18446744073709551615})");
    EXPECT_EQ(Json::int64At(j, "i"), 5);
    EXPECT_EQ(Json::int32At(j, "i"), 5);
    EXPECT_THROW(Json::int64At(j, "f"), JsonDecodeError);   // a float is not an integer
    EXPECT_THROW(Json::int32At(j, "big"), JsonDecodeError); // outside 32 bits
    EXPECT_EQ(Json::int64At(j, "big"), 3000000000);
    EXPECT_THROW(Json::int64At(j, "huge"), JsonDecodeError);
    EXPECT_THROW(Json::int64At(j, "missing"), JsonDecodeError);
    EXPECT_THROW(Json::stringAt(j, "i"), JsonDecodeError);
    EXPECT_THROW(Json::boolAt(j, "s"), JsonDecodeError);
    EXPECT_EQ(Json::optionalInt64At(j, "missing"), std::nullopt);
    EXPECT_THROW(Json::int64At(json::array(), "i"), JsonDecodeError);
}

TEST(Json, DatesAreWholeSecondsInUtc) {
    auto d = Json::parseDate("2025-03-01T18:30:05Z");
    ASSERT_TRUE(d);
    EXPECT_EQ(Json::formatDate(*d), "2025-03-01T18:30:05Z");
    EXPECT_EQ(Json::formatDate(*d + std::chrono::milliseconds(250)), "2025-03-01T18:30:05Z");
    EXPECT_EQ(Json::formatDateMillis(*d + std::chrono::milliseconds(789)), "2025-03-01T18:30:05.789Z");
    for (auto bad : {"2025-03-01T18:30:05.250Z", "2025-03-01 18:30:05Z", "2025-02-30T00:00:00Z", "2025-03-01T18:30:05+01:00", ""})
        EXPECT_FALSE(Json::parseDate(bad).has_value()) << bad;
}

TEST(Json, DatesOutsideWhatADateHoldsAreRefusedAsDecodingErrors) {
    using namespace std::chrono;
    // Date counts nanoseconds in 64 bits: 1677-09-21T00:12:43.145224192Z … 2262-04-11T23:47:16.854775807Z.
    EXPECT_EQ(Json::parseDate("2262-04-11T23:47:16Z")->time_since_epoch(), seconds(9'223'372'036));
    EXPECT_EQ(Json::parseDate("1677-09-21T00:12:44Z")->time_since_epoch(), seconds(-9'223'372'036));
    for (auto outside : {"2262-04-11T23:47:17Z", "2262-04-12T00:00:00Z", "1677-09-21T00:12:43Z", "1677-09-21T00:00:00Z",
                         "4050-03-01T18:30:05Z", "9999-12-31T23:59:59Z", "0000-01-01T00:00:00Z"}) {
        EXPECT_FALSE(Json::parseDate(outside).has_value()) << outside;
        // Well-formed, so the calendar reading still has it; only the Date refuses it.
        EXPECT_TRUE(Json::parseDateSeconds(outside).has_value()) << outside;
        try {
            Json::dateAt(nlohmann::json{{"startDate", outside}}, "startDate");
            ADD_FAILURE() << outside;
        } catch (const JsonDecodeError& e) {
            EXPECT_NE(std::string(e.what()).find("\"startDate\": date outside"), std::string::npos) << e.what();
        }
    }
    auto last = *Json::parseDateSeconds("2262-04-11T23:47:16Z");
    EXPECT_EQ(Json::dateFromSeconds(last, 854'775'807ns), Date::max());
    EXPECT_FALSE(Json::dateFromSeconds(last, 854'775'808ns));
    EXPECT_FALSE(Json::dateFromSeconds(last + 1s));
    auto first = *Json::parseDateSeconds("1677-09-21T00:12:44Z");
    EXPECT_TRUE(Json::dateFromSeconds(first));
    EXPECT_FALSE(Json::dateFromSeconds(first - 1s, 999'999'999ns));
    EXPECT_FALSE(Json::dateFromSeconds(first, -1ns));
    EXPECT_FALSE(Json::dateFromSeconds(first, 1s));
    // What is read is written back the same.
    EXPECT_EQ(Json::formatDate(*Json::parseDate("2262-04-11T23:47:16Z")), "2262-04-11T23:47:16Z");
    EXPECT_EQ(Json::formatDate(*Json::parseDate("1677-09-21T00:12:44Z")), "1677-09-21T00:12:44Z");
}

TEST(Json, AtomicReplaceLeavesTheOldOrTheNewFileNeverAPartialOne) {
    test::TemporaryFolder dir;
    auto path = dir.path() / "index.json";
    std::string big(1 << 20, 'x');
    json a = {{"v", "old"}}, b = {{"v", big}};
    writeJsonAtomically(path, a);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            try {
                auto j = Json::readFile(path);
                auto v = j.at("v").get<std::string>();
                if (v != "old" && v != big) bad++;
            } catch (...) {
                bad++;
            }
        }
    });
    for (int i = 0; i < 20; ++i) writeJsonAtomically(path, i % 2 ? a : b);
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "index.json.tmp"));
    EXPECT_EQ(Json::pretty(json{{"b", 1}, {"a", 2}}), "{\n  \"a\": 2,\n  \"b\": 1\n}\n");
    // A folder that does not exist: an error, and nothing else touched.
    EXPECT_THROW(writeJsonAtomically(dir.path() / "missing" / "x.json", a), std::filesystem::filesystem_error);
}

// A temporary file whose flush fails (here it leads to a device that cannot be synced) is
// closed as well as removed: the failure leaves no open file behind.
TEST(Json, AFailedFlushClosesTheTemporaryFile) {
    test::TemporaryFolder dir;
    const auto path = dir.path() / "index.json";
    std::filesystem::create_symlink("/dev/null", dir.path() / "index.json.tmp");
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const auto before = openFiles();
    EXPECT_THROW(writeJsonAtomically(path, nlohmann::json{{"a", 1}}), std::filesystem::filesystem_error);
    EXPECT_EQ(openFiles(), before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "index.json.tmp")));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Json, ReadFileReportsMalformedContent) {
    test::TemporaryFolder dir;
    std::ofstream(dir.path() / "bad.json") << "{\"a\": ";
    std::filesystem::create_directory(dir.path() / "folder.json");
    struct Case { const char* name; const char* error; };
    for (const auto& c : {Case{"bad.json", "bad.json is not valid JSON: "},
                          Case{"none.json", "none.json cannot be read: No such file or directory"},
                          Case{"folder.json", "folder.json cannot be read: Is a directory"}}) {
        try {
            Json::readFile(dir.path() / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const JsonDecodeError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << e.what();
        }
    }
}
