// The size menu, and the download tile's face and corner button.
#include <gtest/gtest.h>

#include <optional>

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "DownloadJobs.h"
#include "MenuOutline.h"
#include "ViewTestSupport.h"
#include "settings/DefaultsStore.h"
#include "ui/tiles/InputTileSizeMenu.h"
#include "ui/tiles/model/InputTileSize.h"
#include "ui/tiles/YouTubeInputDownloadTile.h"

namespace velmorant {
namespace {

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

using test::job;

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
