// The footer hint's label: one line cut at its end, caution ink for warnings.
#include <gtest/gtest.h>

#include "TimelineHintTexts.h"
#include "TimelineTestModel.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/TimelineHint.h"

namespace velmorant {
namespace {

using test::cutTip;

// Takes one label through its states in order: the tip in full, a warning, the same warning cut to
// fit, then hidden. Each step builds on the model left by the one before.
TEST(TimelineFooterHintLabel, warningsInCautionInkAndLongLinesCutAtTheirEnd) {
    test::FakeAppState model;
    AppState& app = *model;
    TimelineFooterHint hint(app, app.delayEditsModel, app.replayModel, app, app.settings(), app.clocks,
                            [&app](bool tipsShow, bool removeLearned, bool clipLearned) {
                                return TimelineHint::Context::of(app, app.delayEditsModel, app, app.replayModel,
                                                                 app.clocks, app, tipsShow, removeLearned, clipLearned);
                            });
    // Wide enough for the whole tip, so the comparison below sees the text uncut.
    hint.resize(2000, 16);
    EXPECT_EQ(hint.shownText().toStdString(), cutTip);
    EXPECT_FALSE(hint.isHidden());

    model->delayEditsModel.editIn.set(100);
    model->delayEditsModel.editOut.set(200);
    ClocksSnapshot next = model->clocks.snapshot();
    // Program at 150 lies inside the marked 100 to 200, so part of the range has already aired and
    // the hint turns into a warning. The label has to pick this up from the model and clocks, as
    // nothing here tells it to refresh.
    next.programFrame = 150;
    model->clocks.apply(next);
    // Stops the test here if there is no hint, since the next line dereferences it.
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

TEST(TimelineFooterHintLabel, followsAChangeOfContrast) {
    auto settings = std::make_shared<SettableAccessibilitySettings>();
    // The settings are installed for the whole process, so they go in before the label is built
    // and are taken out at the end, once the inner block has destroyed the label and its model.
    AccessibilitySettings::install(settings);
    {
        test::FakeAppState model;
        AppState& app = *model;
        TimelineFooterHint hint(app, app.delayEditsModel, app.replayModel, app, app.settings(), app.clocks,
                                [&app](bool tipsShow, bool removeLearned, bool clipLearned) {
                                    return TimelineHint::Context::of(app, app.delayEditsModel, app, app.replayModel,
                                                                     app.clocks, app, tipsShow, removeLearned,
                                                                     clipLearned);
                                });
        const ColorScheme scheme = colorSchemeOf(&hint);
        ASSERT_TRUE(hint.shownHint());
        // A warning would use caution ink, and equal primary and secondary inks would let the
        // checks below pass without any change, so both are ruled out first.
        ASSERT_FALSE(hint.shownHint()->isWarning);
        ASSERT_NE(Theme::primary(scheme), Theme::secondary(scheme));
        EXPECT_EQ(hint.palette().color(QPalette::WindowText), Theme::secondary(scheme));

        // The same hint, now under increased contrast and back.
        AccessibilitySettings::Values values;
        values.increaseContrast = true;
        settings->set(values);
        EXPECT_EQ(hint.palette().color(QPalette::WindowText), Theme::primary(scheme));
        // Default values turn the contrast off again, which shows that the label follows the
        // setting in both directions.
        settings->set({});
        EXPECT_EQ(hint.palette().color(QPalette::WindowText), Theme::secondary(scheme));
    }
    AccessibilitySettings::install(nullptr);
}

}  // namespace
}  // namespace velmorant
