#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ui/deck/DeckPlaceholders.h"
#include "ui/editpoints/ClipPointsGroup.h"
#include "ui/editpoints/EditPointsGroup.h"

namespace velmorant {
namespace {

TEST(CommandStrip, holdsTheGroupsInARowAndOwnsWhetherTheHistoryShows) {
    test::FakeAppState model;
    CommandStrip strip(*model);
    strip.resize(1400, strip.sizeHint().height());
    strip.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(strip.editPoints() && strip.clipPoints() && strip.markButton());
    EXPECT_LT(strip.editPoints()->geometry().right(), strip.clipPoints()->geometry().left());
    EXPECT_LT(strip.clipPoints()->geometry().right(), strip.markButton()->geometry().left());
    // Every group fits the strip's height, badges' room included.
    for (QWidget* group : {static_cast<QWidget*>(strip.editPoints()), static_cast<QWidget*>(strip.clipPoints())})
        EXPECT_LE(group->height(), strip.height());

    strip.editPoints()->setShowsHistory(true);
    EXPECT_TRUE(strip.showsHistory());
    ASSERT_TRUE(strip.editPoints()->historyPopup());
    strip.editPoints()->historyPopup()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip.showsHistory());
}

}  // namespace
}  // namespace velmorant
