// The footer hint's rule, and its label: one line cut at its end, caution ink for warnings.
#include <gtest/gtest.h>

#include "TimelineTestModel.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/TimelineHint.h"

namespace velmorant {
namespace {

using TimelineHint::Context;
using TimelineHint::Hint;

const std::string clipTip = "Drag to move the playhead · I and O set clip points · S saves a clip.";
const std::string cutTip =
    "To cut a mistake before it airs: choose Range (Shift+A), drag across it after the Program line, then Remove (X).";
const std::string rangeHint = "Drag across the mistake after the Program line, where it has not aired yet.";
const std::string bladeHint = "Click to add a cut point. Blade removes nothing.";
const std::string airedWarning = "Part of this has already aired. Only the part after Program can be removed.";
const std::string removeHint = "Remove (X) takes it out before it airs. Preview Cut shows the result first.";

TEST(TimelineHintRule, firstRuleThatAppliesDecides) {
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
    const std::vector<Case> cases{
        {"Vazaro, tips on", context([](Context& c) { c.programFocus = false; }), Hint{clipTip, false}},
        {"Vazaro ignores selection, bypass and tool", context([](Context& c) {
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
    auto setProgram = [&](std::optional<int64_t> frame) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.programFrame = frame;
        model->clocks.apply(next);
    };
    model->delayEditsModel.editIn.set(100);
    model->delayEditsModel.editOut.set(200);
    setProgram(100);
    Context c = Context::of(*model, true, false, false);
    EXPECT_TRUE(c.hasSelection);
    EXPECT_TRUE(c.selectionAired);  // In equal to Program has aired
    setProgram(99);
    EXPECT_FALSE(Context::of(*model, true, false, false).selectionAired);
    setProgram(std::nullopt);
    EXPECT_FALSE(Context::of(*model, true, false, false).selectionAired);

    // Out not after In: no selection, so the tool's hint shows.
    model->delayEditsModel.editOut.set(100);
    model->editTool.set(EditTool::range);
    c = Context::of(*model, true, false, false);
    EXPECT_FALSE(c.hasSelection);
    EXPECT_EQ(TimelineHint::hint(c), (Hint{rangeHint, false}));

    // Vazaro focus has no selection.
    model->delayEditsModel.editOut.set(200);
    model->sidebar.set(SidebarItem::replay);
    EXPECT_FALSE(Context::of(*model, true, false, false).hasSelection);
}

TEST(TimelineHintRule, canvasHelpPerFocusAndTool) {
    EXPECT_EQ(TimelineHint::canvasHelp(false, EditTool::range), clipTip);
    EXPECT_EQ(TimelineHint::canvasHelp(true, EditTool::pointer), cutTip);
    EXPECT_EQ(TimelineHint::canvasHelp(true, EditTool::range), rangeHint);
    EXPECT_EQ(TimelineHint::canvasHelp(true, EditTool::blade), bladeHint);
}

TEST(TimelineFooterHintLabel, warningsInCautionInkAndLongLinesCutAtTheirEnd) {
    test::FakeAppState model;
    TimelineFooterHint hint(*model);
    hint.resize(2000, 16);
    EXPECT_EQ(hint.shownText().toStdString(), cutTip);
    EXPECT_FALSE(hint.isHidden());

    model->delayEditsModel.editIn.set(100);
    model->delayEditsModel.editOut.set(200);
    ClocksSnapshot next = model->clocks.snapshot();
    next.programFrame = 150;
    model->clocks.apply(next);
    ASSERT_TRUE(hint.shownHint());
    EXPECT_TRUE(hint.shownHint()->isWarning);
    EXPECT_EQ(hint.palette().color(QPalette::WindowText), Theme::inkColor(Theme::Role::caution, colorSchemeOf(&hint)));

    hint.resize(120, 16);
    EXPECT_TRUE(hint.shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(hint.fontMetrics().horizontalAdvance(hint.shownText()), 120);

    // Learned and switched off: nothing, taking no room.
    model->delayEditsModel.editIn.set(std::nullopt);
    hint.setTips(true, true, false);
    EXPECT_TRUE(hint.isHidden());
}

}  // namespace
}  // namespace velmorant
