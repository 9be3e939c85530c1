#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/DefaultsStore.h"
#include "ui/deck/model/DeckLayout.h"

namespace velmorant {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

DeckMeasures rows(double statusBar = 28) {
    DeckMeasures measures;
    measures.bracketBandHeight = 36;
    measures.commandStripHeight = 44;
    measures.statusBarHeight = statusBar;
    return measures;
}

DeckLayout deck(double width, double height, DeckStoredSizes sizes = {}, DeckFlags flags = {},
                DeckMeasures measures = rows()) {
    return computeDeck(width, height, measures, sizes, flags);
}

TEST(DeckLayout, CompactnessAndStageWidthFollowTheDeckWidth) {
    struct Case {
        double width;
        bool compact;
        double stageWidth;
    };
    for (const Case c : {Case{1119.5, true, 1087.5}, Case{1120, false, 1088}, Case{31, true, 0}, Case{0, true, 0},
                         Case{32, true, 0}, Case{1600, false, 1568}}) {
        const DeckLayout layout = deck(c.width, 900);
        EXPECT_EQ(layout.env.compact, c.compact) << c.width;
        EXPECT_EQ(layout.env.stageWidth, c.stageWidth) << c.width;
    }
}

TEST(DeckLayout, StageLimitCountsTheRowsTheTimelineAndTheStatusBar) {
    // Fixed rows: 72 + 12 + 36 + 12 + 44 = 176.
    struct Case {
        double height;
        bool hasRecording;
        double limit;
    };
    for (const Case c : {Case{1000, false, 1000 - (176 + 48 + 158 + 28)}, Case{1000, true, 1000 - (176 + 48 + 190 + 28)},
                         Case{300, false, 160}, Case{0, true, 160}, Case{-50, false, 160}}) {
        const DeckLayout layout = deck(1400, c.height, {}, {c.hasRecording, false});
        EXPECT_EQ(layout.fixedRowsHeight, 176);
        EXPECT_EQ(layout.stageLimit, c.limit) << c.height << c.hasRecording;
        // Automatic: the stage may take all the limit leaves.
        EXPECT_EQ(layout.env.stageLimit, c.limit);
    }
}

TEST(DeckLayout, TheSmallestDeckLeavesTheStageItsLeastHeight) {
    // Fixed rows of 176 and a 28-point status bar: 160 + 176 + 48 + 158 (or 190) + 28.
    for (const bool hasRecording : {false, true}) {
        SCOPED_TRACE(hasRecording);
        const double smallest = DeckRules::smallestHeight(176, 28, hasRecording);
        EXPECT_EQ(smallest, 160 + 176 + 48 + (hasRecording ? 190 : 158) + 28);
        EXPECT_EQ(DeckRules::stageLimit(smallest, 176, 28, hasRecording), 160);
        EXPECT_EQ(DeckRules::stageLimit(smallest + 1, 176, 28, hasRecording), 161);
        EXPECT_EQ(DeckRules::stageLimit(smallest - 100, 176, 28, hasRecording), 160);
    }
    // Operator mode counts no status bar.
    EXPECT_EQ(DeckRules::smallestHeight(176, 0, false), 160 + 176 + 48 + 158);
    // The widest row and 16 points of padding each side; a row that gives way to nothing adds none.
    EXPECT_EQ(DeckRules::smallestWidth(900), 932);
    EXPECT_EQ(DeckRules::smallestWidth(-1), 32);
}

TEST(DeckLayout, ChosenStageHeightIsAtLeast160AndWithinTheLimit) {
    struct Case {
        double chosen;
        double height;
        double handed;
    };
    for (const Case c : {Case{100, 1000, 160}, Case{0, 1000, 590}, Case{-20, 1000, 590}, Case{400, 1000, 400},
                         Case{900, 1000, 590}, Case{400, 300, 160}}) {
        DeckStoredSizes sizes;
        sizes.chosenStageHeight = c.chosen;
        EXPECT_EQ(deck(1400, c.height, sizes).env.stageLimit, c.handed) << c.chosen << " at " << c.height;
    }
    EXPECT_EQ(DeckRules::handedStageLimit(0, inf), inf);
}

TEST(DeckLayout, StageTakesItsOwnHeightForItsWidthWithinTheLimit) {
    DeckMeasures measures = rows();
    measures.stageHeightForWidth = [](double width) { return width / 4; };
    EXPECT_EQ(deck(1432, 1000, {}, {}, measures).stageHeight, 350);  // 1400 / 4, under 590
    EXPECT_EQ(deck(2832, 1000, {}, {}, measures).stageHeight, 590);  // 700 is over the limit
    // One pass: laying out again from the same inputs gives the same geometry.
    const DeckLayout first = deck(1432, 1000, {}, {}, measures);
    const DeckLayout again = deck(1432, 1000, {}, {}, measures);
    EXPECT_EQ(first.timeline, again.timeline);
    EXPECT_EQ(first.stage, QRectF(16, 12, 1400, 350));
    // Stage, 12, inputs 72, 12, band 36, 12, strip 44, 12, then the timeline to 12 above the bar.
    EXPECT_EQ(first.timeline, QRectF(16, 562, 1400, 1000 - 28 - 12 - 562));
    EXPECT_EQ(first.statusBar, QRectF(0, 972, 1432, 28));
    // The handles lie in the gaps: below the input tiles and above the timeline row.
    EXPECT_EQ(first.inputsHandle.top(), first.inputs.bottom() + 2);
    EXPECT_EQ(first.inputsHandle.bottom(), first.inputs.bottom() + 10);
    EXPECT_EQ(first.divider.bottom(), first.timeline.top() - 2);
    EXPECT_EQ(first.divider.height(), 8);
}

TEST(DeckLayout, InputTilesHeightFromTheStoredValue) {
    struct Case {
        double chosen;
        bool compact;
        double height;
    };
    for (const Case c : {Case{500, false, 200}, Case{30, false, 58}, Case{0, false, 72}, Case{0, true, 58},
                         Case{-3, false, 72}, Case{120, true, 120}}) {
        DeckStoredSizes sizes;
        sizes.chosenInputsHeight = c.chosen;
        const DeckLayout layout = deck(c.compact ? 1000 : 1400, 900, sizes);
        EXPECT_EQ(layout.inputsHeight, c.height) << c.chosen << c.compact;
        EXPECT_EQ(layout.inputs.height(), c.height);
    }
}

TEST(DeckLayout, DockedMixerColumn) {
    struct Case {
        std::string placement;
        bool collapsed;
        double stored;
        double width;
        double shown;      // 0: no column
        bool handle;
    };
    const Case cases[] = {
        {"docked", false, 380, 1600, 380, true},
        {"docked", false, 100, 1600, 150, true},   // at least 150
        {"docked", false, 2000, 1600, 1208, true}, // at most W − 392
        {"docked", false, 380, 500, 150, true},    // W − 392 below 150: fixed at 150
        {"docked", true, 380, 1600, 38, false},    // collapsed: spacer and the narrow mixer
        {"window", false, 380, 1600, 0, false},
        {"hidden", false, 380, 1600, 0, false},
        {"Docked", false, 380, 1600, 0, false},
    };
    for (const Case& c : cases) {
        DeckStoredSizes sizes;
        sizes.mixerPlacement = c.placement;
        sizes.mixerCollapsed = c.collapsed;
        sizes.mixerWidth = c.stored;
        const DeckLayout layout = deck(c.width, 900, sizes);
        const double inner = c.width - 32;
        EXPECT_EQ(layout.mixer.width(), c.shown) << c.placement << " " << c.stored << " " << c.width;
        EXPECT_EQ(!layout.mixerHandle.isEmpty(), c.handle) << c.placement;
        if (c.shown == 0) {
            EXPECT_EQ(layout.timeline.width(), inner) << "the timeline takes the whole row";
            EXPECT_TRUE(layout.mixerSpacer.isEmpty());
            continue;
        }
        // Handle or spacer: 12 points between the timeline and the mixer either way.
        EXPECT_EQ(layout.timeline.width(), inner - 12 - c.shown);
        EXPECT_EQ(layout.mixer.left(), layout.timeline.right() + 12);
        EXPECT_EQ(layout.mixer.right(), c.width - 16);
        if (c.collapsed) EXPECT_EQ(layout.mixerSpacer, QRectF(layout.timeline.right(), layout.timeline.top(), 12,
                                                              layout.timeline.height()));
        else EXPECT_EQ(layout.mixerHandle.width(), 8);
    }
}

TEST(DeckLayout, OperatorModeRemovesTheStatusBarAndRaisesTheLimit) {
    const DeckLayout regular = deck(1400, 1000);
    const DeckLayout operatorMode = deck(1400, 1000, {}, {false, true});
    EXPECT_FALSE(operatorMode.showsStatusBar);
    EXPECT_EQ(operatorMode.statusBarHeight, 0);
    EXPECT_TRUE(operatorMode.statusBar.isEmpty());
    EXPECT_EQ(operatorMode.stageLimit, regular.stageLimit + 28);
    EXPECT_EQ(operatorMode.timeline.bottom(), 1000 - 12);
}

TEST(DeckStoredSizes, ReadsDefaultsForMissingUnreadableAndNonFiniteValues) {
    using nlohmann::json;
    struct Case {
        json stored;  // null: absent
        double stage, inputs, mixer;
    };
    const Case cases[] = {
        {json(), 0, 0, 380},
        {json(250.0), 250, 250, 250},
        {json(std::numeric_limits<double>::quiet_NaN()), 0, 0, 380},  // kept as the text "nan"
        {json(std::numeric_limits<double>::infinity()), 0, 0, 380},
        {json("-inf"), 0, 0, 380},
        {json("wide"), 0, 0, 380},
        {json("120"), 120, 120, 120},
        {json::array({1}), 0, 0, 380},
    };
    for (const Case& c : cases) {
        InMemoryDefaultsStore store;
        for (const char* key : {DeckStoredSizes::stageHeightKey, DeckStoredSizes::inputsHeightKey,
                                DeckStoredSizes::mixerWidthKey})
            store.set(key, c.stored);
        const DeckStoredSizes sizes = DeckStoredSizes::read(store);
        EXPECT_EQ(sizes.chosenStageHeight, c.stage) << c.stored.dump();
        EXPECT_EQ(sizes.chosenInputsHeight, c.inputs) << c.stored.dump();
        EXPECT_EQ(sizes.mixerWidth, c.mixer) << c.stored.dump();
    }
    InMemoryDefaultsStore store;
    store.set(DeckStoredSizes::mixerPlacementKey, "docked");
    store.set(DeckStoredSizes::mixerCollapsedKey, true);
    const DeckStoredSizes sizes = DeckStoredSizes::read(store);
    EXPECT_EQ(sizes.mixerPlacement, "docked");
    EXPECT_TRUE(sizes.mixerCollapsed);
    EXPECT_EQ(DeckStoredSizes::read(InMemoryDefaultsStore()), DeckStoredSizes());
}

}  // namespace
}  // namespace velmorant
