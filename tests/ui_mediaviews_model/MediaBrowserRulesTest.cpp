// The browser's selection rules: grid columns, the key target, clicks with Ctrl and Shift, select
// all, the arrow walk, and the assets an action on one asset reaches.
#include <gtest/gtest.h>

#include "ui/mediaviews/model/MediaBrowserRules.h"

namespace velmorant {
namespace {

using namespace MediaBrowserRules;
using Cue = MediaTallyInputs::Cue;

// No id is set here: the tests tell these assets apart by the id each MediaAsset already carries.
// The list order stands for the display order, with A0 first.
std::vector<MediaAsset> assetsNamed(int count) {
    std::vector<MediaAsset> assets(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) assets[size_t(i)].name = "A" + std::to_string(i);
    return assets;
}

// A first column fits from 174 and each further one takes 162 more, hence the steps at 336 and
// 498, each tested one unit below and exactly on the edge. Narrower and negative widths still give
// one column, so a caller can divide by the result. NAN and INFINITY also give one; they have to
// be caught before any conversion to int, which is undefined for them.
TEST(MediaBrowserRulesTest, ColumnsFollowTheWidth) {
    const struct {
        double width;
        int columns;
    } cases[] = {{0, 1}, {173, 1}, {174, 1}, {335, 1}, {336, 2}, {497, 2}, {498, 3}, {-50, 1}, {NAN, 1}, {INFINITY, 1}};
    for (const auto& c : cases) EXPECT_EQ(columns(MediaPoolLayout::grid, c.width), c.columns) << c.width;
    // A list has one column at any width, even at 498, where a grid has three.
    for (const double width : {0.0, 498.0, 5000.0}) EXPECT_EQ(columns(MediaPoolLayout::list, width), 1);
    // The cells those columns hold stay within their bounds.
    EXPECT_DOUBLE_EQ(cellWidth(498, 3), 150);
    // One cell in 5000 stops at the upper bound of 220 and leaves the rest of the width empty.
    // With no width at all it still gets the lower bound of 150.
    EXPECT_DOUBLE_EQ(cellWidth(5000, 1), 220);
    EXPECT_DOUBLE_EQ(cellWidth(0, 1), 150);
}

// A visible anchor wins outright. Without one, the first selected asset in display order is the
// target, and the optional list of hidden assets is consulted when no selected asset is shown. An
// empty selection has no target.
TEST(MediaBrowserRulesTest, KeyTargetIsTheAnchorElseTheFirstSelectedInDisplayOrder) {
    const auto shown = assetsNamed(4);
    const auto hidden = assetsNamed(2);
    EXPECT_EQ(keyTarget(shown, {}, std::nullopt), std::nullopt);
    // A3 is the anchor, so it wins although the selected A1 comes earlier on screen.
    EXPECT_EQ(keyTarget(shown, {shown[3].id, shown[1].id}, shown[3].id), shown[3].id);
    // Whatever order the ids sort in, the display order decides.
    for (int run = 0; run < 8; ++run) {
        // Fresh assets bring fresh ids in each run. A target chosen by id order might hit A1 once
        // by luck, but hardly eight times in a row.
        const auto again = assetsNamed(4);
        EXPECT_EQ(keyTarget(again, {again[3].id, again[2].id, again[1].id}, std::nullopt), again[1].id);
    }
    // The ids are passed in reverse, so the answer can only come from the order of the last
    // argument.
    EXPECT_EQ(keyTarget(shown, {hidden[1].id, hidden[0].id}, std::nullopt, {hidden[0], hidden[1]}), hidden[0].id)
        << "hidden ones in library order";
}

// An action on a member of a selection of several reaches the whole visible selection. On an asset
// outside it, the action reaches that asset alone and ignores the selection.
TEST(MediaBrowserRulesTest, ActionTargetsReachASelectionOfSeveralOnlyFromInsideIt) {
    const auto shown = assetsNamed(4);
    const Uuid hidden = Uuid::random();
    // The hidden id belongs to no asset in the shown list, so it must drop out of the targets:
    // four ids selected, three returned.
    const std::set<Uuid> three{shown[3].id, shown[0].id, hidden, shown[2].id};
    EXPECT_EQ(actionTargets(shown, three, shown[2].id), (std::vector<Uuid>{shown[0].id, shown[2].id, shown[3].id}))
        << "display order, hidden ids left out";
    EXPECT_EQ(actionTargets(shown, three, shown[1].id), std::vector<Uuid>{shown[1].id});
    EXPECT_EQ(actionTargets(shown, {shown[1].id}, shown[1].id), std::vector<Uuid>{shown[1].id});
}

// Ctrl is looked at before Shift, so the two together toggle. Shift adds the range between anchor
// and click in either direction and leaves the anchor in place: from A1 to A3 it adds A1, A2 and
// A3. It removes nothing, so a selected A5 survives a later, shorter range. Only a plain click
// asks for a cue, and not when the clicked asset is already cued on its own; cued as a playlist
// entry, it is cued again.
TEST(MediaBrowserRulesTest, Clicks) {
    const auto a = assetsNamed(6);
    const Uuid hidden = Uuid::random();
    const struct {
        const char* what;
        // A Pick is the selected ids followed by the anchor. The Outcome below repeats these two
        // as they are after the click and adds the id to cue, empty for none.
        Pick pick;
        int clicked;
        bool control, shift;
        std::optional<Cue> cue;
        Outcome expected;
    } cases[] = {
        {"ctrl on the only selected empties, anchor stays", {{a[2].id}, a[2].id}, 2, true, false, {}, {{}, a[2].id, {}}},
        {"ctrl adds and anchors", {{a[2].id}, a[2].id}, 4, true, false, {}, {{a[2].id, a[4].id}, a[4].id, {}}},
        {"ctrl+shift toggles", {{a[2].id, a[4].id}, a[2].id}, 4, true, true, {}, {{a[2].id}, a[4].id, {}}},
        {"shift without anchor inserts and anchors", {{a[0].id}, {}}, 3, false, true, {}, {{a[0].id, a[3].id}, a[3].id, {}}},
        {"shift forwards", {{a[1].id}, a[1].id}, 3, false, true, {}, {{a[1].id, a[2].id, a[3].id}, a[1].id, {}}},
        {"shift backwards adds the same range",
         {{a[3].id}, a[3].id}, 1, false, true, {}, {{a[1].id, a[2].id, a[3].id}, a[3].id, {}}},
        {"a second shift from the same anchor only adds",
         {{a[1].id, a[2].id, a[3].id, a[5].id}, a[1].id}, 2, false, true, {}, {{a[1].id, a[2].id, a[3].id, a[5].id}, a[1].id, {}}},
        {"shift with the anchor hidden inserts and re-anchors",
         {{hidden}, hidden}, 4, false, true, {}, {{hidden, a[4].id}, a[4].id, {}}},
        {"plain click selects alone and cues", {{a[1].id, a[2].id}, a[1].id}, 4, false, false, {}, {{a[4].id}, a[4].id, a[4].id}},
        {"plain click on the asset cued alone does not cue again",
         {{}, {}}, 4, false, false, Cue{a[4].id, {}, 0}, {{a[4].id}, a[4].id, {}}},
        {"plain click on the asset cued as a playlist entry cues it",
         {{}, {}}, 4, false, false, Cue{a[4].id, Uuid::random(), 2}, {{a[4].id}, a[4].id, a[4].id}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(click(a, c.pick, a[size_t(c.clicked)], c.control, c.shift, c.cue), c.expected) << c.what;
}

// Select all replaces the selection with what is shown, so a hidden id drops out even when nothing
// is shown. It fills in a missing anchor with the first shown asset, keeps an existing one even if
// hidden, and cues nothing.
TEST(MediaBrowserRulesTest, SelectAll) {
    const auto a = assetsNamed(3);
    const Uuid hidden = Uuid::random();
    EXPECT_EQ(selectAll(a, {{}, {}}), (Outcome{{a[0].id, a[1].id, a[2].id}, a[0].id, {}}));
    EXPECT_EQ(selectAll(a, {{}, hidden}), (Outcome{{a[0].id, a[1].id, a[2].id}, hidden, {}})) << "a set anchor stays";
    EXPECT_EQ(selectAll({}, {{hidden}, hidden}), (Outcome{{}, hidden, {}})) << "nothing shown";
    EXPECT_EQ(selectAll({}, {{hidden}, {}}), (Outcome{{}, {}, {}}));
}

// The walk adds the step to the anchor's index and clamps to the ends: 2 - 4 gives 0 and 7 + 4
// gives 9, even though that changes the column. With no visible anchor the step is ignored and the
// walk starts at index 0. Extending adds the asset landed on and not those passed over, so A1 plus
// 4 selects A1 and A5, moves the anchor to A5 and cues nothing.
TEST(MediaBrowserRulesTest, ArrowWalkInAGridOfFourColumns) {
    auto a = assetsNamed(10);  // rows: 0-3, 4-7, 8-9
    // A6 can be reached and selected like the others, but a missing asset must not be cued.
    a[6].missing = true;
    const Uuid hidden = Uuid::random();
    const struct {
        const char* what;
        Pick pick;
        // In this grid 4 and -4 move by a row, 1 and -1 by a cell. The walk gets only the step and
        // does not know the column count.
        int step;
        bool extend;
        std::optional<Cue> cue;
        int index;
        Outcome expected;
    } cases[] = {
        {"up from the first row goes to the first", {{a[2].id}, a[2].id}, -4, false, {}, 0, {{a[0].id}, a[0].id, a[0].id}},
        {"down with nothing below goes to the last", {{a[7].id}, a[7].id}, 4, false, {}, 9, {{a[9].id}, a[9].id, a[9].id}},
        {"right at the end stays, cued again for something else in Preview",
         {{a[9].id}, a[9].id}, 1, false, Cue{a[1].id, {}, 0}, 9, {{a[9].id}, a[9].id, a[9].id}},
        {"right at the end stays, not re-cued while Preview holds it",
         {{a[9].id}, a[9].id}, 1, false, Cue{a[9].id, {}, 0}, 9, {{a[9].id}, a[9].id, {}}},
        {"no anchor starts at the first and cues", {{a[5].id}, {}}, 4, false, {}, 0, {{a[0].id}, a[0].id, a[0].id}},
        {"a hidden anchor starts at the first", {{hidden}, hidden}, -1, false, {}, 0, {{a[0].id}, a[0].id, a[0].id}},
        {"shift+down adds only four on and anchors there",
         {{a[1].id}, a[1].id}, 4, true, {}, 5, {{a[1].id, a[5].id}, a[5].id, {}}},
        {"shift+up back adds nothing", {{a[1].id, a[5].id}, a[5].id}, -4, true, {}, 1, {{a[1].id, a[5].id}, a[1].id, {}}},
        {"onto a missing asset: selected, not cued", {{a[5].id}, a[5].id}, 1, false, {}, 6, {{a[6].id}, a[6].id, {}}},
    };
    for (const auto& c : cases) {
        const auto result = walk(a, c.pick, c.step, c.extend, c.cue);
        EXPECT_EQ(result.index, c.index) << c.what;
        EXPECT_EQ(result.outcome, c.expected) << c.what;
    }
    // With no assets there is no valid index, so the walk reports -1 and hands the pick back as it
    // was. A caller has to check for -1 before using the index to reach a cell.
    const Pick untouched{{hidden}, hidden};
    const auto none = walk({}, untouched, 1, false, {});
    EXPECT_EQ(none.index, -1);
    EXPECT_EQ(none.outcome, (Outcome{{hidden}, hidden, {}})) << "an empty pool changes nothing";
}

}  // namespace
}  // namespace velmorant
