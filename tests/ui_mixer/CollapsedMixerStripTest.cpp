// A collapsed strip: every way of expanding it calls back once, its texts name the strip, and
// its meter maps levels on the −60…0 dBFS scale and reads empty without a source.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/CollapsedMixerStrip.h"
#include "ui/mixer/model/MixerMeterRules.h"

using namespace velmorant;

namespace {

TEST(CollapsedMixerStripTest, ExpandsByDoubleClickAnywhereOrItsOnlyMenuItem) {
    int expanded = 0;
    // The strip takes its content, a source for the meter and the expand callback. This source
    // returns a default reading, which stands for silence.
    CollapsedMixerStrip strip({"M", "Master", std::nullopt, true}, [] { return StereoMeter::Reading{}; },
                              [&] { ++expanded; });
    strip.resize(CollapsedMixerStrip::stripWidth, 200);
    // The point is near the left edge and the bottom, so the whole strip must take the
    // double-click and not just its label or meter.
    QTest::mouseDClick(&strip, Qt::LeftButton, {}, {2, 190});  // where nothing is drawn
    EXPECT_EQ(expanded, 1);
    QMenu* menu = strip.contextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Expand Strip");
    menu->actions()[0]->trigger();
    EXPECT_EQ(expanded, 2);

    EXPECT_EQ(strip.width(), 28);
    EXPECT_EQ(strip.toolTip(), "Master (collapsed). Double-click to expand.");
    EXPECT_EQ(strip.accessibleName(), "Master, collapsed");
    // The content is replaced as a whole. Only the last field differs, and it must reach the meter
    // as its heard flag.
    strip.setContent({"M", "Master", std::nullopt, false});
    EXPECT_FALSE(strip.meter()->heard()) << "a muted Program draws in the unheard colours";
}

TEST(CollapsedMixerStripTest, MeterScaleAndSilence) {
    // An amplitude of 0.1 is -20 dBFS, and (-20 + 60) / 60 is two thirds. 0.001 is exactly the -60
    // floor. Zero has no logarithm, so it needs its own way to the empty end.
    struct Case {
        double amplitude;
        double fraction;
    } cases[] = {{1.0, 1.0}, {0.001, 0.0}, {0.1, 2.0 / 3}, {0, 0}};
    for (const auto& c : cases) EXPECT_NEAR(MixerMeterRules::fraction(c.amplitude), c.fraction, 1e-9) << c.amplitude;

    CollapsedMixerStrip strip({"1", "Cam", Theme::program(), true}, [] { return StereoMeter::Reading{}; }, [] {});
    strip.meter()->refreshTick();
    EXPECT_EQ(strip.meter()->accessibleValueText().toStdString(), "\u2212\u221E");
    EXPECT_EQ(strip.content().tally, Theme::program());
}

TEST(CollapsedMixerStripTest, TheTallyCapsuleIsRaisedThreePointsOverTheLabel) {
    CollapsedMixerStrip strip({"1", "Cam", Theme::program(), true}, [] { return StereoMeter::Reading{}; }, [] {});
    strip.resize(CollapsedMixerStrip::stripWidth, 200);
    const QImage picture = strip.grab().toImage();
    const auto isTally = [&](int y) {
        // Probes the middle column. The rows are image pixels, which equal points only at a device
        // pixel ratio of 1.
        const QColor c = picture.pixelColor(CollapsedMixerStrip::stripWidth / 2, y);
        const QColor t = Theme::program();
        // A difference of 2 per channel is allowed, so small rounding in the drawing does not
        // count as another colour.
        return std::abs(c.red() - t.red()) <= 2 && std::abs(c.green() - t.green()) <= 2 &&
               std::abs(c.blue() - t.blue()) <= 2;
    };
    // The label's frame starts below the 6-point padding; the capsule covers 3…6.
    EXPECT_TRUE(isTally(4));
    EXPECT_FALSE(isTally(7));
}

}  // namespace
