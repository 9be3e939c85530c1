// The monitors' shared geometry and tally border: the 16:9 picture rectangle, the border's
// lines by state and accessibility setting, and the blend from one border to another.
#include "ui/stage/model/MonitorTally.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include <QColor>
#include <QRectF>

#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

// Checks the geometry and border lines that monitors draw from, as values and without painting.
// fit169() places the picture in its well, TallyStroke::lines() turns a tally and the
// accessibility settings into a list of lines, outermost first, and blended() mixes two such
// lists. The blend test feeds the output of lines() straight into blended(), so both must agree on
// the order of the lines.
TEST(MonitorFrame, PictureRectangleIsTheLargestCentred169) {
    struct Case {
        QRectF well;
        QRectF picture;
    } cases[] = {
        {{0, 0, 1920, 800}, {(1920 - 800 * 16.0 / 9) / 2, 0, 800 * 16.0 / 9, 800}},
        {{0, 0, 800, 800}, {0, 175, 800, 450}},
        {{0, 0, 1600, 900}, {0, 0, 1600, 900}},
        {{0, 0, 0, 800}, {0, 400, 0, 0}},
        {{0, 0, 800, 0}, {400, 0, 0, 0}},
        {{0, 0, -5, 100}, {-2.5, 50, 0, 0}},
    };
    // In an 800 square the width limits: 800 x 9 / 16 = 450 high, at y = (800 - 450) / 2 = 175. In
    // 1920x800 the height limits, giving 1422.2 wide at x = 248.9. A well with no area gives an
    // empty rectangle at its centre, so a width of -5 yields x = -2.5.
    for (const Case& c : cases) {
        const QRectF got = fit169(c.well);
        EXPECT_NEAR(got.x(), c.picture.x(), 1e-9) << c.well.width() << "x" << c.well.height();
        EXPECT_NEAR(got.y(), c.picture.y(), 1e-9);
        EXPECT_NEAR(got.width(), c.picture.width(), 1e-9);
        EXPECT_NEAR(got.height(), c.picture.height(), 1e-9);
    }
    EXPECT_NEAR(fit169({0, 0, 1920, 800}).width(), 1422.22, 0.01);
}

TEST(TallyStroke, WidthsColoursAndPatternsByStateAndContrast) {
    // The neutral border is white at low opacity; increased contrast raises the opacity from 0.12
    // to 0.35 and leaves the width at 1.
    QColor faint(Qt::white), clearer(Qt::white);
    faint.setAlphaF(0.12);
    clearer.setAlphaF(0.35);
    struct Case {
        MonitorTally tally;
        QColor color;
        double standard, increased;
    } cases[] = {
        {MonitorTally::neutral, faint, 1, 1},
        {MonitorTally::preview, Theme::program(), 1.5, 2},
        {MonitorTally::review, Theme::caution(), 1.5, 2},
        {MonitorTally::replay, Theme::replay(), 1.5, 2},
        {MonitorTally::onAir, Theme::onAir(), 3, 4},
        {MonitorTally::hold, Theme::caution(), 3, 4},
        {MonitorTally::emergency, Theme::onAir(), 3, 4},
    };
    for (const Case& c : cases) {
        for (bool increased : {false, true}) {
            // The arguments after the tally are the corner radius, increased contrast, and
            // differentiation without colour. With the last one off, even hold is solid.
            const auto lines = TallyStroke::lines(c.tally, 8, increased, false);
            // Stops here on an empty list, since the next checks read its first line.
            ASSERT_FALSE(lines.empty());
            QColor expected = c.color;
            // The table holds one colour per tally; neutral is the one whose colour depends on
            // contrast.
            if (c.tally == MonitorTally::neutral) expected = increased ? clearer : faint;
            EXPECT_EQ(lines[0].color, expected) << int(c.tally);
            EXPECT_EQ(lines[0].width, increased ? c.increased : c.standard) << int(c.tally);
            EXPECT_EQ(lines[0].radius, 8);
            EXPECT_TRUE(lines[0].dashes.empty()) << int(c.tally);
            EXPECT_EQ(lines.size(), c.tally == MonitorTally::emergency ? 2u : 1u);
        }
    }
    // Hold is dashed only when colour must not carry the meaning alone.
    EXPECT_EQ(TallyStroke::lines(MonitorTally::hold, 8, false, true)[0].dashes, (std::vector<double>{10, 6}));
    for (MonitorTally other : allMonitorTallies)
        if (other != MonitorTally::hold) EXPECT_TRUE(TallyStroke::lines(other, 8, false, true)[0].dashes.empty());

    // Emergency: an inner white line, inset by the outer width, with the radius reduced by it.
    const auto emergency = TallyStroke::lines(MonitorTally::emergency, 8, false, false);
    // The outer line is 3 wide, so the inner one starts 3 in and its radius is 8 - 3 = 5, which
    // keeps the two curves concentric.
    EXPECT_EQ(emergency[1].color, QColor(Qt::white));
    EXPECT_EQ(emergency[1].inset, 3);
    EXPECT_EQ(emergency[1].radius, 5);
    EXPECT_EQ(emergency[1].width, 1);
    // With increased contrast the outer line is 4 wide and the radius only 2; 2 - 4 would be
    // negative, so the inner radius stops at 0.
    const auto strong = TallyStroke::lines(MonitorTally::emergency, 2, true, false);
    EXPECT_EQ(strong[1].inset, 4);
    EXPECT_EQ(strong[1].radius, 0);
    EXPECT_EQ(strong[1].width, 1.5);
}

TEST(TallyStroke, ABlendRunsFromOneBorderToTheOtherAndFadesALineOnlyOneHas) {
    // Differentiation without colour is on here, so that hold brings dashes into the blend.
    const auto lines = [](MonitorTally tally) { return TallyStroke::lines(tally, 8, false, true); };
    const auto neutral = lines(MonitorTally::neutral), onAir = lines(MonitorTally::onAir),
               hold = lines(MonitorTally::hold), emergency = lines(MonitorTally::emergency);
    // Fractions outside 0 to 1 are held at the ends, so -1 gives the first border and 2 the
    // second, exactly.
    EXPECT_EQ(TallyStroke::blended(neutral, onAir, 0), neutral);
    EXPECT_EQ(TallyStroke::blended(neutral, onAir, 1), onAir);
    EXPECT_EQ(TallyStroke::blended(neutral, onAir, -1), neutral);
    EXPECT_EQ(TallyStroke::blended(neutral, onAir, 2), onAir);

    const auto half = TallyStroke::blended(neutral, onAir, 0.5);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_DOUBLE_EQ(half[0].width, 2);  // 1 → 3
    const QColor from = neutral[0].color, to = onAir[0].color;
    EXPECT_NEAR(half[0].color.redF(), (from.redF() + to.redF()) / 2, 0.01);
    EXPECT_NEAR(half[0].color.alphaF(), (from.alphaF() + to.alphaF()) / 2, 0.01);

    // On air to emergency: the inner white line fades in; back again it fades out.
    ASSERT_EQ(emergency.size(), 2u);
    // Both directions use 0.25: fading in, the inner line has a quarter of its opacity, and fading
    // out it still has 1 - 0.25 = 0.75. Its inset stays at its full value, so the line fades in
    // place and does not slide.
    for (const auto& [a, b, innerAlpha] : {std::tuple{onAir, emergency, 0.25}, std::tuple{emergency, onAir, 0.75}}) {
        const auto blend = TallyStroke::blended(a, b, 0.25);
        ASSERT_EQ(blend.size(), 2u);
        EXPECT_NEAR(blend[1].color.alphaF(), innerAlpha, 0.01);
        EXPECT_DOUBLE_EQ(blend[1].inset, emergency[1].inset);
    }

    // The dashes of a held border (differentiate without colour) switch half way.
    ASSERT_FALSE(hold[0].dashes.empty());
    // A dash pattern is taken whole from one side: at 0.4 still the solid border's, at 0.6 hold's
    // 10 and 6.
    EXPECT_TRUE(TallyStroke::blended(onAir, hold, 0.4)[0].dashes.empty());
    EXPECT_EQ(TallyStroke::blended(onAir, hold, 0.6)[0].dashes, hold[0].dashes);
}

}  // namespace
}  // namespace velmorant
