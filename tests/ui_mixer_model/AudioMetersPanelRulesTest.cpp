// The input and Program meters panel's rules: how many bars, how they share the area with the
// scale and the numbers, and the texts of its help, mute toggle and headphone control.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ui/mixer/model/AudioMetersPanelRules.h"

namespace velmorant {
namespace {

using Rules = AudioMetersPanelRules;

// Checks the panel's pure rules without any widget: the bar count, the split of the area between
// bars, scale and numbers, and the wording. The tables pass plain numbers in and compare exact
// results, so the limits and gaps of the layout can be worked out from the rows. Each failure
// message repeats the row's inputs.
TEST(AudioMetersPanelRulesTest, VisibleChannels) {
    struct Case {
        int signal;
        int64_t configured;
        bool showAll;
        // With no signal two bars are drawn, and a signal of 12 is cut to the 8 configured. A
        // configured count of 0 or below is treated as 1, so the result is never less than one
        // bar.
        int bars;
    } cases[] = {{0, 8, false, 2}, {0, 8, true, 8}, {5, 8, false, 5}, {12, 8, false, 8},
                 {3, 0, false, 1}, {3, 0, true, 1}, {0, -4, true, 1}, {1, 1, false, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Rules::visibleChannelCount(c.signal, c.configured, c.showAll), c.bars)
            << c.signal << " " << c.configured << " " << c.showAll;
}

TEST(AudioMetersPanelRulesTest, InputLayout) {
    struct Case {
        int bars;
        double width;
        // With the scale, 22 points and a gap of 3 per bar come off the width: two bars in 60 get
        // (60 − 22 − 6) / 2 = 16. The row spans the bars and the gaps between them, 2 × 16 + 3 =
        // 35. Without the scale only the inner gaps count: eight bars get (60 − 21) / 8 = 4.875.
        // Zero bars are laid out as one.
        double barWidth, rowWidth;
        bool scale, numbers;
    } cases[] = {
        {2, 60, 16, 35, true, true},
        {8, 60, 4.875, 60, false, false},
        {10, 150, 9.8, 125, true, false},  // ten bars need 10 points for their numbers
        {9, 150, (150 - 22 - 27) / 9.0, 3 * 8 + (150 - 22 - 27), true, true},
        {4, 5, 3, 21, false, false},       // raised to 3 points, wider than the area
        {0, 60, (60 - 22 - 3) / 1.0, 35, true, true},
    };
    for (const auto& c : cases) {
        const auto layout = Rules::inputLayout(c.bars, c.width, 100);
        EXPECT_DOUBLE_EQ(layout.barWidth, c.barWidth) << c.bars << " in " << c.width;
        EXPECT_DOUBLE_EQ(layout.rowWidth, c.rowWidth) << c.bars << " in " << c.width;
        EXPECT_EQ(layout.scaleShown, c.scale) << c.bars << " in " << c.width;
        EXPECT_EQ(layout.numbersShown, c.numbers) << c.bars << " in " << c.width;
    }
    const auto two = Rules::inputLayout(2, 60, 100);
    // The bars give up 15 of the 100 points when the numbers are shown; the eight narrow bars
    // below, without numbers or scale, keep the full height.
    EXPECT_DOUBLE_EQ(two.barHeight, 85);
    EXPECT_DOUBLE_EQ(two.scaleTop, 8);
    EXPECT_DOUBLE_EQ(two.scaleBottom, 15);
    EXPECT_DOUBLE_EQ(Rules::inputLayout(8, 60, 100).barHeight, 100);
    // A width that is not a number falls back to the minimum bar width of 3 and does not spread
    // into the layout.
    EXPECT_DOUBLE_EQ(Rules::inputLayout(2, std::nan(""), 100).barWidth, 3);
}

TEST(AudioMetersPanelRulesTest, Texts) {
    EXPECT_EQ(Rules::help(false, 30), "Input audio level.");
    EXPECT_EQ(Rules::help(true, 30), "Input audio level, before the delay. Viewers hear this 30 s later.");
    EXPECT_EQ(Rules::accessibilityValue(std::nullopt), "No audio");
    EXPECT_EQ(Rules::accessibilityValue(AudioFormat{}), AudioFormat{}.displayName());

    // The argument is the current state: the title and label name what a click will do, while the
    // symbol shows how things are now.
    const auto muted = Rules::mute(true);
    EXPECT_EQ(muted.title, "Unmute Program");
    EXPECT_EQ(muted.symbol, "speaker.slash.fill");
    EXPECT_EQ(muted.help, "Program audio is muted on every output. Click to unmute.");
    EXPECT_EQ(muted.accessibilityLabel, "Unmute Program audio");
    const auto open = Rules::mute(false);
    EXPECT_EQ(open.title, "Mute Program");
    EXPECT_EQ(open.symbol, "speaker.wave.2.fill");
    EXPECT_EQ(open.help, "Mute Program audio on every output: the stream, the recording and any hardware output.");
    EXPECT_EQ(open.accessibilityLabel, "Mute Program audio");

    const auto solo = Rules::headphones(true, "Camera 2", false, "Desk speakers");
    EXPECT_TRUE(solo.solo);
    EXPECT_EQ(solo.accessibilityLabel, "Solo: Camera 2");
    EXPECT_EQ(solo.hint, "Goes back to Program in your headphones.");
    // While solo is on the help names the soloed input and leaves out the output device, although
    // one is passed.
    EXPECT_EQ(solo.help, "Solo: your headphones hear Camera 2, not Program. Click to go back to Program.");
    const auto listen = Rules::headphones(false, "", true, "Desk speakers");
    EXPECT_FALSE(listen.solo);
    EXPECT_TRUE(listen.listenOn);
    EXPECT_EQ(listen.help, "Listen to Program on Desk speakers (right-click to choose where). Viewers hear Program "
                           "whether or not this is on.");
}

}  // namespace
}  // namespace velmorant
