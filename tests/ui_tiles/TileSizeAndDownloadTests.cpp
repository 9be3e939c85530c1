// The size menu, and the download tile's face and corner button.
#include <gtest/gtest.h>

#include <optional>

#include <QAccessible>
#include <QAccessibleInterface>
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

// Regular stands for an automatic height stored as 0, so choosing it writes 0 and does not remove
// the key. The checks after the loop cover writing: a new choice replaces the stored height, the
// checked one leaves it alone.
TEST(InputTileSizes, MenuChecksTheMatchingSizeAndWritesOnlyANewChoice) {
    struct Case {
        std::optional<double> stored;
        QStringList menu;
    };
    // A missing key, 0 and a negative height all check Regular. 100 matches none of the sizes, so
    // nothing is checked instead of the nearest one.
    const Case cases[] = {
        {std::nullopt, {"Compact", "Regular ✓", "Large"}}, {0.0, {"Compact", "Regular ✓", "Large"}},
        {-3.0, {"Compact", "Regular ✓", "Large"}},         {58.0, {"Compact ✓", "Regular", "Large"}},
        {120.0, {"Compact", "Regular", "Large ✓"}},         {100.0, {"Compact", "Regular", "Large"}},
    };
    for (const auto& c : cases) {
        // A fresh store per case keeps the key truly absent for the first row.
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
    // The second menu has to be filled while 120 is stored, because that is what makes Large its
    // checked entry.
    store.set(InputTileSizes::heightKey, 120.0);
    QMenu again;
    InputTileSizes::fillMenu(again, store);
    store.set(InputTileSizes::heightKey, 121.0);  // marks whether the next choice writes
    test::actionNamed(again, "Large")->trigger();
    EXPECT_EQ(store.object(InputTileSizes::heightKey), nlohmann::json(121.0)) << "re-choosing the checked size writes nothing";
    EXPECT_EQ(InputTileSizes::fromRawValue("large"), InputTileSize::large);
    // Raw values are matched with their case, and an unknown one gives no size instead of a
    // default.
    EXPECT_EQ(InputTileSizes::fromRawValue("Large"), std::nullopt);
}

using test::job;

TEST(YouTubeDownloadTile, CornerButtonClearsWithoutOpeningTheSheetAndTheWidthFollowsTheDeck) {
    int opened = 0, cleared = 0;
    YouTubeInputDownloadTile tile({[&opened] { ++opened; }, [&cleared] { ++cleared; }});
    tile.setJob(job(0.5));
    // No layout holds the tile here, so the test gives it its own size before showing it.
    tile.resize(tile.sizeHint());
    tile.show();
    EXPECT_EQ(tile.width(), 124);
    // The button is a child of the tile. The zero count for opened shows that its click does not
    // also count as a click on the tile.
    QTest::mouseClick(tile.cornerButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(opened, 0);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, {20, 40});
    EXPECT_EQ(opened, 1);
    tile.setCompact(true);
    // The width is read right after the switch, with no resize from the test, so setCompact itself
    // has to apply the new width.
    EXPECT_EQ(tile.width(), 96);

    YouTubeImportJob adding = job(1);
    adding.isAdding = true;
    tile.setJob(adding);
    // isVisible is also false for a child of a hidden window, so this check means something only
    // because the tile was shown above.
    EXPECT_FALSE(tile.cornerButton()->isVisible());
}

TEST(YouTubeDownloadTile, AssistiveToolsReadItsProgressOrFailureAsItsValueAndReachItsCornerButton) {
    int opened = 0;
    YouTubeInputDownloadTile tile({[&opened] { ++opened; }, [] {}});
    tile.resize(tile.sizeHint());
    tile.show();
    YouTubeImportJob failed = job(0.3);
    failed.failure = "The video is private";
    struct Case {
        YouTubeImportJob job;
        const char* label;
        const char* value;
    };
    // Progress is given in whole percent, so 0.424 reads as 42. A failure replaces both label and
    // value, although that job still carries a progress of 0.3.
    const std::vector<Case> cases{{job(0), "YouTube video downloading", "0 percent"},
                                  {job(0.424), "YouTube video downloading", "42 percent"},
                                  {failed, "YouTube video couldn't be added", "The video is private"}};
    for (const auto& c : cases) {
        tile.setJob(c.job);
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&tile);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->role(), QAccessible::Button);
        EXPECT_EQ(a11y->text(QAccessible::Name).toStdString(), c.label);
        EXPECT_EQ(a11y->text(QAccessible::Value).toStdString(), c.value);
        // It contains its children: the corner button is an element of its own.
        EXPECT_EQ(a11y->childCount(), 1);
    }
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&tile);
    // The press goes through the accessibility interface, without a mouse event, and must reach
    // the same callback as a click.
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace velmorant
