// The stage's switching pieces: the armed take bar's look and buttons, and the replay angle menu
// read as actions.
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "TileTestSupport.h"
#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "base/MainScheduler.h"
#include "control/ArmedTakeController.h"
#include "control/DeckSpeech.h"
#include "recording/ArchiveStatus.h"
#include "ui/kit/OpacityFade.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/CountdownBar.h"
#include "ui/switching/StagePieces.h"
#include "ui/switching/model/StageTexts.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

// Checks the armed take bar and the replay angle picker by changing the model and then reading the
// widgets' text, pixels, menu actions and accessible values. In the bar's test a pending program
// source flows from the model to a controller, which arms the take; the controller's clock is the
// fixture's `timers`, moved by hand. The angle tests change settings, switcher inputs and recorded
// angles, and call `rebuildMenu` before reading the menu, because the test never opens it.
class StagePieces : public ::testing::Test {
protected:
    test::FakeAppState model;
    ManualScheduler timers;
    DeckSpeech speech;
};

TEST_F(StagePieces, TheArmedTakeBarShowsTheCountdownAndItsButtonsActThroughTheModel) {
    // Adapts the model to the controller: the pending source is read from, and cleared in, the
    // same `streamsModel` property that the test sets, so both sides share one state.
    struct Host final : ArmedTakeController::Host {
        explicit Host(AppState& s) : state(s) {}
        std::optional<ProgramSource> pendingProgramSource() const override {
            return state.streamsModel.pendingProgramSource();
        }
        void clearPendingProgramSource() override { state.streamsModel.pendingProgramSource.set(std::nullopt); }
        double viewerDelaySeconds() const override { return 0; }
        AppState& state;
    } host(*model);
    ArmedTakeController controller(host, timers, speech, [this] { return timers.now(); });
    // Declared after `controller`, whose reference the callback holds, so it is destroyed first
    // when the test ends.
    auto pending = model->streamsModel.pendingProgramSource.connect(
        [&](const std::optional<ProgramSource>& source) { controller.pendingChanged(source); });

    // A dark application palette: the bar stays black on the caution colour.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    // Set before the bar is built, and application-wide: text that merely followed the palette
    // would now be white, which the black headline check further down would catch.
    QApplication::setPalette(dark);
    AppState& state = *model;
    ArmedTakeBarView bar(state, state.streamsModel, state, state.settings(),
                         {[&state] { return state.programIsOnAir(); },
                          [&state] { return state.delayFigures().viewerDelaySeconds(); }});
    bar.setController(&controller);
    EXPECT_FALSE(bar.isVisibleTo(nullptr) && !bar.isHidden());

    // One assignment drives the whole chain: the connection above passes the source to the
    // controller, and the bar must be showing with its texts by the next line, with no turn of the
    // event loop.
    model->streamsModel.pendingProgramSource.set(ProgramSource::live);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.headline()->text(), "Take Input Now?");
    EXPECT_EQ(bar.takeButton()->text(), "Take Input");
    EXPECT_EQ(bar.countdown()->text(), "Cancels in 0:08");
    // 8 - 2.2 leaves 5.8 seconds, which the text rounds up to 0:06, while the bar's share keeps
    // the fraction: 5.8 / 8 = 0.725.
    timers.advance(2.2);
    bar.refresh();
    EXPECT_EQ(bar.countdown()->text(), "Cancels in 0:06");
    // The bar runs down with the controller's clock: what is left of the eight seconds.
    EXPECT_NEAR(bar.countdownBar()->shareLeft(), (8 - 2.2) / 8, 0.01);
    EXPECT_EQ(bar.countdownBar()->accessibleName(), "Cancels in");
    // The warning sign is decoration: assistive technology reads the bar's own label instead.
    for (QLabel* label : bar.findChildren<QLabel*>()) {
        // Labels without a pixmap are the bar's texts, which stay readable to assistive
        // technology; only the picture has to be hidden from it.
        if (label->pixmap().isNull()) continue;
        QAccessibleInterface* sign = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->role(), QAccessible::NoRole);
        EXPECT_TRUE(sign->state().invisible);
    }

    bar.resize(900, bar.sizeHint().height());
    const QImage image = test::grabbed(bar);
    EXPECT_LE(image.width(), ArmedTakeBarView::maximumBarWidth);
    // Sampled at the middle of the width, three pixels below the top edge, with each channel
    // allowed to differ by 10.
    EXPECT_TRUE(test::near(image.pixelColor(image.width() / 2, 3), Theme::caution(), 10));
    EXPECT_EQ(bar.headline()->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The dark palette would otherwise stay in force for the tests that run after this one in the
    // same program.
    QApplication::setPalette(QPalette());

    bar.cancelButton()->click();
    EXPECT_EQ(model->streamsModel.pendingProgramSource(), std::nullopt);
    // Shown on screen by the grab, the bar fades out: at the fade's end it is gone.
    QVariantAnimation* fade = bar.fade()->animation();
    // Jumping to the animation's full duration ends it at once, so the test needs no real waiting.
    // With no fade running there is nothing to finish.
    if (fade->state() == QAbstractAnimation::Running) fade->setCurrentTime(fade->duration());
    EXPECT_TRUE(bar.isHidden());
    // Ten seconds pass the whole eight-second countdown, so a timer left over from the cancelled
    // take would have fired by now.
    timers.advance(10);
    EXPECT_EQ(controller.armed(), std::nullopt);
}

TEST_F(StagePieces, TheAngleMenuFollowsTheModelAfterARefusal) {
    model->settings().replayIncludesProgram.set(true);
    // The picker hands a choice to `selectReplayAngle`, the path that can refuse it, so the test
    // sees what the picker shows when the model does not follow.
    ReplayAnglePicker picker(*model, *model, model->replayModel, model->settings(),
                             [&state = *model](const std::optional<Uuid>& angle) { state.selectReplayAngle(angle); });
    EXPECT_EQ(picker.text(), "Program");
    EXPECT_EQ(picker.accessibleName(), "Camera angle");
    // Assistive technology reads the angle in use as the menu button's value.
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&picker);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->text(QAccessible::Name), "Camera angle");
    EXPECT_EQ(a11y->text(QAccessible::Value), "Program");
    EXPECT_EQ(a11y->role(), QAccessible::ButtonMenu);
    ASSERT_NE(a11y->actionInterface(), nullptr);
    EXPECT_TRUE(a11y->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    picker.rebuildMenu();
    const QList<QAction*> actions = picker.angleMenu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions[0]->text(), "Program (Meta+0)");
    EXPECT_TRUE(actions[0]->isChecked());
    // Choosing the checked item asks nothing and leaves the tick.
    actions[0]->trigger();
    // An empty angle stands for Program, so this is both the starting state and the state after a
    // choice that changes nothing.
    EXPECT_EQ(model->replayAngle(), std::nullopt);
    picker.rebuildMenu();
    EXPECT_TRUE(picker.angleMenu()->actions()[0]->isChecked());

    // Input 1 recorded for replay; a finished recording is open, so choosing it is refused.
    model->settings().switcherPrimaryRecordsForReplay.set(true);
    SwitcherInputState one = test::tileInput(1, "Cam");
    model->switcher.mutate([&](SwitcherState& s) { s.inputs = {one}; });
    // The shared id ties the recorded angle to the switcher input; number 1 and the name make up
    // the menu line "1 Cam (Meta+1)".
    model->replayModel.replayAngles.set({{one.id, 1, "Cam"}});
    ArchiveStatus archive;
    archive.name = "Yesterday";
    model->replayModel.archive.set(archive);
    picker.rebuildMenu();
    QList<QAction*> lines = picker.angleMenu()->actions();
    QAction* cam = nullptr;
    for (QAction* action : lines)
        if (action->text() == "1 Cam (Meta+1)") cam = action;
    ASSERT_NE(cam, nullptr);
    // Counted just before the choice, so alerts posted during the set-up cannot pass for the
    // refusal.
    const size_t alertsBefore = model->alertsModel.alerts().size();
    cam->trigger();
    EXPECT_EQ(model->replayAngle(), std::nullopt);
    EXPECT_GT(model->alertsModel.alerts().size(), alertsBefore) << "the refusal is posted";
    picker.rebuildMenu();
    lines = picker.angleMenu()->actions();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0]->isChecked()) << "the tick stays with the angle in use";
    for (QAction* action : lines)
        if (action->text() == "1 Cam (Meta+1)") EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(picker.text(), "Program");
}

TEST_F(StagePieces, TheAngleTitleFollowsTheInputsRecordedOnTheirOwn) {
    ReplayAnglePicker picker(*model, *model, model->replayModel, model->settings(), [](const std::optional<Uuid>&) {});
    model->settings().switcherPrimaryRecordsForReplay.set(true);
    SwitcherInputState one = test::tileInput(1, "Cam");
    model->switcher.mutate([&](SwitcherState& s) { s.inputs = {one}; });
    // Written straight to the model, bypassing `selectReplayAngle` and any refusal; that is why
    // this picker's callback can be empty.
    model->replayAngle.set(one.id);
    EXPECT_EQ(picker.text(), "Program") << "picked for replay, but not recorded on its own yet";
    model->replayModel.replayAngles.set({{one.id, 1, "Cam"}});
    EXPECT_EQ(picker.text(), "1 Cam");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&picker)->text(QAccessible::Value), "1 Cam");
    // `replayAngle` still holds the input's id here. The title falls back to Program because no
    // recorded angle matches it any more.
    model->replayModel.replayAngles.set({});
    EXPECT_EQ(picker.text(), "Program");
}

}  // namespace
}  // namespace velmorant
