// The bar's height and tile widths, the size menu, and the download tile's texts and face.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "MenuOutline.h"
#include "ViewTestSupport.h"
#include "settings/DefaultsStore.h"
#include "ui/tiles/InputTileSizeMenu.h"
#include "ui/tiles/model/InputTileSize.h"
#include "ui/tiles/YouTubeInputDownloadTile.h"

namespace velmorant {
namespace {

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

TEST(InputTileSizes, MenuChecksTheMatchingSizeAndWritesOnlyANewChoice) {
    struct Case {
        std::optional<double> stored;
        QStringList menu;
    };
    const Case cases[] = {
        {std::nullopt, {"Compact", "Regular ✓", "Large"}}, {0.0, {"Compact", "Regular ✓", "Large"}},
        {-3.0, {"Compact", "Regular ✓", "Large"}},         {58.0, {"Compact ✓", "Regular", "Large"}},
        {120.0, {"Compact", "Regular", "Large ✓"}},         {100.0, {"Compact", "Regular", "Large"}},
    };
    for (const auto& c : cases) {
        InMemoryDefaultsStore store;
        if (c.stored) store.set(InputTileSizes::heightKey, *c.stored);
        QMenu menu;
        InputTileSizes::fillMenu(menu, store);
        EXPECT_EQ(test::outline(menu), c.menu) << c.stored.value_or(-1);
    }

    InMemoryDefaultsStore store;
    store.set(InputTileSizes::heightKey, 100.0);
    QMenu menu;
    InputTileSizes::fillMenu(menu, store);
    test::actionNamed(menu, "Regular")->trigger();
    EXPECT_EQ(store.object(InputTileSizes::heightKey), nlohmann::json(0.0)) << "Regular returns to automatic";
    store.set(InputTileSizes::heightKey, 120.0);
    QMenu again;
    InputTileSizes::fillMenu(again, store);
    store.set(InputTileSizes::heightKey, 121.0);  // marks whether the next choice writes
    test::actionNamed(again, "Large")->trigger();
    EXPECT_EQ(store.object(InputTileSizes::heightKey), nlohmann::json(121.0)) << "re-choosing the checked size writes nothing";
    EXPECT_EQ(InputTileSizes::fromRawValue("large"), InputTileSize::large);
    EXPECT_EQ(InputTileSizes::fromRawValue("Large"), std::nullopt);
}

YouTubeImportJob job(double fraction) {
    YouTubeImportJob j;
    j.fraction = fraction;
    j.asInput = true;
    return j;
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

TEST(YouTubeDownloadTile, CornerButtonClearsWithoutOpeningTheSheetAndTheWidthFollowsTheDeck) {
    int opened = 0, cleared = 0;
    YouTubeInputDownloadTile tile({[&opened] { ++opened; }, [&cleared] { ++cleared; }});
    tile.setJob(job(0.5));
    tile.resize(tile.sizeHint());
    tile.show();
    EXPECT_EQ(tile.width(), 124);
    QTest::mouseClick(tile.cornerButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(opened, 0);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, {20, 40});
    EXPECT_EQ(opened, 1);
    tile.setCompact(true);
    EXPECT_EQ(tile.width(), 96);

    YouTubeImportJob adding = job(1);
    adding.isAdding = true;
    tile.setJob(adding);
    EXPECT_FALSE(tile.cornerButton()->isVisible());
}

}  // namespace
}  // namespace velmorant
