// The mixer's hand controls as arithmetic: the fader law and its drags, the balance detent, the
// knob, the assistive steps and the spoken and help texts, and values that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/mixer/model/MixerControlRules.h"

using namespace velmorant;

namespace {

// Infinity stands for a level beyond either end, and is expected to act like a very large finite
// one.
constexpr double infGain = std::numeric_limits<double>::infinity();
const double nanGain = std::nan("");
// -60 is the bottom of the fader, shown as minus infinity, and 10 is its top.
const MixerFaderRules::Range inputRange{-60, 10};

// The law is straight between knots: -30 dB at 0.25, -10 at 0.5, 0 at 0.75 and 10 at 1. Off is
// position 0, but the audible part starts at 0.04, so positions from 0 to 0.04 all mean -60.
// Values past the ends are clamped, and NaN counts as off in both directions.
TEST(MixerFaderLaw, PositionsAndLevelsFollowTheKnots) {
    struct Case {
        double db;
        double position;
    } cases[] = {{-60, 0}, {-70, 0}, {-30, 0.25}, {-20, 0.375}, {-10, 0.5}, {0, 0.75}, {10, 1}, {12, 1}, {nanGain, 0}, {-infGain, 0}, {infGain, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MixerFaderRules::position(c.db), c.position) << c.db;

    struct Back {
        double position;
        double db;
    } backs[] = {{0.04, -60}, {0, -60}, {-1, -60}, {0.75, 0}, {1.2, 10}, {0.5, -10}, {nanGain, -60}, {infGain, 10}};
    for (const auto& c : backs) EXPECT_DOUBLE_EQ(MixerFaderRules::level(c.position), c.db) << c.position;

    // Position 0.1 is 0.06 into the stretch of 0.21 between 0.04 and 0.25, which spans 30 dB: -60
    // + 0.06 / 0.21 * 30 = -51.43.
    EXPECT_NEAR(MixerFaderRules::level(0.1), -51.428571, 1e-5);
    // Just above off sits just above the start of the audible travel.
    EXPECT_GT(MixerFaderRules::position(-59.9), 0.04);
    EXPECT_LT(MixerFaderRules::position(-59.9), 0.041);
}

// The new position is the start less dy / travel, so moving down lowers the level. From 0 dB at
// 0.75, 65 points of 100 lead to 0.1, which is -51.43 dB, written as -51.5. The level is also held
// within the given range, which can be narrower than the law at either end.
TEST(MixerFaderLaw, DragsWriteHalfDecibelsInsideTheRange) {
    const double travel = 100;
    struct Case {
        const char* what;
        double startDB;
        double dy;
        MixerFaderRules::Range range;
        double written;
    } cases[] = {
        {"a press without movement re-writes the start, quantised", -7.3, 0, inputRange, -7.5},
        {"reaching position 0.1", 0, 65, inputRange, -51.5},
        {"to the very bottom", 0, 1000, inputRange, -60},
        {"to the bottom of a range that ends above off", 0, 1000, {-40, 10}, -40},
        {"past the top", 0, -1000, inputRange, 10},
        {"past the top of a range below +10", 0, -1000, {-60, 6}, 6},
        {"a start that is not a number is off", nanGain, 0, inputRange, -60},
        {"an infinite movement stops at the end", 0, infGain, inputRange, -60},
    };
    for (const auto& c : cases) {
        // The start is a position taken once at the press, and dy is the whole movement since
        // then, so the half-decibel rounding does not add up during a drag.
        const double start = MixerFaderRules::position(c.startDB);
        EXPECT_DOUBLE_EQ(MixerFaderRules::dragged(start, c.dy, travel, c.range), c.written) << c.what;
    }
    // One full travel spans the whole law: from 0.75 down 75 % of the travel is the bottom.
    EXPECT_DOUBLE_EQ(MixerFaderRules::dragged(0.75, 75, travel, inputRange), -60);
    // 10 points less a thumb of 12 would be negative; the minimum of 1 keeps the division by the
    // travel valid.
    EXPECT_DOUBLE_EQ(MixerFaderRules::travel(10, 12), 1);
    // The travel is 112 - 12 = 100, and 0 dB at position 0.75 leaves a quarter of it above the
    // thumb.
    EXPECT_DOUBLE_EQ(MixerFaderRules::thumbTop(0, 112, 12), 25);
}

// A step is 1 dB, but a step up lands at -58 or higher: from -60 the result is -58 and not -59,
// and from -58.5 it is -57.5. Upwards the range's top stops it, so 9.5 gives 10. NaN and levels
// under the range step as if from off.
TEST(MixerFaderLaw, AssistiveStepsSkipTheSilentStretch) {
    struct Case {
        double db;
        double up;
        double down;
    } cases[] = {{-60, -58, -60}, {-59, -58, -60}, {-58.5, -57.5, -59.5}, {9.5, 10, 8.5}, {-80, -58, -60}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MixerFaderRules::increment(c.db, inputRange), c.up) << c.db;
        EXPECT_DOUBLE_EQ(MixerFaderRules::decrement(c.db, inputRange), c.down) << c.db;
    }
    // Decrements below −59 go to the bottom of the range, whatever it is.
    EXPECT_DOUBLE_EQ(MixerFaderRules::decrement(-59, {-70, 10}), -70);
    EXPECT_DOUBLE_EQ(MixerFaderRules::increment(nanGain, inputRange), -58);
    EXPECT_DOUBLE_EQ(MixerFaderRules::increment(infGain, inputRange), 10);
    EXPECT_DOUBLE_EQ(MixerFaderRules::decrement(-infGain, inputRange), -60);
}

// From -60 down, and for NaN, the text is the infinity sign with a minus and no unit. Positive
// infinity is cut to a million, so the number can still be formatted.
TEST(MixerFaderTexts, NameTheLevelAsTheStripShowsIt) {
    EXPECT_EQ(MixerFaderRules::accessibilityLabel("Camera 1"), "Level for Camera 1");
    struct Case {
        double db;
        const char* text;
    } cases[] = {{-60, "\u2212\u221E"}, {-75, "\u2212\u221E"}, {nanGain, "\u2212\u221E"}, {0, "0 dB"},
                 {-7.5, "\u22127.5 dB"}, {6, "+6 dB"}, {infGain, "+1000000 dB"}};
    for (const auto& c : cases) EXPECT_EQ(MixerFaderRules::valueText(c.db), c.text) << c.db;
    EXPECT_EQ(MixerFaderRules::help("Camera 1", 0), "Camera 1: 0 dB. Drag to change, double-click for 0 dB.");
}

// The written value is start + dx * 0.02, rounded to hundredths and held within -1 and 1. Results
// smaller than 0.04 in size become 0: 1.9 points make 0.038 and snap, 2 points make 0.04 and stay.
// From 0.5, 0.3 points make 0.506, so 0.51. The snap applies without movement too, as the press at
// -0.035 shows. NaN goes to the left end.
TEST(MixerBalance, DragsSnapToTheCentreAndStopAtTheEnds) {
    // The thumb takes 8 of these points, which leaves the 100 for the range of 2 from -1 to 1.
    const double width = 108;  // a travel of 100 points: 1 point is 0.02
    struct Case {
        double start;
        double dx;
        double written;
    } cases[] = {{0, 1, 0},       {0, -1.9, 0},      {0, 2, 0.04},      {0.5, 0.15, 0.5},  {0.5, 0.3, 0.51},
                 {0.9, 10, 1},    {-0.9, -10, -1},   {nanGain, 0, -1},      {infGain, 0, 1},       {0, -infGain, -1},
                 {-0.035, 0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(MixerBalanceRules::dragged(c.start, c.dx, width), c.written) << c.start << " " << c.dx;
    EXPECT_DOUBLE_EQ(MixerBalanceRules::thumbX(-1, width), 0);
    EXPECT_DOUBLE_EQ(MixerBalanceRules::thumbX(1, width), 100);
    EXPECT_DOUBLE_EQ(MixerBalanceRules::thumbX(nanGain, width), 0);
}

// Steps are 0.1 and stop at the ends. The text rounds to whole percent before choosing a side, so
// 0.004 is "C" and not "R 0".
TEST(MixerBalance, StepsAndTexts) {
    EXPECT_DOUBLE_EQ(MixerBalanceRules::increment(0.95), 1);
    EXPECT_DOUBLE_EQ(MixerBalanceRules::decrement(-0.95), -1);
    EXPECT_NEAR(MixerBalanceRules::increment(0.2), 0.3, 1e-12);
    struct Case {
        double balance;
        const char* text;
    } cases[] = {{0.004, "C"}, {-0.25, "L 25"}, {1, "R 100"}, {nanGain, "L 100"}, {infGain, "R 100"}, {-infGain, "L 100"}};
    for (const auto& c : cases) EXPECT_EQ(MixerBalanceRules::valueText(c.balance), c.text) << c.balance;
    EXPECT_EQ(MixerBalanceRules::accessibilityLabel("Camera 1"), "Balance for Camera 1");
    EXPECT_EQ(MixerBalanceRules::help(-0.25), "Balance L 25. Drag left or right, double-click to centre.");
}

// 120 points cover the knob's whole range and upwards is negative, so -60 adds 0.5. A NaN start
// counts as 0, hence 0.5 after the same drag. Results and steps are held within 0 and 1.
TEST(MixerKnob, DragsStepsAndTexts) {
    EXPECT_DOUBLE_EQ(MixerKnobRules::dragged(0.2, -60), 0.7);
    EXPECT_DOUBLE_EQ(MixerKnobRules::dragged(0.0, -200), 1);
    EXPECT_DOUBLE_EQ(MixerKnobRules::dragged(0.9, -200), 1);
    EXPECT_DOUBLE_EQ(MixerKnobRules::dragged(0.3, 120), 0);
    EXPECT_DOUBLE_EQ(MixerKnobRules::dragged(nanGain, -60), 0.5);
    EXPECT_DOUBLE_EQ(MixerKnobRules::increment(0.98), 1);
    EXPECT_DOUBLE_EQ(MixerKnobRules::decrement(0.02), 0);
    // Halves round up, so 80.5 reads 81. Clamping comes before formatting, so -0.001 gives "0 %"
    // without a minus sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.805, "81 %"}, {0, "0 %"}, {1, "100 %"}, {nanGain, "0 %"}, {infGain, "100 %"}, {-infGain, "0 %"}, {-0.001, "0 %"}};
    for (const auto& c : cases) EXPECT_EQ(MixerKnobRules::valueText(c.value), c.text) << c.value;
    EXPECT_EQ(MixerKnobRules::help("Send", 0.805), "Send: 81 %. Drag up or down, double-click for 80 %.");
    // The pointer sweeps 270 degrees, from -135 at 0 through upright at 0.5.
    EXPECT_DOUBLE_EQ(MixerKnobRules::pointerAngle(0), -135);
    EXPECT_DOUBLE_EQ(MixerKnobRules::pointerAngle(0.5), 0);
    EXPECT_DOUBLE_EQ(MixerKnobRules::pointerAngle(nanGain), -135);
}

}  // namespace
