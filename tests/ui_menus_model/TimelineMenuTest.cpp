/*
 * Checks how the Timeline menu turns the stored framing, zoom and tool into items, and how a
 * chosen window length becomes a command. Outside Up Next a window is written as zoomSeconds;
 * while Up Next frames the timeline it is sent as a factor relative to the span shown.
 * TimelineViewport supplies that span and the seconds per frame. Blade and Up Next refuse with a
 * reason when chosen, and the commands object logs the calls and also collects zoom factors in a
 * list of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RecordingCommands.h"
#include "ui/menus/model/TimelineMenu.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {
namespace {

using test::RecordingCommands;
using Calls = std::vector<std::string>;

// Starting point with the delay on and the live framing; Up Next is not available in it.
TimelineMenuInputs editing() {
    TimelineMenuInputs in;
    in.delayOn = true;
    in.framing = TimelineFraming::live;
    return in;
}

// Up Next counts as shown when it is available, stored as the framing and has a frame count.
// Frames times secondsPerFrame gives the seconds on screen, for example 3000 × 0.02 = 60.
TimelineMenuInputs upNextShown(int64_t frames, double secondsPerFrame) {
    TimelineMenuInputs in = editing();
    in.upNextAvailable = true;
    in.framing = TimelineFraming::upNext;
    in.upNextFrames = frames;
    in.secondsPerFrame = secondsPerFrame;
    return in;
}

TEST(TimelineMenu, WindowLevelsAndTheNearestInRatio) {
    EXPECT_EQ(TimelineMenu::windowLevels(), (std::vector<double>{10, 30, 60, 120, 300, 600, 900, 1800}));
    struct Case {
        double zoom;
        std::optional<double> level;
    };
    // Nearness is a ratio, not a difference: 45 is 1.5 times 30 but 60 is just 1.33 times 45, so
    // 60 wins although both lie 15 s away. Values beyond the ends take the end level. Zero,
    // negative, NaN and infinite zooms select nothing.
    for (const Case& c : std::vector<Case>{{40, 30}, {45, 60}, {7, 10}, {2000, 1800}, {60, 60}, {0, std::nullopt},
                                           {-30, std::nullopt}, {NAN, std::nullopt}, {INFINITY, std::nullopt}}) {
        TimelineMenuInputs in = editing();
        in.zoomSeconds = c.zoom;
        EXPECT_EQ(TimelineMenu::windowMenuSelection(in), c.level) << c.zoom;
    }
    // 20 s lies exactly as far in ratio from 10 as from 40: the smaller wins.
    EXPECT_EQ(TimelineMenu::nearestLevel({10, 40}, 20), 10.0);
    // While Up Next frames the timeline no window is checked.
    TimelineMenuInputs in = upNextShown(3000, 0.02);
    // Matches a level exactly, so the empty selection is due to Up Next and not to an odd zoom.
    in.zoomSeconds = 60;
    EXPECT_EQ(TimelineMenu::windowMenuSelection(in), std::nullopt);
    RecordingCommands commands;
    const MenuSpec menu = TimelineMenu::derive(in, commands);
    const MenuItem* window = findItem(menu, "timeline.window");
    ASSERT_TRUE(window);
    ASSERT_EQ(window->children.size(), 8u);
    for (const MenuItem& choice : window->children) EXPECT_FALSE(choice.checked) << choice.title;
}

TEST(TimelineMenu, AWindowChosenUnderUpNextZoomsRelativeToWhatItShows) {
    // 50 fps, Program at 10,000, live at 13,000, not building, no archive: the timeline spans 3240 frames.
    TimelineFramingInputs framing;
    framing.upNextAvailable = true;
    framing.frameRate = FrameRate{1, 50};
    framing.programFrame = 10'000;
    framing.liveFrame = 13'000;
    const auto range = TimelineViewport::upNextRange(framing);
    ASSERT_TRUE(range);
    // Program to live is 3000 frames; the range is 240 frames longer than that.
    EXPECT_EQ(range->upperBound - range->lowerBound, 3240);

    RecordingCommands commands;
    const TimelineMenuInputs in = upNextShown(3240, TimelineViewport::secondsPerFrame(framing.frameRate));
    TimelineMenu::setTimelineWindow(in, 60, commands);
    ASSERT_EQ(commands.zooms.size(), 1u);
    // 3240 frames at 1/50 s are 64.8 s, and 64.8 / 60 = 1.08. A factor above 1 zooms in, here from
    // 64.8 s to the chosen 60.
    EXPECT_DOUBLE_EQ(commands.zooms[0], 1.08);
    EXPECT_EQ(commands.calls.size(), 1u) << "the zoom itself is not written";

    // A rate with a zero field counts as 30 frames per second, for the span and for the factor.
    for (const FrameRate broken : {FrameRate{0, 50}, FrameRate{1, 0}}) {
        TimelineFramingInputs damaged = framing;
        damaged.frameRate = broken;
        TimelineFramingInputs thirty = framing;
        thirty.frameRate = FrameRate{1, 30};
        // Taken literally, {0, 50} would make a frame last no time and {1, 0} would divide by
        // zero. Span and seconds per frame have to fall back to the same rate, because the factor
        // is worked out from both.
        EXPECT_EQ(TimelineViewport::upNextRange(damaged), TimelineViewport::upNextRange(thirty));
        EXPECT_DOUBLE_EQ(TimelineViewport::secondsPerFrame(broken), 1.0 / 30);
    }
}

TEST(TimelineMenu, AWindowOutsideUpNextIsTheZoomWithinItsLimits) {
    struct Case {
        double chosen;
        Calls calls;
    };
    // The zoom is held between 2 and 1800 s, and infinity counts as a value above the top. Zero,
    // negative and NaN write nothing, which leaves the stored zoom as it was.
    for (const Case& c : std::vector<Case>{{1800, {"zoomSeconds(1800.000000)"}},
                                           {1, {"zoomSeconds(2.000000)"}},
                                           {5000, {"zoomSeconds(1800.000000)"}},
                                           {INFINITY, {"zoomSeconds(1800.000000)"}},
                                           {0, {}},
                                           {-10, {}},
                                           {NAN, {}}}) {
        RecordingCommands commands;
        TimelineMenu::setTimelineWindow(editing(), c.chosen, commands);
        EXPECT_EQ(commands.calls, c.calls) << c.chosen;
    }
    // Up Next chosen but Program not known yet: the plain zoom.
    RecordingCommands commands;
    TimelineMenuInputs in = upNextShown(0, 0.02);
    // Framing and availability still say Up Next; the missing frame count alone sends the choice
    // down the plain zoom path.
    in.upNextFrames.reset();
    TimelineMenu::setTimelineWindow(in, 30, commands);
    EXPECT_EQ(commands.calls, Calls{"zoomSeconds(30.000000)"});
    commands.calls.clear();
    TimelineMenu::setTimelineWindow(upNextShown(1, 0.02), 10, commands);
    // One frame of 0.02 s over 10 s gives 0.002. The plain zoom above added nothing to this list,
    // so it holds a single entry.
    ASSERT_EQ(commands.zooms.size(), 1u);
    EXPECT_DOUBLE_EQ(commands.zooms[0], 0.002) << "a span under two frames counts as one";
}

TEST(TimelineMenu, BladeAtPlayheadWorksOnlyInEditModeWithTheDelay) {
    struct Case {
        bool replayMode, delayOn;
        MenuRefusal refusal;
        std::optional<int64_t> cursor;
        Calls calls;
    };
    // The first two rows fail on the mode and on the delay. Without a cursor the choice does
    // nothing and gives no reason. In the last row a cursor is present, yet the refusal from the
    // commands stops the cut.
    const std::vector<Case> cases{
        {true, true, {}, 120, {"refuse(Blade works in Edit mode / Press E to edit the delayed program.)"}},
        {false, false, {}, 120,
         {"refuse(Edit mode needs the program delay / Turn on Program Delay (the switch in the delay band) to remove "
          "mistakes before they air.)"}},
        {false, true, {}, std::nullopt, {}},
        {false, true, {}, 120, {"blade(120)"}},
        {false, true, MenuRefusal({"Too close", "Move on."}), 120, {"refuse(Too close / Move on.)"}},
    };
    for (const Case& c : cases) {
        RecordingCommands commands;
        commands.delayOn = c.delayOn;
        commands.blade_ = c.refusal;
        commands.cursor = c.cursor;
        TimelineMenuInputs in = editing();
        in.replayMode = c.replayMode;
        in.delayOn = c.delayOn;
        const MenuSpec menu = TimelineMenu::derive(in, commands);
        // Blade at Playhead stays enabled in these states and explains itself when chosen; the
        // tools checked below are disabled instead.
        EXPECT_TRUE(findItem(menu, "timeline.bladeAtPlayhead")->enabled);
        EXPECT_EQ(commands.choose(findItem(menu, "timeline.bladeAtPlayhead")), c.calls);
        for (const char* tool : {"timeline.tool.pointer", "timeline.tool.range", "timeline.tool.blade"})
            EXPECT_EQ(findItem(menu, tool)->enabled, !c.replayMode && c.delayOn) << tool;
    }
}

TEST(TimelineMenu, UpNextRefusesInOrderAndLatestAlwaysFollowsLive) {
    struct Case {
        bool delayOn, archive, replay;
        std::string refusal;
    };
    // The rows remove one obstacle at a time while the later ones stay, which pins the order:
    // delay, archive, Edit mode, then Program. In the last row nothing is in the way but the
    // missing Up Next range.
    for (const Case& c : std::vector<Case>{
             {false, true, true, "refuse(Up Next needs the program delay / Turn on Program Delay (the switch in the delay band).)"},
             {true, true, true, "refuse(Up Next frames the live recording / Press Ctrl+L to close the archive.)"},
             {true, false, true, "refuse(Up Next works in Edit mode / Press E to edit the delayed program.)"},
             {true, false, false, "refuse(Up Next waits for Program / Start recording (Ctrl+Shift+R) first.)"}}) {
        RecordingCommands commands;
        commands.delayOn = c.delayOn;
        commands.archive = c.archive;
        commands.replay = c.replay;
        TimelineMenuInputs in = editing();
        in.followsLive = false;
        const MenuSpec menu = TimelineMenu::derive(in, commands);
        EXPECT_EQ(commands.choose(findItem(menu, "timeline.upNext")), Calls{c.refusal});
        // Latest is not subject to those refusals. The framing is already live here, so following
        // is the one thing to write.
        EXPECT_EQ(commands.choose(findItem(menu, "timeline.latest")), Calls{"followsLive(true)"});
    }
    RecordingCommands commands;
    TimelineMenuInputs in = upNextShown(3000, 0.02);
    in.followsLive = false;
    const MenuSpec menu = TimelineMenu::derive(in, commands);
    // Framing alone doesn't earn a check mark: with followsLive off, neither Up Next nor Latest is
    // checked.
    EXPECT_FALSE(findItem(menu, "timeline.upNext")->checked);
    EXPECT_FALSE(findItem(menu, "timeline.latest")->checked);
    // The framing is written again although it is stored already, and following starts after it.
    EXPECT_EQ(commands.choose(findItem(menu, "timeline.upNext")), (Calls{"framing(upNext)", "followsLive(true)"}));
    EXPECT_EQ(commands.choose(findItem(menu, "timeline.latest")), (Calls{"framing(live)", "followsLive(true)"}));
    // Stored Up Next that cannot be shown: Latest carries the check mark.
    in = editing();
    // Stored as the framing, but editing() leaves Up Next unavailable.
    in.framing = TimelineFraming::upNext;
    const MenuSpec unavailable = TimelineMenu::derive(in, commands);
    EXPECT_TRUE(findItem(unavailable, "timeline.latest")->checked);
    EXPECT_FALSE(findItem(unavailable, "timeline.upNext")->checked);
}

TEST(TimelineMenu, ToolsKeepOneChosenAndZoomPostsInverseFactors) {
    RecordingCommands commands;
    TimelineMenuInputs in = editing();
    in.tool = EditTool::range;
    const MenuSpec menu = TimelineMenu::derive(in, commands);
    const MenuItem* range = findItem(menu, "timeline.tool.range");
    EXPECT_TRUE(range->checked);
    EXPECT_EQ(commands.choose(range), Calls{}) << "unchecking the current tool keeps it";
    EXPECT_EQ(commands.choose(findItem(menu, "timeline.tool.blade")), Calls{"bladeTool"});
    commands.choose(findItem(menu, "timeline.zoomIn"));
    commands.choose(findItem(menu, "timeline.zoomOut"));
    ASSERT_EQ(commands.zooms.size(), 2u);
    // 1.5 × 2/3 = 1, so zooming in and then out returns to the same scale.
    EXPECT_EQ(commands.zooms[0], 1.5);
    EXPECT_EQ(commands.zooms[1], 0.6666666666666666);
    // The help shows a typographic minus sign, while the shortcut keeps the plain hyphen used to
    // write a key sequence.
    EXPECT_EQ(findItem(menu, "timeline.zoomOut")->help, "Zoom Out (Ctrl+\u2212 or pinch)");
    EXPECT_EQ(findItem(menu, "timeline.zoomOut")->shortcut, "Ctrl+-");
}

}  // namespace
}  // namespace velmorant
