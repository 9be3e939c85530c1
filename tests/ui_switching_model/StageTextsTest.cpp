// The stage's switching texts without widgets: the armed take's lines, the replay angle menu's
// items and choices, the Back control's help and the live inset's name.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TileTestSupport.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/switching/model/StageTexts.h"

namespace velmorant {
namespace {

TEST(ArmedTakeTexts, LinesNameTheSourceAndTheDelay) {
    EXPECT_EQ(ArmedTakeTexts::headline(ProgramSource::live), "Take Input Now?");
    EXPECT_EQ(ArmedTakeTexts::takeTitle(ProgramSource::replay), "Take Vazaro");
    EXPECT_EQ(ArmedTakeTexts::takeHelp(ProgramSource::live), "Take Input (Return)");
    EXPECT_EQ(ArmedTakeTexts::detail(true, 8.4),
              "Viewers see it immediately, with no 8 s delay and none of your edits. Return takes, Esc cancels.");
    EXPECT_EQ(ArmedTakeTexts::detail(false, 8.5),
              "Program switches immediately, with no 9 s delay and none of your edits. Return takes, Esc cancels.");
    EXPECT_EQ(ArmedTakeTexts::accessibilityLabel(ProgramSource::live, 30),
              "Armed take: Input to Program. Bypasses the 30 seconds delay. Return confirms, Escape cancels.");
}

TEST(ReplayAngleMenuRules, ItemsChecksAndChoices) {
    const SwitcherInputState wide = test::tileInput(3, "Wide"), close = test::tileInput(5, "Close");
    auto items = ReplayAngleMenu::items(false, {wide, close}, std::nullopt);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "3 Wide (" + shortcutText("Meta+3") + ")");
    EXPECT_EQ(shortcutText("Meta+3"), "Meta+3");
    EXPECT_FALSE(items[0].checked);
    EXPECT_FALSE(items[0].dividerAfter);

    items = ReplayAngleMenu::items(true, {wide, close}, close.id);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "Program (Meta+0)");
    EXPECT_TRUE(items[0].dividerAfter);
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[2].checked);
    EXPECT_EQ(items[2].choice, close.id);

    EXPECT_EQ(ReplayAngleMenu::choose(close.id, close.id), std::nullopt);
    EXPECT_EQ(ReplayAngleMenu::choose(std::nullopt, std::nullopt), std::nullopt);
    const auto toProgram = ReplayAngleMenu::choose(close.id, std::nullopt);
    ASSERT_TRUE(toProgram.has_value());
    EXPECT_EQ(*toProgram, std::nullopt);
    const auto toWide = ReplayAngleMenu::choose(std::nullopt, wide.id);
    ASSERT_TRUE(toWide.has_value());
    EXPECT_EQ(*toWide, wide.id);
    EXPECT_EQ(ReplayAngleMenu::help(), "Camera angle: replay the same moment from another input recorded for replay "
                                       "(Meta+1–Meta+8).");
}

TEST(BackHelp, TheFirstRuleThatAppliesWrites) {
    const std::string back = " (" + shortcutText("Ctrl+L") + ").";
    struct Case {
        const char* name;
        BackHelpInputs in;
        std::string text;
    };
    const std::vector<Case> cases{
        {"waits for capture", {true, true, ProgramSource::editedDelay, ProgramSource::live, DelayBuild{3, 30}},
         "Cue Delay" + back + " Delay starts with recording (" + shortcutText("Ctrl+Shift+R") + ")."},
        {"cues a building delay", {false, true, ProgramSource::editedDelay, ProgramSource::replay, DelayBuild{18.8, 30}},
         "Cue Delay" + back + " Delay takes Program when it is ready (in 12 s); Vazaro stays on Program until then."},
        {"overshoot reads 0 s", {false, true, ProgramSource::editedDelay, ProgramSource::live, DelayBuild{31, 30}},
         "Cue Delay" + back + " Delay takes Program when it is ready (in 0 s); Input stays on Program until then."},
        {"held frame", {false, false, ProgramSource::editedDelay, ProgramSource::live, DelayBuild{15, 90}},
         "Back to Delay" + back +
             " Puts Delay back on Program. Viewers see the held frame until the delay is ready (in 1:15)."},
        {"no build, live", {false, false, ProgramSource::live, ProgramSource::replay, std::nullopt},
         "Back to Input" + back + " Puts Input back on Program."},
        {"no build, cues", {false, true, ProgramSource::editedDelay, ProgramSource::live, std::nullopt},
         "Cue Delay" + back + " Puts Delay back on Program."},
    };
    for (const auto& c : cases) EXPECT_EQ(StageTexts::backHelp(c.in), c.text) << c.name;
}

TEST(LiveInsetName, RecordedInputWinsElseTheClockedLiveInput) {
    const SwitcherInputState recorded = test::tileInput(2, "Cam"), live = test::tileInput(4, "Wide");
    EXPECT_EQ(StageTexts::switcherLiveName(recorded, false, false, live), "2 Cam");
    EXPECT_EQ(StageTexts::switcherLiveName(std::nullopt, true, true, live), "4 Wide");
    EXPECT_EQ(StageTexts::switcherLiveName(std::nullopt, false, true, live), std::nullopt);
    EXPECT_EQ(StageTexts::switcherLiveName(std::nullopt, true, false, live), std::nullopt);
    EXPECT_EQ(StageTexts::switcherLiveName(std::nullopt, true, true, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velmorant
