#include <gtest/gtest.h>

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
    };
    for (const Row& row : table) EXPECT_EQ(RecordingEstimateText::detail(row.parts), row.line);
}

}  // namespace
}  // namespace velmorant
