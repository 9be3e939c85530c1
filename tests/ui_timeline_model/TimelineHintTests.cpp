// The footer hint's rule: the first rule that applies decides, its context from the model, and
// the canvas's pointer help.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "TimelineHintTexts.h"
#include "app/AppState.h"
#include "ui/timeline/model/TimelineHint.h"

namespace velmorant {
namespace {

using TimelineHint::Context;
using TimelineHint::Hint;
using test::airedWarning;
using test::bladeHint;
using test::clipTip;
using test::cutTip;
using test::rangeHint;
using test::removeHint;

TEST(TimelineHintRule, firstRuleThatAppliesDecides) {
    // Applies one change to a default Context. The defaults are themselves part of the rule:
    // Program focus, pointer tool, tips on, nothing selected or learned, which is why the bare
    // Context{} case expects the cut tip.
    auto context = [](auto change) {
        Context c;
        change(c);
        return c;
    };
    struct Case {
        const char* name;
        Context context;
        std::optional<Hint> hint;
    };
    // The order under test is focus, bypass note, selection, tool, then the pointer tip. The flag
    // in Hint is true for the bypass note and the aired warning and false for plain guidance.
    const std::vector<Case> cases{
        {"Vazaro, tips on", context([](Context& c) { c.programFocus = false; }), Hint{clipTip, false}},
        {"Vazaro ignores selection, bypass and tool", context([](Context& c) {
             // Sets everything that would win under Program focus, to prove that focus is checked
             // before any of it.
             c.programFocus = false;
             c.hasSelection = c.selectionAired = true;
             c.bypassNote = "note";
             c.tool = EditTool::blade;
         }),
         Hint{clipTip, false}},
        {"Vazaro, clip learned", context([](Context& c) {
             c.programFocus = false;
             c.clipLearned = true;
         }),
         std::nullopt},
        {"Vazaro, tips off", context([](Context& c) {
             c.programFocus = false;
             c.tipsShow = false;
         }),
         std::nullopt},
        {"bypass outranks a selection", context([](Context& c) {
             c.bypassNote = "Input is on Program";
             c.hasSelection = true;
         }),
         Hint{"Input is on Program", true}},
        {"aired selection", context([](Context& c) { c.hasSelection = c.selectionAired = true; }), Hint{airedWarning, true}},
        {"selection not aired", context([](Context& c) { c.hasSelection = true; }), Hint{removeHint, false}},
        {"range with tips off", context([](Context& c) {
             // Tool hints are not tips: range and blade keep theirs with tips off or everything
             // learned. Those switches silence just the clip tip and the pointer's cut tip.
             c.tool = EditTool::range;
             c.tipsShow = false;
         }),
         Hint{rangeHint, false}},
        {"blade with everything learned", context([](Context& c) {
             c.tool = EditTool::blade;
             c.removeLearned = c.clipLearned = true;
         }),
         Hint{bladeHint, false}},
        {"pointer tip", Context{}, Hint{cutTip, false}},
        {"pointer, removal learned", context([](Context& c) { c.removeLearned = true; }), std::nullopt},
        {"pointer, tips off", context([](Context& c) { c.tipsShow = false; }), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineHint::hint(c.context), c.hint);
    }
}

TEST(TimelineHintRule, contextFromTheModel) {
    test::FakeAppState model;
    // Starts from the current snapshot and replaces one field, so the other clocks keep their
    // values between steps.
    auto setProgram = [&](std::optional<int64_t> frame) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.programFrame = frame;
        model->clocks.apply(next);
    };
    const AppState& app = *model;
    // AppState is passed for several parameters because it fills more than one of the roles that
    // Context::of reads from. The context is built afresh on each call, so a changed model needs a
    // new call.
    const auto contextOf = [&app](bool tipsShow, bool removeLearned, bool clipLearned) {
        return Context::of(app, app.delayEditsModel, app, app.replayModel, app.clocks, app, tipsShow, removeLearned,
                           clipLearned);
    };
    model->delayEditsModel.editIn.set(100);
    model->delayEditsModel.editOut.set(200);
    setProgram(100);
    Context c = contextOf(true, false, false);
    EXPECT_TRUE(c.hasSelection);
    EXPECT_TRUE(c.selectionAired);  // In equal to Program has aired
    // One frame before In, nothing selected has aired yet. With no Program frame at all the answer
    // is also no, so a missing clock never raises the warning.
    setProgram(99);
    EXPECT_FALSE(contextOf(true, false, false).selectionAired);
    setProgram(std::nullopt);
    EXPECT_FALSE(contextOf(true, false, false).selectionAired);

    // Out not after In: no selection, so the tool's hint shows.
    model->delayEditsModel.editOut.set(100);
    model->editTool.set(EditTool::range);
    c = contextOf(true, false, false);
    EXPECT_FALSE(c.hasSelection);
    EXPECT_EQ(TimelineHint::hint(c), (Hint{rangeHint, false}));

    // Vazaro focus has no selection.
    model->delayEditsModel.editOut.set(200);
    model->sidebar.set(SidebarItem::replay);
    EXPECT_FALSE(contextOf(true, false, false).hasSelection);
}

// The help text depends on focus and tool alone. Without Program focus the tool is ignored, so
// even range gives the clip tip, and no tips or learned switch can hide it.
TEST(TimelineHintRule, canvasHelpPerFocusAndTool) {
    EXPECT_EQ(TimelineHint::canvasHelp(false, EditTool::range), clipTip);
    EXPECT_EQ(TimelineHint::canvasHelp(true, EditTool::pointer), cutTip);
    EXPECT_EQ(TimelineHint::canvasHelp(true, EditTool::range), rangeHint);
    EXPECT_EQ(TimelineHint::canvasHelp(true, EditTool::blade), bladeHint);
}

}  // namespace
}  // namespace velmorant
