/*
 * Checks the texts, lengths, colours and thresholds of the edit and clip controls as plain
 * functions, with no widgets or application. Lengths come first, from frames and a frame rate;
 * those optional seconds then feed the labels, help and accessibility texts, where an empty value
 * means no valid selection. The layout step decides how much of a label is shown. Most tests are
 * tables whose values sit on the edges of a rule, so a change to a limit or a rounding shows up as
 * one failing row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/editpoints/model/EditPointsRules.h"

namespace velmorant {
namespace {

namespace R = EditPointsRules;
// Every ordered comparison with NaN is false, so a check such as seconds < 0 alone would let it
// through.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Raw values 0 to 8 must survive the trip to a step and back, and the neighbours on both sides
// must be refused.
TEST(StripStep, ordersItsStepsAndRefusesOtherRawValues) {
    for (int raw = 0; raw < 9; ++raw) {
        const auto step = StripSteps::fromRaw(raw);
        ASSERT_TRUE(step) << raw;
        EXPECT_EQ(StripSteps::rawValue(*step), raw);
    }
    EXPECT_FALSE(StripSteps::fromRaw(9));
    EXPECT_FALSE(StripSteps::fromRaw(-1));
    // Code compares steps with <, so the order of the enumerators carries meaning: a later step
    // folds more, and smallControls comes last.
    EXPECT_LT(StripStep::nowPlayingFolds, StripStep::previewCutIcon);
    for (const StripStep step : StripSteps::allCases)
        if (step != StripStep::smallControls) EXPECT_LT(step, StripStep::smallControls);
}

TEST(EditPointsRules, selectionLengthsUseTheirOwnRatesAndEnds) {
    // A rate is written as duration over timescale, the seconds one frame lasts. 60 frames at
    // 1001/60000 take 60 × 1001 / 60000 = 1.001 s, not a full second.
    const FrameRate pal{1, 25}, ntsc{1001, 60000}, ntsc30{1001, 30000};
    struct EditCase {
        std::optional<int64_t> frames;
        FrameRate rate;
        std::optional<double> seconds;
    };
    // Out − In (Out not included) at the engine's rate.
    for (const EditCase& c : {EditCase{310, pal, 12.4}, EditCase{1625, pal, 65.0}, EditCase{60, ntsc, 1.001},
                              EditCase{30, ntsc30, 1.001}, EditCase{std::nullopt, pal, std::nullopt},
                              EditCase{30, FrameRate::fromFps(30), 1.0}}) {
        const auto seconds = R::editSeconds(c.frames, c.rate);
        // Both sides must agree on having a value before either is dereferenced below.
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        if (seconds) EXPECT_NEAR(*seconds, *c.seconds, 1e-9);
    }
    FrameRate zeroTimescale, zeroDuration;
    zeroTimescale.timescale = 0;
    zeroDuration.duration = 0;
    // A rate with a zero field counts as 1 fps, never a division by zero.
    for (const FrameRate& broken : {zeroTimescale, zeroDuration}) {
        // 30 frames at 1 fps give 30 s. The clip from 0 to 29 gives the same, because it counts
        // both ends.
        ASSERT_TRUE(R::editSeconds(30, broken));
        EXPECT_DOUBLE_EQ(*R::editSeconds(30, broken), 30.0);
        ASSERT_TRUE(R::clipSeconds(0, 29, broken));
        EXPECT_DOUBLE_EQ(*R::clipSeconds(0, 29, broken), 30.0);
    }

    // A clip includes its Out frame, unlike an edit: 100 to 100 is one frame, 0.04 s at 25 fps,
    // and 0 to 29 is 30 frames. 100 to 99 would count zero frames and gives no length.
    struct ClipCase {
        std::optional<int64_t> in, out;
        FrameRate rate;
        std::optional<double> seconds;
    };
    // In to Out, both ends counted, at the footage's rate; Out before In is no clip.
    for (const ClipCase& c : {ClipCase{100, 100, pal, 0.04}, ClipCase{0, 59, ntsc, 1.001}, ClipCase{0, 29, ntsc30, 1.001},
                              ClipCase{100, 99, pal, std::nullopt}, ClipCase{100, std::nullopt, pal, std::nullopt},
                              ClipCase{std::nullopt, 100, pal, std::nullopt},
                              ClipCase{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), pal,
                                       (std::ldexp(1.0, 64)) / 25}}) {
        // The widest case spans 2^64 frames, more than int64_t can hold, so subtracting the two
        // points as integers would overflow. The length has to be worked out without that.
        const auto seconds = R::clipSeconds(c.in, c.out, c.rate);
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        // The tolerance is relative because the widest case is about 7.4e17 s, where neighbouring
        // doubles lie far more than 1e-9 apart.
        if (seconds) EXPECT_NEAR(*seconds, *c.seconds, *c.seconds * 1e-9);
    }
}

// The step shortens only the visible title. The accessible label takes no step and keeps the
// amount, so folding hides nothing from a screen reader.
TEST(EditPointsRules, removeReadsItsLengthAndHelp) {
    struct Case {
        std::optional<double> seconds;
        StripStep step;
        const char* title;
        const char* accessibilityLabel;
    };
    for (const Case& c : {Case{std::nullopt, StripStep::full, "Remove", "Remove"},
                          Case{12.4, StripStep::full, "Remove 12.4 s", "Remove 12.4 seconds"},
                          Case{65.0, StripStep::nowPlayingFolds, "Remove 1:05", "Remove 1 minute, 5 seconds"},
                          Case{12.4, StripStep::previewCutIcon, "Remove 12.4 s", "Remove 12.4 seconds"},
                          Case{12.4, StripStep::removeDropsAmount, "Remove", "Remove 12.4 seconds"},
                          Case{12.4, StripStep::smallControls, "Remove", "Remove 12.4 seconds"}}) {
        const StableLabel label = R::removeLabel(c.seconds, c.step);
        EXPECT_EQ(label.current.title, c.title);
        EXPECT_EQ(label.current.systemImage, "scissors");
        if (c.step < StripStep::removeDropsAmount) {
            // The variants are the titles the button must have room for: the current one, the bare
            // word and a wide placeholder. Together they keep the width steady while the amount
            // changes.
            ASSERT_EQ(label.variants.size(), 3u);
            EXPECT_EQ(label.variants[0].title, c.title);
            EXPECT_EQ(label.variants[1].title, "Remove");
            EXPECT_EQ(label.variants[2].title, "Remove 00:00.0");
        } else {
            // From this step on the title is always the bare word, so there is no width to
            // reserve.
            EXPECT_TRUE(label.variants.empty());
        }
        EXPECT_EQ(R::removeAccessibilityLabel(c.seconds), c.accessibilityLabel);
    }
    EXPECT_EQ(R::removeHelp(std::nullopt, std::nullopt),
              "Set In (I) and Out (O) first. Alt-click or right-click for Edit History, Undo and Redo.");
    EXPECT_EQ(R::removeHelp(12.4, std::nullopt),
              "Remove 12.4 s from Program (X or Backspace). The full recording keeps it. Alt-click or right-click for "
              "Edit History, Undo and Redo.");
    // A note takes the place of the sentence about the recording; the rest of the help stays the
    // same.
    EXPECT_EQ(R::removeHelp(12.4, std::string("Already live.")),
              "Remove 12.4 s from Program (X or Backspace). Already live. Alt-click or right-click for Edit History, "
              "Undo and Redo.");
    EXPECT_EQ(R::previewHelp(std::nullopt), "Preview Cut. Set In (I) and Out (O) first.");
    EXPECT_EQ(R::previewHelp(1.0), "Preview Cut. Plays the result before you remove anything.");
    // The two steps on either side of the change: Preview keeps its text up to the first and is an
    // icon from the second.
    EXPECT_FALSE(R::previewIconOnly(StripStep::nowPlayingFolds));
    EXPECT_TRUE(R::previewIconOnly(StripStep::previewCutIcon));
    EXPECT_EQ(R::pointHelp("In", "I"), "Set In (I)");
    EXPECT_EQ(R::pointHint("Out"), "Sets the Out point at the playhead.");
}

TEST(EditPointsRules, airDeadlineBadgeByThresholds) {
    using Fill = R::AirDeadline::Fill;
    // A null text marks the case whose full digits are not compared.
    struct Case {
        double seconds;
        const char* text;
        Fill fill;
        bool white;
    };
    // The fill follows the exact seconds, not the text: 1.99 reads as 2.0 s but is still on-air,
    // and 4.99 reads as 5.0 s but is still caution. Below 10 s the text has one rounded decimal;
    // from 10 s it drops the fraction, so 12.9 reads as 12 s.
    for (const Case& c : {Case{0, "0.0 s", Fill::onAir, true}, Case{1.99, "2.0 s", Fill::onAir, true},
                          Case{2.0, "2.0 s", Fill::caution, true}, Case{4.99, "5.0 s", Fill::caution, true},
                          Case{5.0, "5.0 s", Fill::faint, false}, Case{7.43, "7.4 s", Fill::faint, false},
                          Case{9.94, "9.9 s", Fill::faint, false}, Case{10.0, "10 s", Fill::faint, false},
                          Case{12.9, "12 s", Fill::faint, false},
                          // Far beyond any integer: written without converting to one.
                          Case{1e300, nullptr, Fill::faint, false}}) {
        const auto badge = R::airDeadline(c.seconds);
        ASSERT_TRUE(badge) << c.seconds;
        // 1e300 has no exact double, so its later digits are not all zeros, and only the first
        // four are compared.
        if (c.text) EXPECT_EQ(badge->text, c.text);
        else EXPECT_EQ(badge->text.substr(0, 4), "1000");
        EXPECT_EQ(badge->fill, c.fill) << c.seconds;
        EXPECT_EQ(badge->whiteText, c.white) << c.seconds;
    }
    const auto badge = R::airDeadline(7.43);
    // The help keeps the tenth, while the spoken label uses whole seconds.
    EXPECT_EQ(badge->help, "Airs in 7.4 s: remove it before then, or Hold (H).");
    EXPECT_EQ(badge->accessibilityLabel, "The marked section airs in 7 seconds");
    // A negative time means the section has already aired. Infinities and NaN are refused too,
    // while a huge finite value such as 1e300 above still gets a badge.
    for (const double bad : {-0.5, -inf, inf, nan}) EXPECT_FALSE(R::airDeadline(bad)) << bad;
    EXPECT_FALSE(R::airDeadline(std::nullopt));
}

// Equality counts as reached: with In at 100, Program at 100 is already showing the first marked
// frame. If either frame is missing the answer is no.
TEST(EditPointsRules, inBehindProgramFromProgramReachingIn) {
    EXPECT_TRUE(R::inBehindProgram(100, 100));
    EXPECT_TRUE(R::inBehindProgram(100, 150));
    EXPECT_FALSE(R::inBehindProgram(100, 99));
    EXPECT_FALSE(R::inBehindProgram(100, std::nullopt));
    EXPECT_FALSE(R::inBehindProgram(std::nullopt, 100));
}

TEST(EditPointsRules, saveClipTexts) {
    // The seconds and the number of running exports vary independently: the first shapes the title
    // and label, the second only the help's ending, the accessible value and the badge.
    struct Case {
        std::optional<double> seconds;
        int64_t exports;
        const char* title;
        const char* help;
        const char* accessibilityLabel;
        const char* value;
    };
    const char* preRoll = "Save Clip (S). Without In and Out, saves the pre-roll and post-roll around the playhead.";
    // Kept here: the cases below only point at its text, and live on into the loop's body.
    const std::string preRollExporting = std::string(preRoll) + " · 2 exporting";
    // A single frame at 25 fps, 0.04 s, rounds to 0.0 s but is still a clip, so it does not get
    // the text for missing points. 59.94 stays in seconds and 61 moves to minutes. An export count
    // of -1 is treated like 0.
    for (const Case& c :
         {Case{0.04, 0, "Save Clip 0.0 s", "Save 0.0 s as a Clip (S)", "Save 0.0 seconds as a clip", ""},
          Case{std::nullopt, 0, "Save Clip", preRoll, "Save Clip", ""},
          Case{std::nullopt, -1, "Save Clip", preRoll, "Save Clip", ""},
          Case{8.2, 1, "Save Clip 8.2 s", "Save 8.2 s as a Clip (S) · 1 exporting", "Save 8.2 seconds as a clip",
               "1 clip export in progress"},
          Case{8.2, 3, "Save Clip 8.2 s", "Save 8.2 s as a Clip (S) · 3 exporting", "Save 8.2 seconds as a clip",
               "3 clip exports in progress"},
          Case{std::nullopt, 2, "Save Clip", preRollExporting.c_str(), "Save Clip",
               "2 clip exports in progress"},
          Case{59.94, 0, "Save Clip 59.9 s", "Save 59.9 s as a Clip (S)", "Save 59.9 seconds as a clip", ""},
          Case{61, 0, "Save Clip 1:01", "Save 1:01 as a Clip (S)", "Save 1 minute, 1 second as a clip", ""}}) {
        EXPECT_EQ(R::saveLabel(c.seconds, StripStep::full).current.title, c.title);
        // The same step that drops Remove's amount drops this one; the help and the accessible
        // label below still carry it.
        EXPECT_EQ(R::saveLabel(c.seconds, StripStep::removeDropsAmount).current.title, "Save Clip");
        EXPECT_EQ(R::saveHelp(c.seconds, c.exports), c.help);
        EXPECT_EQ(R::saveAccessibilityLabel(c.seconds), c.accessibilityLabel);
        EXPECT_EQ(R::saveAccessibilityValue(c.exports), c.value);
        // The badge exists from one export on, so callers must check it before dereferencing.
        EXPECT_EQ(R::exportsBadge(c.exports).has_value(), c.exports >= 1);
    }
    const StableLabel label = R::saveLabel(8.2, StripStep::full);
    ASSERT_EQ(label.variants.size(), 3u);
    EXPECT_EQ(label.variants[2].title, "Save Clip 00:00.0");
    EXPECT_EQ(label.current.systemImage, "square.and.arrow.down");
    EXPECT_EQ(*R::exportsBadge(3), "3");
}

// The flag says whether the number keys belong to the switcher inputs. If so, categories need Alt;
// otherwise the bare digits add them.
TEST(EditPointsRules, markTexts) {
    EXPECT_EQ(R::markHelp(true), "Add Marker (M). Alt+1–Alt+6 add a category (1–8 pick switcher inputs).");
    EXPECT_EQ(R::markHelp(false), "Add Marker (M). 1–6 add a category.");
    EXPECT_EQ(R::markValue(MarkerCategory::bigMoment), "Next marker Big Moment");
    struct Case {
        MarkerCategory category;
        const char* title;
        const char* hex;
    };
    for (const Case& c : {Case{MarkerCategory::goal, "Goal", "#FF3B30"}, Case{MarkerCategory::bigMoment, "Big Moment", "#FFCC00"},
                          Case{MarkerCategory::shot, "Shot", "#34C759"}, Case{MarkerCategory::foul, "Foul", "#FF9F0A"},
                          Case{MarkerCategory::interview, "Interview", "#5AC8FA"},
                          Case{MarkerCategory::misc, "Misc", "#AEAEB2"}, Case{MarkerCategory::problem, "Problem", "#FF2D55"}}) {
        // Titles and colours are compared as exact strings, so the upper-case hex digits and the
        // leading # are part of the contract.
        EXPECT_EQ(R::categoryTitle(c.category), c.title);
        EXPECT_EQ(R::categoryDotHex(c.category), c.hex);
    }
}

}  // namespace
}  // namespace velmorant
