// The stage's switching pieces: the armed take bar's texts and look, the replay angle menu read
// as actions, the Back control's help and the live inset's name.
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
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/CountdownBar.h"
#include "ui/switching/StagePieces.h"
#include "ui/switching/model/StageTexts.h"
#include "settings/AppSettings.h"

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

class StagePieces : public ::testing::Test {
protected:
    test::FakeAppState model;
    ManualScheduler timers;
    DeckSpeech speech;
};

TEST_F(StagePieces, TheArmedTakeBarShowsTheCountdownAndItsButtonsActThroughTheModel) {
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
    auto pending = model->streamsModel.pendingProgramSource.connect(
        [&](const std::optional<ProgramSource>& source) { controller.pendingChanged(source); });

    // A dark application palette: the bar stays black on the caution colour.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    ArmedTakeBarView bar(*model);
    bar.setController(&controller);
    EXPECT_FALSE(bar.isVisibleTo(nullptr) && !bar.isHidden());

    model->streamsModel.pendingProgramSource.set(ProgramSource::live);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.headline()->text(), "Take Input Now?");
    EXPECT_EQ(bar.takeButton()->text(), "Take Input");
    EXPECT_EQ(bar.countdown()->text(), "Cancels in 0:08");
    timers.advance(2.2);
    bar.refresh();
    EXPECT_EQ(bar.countdown()->text(), "Cancels in 0:06");
    // The bar runs down with the controller's clock: what is left of the eight seconds.
    EXPECT_NEAR(bar.countdownBar()->shareLeft(), (8 - 2.2) / 8, 0.01);
    EXPECT_EQ(bar.countdownBar()->accessibleName(), "Cancels in");

    bar.resize(900, bar.sizeHint().height());
    const QImage image = test::grabbed(bar);
    EXPECT_LE(image.width(), ArmedTakeBarView::maximumBarWidth);
    EXPECT_TRUE(test::near(image.pixelColor(image.width() / 2, 3), Theme::caution(), 10));
    EXPECT_EQ(bar.headline()->palette().color(QPalette::WindowText), QColor(Qt::black));
    QApplication::setPalette(QPalette());

    bar.cancelButton()->click();
    EXPECT_EQ(model->streamsModel.pendingProgramSource(), std::nullopt);
    // Shown on screen by the grab, the bar fades out: at the fade's end it is gone.
    QVariantAnimation* fade = bar.fade()->animation();
    if (fade->state() == QAbstractAnimation::Running) fade->setCurrentTime(fade->duration());
    EXPECT_TRUE(bar.isHidden());
    timers.advance(10);
    EXPECT_EQ(controller.armed(), std::nullopt);
}

TEST_F(StagePieces, TheAngleMenuFollowsTheModelAfterARefusal) {
    model->settings().replayIncludesProgram.set(true);
    ReplayAnglePicker picker(*model);
    EXPECT_EQ(picker.text(), "Program");
    EXPECT_EQ(picker.accessibleName(), "Camera angle");
    picker.rebuildMenu();
    const QList<QAction*> actions = picker.angleMenu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions[0]->text(), "Program (Meta+0)");
    EXPECT_TRUE(actions[0]->isChecked());
    // Choosing the checked item asks nothing and leaves the tick.
    actions[0]->trigger();
    EXPECT_EQ(model->replayAngle(), std::nullopt);
    picker.rebuildMenu();
    EXPECT_TRUE(picker.angleMenu()->actions()[0]->isChecked());

    // Input 1 recorded for replay; a finished recording is open, so choosing it is refused.
    model->settings().switcherPrimaryRecordsForReplay.set(true);
    SwitcherInputState one = test::tileInput(1, "Cam");
    model->switcher.mutate([&](SwitcherState& s) { s.inputs = {one}; });
    ArchiveStatus archive;
    archive.name = "Yesterday";
    model->replayModel.archive.set(archive);
    picker.rebuildMenu();
    QList<QAction*> lines = picker.angleMenu()->actions();
    QAction* cam = nullptr;
    for (QAction* action : lines)
        if (action->text() == "1 Cam (Meta+1)") cam = action;
    ASSERT_NE(cam, nullptr);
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

}  // namespace
}  // namespace velmorant
