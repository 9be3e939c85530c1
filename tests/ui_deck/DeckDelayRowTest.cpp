// The deck places the delay band: the switch, the figure, the nudges, the metrics line and the
// set-delay button inside it, and the popover hanging from the band's centre row.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "settings/AppSettings.h"
#include "ui/deck/DeckSurface.h"
#include "ui/delay/BandLeaf.h"
#include "ui/delay/BracketBand.h"
#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/DelayNudges.h"
#include "ui/delay/DelayPopover.h"
#include "ui/delay/DelaySwitch.h"
#include "ui/kit/Popover.h"

namespace velmorant {
namespace {

TEST(DeckDelayRow, TheDeckPlacesTheBandWithTheDelayControlsAndItsPopover) {
    test::FakeAppState model;
    model->settings().programDelayEnabled.set(true);
    DeckSurface::Options options;
    options.placeholderPictures = true;
    DeckSurface deck(*model, options);
    deck.resize(1600, 900);
    deck.show();

    BracketBand* band = deck.bracketBand();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->geometry(), deck.deckLayout().bracketBand.toRect());
    EXPECT_FALSE(band->compact());

    const QWidget* controls[] = {band->delaySwitch(), band->figure(), band->setDelayButton(), band->nudges()};
    int right = -1;
    for (const QWidget* control : controls) {
        EXPECT_TRUE(control->isVisibleTo(&deck)) << control->metaObject()->className();
        const QRect inBand(control->mapTo(band, QPoint(0, 0)), control->size());
        EXPECT_TRUE(band->rect().contains(inBand)) << control->metaObject()->className();
        EXPECT_GT(inBand.left(), right) << control->metaObject()->className();
        right = inBand.right();
    }
    EXPECT_EQ(band->delaySwitch()->isChecked(), model->settings().programDelayEnabled());

    EXPECT_EQ(band->popover(), nullptr);
    QTest::mouseClick(band->setDelayButton(), Qt::LeftButton);
    DelayPopover* popover = band->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->QWidget::width(), DelayPopover::width);
    auto* frame = dynamic_cast<Popover*>(popover->window());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->anchor(), band->centreAnchor());
    frame->close();
    EXPECT_EQ(band->popover(), nullptr);

    // A narrow deck is compact, and so is its band.
    deck.resize(1000, 900);
    EXPECT_TRUE(band->compact());
    EXPECT_EQ(band->geometry(), deck.deckLayout().bracketBand.toRect());
}

}  // namespace
}  // namespace velmorant
