// The meters as arithmetic: the level meter's bars and lamps, the panel's own bar and scale, the
// mixer meter's zones, bars and texts, and readings that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/mixer/model/LevelMeterLayout.h"
#include "ui/mixer/model/MixerMeterRules.h"

using namespace velmorant;

namespace {

constexpr float infLevel = std::numeric_limits<float>::infinity();
// std::nanf is not a constexpr function, so this one is const where the infinity above is
// constexpr.
const float nanLevel = std::nanf("");

// Builds a reading whose unnamed parts are silent at -90 dB and not clipped, so a row need state
// only what it tests. The order is peak, RMS, hold, clipped.
ChannelLevel level(float peak, float rms = -90, float hold = -90, bool clipped = false) {
    return {peak, rms, hold, clipped};
}

// Eight bars with seven gaps of 3 points in a width of 100 get (100 - 21) / 8 = 9.875 each. Lamps
// of 5 points and one more gap of 3 come off the height: 200 - 5 - 3 = 192. Without lamps the bars
// keep all 200.
TEST(LevelMeterLayoutTest, BarsShareTheWidthAndLampsTakeTheTop) {
    const auto plain = LevelMeterLayout::compute(100, 200, 8, 3, false);
    EXPECT_DOUBLE_EQ(plain.barWidth, 9.875);
    EXPECT_DOUBLE_EQ(plain.lampSize, 0);
    EXPECT_DOUBLE_EQ(plain.meterHeight, 200);
    const auto lamps = LevelMeterLayout::compute(100, 200, 8, 3, true);
    EXPECT_DOUBLE_EQ(lamps.lampSize, 5);
    EXPECT_DOUBLE_EQ(lamps.meterHeight, 192);

    // The expected layout is bar width, lamp size, meter height. Channel counts below 1 are laid
    // out as one bar. Bar and lamp have a minimum of 1 point, so a NaN width with a height of 10
    // leaves 10 - 1 - 3 = 6 for the meter, and a height too small for lamp and gap gives 0.
    struct Case {
        double width, height;
        int channels;
        LevelMeterLayout expected;
    } cases[] = {
        {100, 200, 0, {100, 5, 192}},     // no channels: one bar
        {100, 200, -3, {100, 5, 192}},
        {100, 200, 1, {100, 5, 192}},
        {100, 200, 1000, {1, 1, 196}},    // more bars than points: 1 point each
        {0, 0, 2, {1, 1, 0}},             // an empty view draws nothing below zero
        {1, 1, 2, {1, 1, 0}},
        {std::nan(""), 10, 2, {1, 1, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelMeterLayout::compute(c.width, c.height, c.channels, 3, true), c.expected)
            << c.width << "x" << c.height << " " << c.channels;
}

// The scale runs from -60 to 0 dB over 192 points, so -10 dB is 50/60 of it, 160 points. Heights
// count up from the bottom, and the hold line starts 1.5 points below its level but not under 0.
// It is red strictly above -3 dB. NaN and minus infinity have no hold line at all, whereas finite
// silence keeps one at 0.
TEST(LevelMeterLayoutTest, ColumnsFillToThePeakAndHoldBelowIt) {
    const auto layout = LevelMeterLayout::compute(100, 200, 8, 3, true);  // bars 192 tall
    struct Case {
        const char* what;
        ChannelLevel level;
        double peakHeight;
        std::optional<double> holdY;
        bool holdRed;
    } cases[] = {
        {"silence", level(-90), 0, 0, false},
        {"-30 fills half", level(-30, -30, -30), 96, 94.5, false},
        {"+2 fills all", level(2, -90, 2), 192, 190.5, true},
        {"-75 shows nothing", level(-75), 0, 0, false},
        {"hold -2.5 is red at the top", level(-10, -90, -2.5f), 160, 184 - 1.5, true},
        {"hold -3 is white", level(-10, -90, -3), 160, 182.4 - 1.5, false},
        {"not a number: empty, no hold", level(nanLevel, nanLevel, nanLevel), 0, std::nullopt, false},
        {"minus infinity: empty, no hold", level(-infLevel, -infLevel, -infLevel), 0, std::nullopt, false},
        {"plus infinity: full", level(infLevel, infLevel, infLevel), 192, 190.5, true},
    };
    for (const auto& c : cases) {
        const auto column = LevelMeterColumn::compute(1, c.level, layout, 3, 200, true);
        EXPECT_DOUBLE_EQ(column.peakHeight, c.peakHeight) << c.what;
        // Whether there is a hold is settled first, as reading y from an empty one would be
        // undefined.
        ASSERT_EQ(column.hold.has_value(), c.holdY.has_value()) << c.what;
        if (c.holdY) {
            // Compared with a tolerance because values such as 182.4 - 1.5 have no exact binary
            // form.
            EXPECT_NEAR(column.hold->y(), *c.holdY, 1e-9) << c.what;
        }
        EXPECT_EQ(column.holdRed, c.holdRed) << c.what;
    }
    // Channel 1 starts one bar and one gap to the right: 9.875 + 3 = 12.875. The lamp is centred
    // over the bar, (9.875 - 5) / 2 = 2.4375 further in, and its 5 points end at the full height
    // of 200. The clipped flag alone makes it red here, as the peak is just -30 dB.
    const auto column = LevelMeterColumn::compute(1, level(-30, -30, -90, true), layout, 3, 200, true);
    EXPECT_EQ(column.well, QRectF(12.875, 0, 9.875, 192));
    EXPECT_DOUBLE_EQ(column.rmsHeight, 96);
    EXPECT_EQ(column.lamp, QRectF(12.875 + 2.4375, 195, 5, 5));
    EXPECT_TRUE(column.lampRed);
    // The last argument decides whether there is a lamp, even with a layout that has set room
    // aside for one.
    EXPECT_FALSE(LevelMeterColumn::compute(0, level(-30), layout, 3, 200, false).lamp);
}

// The clipped flag outranks the number, so a peak of -1 dB reads "clipping". NaN reads as the -90
// dB floor, and an index past the end means no signal. That index must be accepted, not used to
// read the vector.
TEST(LevelMeterLayoutTest, ChannelsReadTheirState) {
    const std::vector<ChannelLevel> levels{level(-12.4f), level(-1, -1, -1, true), level(nanLevel)};
    EXPECT_EQ(levelMeterChannelValue(levels, 0), "-12 dB");
    EXPECT_EQ(levelMeterChannelValue(levels, 1), "clipping");
    EXPECT_EQ(levelMeterChannelValue(levels, 2), "-90 dB");
    EXPECT_EQ(levelMeterChannelValue(levels, 3), "no signal");
    EXPECT_EQ(levelMeterChannelValue({}, 0), "no signal");
    EXPECT_EQ(levelOrSilence(levels, 7), ChannelLevel{});
}

// Marks lie on a 60 dB scale measured from the top: at a height of 200, -6 dB is at 6 / 60 * 200 =
// 20. A mark is dropped if it is too near the last one kept. At a height of 60 a mark's y equals
// its decibels, so after 0 the marks at 6 and 12 go, 18 stays, 24 goes, 36 stays and 48 goes.
TEST(MeterScaleTest, MarksKeepTheirDistance) {
    using Mark = MeterScale::Mark;
    const std::vector<Mark> all{{0, 0}, {-6, 20}, {-12, 40}, {-18, 60}, {-24, 80}, {-36, 120}, {-48, 160}};
    const auto marks = MeterScale::visibleMarks(200);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(marks.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(marks[i].db, all[i].db);
        EXPECT_NEAR(marks[i].y, all[i].y, 1e-9);
    }
    // Reduces the marks to their decibel values, because these cases test which marks survive and
    // not where they lie.
    auto dbs = [](double height) {
        std::vector<int> result;
        for (const auto& mark : MeterScale::visibleMarks(height)) result.push_back(mark.db);
        return result;
    };
    EXPECT_EQ(dbs(100), (std::vector<int>{0, -12, -24, -36, -48}));
    EXPECT_EQ(dbs(60), (std::vector<int>{0, -18, -36}));
    EXPECT_EQ(dbs(12), (std::vector<int>{0}));
    // The 0 dB mark is kept even with no height, so the scale is not left empty.
    EXPECT_EQ(dbs(0), (std::vector<int>{0}));
    EXPECT_EQ(MeterScale::label(0), "0");
    EXPECT_EQ(MeterScale::label(-6), "\u22126");
}

// This bar uses the same -60 to 0 dB scale with a height of 100. A hold of -2 dB is at 58/60 of
// it, 96.67, less 1 point. Unlike the column's hold line it is not stopped at zero, so silence
// puts it at -1, just below the bar. The colour limit is the same: -2 is red, -3 is not.
TEST(MeterBarTest, TheSnapshotBarMapsLevelsOnItsHeight) {
    struct Case {
        const char* what;
        ChannelLevel level;
        double peak, rms;
        std::optional<double> holdBottom;
        bool red;
    } cases[] = {
        {"0 dBFS fills", level(0, -30, -2), 100, 50, 96.66666666666667 - 1, true},
        {"-60 shows none", level(-60, -90, -3), 0, 0, 95 - 1, false},
        {"a missing channel is silence", ChannelLevel{}, 0, 0, -1, false},
        {"not a number", level(nanLevel, nanLevel, nanLevel), 0, 0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto bar = MeterBarGeometry::compute(c.level, 100);
        EXPECT_DOUBLE_EQ(bar.peakHeight, c.peak) << c.what;
        EXPECT_DOUBLE_EQ(bar.rmsHeight, c.rms) << c.what;
        // The presence check must pass before the value inside is read.
        ASSERT_EQ(bar.holdBottom.has_value(), c.holdBottom.has_value()) << c.what;
        if (c.holdBottom) {
            EXPECT_NEAR(*bar.holdBottom, *c.holdBottom, 1e-9) << c.what;
        }
        EXPECT_EQ(bar.holdRed, c.red) << c.what;
    }
    EXPECT_DOUBLE_EQ(dbfsFraction(-30), 0.5);
    EXPECT_DOUBLE_EQ(dbfsFraction(std::nan("")), 0);
}

// The amplitude becomes 20 * log10(a) decibels, and -60 to 0 dB maps to 0 to 1. So 0.1 is -20 dB,
// which is 40/60 = 2/3. Zero and negative amplitudes have no usable logarithm and give 0, as NaN
// does. Positive infinity is full.
TEST(MixerMeterRulesTest, AmplitudesMapLinearlyInDecibels) {
    struct Case {
        double amplitude;
        double fraction;
    } cases[] = {{1.0, 1}, {1.5, 1}, {0.001, 0}, {0.0001, 0}, {0.1, 2.0 / 3}, {0, 0}, {-0.5, 0}, {std::nan(""), 0},
                 {INFINITY, 1}, {-INFINITY, 0}};
    for (const auto& c : cases) EXPECT_NEAR(MixerMeterRules::fraction(c.amplitude), c.fraction, 1e-12) << c.amplitude;
}

// Five zones are written as ten stops. Each inner edge appears twice, once ending a zone and once
// starting the next, and both stops of a zone share a colour, so nothing blends across an edge. On
// the 60 dB scale the edges at 1/3, 0.85 and 0.95 are -40, -9 and -3 dB.
TEST(MixerMeterRulesTest, ZonesHaveHardEdges) {
    const auto heard = MixerMeterRules::bandGradient(true);
    const std::vector<double> edges{0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 0.85, 0.85, 0.95, 0.95, 1};
    ASSERT_EQ(heard.locations.size(), 10u);
    for (size_t i = 0; i < edges.size(); ++i) EXPECT_NEAR(heard.locations[i], edges[i], 1e-6) << i;
    ASSERT_EQ(heard.colors.size(), 10u);
    for (size_t i = 0; i < 10; i += 2) EXPECT_EQ(heard.colors[i], heard.colors[i + 1]);
    // The top of zone 2 is −20 dBFS, where a level of 0.1 reaches.
    EXPECT_NEAR(heard.locations[3], MixerMeterRules::fraction(0.1), 1e-6);
    // Not being heard changes the colours and leaves the edges alone, so a level can be read the
    // same way in both sets.
    const auto quiet = MixerMeterRules::bandGradient(false);
    EXPECT_EQ(quiet.locations, heard.locations);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_NE(quiet.colors[i], heard.colors[i]);
        EXPECT_GT(quiet.colors[i].blueF(), quiet.colors[i].redF()) << "the not-heard set is blue";
    }
    // Stop 8 opens the top zone, from 0.95 up, which is the red one.
    EXPECT_NEAR(heard.colors[8].redF(), 0.95, 0.01);
}

// The reading's four numbers are left, right, left peak and right peak, as amplitudes. A width of
// 10 with a gap of 2 gives two wells of 4, the second at 6. The hold line starts 1 point above its
// level, 100 - 1 = 99 with y counted from the top, and a peak of 0 has none. A peak over 1 is
// drawn like 1.
TEST(MixerMeterRulesTest, BarsAndHoldLines) {
    const auto full = MixerMeterRules::bars(10, 100, {1.0f, 0.1f, 1.0f, 0});
    EXPECT_EQ(full[0].well, QRectF(0, 0, 4, 100));
    EXPECT_EQ(full[1].well, QRectF(6, 0, 4, 100));
    EXPECT_DOUBLE_EQ(full[0].levelHeight, 100);
    EXPECT_NEAR(full[1].levelHeight, 200.0 / 3, 1e-4);
    EXPECT_EQ(full[0].hold, QRectF(0, 99, 4, 1.5));
    EXPECT_FALSE(full[1].hold);
    EXPECT_EQ(MixerMeterRules::bars(10, 100, {0, 0, 1.2f, 1.2f})[1].hold, QRectF(0, 99, 4, 1.5));

    // (3 - 2) / 2 is half a point, so each well gets the 1 point minimum, and the gap of 2 puts
    // the second at 3.
    const auto narrow = MixerMeterRules::bars(3, 50, {});
    EXPECT_EQ(narrow[0].well, QRectF(0, 0, 1, 50));
    EXPECT_EQ(narrow[1].well, QRectF(3, 0, 1, 50));

    // A negative height becomes an empty well, and a NaN level or peak draws nothing.
    const auto broken = MixerMeterRules::bars(0, -5, {nanLevel, -1, nanLevel, infLevel});
    EXPECT_DOUBLE_EQ(broken[0].levelHeight, 0);
    EXPECT_FALSE(broken[0].hold);
    EXPECT_EQ(broken[0].well.height(), 0);
}

// The readout gives the two held peaks, third and fourth in the reading, while the accessibility
// value takes the louder of the two current levels: 0.25 is -12.04 dB, "-12.0". From 0.001, which
// is -60 dB, downwards the text is minus infinity.
TEST(MixerMeterRulesTest, Texts) {
    EXPECT_EQ(MixerMeterRules::readout({0, 0, 0.5f, 0}), "-6.0 \u2212\u221E");
    EXPECT_EQ(MixerMeterRules::accessibilityValue({0.0005f, 0.25f, 0, 0}), "-12.0");
    EXPECT_EQ(MixerMeterRules::peakText(0.001), "\u2212\u221E");
    EXPECT_EQ(MixerMeterRules::accessibilityValue({0.0009f, 0, 0, 0}), "\u2212\u221E");
    // A NaN side must not win or spoil the comparison, so the other side is spoken.
    EXPECT_EQ(MixerMeterRules::accessibilityValue({nanLevel, 0.5f, 0, 0}), "-6.0");
    EXPECT_EQ(MixerMeterRules::peakText(nanLevel), "\u2212\u221E");
    EXPECT_EQ(MixerMeterRules::peakText(-1), "\u2212\u221E");
    // Infinity is cut to the largest float, about 3.4e38, and 20 * log10 of that is 770.6, so the
    // text remains a number.
    EXPECT_EQ(MixerMeterRules::peakText(infLevel), "770.6");
    EXPECT_EQ(MixerMeterRules::help("Camera 1"),
              "Camera 1: left and right in dBFS. Hover for the highest peak of the last two seconds.");
}

}  // namespace
