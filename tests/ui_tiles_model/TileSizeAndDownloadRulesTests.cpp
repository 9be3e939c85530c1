// The bar's height and tile widths, and the download tile's texts.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "DownloadJobs.h"
#include "app/YouTubeImportJob.h"
#include "ui/tiles/model/InputTileSize.h"
#include "ui/tiles/model/YouTubeDownloadTileRules.h"

namespace velmorant {
namespace {

using test::job;

TEST(InputTileSizes, BarHeightAndTileWidth) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double stored;
        bool compact;
        double height, maxWidth;
    };
    const Case cases[] = {
        {30, false, 58, 128},   {250, false, 200, 356}, {100, false, 100, 178}, {-5, false, 72, 128},
        {-5, true, 58, 128},    {0, false, 72, 128},    {120, false, 120, 213}, {200, true, 200, 356},
        {nan, false, 72, 128},  {inf, false, 72, 128},  {-inf, true, 58, 128},
    };
    for (const auto& c : cases) {
        const double h = InputTileSizes::barHeight(c.stored, c.compact);
        EXPECT_EQ(h, c.height) << c.stored << (c.compact ? " compact" : "");
        EXPECT_EQ(InputTileSizes::maxTileWidth(h), c.maxWidth) << c.stored;
    }
}

TEST(YouTubeDownloadTile, StatusAndPercentStayWithinTheirRange) {
    using namespace YouTubeDownloadTileRules;
    struct Case {
        double fraction;
        std::string status, value;
    };
    const Case cases[] = {
        {0, "Starting…", "0 percent"},
        {0.424, "Downloading 42%", "42 percent"},
        {0.426, "Downloading 43%", "43 percent"},
        {0.005, "Downloading 1%", "1 percent"},
        {1, "Downloading 100%", "100 percent"},
        {1.7, "Downloading 100%", "100 percent"},
        {-0.2, "Starting…", "0 percent"},
        {std::numeric_limits<double>::quiet_NaN(), "Starting…", "0 percent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status(job(c.fraction)), c.status) << c.fraction;
        EXPECT_EQ(accessibilityValue(job(c.fraction)), c.value) << c.fraction;
    }
    YouTubeImportJob adding = job(0.3);
    adding.isAdding = true;
    EXPECT_EQ(status(adding), "Adding…");
    EXPECT_FALSE(showsCornerButton(adding));
    EXPECT_TRUE(showsCornerButton(job(0.3)));
    EXPECT_EQ(cornerHelp(job(0.3)), "Cancel Download. Stops it and removes the partial files.");
    EXPECT_EQ(help(job(0.3)), "Downloading a YouTube video. It joins the switcher when it's ready.");

    YouTubeImportJob failed = job(0.3);
    failed.failure = "The video is private";
    EXPECT_TRUE(showsCornerButton(failed));
    EXPECT_EQ(cornerLabel(failed), "Dismiss");
    EXPECT_EQ(help(failed), "The video is private");
    EXPECT_EQ(accessibilityLabel(failed), "YouTube video couldn't be added");
    EXPECT_EQ(accessibilityValue(failed), "The video is private");
}

}  // namespace
}  // namespace velmorant
