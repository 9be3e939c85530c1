#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "format/RecordingEstimateText.h"

namespace velmorant {
namespace {

TEST(RecordingEstimateText, TimeLeftAndSpokenHeadline) {
    struct Row {
        std::optional<double> secondsLeft;
        int64_t shortfall;
        const char* shown;
        const char* spoken;
    };
    const std::vector<Row> table{
        {std::nullopt, 0, "Records without filling the drive", "Records without filling the drive"},
        {1800, 0, "30 min left", "About 30 minutes of recording"},
        {5400, 0, "1 h 30 min left", "About 1 hour 30 minutes of recording"},
        {7200, 0, "2 h left", "About 2 hours of recording"},
        {30, 0, "under a minute left", "Less than a minute of recording"},
        // No room: the shortfall, rounded up to a tenth below 10 units and to a whole unit above.
        {0, 1'234'567'890, "Not enough space", "Not enough space: free 1.3 GB more"},
        {0, 2'000'000'000, "Not enough space", "Not enough space: free 2 GB more"},
        {-3, 45'200'000'000, "Not enough space", "Not enough space: free 46 GB more"},
        {0, 999, "Not enough space", "Not enough space: free 999 bytes more"},
        // Nothing missing (the minimum is met, the drive is merely full): a gigabyte is asked for.
        {0, 0, "Not enough space", "Not enough space: free 1 GB more"},
    };
    for (const Row& row : table) {
        EXPECT_EQ(RecordingEstimateText::timeLeft(row.secondsLeft), row.shown) << row.secondsLeft.value_or(-1);
        EXPECT_EQ(RecordingEstimateText::spokenHeadline(row.secondsLeft, row.shortfall), row.spoken)
            << row.secondsLeft.value_or(-1) << " " << row.shortfall;
    }
}

TEST(RecordingEstimateText, FiguresOfNonFiniteAndHugeDurations) {
    struct Row {
        double seconds;
        const char* shortText;
        const char* spoken;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Row> table{
        // Not a number reads as nothing; the infinities and absurd lengths are clamped before
        // any conversion to an integer.
        {std::nan(""), "under a minute", "less than a minute"},
        {-inf, "under a minute", "less than a minute"},
        {inf, "16666666666666 h 40 min", "16666666666666 hours 40 minutes"},
        {1e300, "16666666666666 h 40 min", "16666666666666 hours 40 minutes"},
        {double(std::numeric_limits<int64_t>::max()), "16666666666666 h 40 min", "16666666666666 hours 40 minutes"},
        {double(std::numeric_limits<int64_t>::min()), "under a minute", "less than a minute"},
    };
    for (const Row& row : table) {
        EXPECT_EQ(RecordingEstimateText::hoursMinutes(row.seconds), row.shortText) << row.seconds;
        EXPECT_EQ(RecordingEstimateText::spokenHoursMinutes(row.seconds), row.spoken) << row.seconds;
    }
}

TEST(RecordingEstimateText, RoundsByteCountsUpToACoarseStep) {
    struct Row {
        int64_t bytes;
        int64_t rounded;
    };
    const std::vector<Row> table{
        {-7, 0},
        {0, 0},
        {999, 999},
        {1000, 1000},
        {1001, 1100},
        {9999, 10'000},
        {12'345, 13'000},
        {999'999, 1'000'000},
        {1'234'567'890, 1'300'000'000},
        {23'456'789'012, 24'000'000'000},
        {std::numeric_limits<int64_t>::min(), 0},
        // Rounding up from the top of the range would leave it: the result is clamped.
        {std::numeric_limits<int64_t>::max(), RecordingEstimateText::largestRoundedUp},
        {8'999'999'999'999'999'999, RecordingEstimateText::largestRoundedUp},
    };
    for (const Row& row : table) EXPECT_EQ(RecordingEstimateText::roundedUp(row.bytes), row.rounded) << row.bytes;
}

TEST(RecordingEstimateText, HeadlinesAndTimeLeft) {
    struct Row {
        std::optional<double> secondsLeft;
        int64_t shortfall;
        const char* headline;
        const char* spoken;
        const char* timeLeft;
    };
    const std::vector<Row> table{
        {std::nullopt, 0, "Records without filling the drive", "Records without filling the drive",
         "Records without filling the drive"},
        {0, 1'234'567'890, "Not enough space: free 1.3 GB more", "Not enough space: free 1.3 GB more",
         "Not enough space"},
        {30, 0, "Less than a minute of recording", "Less than a minute of recording", "under a minute left"},
        {7500, 0, "About 2 h 5 min of recording", "About 2 hours 5 minutes of recording", "2 h 5 min left"},
        {60, 0, "About 1 min of recording", "About 1 minute of recording", "1 min left"},
        {59.99, 0, "Less than a minute of recording", "Less than a minute of recording", "under a minute left"},
        {0, 0, "Not enough space: free 1 GB more", "Not enough space: free 1 GB more", "Not enough space"},
        {std::nan(""), 0, "Not enough space: free 1 GB more", "Not enough space: free 1 GB more", "Not enough space"},
        {1e300, 0, "About 16666666666666 h 40 min of recording", "About 16666666666666 hours 40 minutes of recording",
         "16666666666666 h 40 min left"},
        {-1, std::numeric_limits<int64_t>::max(), "Not enough space: free 9000000 TB more",
         "Not enough space: free 9000000 TB more", "Not enough space"},
    };
    for (const Row& row : table) {
        const double shown = row.secondsLeft.value_or(-1);
        EXPECT_EQ(RecordingEstimateText::headline(row.secondsLeft, row.shortfall), row.headline) << shown;
        EXPECT_EQ(RecordingEstimateText::spokenHeadline(row.secondsLeft, row.shortfall), row.spoken) << shown;
        EXPECT_EQ(RecordingEstimateText::timeLeft(row.secondsLeft), row.timeLeft) << shown;
    }
}

TEST(RecordingEstimateText, DetailLineOfTheStudioDrive) {
    // ProRes 422 at 1080p59.94 writes about 18.4 MB a second.
    const RecordingEstimateText::DetailParts parts{"Studio SSD", 812'000'000'000, 10'000'000'000, 18'400'000, true,
                                                  "ProRes 422"};
    EXPECT_EQ(RecordingEstimateText::detail(parts),
              "Studio SSD \u00b7 812 GB free \u00b7 10 GB kept free \u00b7 ProRes 422 uses about 66 GB per hour, and "
              "Program.mov another 66 GB per hour");
    const double inf = std::numeric_limits<double>::infinity();
    for (double rate : {std::nan(""), -inf}) {
        const RecordingEstimateText::DetailParts odd{"", 0, 0, rate, false, "ProRes 422"};
        EXPECT_EQ(RecordingEstimateText::detail(odd), "0 bytes free \u00b7 ProRes 422 uses about 0 bytes per hour");
    }
}

TEST(RecordingEstimateText, DetailJoinsWhatIsKnown) {
    using Parts = RecordingEstimateText::DetailParts;
    struct Row {
        Parts parts;
        const char* line;
    };
    const std::vector<Row> table{
        {{"Media SSD", 412'000'000'000, 10'000'000'000, 100'000'000, false, "ProRes 422"},
         "Media SSD \u00b7 412 GB free \u00b7 10 GB kept free \u00b7 ProRes 422 uses about 360 GB per hour"},
        // No drive name, no minimum; Program recorded beside the inputs.
        {{"\u2014", 5'500'000'000, 0, 1'000'000, true, "H.264 (all-intra)"},
         "5.5 GB free \u00b7 H.264 (all-intra) uses about 3.6 GB per hour, and Program.mov another 3.6 GB per hour"},
        {{"", 0, 0, -5, false, "HEVC (all-intra)"}, "0 bytes free \u00b7 HEVC (all-intra) uses about 0 bytes per hour"},
        // Inputs recorded on their own and a measured Program: the codec's hour is its own part.
        {{"Media SSD", 412'000'000'000, 10'000'000'000, 3'000'000, true, "ProRes 422 Proxy", 1'000'000, 1'500'000},
         "Media SSD \u00b7 412 GB free \u00b7 10 GB kept free \u00b7 ProRes 422 Proxy uses about 7.2 GB per hour, the "
         "inputs recorded on their own another 3.6 GB per hour, and Program.mov another 5.4 GB per hour"},
    };
    for (const Row& row : table) EXPECT_EQ(RecordingEstimateText::detail(row.parts), row.line);
}

}  // namespace
}  // namespace velmorant
