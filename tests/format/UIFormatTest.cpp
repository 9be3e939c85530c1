#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "format/NumberText.h"
#include "format/RecordingEstimateText.h"
#include "format/UIFormat.h"
#include "support/CommaDecimalLocale.h"

namespace velmorant {
namespace {

template <class In>
using Table = std::vector<std::pair<In, std::string>>;

TEST(UIFormat, ClockTable) {
    const Table<int64_t> table{{-5, "0:00"},        {7, "0:07"},        {61, "1:01"},        {3599, "59:59"},
                               {3600, "1:00:00"}, {3725, "1:02:05"}, {90000, "25:00:00"}};
    for (const auto& [n, text] : table) EXPECT_EQ(UIFormat::clock(n), text) << n;
}

TEST(UIFormat, DurationSwitchesToTheClockWhenTenthsReachAMinute) {
    const Table<double> table{{-2, "0.0 s"},  {0, "0.0 s"},  {2.34, "2.3 s"},       {10, "10.0 s"},
                              {59.94, "59.9 s"}, {59.96, "1:00"}, {75.4, "1:15"},     {75.5, "1:16"},
                              {3725.2, "1:02:05"}, {std::nan(""), "0.0 s"}};
    for (const auto& [x, text] : table) EXPECT_EQ(UIFormat::duration(x), text) << x;
}

TEST(UIFormat, SecondsKeepsWholeMinutesInMinutesAndRoundsHalvesAway) {
    const Table<double> table{{-5, "-5 s"},     {0, "0 s"},         {0.5, "0.5 s"},     {12.3456789, "12.3457 s"},
                              {59.5, "59.5 s"}, {60, "1 min"},      {90, "2 min"},      {100, "2 min"},
                              {150, "3 min"},   {3599, "60 min"},   {3600, "1 h"},      {3630, "61 min"},
                              {3660, "61 min"}, {5400, "90 min"},   {7200, "2 h"},      {1800, "30 min"},
                              {600, "10 min"}};
    for (const auto& [x, text] : table) EXPECT_EQ(UIFormat::seconds(x), text) << x;
}

TEST(UIFormat, DelayPrintsTheValueRoundedToTenths) {
    const Table<double> table{{-3, "0 s"},      {0.04, "0 s"},    {2.34, "2.3 s"}, {10, "10 s"},
                              {29.95, "30 s"},  {59.94, "59.9 s"}, {59.96, "1:00"}, {75.4, "1:15"},
                              {12, "12 s"},     {12.5, "12.5 s"},  {12.25, "12.3 s"}, {3600, "1:00:00"}};
    for (const auto& [x, text] : table) EXPECT_EQ(UIFormat::delay(x), text) << x;
}

TEST(UIFormat, SpokenDurationNamesUnitsInFullAndDropsZeroUnits) {
    const Table<double> table{{0, "0 seconds"},   {0.4, "0 seconds"},          {0.5, "1 second"},
                              {-3, "0 seconds"},  {1, "1 second"},             {5, "5 seconds"},
                              {90, "1 minute, 30 seconds"}, {3600, "1 hour"}, {3661, "1 hour, 1 minute, 1 second"},
                              {7205, "2 hours, 5 seconds"}};
    for (const auto& [x, text] : table) EXPECT_EQ(UIFormat::spokenDuration(x), text) << x;
}

TEST(UIFormat, StreamClockAlwaysShowsHoursAndRoundsDown) {
    const Table<double> table{{-3, "0:00:00"},      {5.9, "0:00:05"},     {59.999, "0:00:59"},
                              {3725.2, "1:02:05"}, {36000, "10:00:00"}};
    for (const auto& [x, text] : table) EXPECT_EQ(UIFormat::streamClock(x), text) << x;
}

TEST(UIFormat, NonFiniteAndHugeValuesGiveTheirDefinedText) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double x;
        const char* duration;
        const char* delay;
        const char* streamClock;
        const char* seconds;
        const char* spoken;
    };
    const std::vector<Row> table{
        {nan, "0.0 s", "0 s", "0:00:00", "nan s", "0 seconds"},
        {-inf, "0.0 s", "0 s", "0:00:00", "-inf s", "0 seconds"},
        {inf, "--:--", "--:--", "--:--", "inf min", nullptr},
        {-1e300, "0.0 s", "0 s", "0:00:00", "-1e+300 s", "0 seconds"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(UIFormat::duration(row.x), row.duration) << row.x;
        EXPECT_EQ(UIFormat::delay(row.x), row.delay) << row.x;
        EXPECT_EQ(UIFormat::streamClock(row.x), row.streamClock) << row.x;
        EXPECT_EQ(UIFormat::seconds(row.x), row.seconds) << row.x;
        if (row.spoken) {
            EXPECT_EQ(UIFormat::spokenDuration(row.x), row.spoken) << row.x;
        }
    }
    // Beyond the range of whole seconds: held at the maximum before any integer conversion.
    for (double x : {1e300, 9.3e18, 4.7e18}) {
        EXPECT_EQ(UIFormat::duration(x), UIFormat::clock(int64_t(1) << 62)) << x;
        EXPECT_EQ(UIFormat::delay(x), UIFormat::clock(int64_t(1) << 62)) << x;
        EXPECT_EQ(UIFormat::streamClock(x), UIFormat::clock(int64_t(1) << 62)) << x;
        EXPECT_EQ(UIFormat::spokenDuration(x), UIFormat::spokenDuration(inf)) << x;
        EXPECT_FALSE(UIFormat::seconds(x).empty());
        EXPECT_FALSE(RecordingEstimateText::hoursMinutes(x).empty());
    }
    EXPECT_EQ(UIFormat::clock(std::numeric_limits<int64_t>::min()), "0:00");
    EXPECT_FALSE(UIFormat::clock(std::numeric_limits<int64_t>::max()).empty());
    EXPECT_EQ(UIFormat::spokenDuration(inf).rfind("1281023894007607 hours", 0), 0u);
}

// "%g" through fmt must give what C's printf gives in the C locale for the texts of `seconds`.
TEST(UIFormat, GeneralNumbersMatchPrintf) {
    for (double x : {-5.0, 0.0, 0.5, 12.3456789, 59.5, 1.0, 1.5, 1e-7, 123456789.0, 0.1 + 0.2}) {
        if (x >= 60) continue;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g s", x);
        EXPECT_EQ(UIFormat::seconds(x), expected) << x;
    }
    for (double hours : {1.0, 2.0, 25.0, 1000001.0}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g h", hours);
        EXPECT_EQ(UIFormat::seconds(hours * 3600), expected) << hours;
    }
}

TEST(RecordingEstimateText, HoursMinutesCountWholeMinutes) {
    struct Row {
        double seconds;
        const char* shortText;
        const char* spoken;
    };
    const std::vector<Row> table{
        {-5, "under a minute", "less than a minute"},  {0, "under a minute", "less than a minute"},
        {59.9, "under a minute", "less than a minute"}, {60, "1 min", "1 minute"},
        {119.9, "1 min", "1 minute"},                   {120, "2 min", "2 minutes"},
        {1800, "30 min", "30 minutes"},                 {3599, "59 min", "59 minutes"},
        {3600, "1 h", "1 hour"},                        {3660, "1 h 1 min", "1 hour 1 minute"},
        {5400, "1 h 30 min", "1 hour 30 minutes"},      {7140, "1 h 59 min", "1 hour 59 minutes"},
        {7200, "2 h", "2 hours"},                       {7260, "2 h 1 min", "2 hours 1 minute"},
        {93900, "26 h 5 min", "26 hours 5 minutes"},    {std::nan(""), "under a minute", "less than a minute"}};
    for (const auto& row : table) {
        EXPECT_EQ(RecordingEstimateText::hoursMinutes(row.seconds), row.shortText) << row.seconds;
        EXPECT_EQ(RecordingEstimateText::spokenHoursMinutes(row.seconds), row.spoken) << row.seconds;
    }
}

TEST(UIFormat, FixedAndGeneralWriteAsCDoesInTheCLocale) {
    struct Row {
        double value;
        int decimals;
    };
    const std::vector<Row> table{{29.97002997, 2}, {29.97002997, 4}, {59.94, 1}, {0.5, 0}, {1.5, 0}, {2.5, 0},
                                 {-3.25, 1},       {1e20, 2},         {0, 3},     {123456.789, 1}};
    for (const Row& row : table) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*f", row.decimals, row.value);
        EXPECT_EQ(UIFormat::fixed(row.value, row.decimals), expected) << row.value << " " << row.decimals;
        std::snprintf(expected, sizeof expected, "%g", row.value);
        EXPECT_EQ(UIFormat::general(row.value), expected) << row.value;
    }
}

TEST(UIFormat, NumbersKeepTheirPointUnderACommaDecimalLocale) {
    test::CommaDecimalLocale comma;
    if (!comma.reason().empty()) GTEST_SKIP() << comma.reason();
    EXPECT_EQ(UIFormat::fixed(30000.0 / 1001.0, 2), "29.97");
    EXPECT_EQ(UIFormat::fixed(60000.0 / 1001.0, 4), "59.9401");
    EXPECT_EQ(UIFormat::general(2.5), "2.5");
    EXPECT_EQ(UIFormat::duration(12.34), "12.3 s");
    EXPECT_EQ(UIFormat::delay(2.34), "2.3 s");
    EXPECT_EQ(UIFormat::seconds(1.5), "1.5 s");
}

}  // namespace
}  // namespace velmorant
