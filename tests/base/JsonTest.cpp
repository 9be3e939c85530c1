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
