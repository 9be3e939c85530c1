#include <gtest/gtest.h>

#include <map>

#include "ui/deck/model/CommandStripLayout.h"

namespace velmorant {
namespace {

using S = StripStep;

TEST(StripCandidates, followCompactnessPlayingAndIdle) {
    struct Case {
        bool compact, nowPlaying, idle;
        std::vector<S> steps;
    };
    const std::vector<Case> cases{
        {false, true, false, {S::full, S::nowPlayingFolds, S::previewCutIcon, S::removeDropsAmount, S::markIcon, S::nowPlayingIcon}},
        {false, false, false, {S::full, S::previewCutIcon, S::removeDropsAmount, S::markIcon}},
        {false, true, true, {S::full, S::nowPlayingFolds, S::nowPlayingIcon}},
        {false, false, true, {S::full}},
        {true, true, false, {S::previewCutIcon, S::removeDropsAmount, S::markIcon, S::nowPlayingIcon}},
        {true, false, false, {S::previewCutIcon, S::removeDropsAmount, S::markIcon}},
        {true, true, true, {S::previewCutIcon, S::nowPlayingIcon}},
        {true, false, true, {S::previewCutIcon}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripSteps::candidates(c.compact, c.nowPlaying, c.idle, false), c.steps)
            << c.compact << c.nowPlaying << c.idle;
        // Short of the rail's room the list is always the rail's three.
        EXPECT_EQ(StripSteps::candidates(c.compact, c.nowPlaying, c.idle, true),
                  (std::vector<S>{S::railShortCaption, S::markLeaves, S::smallControls}));
    }
}

/// Natural widths as a table; the measuring row's width follows the delay setting.
struct FakeWidths {
    std::map<S, int> rows;
    int measuringDelayOff = 650, measuringDelayOn = 720;
    bool delaySetting = false;
    CommandStripLayout::NaturalWidth function() const {
        return [this](S step, bool worstCase) {
            if (worstCase) return delaySetting ? measuringDelayOn : measuringDelayOff;
            return rows.at(step);
        };
    }
};

FakeWidths playingRow() {
    return {{{S::full, 1000},
             {S::nowPlayingFolds, 900},
             {S::previewCutIcon, 800},
             {S::removeDropsAmount, 750},
             {S::markIcon, 700},
             {S::nowPlayingIcon, 650},
             {S::railShortCaption, 560},
             {S::markLeaves, 500},
             {S::smallControls, 300}}};
}

TEST(StripChooseStep, firstFittingCandidateThenTheRailsSteps) {
    const FakeWidths widths = playingRow();
    const StripContent playing{false, false, false, true};
    struct Case {
        int width;
        S step;
    };
    for (const Case& c : {Case{1200, S::full}, Case{1000, S::full}, Case{999, S::nowPlayingFolds},
                          Case{800, S::previewCutIcon}, Case{720, S::markIcon}, Case{660, S::nowPlayingIcon},
                          Case{650, S::nowPlayingIcon},
                          // The measuring row no longer fits: the rail's steps.
                          Case{649, S::railShortCaption}, Case{520, S::markLeaves}, Case{400, S::smallControls},
                          // None fits: the last, which gives way to the rail.
                          Case{100, S::smallControls}, Case{0, S::smallControls}, Case{-40, S::smallControls}})
        EXPECT_EQ(CommandStripLayout::chooseStep(c.width, playing, false, widths.function()), c.step) << c.width;

    // A compact deck starts at previewCutIcon however wide it is.
    EXPECT_EQ(CommandStripLayout::chooseStep(5000, playing, true, widths.function()), S::previewCutIcon);
}

TEST(StripChooseStep, lastCandidateWhenNoneFitsBesideAFittingMeasuringRow) {
    FakeWidths widths = playingRow();
    widths.measuringDelayOff = 500;
    EXPECT_EQ(CommandStripLayout::chooseStep(600, {false, false, false, true}, false, widths.function()),
              S::nowPlayingIcon);
    EXPECT_EQ(CommandStripLayout::chooseStep(600, {false, false, false, false}, false, widths.function()), S::markIcon);
}

TEST(StripChooseStep, turningTheDelayOnMovesABorderlineWidthToTheRail) {
    FakeWidths widths = playingRow();
    // Vazaro focus: the visible groups are the same with the delay on or off.
    const int borderline = 700;
    EXPECT_EQ(CommandStripLayout::chooseStep(borderline, {false, false, false, true}, false, widths.function()),
              S::markIcon);
    widths.delaySetting = true;
    EXPECT_EQ(CommandStripLayout::chooseStep(borderline, {false, true, false, true}, false, widths.function()),
              S::railShortCaption);
}

TEST(StripContent, measuringRowHoldsEveryGroupTheSettingAllows) {
    EXPECT_EQ(StripContent::worstCase(true), (StripContent{false, true, true, true}));
    EXPECT_EQ(StripContent::worstCase(false), (StripContent{false, false, false, true}));
    EXPECT_EQ(CommandStripLayout::spacerWidth(S::markIcon, false), 16);
    EXPECT_EQ(CommandStripLayout::spacerWidth(S::railShortCaption, true), 8);
    EXPECT_EQ(CommandStripLayout::spacerWidth(S::markLeaves, false), 4);
    EXPECT_EQ(CommandStripLayout::spacerWidth(S::smallControls, true), 4);
}

}  // namespace
}  // namespace velmorant
