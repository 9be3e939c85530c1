// The deck shows the delay's controls in a plain row where its delay band goes: the switch, the
// nudges, the metrics line and a button that opens the delay popover.
#include <gtest/gtest.h>

#include <QTest>

#include "ViewTestSupport.h"
#include "ui/deck/DeckSurface.h"
#include "ui/delay/DelayControlsRow.h"
#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/DelayNudges.h"
#include "ui/delay/DelayPopover.h"
#include "ui/delay/DelaySwitch.h"
#include "ui/kit/Popover.h"

namespace velmorant {
namespace {

TEST(DeckDelayRow, TheBandsPlaceShowsTheDelayControlsAndOpensThePopover) {
    test::FakeAppState model;
    DeckSurface::Options options;
    options.placeholderPictures = true;
    DeckSurface deck(*model, options);
    deck.resize(1600, 900);
    deck.show();

    BracketBand* band = deck.bracketBand();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->geometry(), deck.deckLayout().bracketBand.toRect());
    DelayControlsRow* row = band->delayControls();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->geometry(), band->rect());

    // Left to right inside the band, each shown and apart from the next.
    const QWidget* controls[] = {row->delaySwitch(), row->nudges(), row->metricsLine(), row->popoverButton()};
    int right = -1;
    for (const QWidget* control : controls) {
        EXPECT_TRUE(control->isVisibleTo(&deck)) << control->metaObject()->className();
        const QRect inBand(control->mapTo(band, QPoint(0, 0)), control->size());
        EXPECT_TRUE(band->rect().contains(inBand)) << control->metaObject()->className();
        EXPECT_GT(inBand.left(), right) << control->metaObject()->className();
        right = inBand.right();
    }
    EXPECT_GT(row->metricsLine()->width(), 200);
    EXPECT_EQ(row->delaySwitch()->isChecked(), model->settings().programDelayEnabled());

    // The button opens the popover through the kit's popover, anchored to it.
    EXPECT_EQ(row->popover(), nullptr);
    QTest::mouseClick(row->popoverButton(), Qt::LeftButton);
    DelayPopover* popover = row->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->QWidget::width(), DelayPopover::width);
    auto* frame = dynamic_cast<Popover*>(popover->window());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->anchor(), row->popoverButton());
    frame->close();
    EXPECT_EQ(row->popover(), nullptr);
}

}  // namespace
}  // namespace velmorant
