#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "RecordedInputs.h"
#include "ViewTestSupport.h"
#include "recording/EngineStatus.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/RecordingElapsedPill.h"
#include "program/SwitcherInputSetting.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/StatusDot.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using test::camera;
using test::input;
using test::startHelpWithoutInput;

TEST(RecordedInputsMenu, LongNamesAreElidedOnOneLineAndKeptWholeInHelp) {
    test::FakeAppState model;
    const std::string longName = std::string(1000, 'x');
    const std::string brokenName = "Camera\nB";
    const std::string rightToLeft = "\u05DE\u05E6\u05DC\u05DE\u05D4 \u05D1";
    SwitcherState switcher;
    switcher.inputs = {input(1, longName, camera("a")), input(2, brokenName, camera("b")), input(3, rightToLeft, camera("c"))};
    model->switcher.set(switcher);
    QMenu menu;
    RecordedInputsMenuView::populate(menu, *model, *model, *model, model->settings());
    std::vector<QAction*> rows;
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isCheckable()) rows.push_back(action);
    ASSERT_GE(rows.size(), 4u);
    const QAction* longRow = rows[1];
    EXPECT_LT(longRow->text().size(), 200);
    EXPECT_TRUE(longRow->text().contains(QChar(0x2026)));
    EXPECT_EQ(longRow->toolTip().toStdString(), "Input 1  " + longName);
    EXPECT_FALSE(rows[2]->text().contains('\n'));
    EXPECT_EQ(rows[2]->toolTip().toStdString(), "Input 2  " + brokenName);
    EXPECT_EQ(rows[3]->text().toStdString(), "Input 3  " + rightToLeft);
}

TEST(RecordedInputsMenu, ItsRowsActOnTheModel) {
    test::FakeAppState model;
    SwitcherState switcher;
    switcher.inputs = {input(1, "Camera A", camera("a"))};
    switcher.inputs[0].id = SwitcherInputSetting::primaryID;
    model->switcher.set(switcher);
    QMenu menu;
    RecordedInputsMenuView::populate(menu, *model, *model, *model, model->settings());
    auto row = [&](const QString& title) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text() == title) return action;
        return nullptr;
    };
    ASSERT_NE(row("Input 1  Camera A"), nullptr);
    row("Input 1  Camera A")->trigger();
    EXPECT_EQ(model->settings().recordedInputID(), SwitcherInputSetting::primaryID);
    // Choosing the item that is on changes nothing and leaves it on.
    row("Input 1  Camera A")->trigger();
    EXPECT_EQ(model->settings().recordedInputID(), SwitcherInputSetting::primaryID);
    EXPECT_TRUE(row("Input 1  Camera A")->isChecked());
    row("The Switched Show (Program)")->trigger();
    EXPECT_EQ(model->settings().recordedInputID(), std::nullopt);

    const bool picked = model->recordsForReplay(SwitcherInputSetting::primaryID);
    row("1  Camera A")->trigger();
    EXPECT_EQ(model->recordsForReplay(SwitcherInputSetting::primaryID), !picked);
    const bool recordInputs = model->settings().recordInputs();
    row("Record Inputs on Their Own")->trigger();
    EXPECT_EQ(model->settings().recordInputs(), !recordInputs);
}

TEST(RecordControlsView, TheButtonsTwoPartsStartAndOpenTheMenu) {
    test::FakeAppState model;
    RecordControlsView view(*model, *model, *model, model->settings());
    view.show();
    QToolButton* button = view.button();
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(button->text(), "Record");
    EXPECT_EQ(button->toolTip().toStdString(), startHelpWithoutInput);
    EXPECT_FALSE(view.pill()->isVisible());

    // No input chosen: the main part still calls the model's start, which here has no engines.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    ASSERT_FALSE(model->alertsModel.alerts().empty());
    EXPECT_EQ(model->alertsModel.alerts().back().title, "Recording engine not available");

    // The arrow opens the menu, rebuilt as it opens.
    bool opened = false;
    QObject::connect(view.menu(), &QMenu::aboutToShow, [&] { opened = true; });
    QTimer::singleShot(0, view.menu(), [&] { view.menu()->close(); });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(view.menu()->actions().isEmpty());

    EngineStatus engine = model->engine();
    engine.captureState = CaptureState::reconnecting();
    model->engine.set(engine);
    EXPECT_EQ(button->text(), "Stop");
    EXPECT_TRUE(view.pill()->isVisible());
    EXPECT_EQ(view.pill()->shownText(), "Reconnecting\u2026");
    engine.captureState = CaptureState::error("The device went away");
    model->engine.set(engine);
    EXPECT_EQ(button->text(), "Record");
    EXPECT_FALSE(view.pill()->isVisible());
}

TEST(RecordingElapsedPillView, AdvancesFromItsOwnTimerAndNotOnClockTicks) {
    test::FakeAppState model;
    test::ScopedAccessibility accessibility;
    RecordingElapsedPillView pill(*model);
    const Date start = std::chrono::system_clock::now();
    Date now = start - 5s;
    pill.setClock([&] { return now; });
    pill.show();
    EXPECT_FALSE(pill.timerRunning());
    EngineStatus engine;
    engine.captureState = CaptureState::capturing();
    engine.isRecording = true;
    engine.seriesStartDate = start;
    model->engine.set(engine);
    EXPECT_TRUE(pill.timerRunning());
    EXPECT_EQ(pill.shownText(), "0:00:00");
    EXPECT_TRUE(pill.symbol()->isPulsing());
    now = start + 3725s;
    pill.tick();
    EXPECT_EQ(pill.shownText(), "1:02:05");
    EXPECT_EQ(pill.toolTip(), "Recording for 1:02:05.");
    EXPECT_EQ(pill.accessibleName(), "Recording, 1 hour, 2 minutes, 5 seconds");

    // Reduce motion: no pulse, the time still runs.
    accessibility.set({.reduceMotion = true});
    EXPECT_FALSE(pill.symbol()->isPulsing());
    now = start + 3726s;
    pill.tick();
    EXPECT_EQ(pill.shownText(), "1:02:06");

    // The status tick writes the clocks many times a second: the pill draws nothing for it. (With
    // the pulse stopped: its frames repaint the pill beneath the symbol whenever they fall.)
    ASSERT_TRUE(test::paintsSettle(pill));
    const int paints = pill.paints();
    const int labelPaints = pill.timeLabel()->paints();
    for (int tick = 0; tick < 20; ++tick) {
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.streamElapsedSeconds += 0.05;
        clocks.recordedSeconds += 0.05;
        model->clocks.apply(clocks);
        model->engine.set(EngineStatus(model->engine()));
        QApplication::processEvents();
    }
    EXPECT_EQ(pill.paints(), paints);
    EXPECT_EQ(pill.timeLabel()->paints(), labelPaints);

    pill.hide();
    EXPECT_FALSE(pill.timerRunning());
}

}  // namespace
}  // namespace velmorant
