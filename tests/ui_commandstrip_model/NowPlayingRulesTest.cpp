/*
 * Checks the pure functions behind the Now Playing group, from time and volume texts to the choice
 * of form, with plain values and no widgets. Most tests walk a table of inputs and expected
 * results, with boundaries, negative numbers, NaN and infinities among them. The time functions
 * share one view of bad input: a position that isn't finite counts as 0, and a duration that isn't
 * finite or positive counts as unknown, which drops the remaining part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/commandstrip/model/NowPlayingRules.h"

namespace velmorant {
namespace {

namespace R = NowPlayingRules;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Elapsed and remaining time choose their format separately, so one side can show hours while the
// other shows only minutes.
TEST(NowPlayingTimeTexts, elapsedAndRemainingSwitchToHoursEachOnItsOwn) {
    struct Case {
        double position, duration;
        const char* text;
    };
    // At 3605 of 7200 seconds the elapsed part needs hours, 1:00:05, but the 3595 seconds left fit
    // in 59:55. A position past the end is held at the duration, 250 to 3:30, and one before the
    // start at 0. At 0.4 of 0.5 the elapsed part rounds down to 0:00 and the rest up to 0:01.
    for (const Case& c : {Case{42.6, 210, "0:42 \u00B7 \u22122:48"}, Case{42.6, 0, "0:42"},
                          Case{5, 7200, "0:05 \u00B7 \u22121:59:55"}, Case{3605, 7200, "1:00:05 \u00B7 \u221259:55"},
                          Case{250, 210, "3:30 \u00B7 \u22120:00"}, Case{210, 210, "3:30 \u00B7 \u22120:00"},
                          Case{65, 0, "1:05"}, Case{0.4, 0.5, "0:00 \u00B7 \u22120:01"},
                          Case{-5, 10, "0:00 \u00B7 \u22120:10"}})
        EXPECT_EQ(R::timeText(c.position, c.duration), c.text) << c.position << " of " << c.duration;
}

TEST(NowPlayingTimeTexts, theSeparatorIsAMiddleDotAndAMinusSign) {
    const QString text = QString::fromStdString(R::timeText(1, 10));
    ASSERT_EQ(text, QString::fromUtf8("0:01 \u00B7 \u22120:09"));
    // "0:01 " takes indexes 0 to 4, so the dot sits at 5 and the minus sign at 7. Checking the
    // code units rules out a lookalike such as an ASCII hyphen.
    EXPECT_EQ(text.at(5).unicode(), 0x00B7);
    EXPECT_EQ(text.at(7).unicode(), 0x2212);
}

TEST(NowPlayingTimeTexts, theTemplateFollowsTheDigitsOfTheDuration) {
    struct Case {
        double duration;
        const char* text;
    };
    // 600 seconds are 10:00 and need two minute digits; 36000 are 10:00:00 and need two hour
    // digits. 3599.5 already takes the hour form, because it can round up to 3600. Without a
    // duration there is a single field, wide enough for an hour digit.
    for (const Case& c : {Case{210, "0:00 \u00B7 \u22120:00"}, Case{600, "00:00 \u00B7 \u221200:00"},
                          Case{3599.5, "0:00:00 \u00B7 \u22120:00:00"}, Case{4000, "0:00:00 \u00B7 \u22120:00:00"},
                          Case{36000, "00:00:00 \u00B7 \u221200:00:00"}, Case{0, "0:00:00"}, Case{-3, "0:00:00"}})
        EXPECT_EQ(R::timeTemplate(c.duration), c.text) << c.duration;
}

TEST(NowPlayingTimeTexts, spokenLeftCountsFromTheSamePositionAsTheText) {
    struct Case {
        double position, duration;
        const char* text;
    };
    // The played part isn't held at the end: 250 of 210 is spoken as 4 minutes, 10 seconds, where
    // the text shows 3:30. The part left does stop at 0.
    for (const Case& c : {Case{42.6, 210, "43 seconds played, 2 minutes, 47 seconds left"},
                          Case{65, 0, "1 minute, 5 seconds"}, Case{250, 210, "4 minutes, 10 seconds played, 0 seconds left"},
                          // Before the start the whole item is left, as the text shows −0:10.
                          Case{-5, 10, "0 seconds played, 10 seconds left"}})
        EXPECT_EQ(R::timeSpoken(c.position, c.duration), c.text) << c.position << " of " << c.duration;
}

TEST(NowPlayingTimeTexts, valuesNoWholeNumberHoldsReadAsZeroOrTheLargest) {
    struct Case {
        double position, duration;
        const char* text;
        const char* templateText;
    };
    // With an unusable position the whole 210 seconds, 3:30, are left. With an unusable duration
    // only the position remains, and the template is the one for an unknown length.
    for (const Case& c : {Case{nan, 210, "0:00 \u00B7 \u22123:30", "0:00 \u00B7 \u22120:00"},
                          Case{inf, 210, "0:00 \u00B7 \u22123:30", "0:00 \u00B7 \u22120:00"},
                          Case{-inf, 0, "0:00", "0:00:00"}, Case{42, nan, "0:42", "0:00:00"},
                          Case{42, inf, "0:42", "0:00:00"}, Case{42, -inf, "0:42", "0:00:00"}})
        EXPECT_EQ(R::timeText(c.position, c.duration), c.text) << c.position << " of " << c.duration;
    // Huge finite values are held below the largest whole number of seconds.
    for (double huge : {1e300, std::numeric_limits<double>::max(), 9.3e18}) {
        EXPECT_FALSE(R::timeText(huge, 0).empty());
        EXPECT_FALSE(R::timeText(1, huge).empty());
        EXPECT_FALSE(R::timeTemplate(huge).empty());
        EXPECT_FALSE(R::timeSpoken(huge, huge).empty());
        // A huge but finite position is held at the duration like any other overrun, whereas an
        // infinite one reads as 0.
        EXPECT_EQ(R::timeText(huge, 10), "0:10 \u00B7 \u22120:00");
    }
    EXPECT_EQ(R::timeSpoken(nan, inf), "0 seconds");
}

TEST(NowPlayingVolume, iconThresholdsAreStrict) {
    struct Case {
        float volume;
        bool muted;
        const char* symbol;
    };
    // A volume equal to a threshold belongs to the louder symbol: 0.3399 still has one wave, 0.34
    // has two. Muting wins over the level, NaN and negative values show the lowest symbol, and
    // values above 1 the highest.
    for (const Case& c : {Case{0.0099f, false, "speaker.fill"}, Case{0.01f, false, "speaker.wave.1.fill"},
                          Case{0.3399f, false, "speaker.wave.1.fill"}, Case{0.34f, false, "speaker.wave.2.fill"},
                          Case{0.6699f, false, "speaker.wave.2.fill"}, Case{0.67f, false, "speaker.wave.3.fill"},
                          Case{1.0f, true, "speaker.slash.fill"}, Case{std::nanf(""), false, "speaker.fill"},
                          Case{-1, false, "speaker.fill"}, Case{7, false, "speaker.wave.3.fill"}})
        EXPECT_EQ(R::volumeSymbol(c.volume, c.muted), c.symbol) << c.volume;
    EXPECT_EQ(R::muteTitle(true), "Unmute Media");
    EXPECT_EQ(R::muteTitle(false), "Mute Media");
}

TEST(NowPlayingVolume, percentRoundsHalvesAwayFromZeroWithinRange) {
    struct Case {
        float volume;
        int percent;
        std::optional<int> choice;
    };
    const float finf = std::numeric_limits<float>::infinity();
    // The menu choice follows the rounded percent, not the raw volume: 0.249 becomes 25 and so
    // selects 25. Zero is a valid percent but not a choice. Infinities go to the nearer end, NaN
    // to 0, and 3e38 stays at 100 although multiplying it by 100 overflows a float.
    for (const Case& c : {Case{0.125f, 13, std::nullopt}, Case{0.6f, 60, std::nullopt}, Case{0.75f, 75, 75},
                          Case{0.249f, 25, 25}, Case{1, 100, 100}, Case{0, 0, std::nullopt},
                          Case{std::nanf(""), 0, std::nullopt}, Case{finf, 100, 100}, Case{-finf, 0, std::nullopt},
                          Case{3e38f, 100, 100}})
        EXPECT_TRUE(R::volumePercent(c.volume) == c.percent && R::volumeChoice(c.volume) == c.choice) << c.volume;
    EXPECT_EQ(R::volumeSpoken(0.125f), "13 percent");
}

TEST(NowPlayingForms, foldInTwoStagesByStep) {
    for (StripStep step : StripSteps::allCases) {
        // Relies on the declared order of the steps: whatever lies between full and nowPlayingIcon
        // is folded, and nowPlayingIcon and later steps use the icon. A new step takes its form
        // from its place in that order.
        const NowPlayingForm expected = step == StripStep::full                ? NowPlayingForm::wide
                                        : step < StripStep::nowPlayingIcon     ? NowPlayingForm::folded
                                                                               : NowPlayingForm::icon;
        EXPECT_EQ(R::form(step), expected) << StripSteps::rawValue(step);
    }
}

// Visible help joins its parts with a middle dot, the accessibility value with a full stop.
// Without a "then" text the separator has to go too.
TEST(NowPlayingTexts, helpAndValueWithAndWithoutThenText) {
    const std::optional<std::string> then = "Then: next item", none;
    EXPECT_EQ(R::name(""), "Media");
    EXPECT_EQ(R::name("Intro"), "Intro");
    EXPECT_EQ(R::titleHelp("Intro", then), "Intro \u00B7 Then: next item");
    EXPECT_EQ(R::titleHelp("Intro", none), "Intro");
    EXPECT_EQ(R::moreHelp(then), "Then: next item \u00B7 Volume");
    EXPECT_EQ(R::moreHelp(none), "Volume");
    EXPECT_EQ(R::iconHelp("Intro", then), "Now Playing: Intro \u00B7 Then: next item");
    EXPECT_EQ(R::iconHelp("Intro", none), "Now Playing: Intro");
    EXPECT_EQ(R::accessibilityValue("Intro", then), "Intro. Then: next item");
    EXPECT_EQ(R::accessibilityValue("Intro", none), "Intro");
}

}  // namespace
}  // namespace velmorant
