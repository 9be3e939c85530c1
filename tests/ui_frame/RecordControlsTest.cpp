#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "recording/EngineStatus.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/RecordingElapsedPill.h"
#include "program/SwitcherInputSetting.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/StatusDot.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Row = RecordedInputsMenu::Row;

const std::string startHelpWithoutInput =
    "Start Recording (Ctrl+Shift+R). Choose an input first; the program delay builds from here.";

SwitcherInputState input(int64_t number, std::string name, CaptureDeviceID device) {
    SwitcherInputState state;
    state.id = Uuid::random();
    state.number = number;
    state.name = std::move(name);
    state.deviceID = std::move(device);
    return state;
}

CaptureDeviceID camera(std::string id) { return {CaptureManufacturer::usb, std::move(id)}; }
CaptureDeviceID media() { return {CaptureManufacturer::mock, "media:" + Uuid::random().toString()}; }
CaptureDeviceID replay() { return {CaptureManufacturer::mock, "replay"}; }

std::vector<std::string> titles(const RecordedInputsMenu::Section& section) {
    std::vector<std::string> result;
    for (const Row& row : section.rows) result.push_back(row.title);
    return result;
}

TEST(RecordControls, TheFormFollowsWhetherCaptureIsActive) {
    struct Case {
        CaptureState state;
        bool hasDevice;
        const char* title;
        std::string help;
        const char* accessible;
    } cases[] = {
        {CaptureState::idle(), false, "Record", startHelpWithoutInput, "Start Recording"},
        {CaptureState::idle(), true, "Record",
         "Start Recording (Ctrl+Shift+R). Records Program and the inputs you pick with the arrow (or the dot on each tile).",
         "Start Recording"},
        {CaptureState::error("Device lost"), true, "Record",
         "Start Recording (Ctrl+Shift+R). Records Program and the inputs you pick with the arrow (or the dot on each tile).",
         "Start Recording"},
        {CaptureState::starting(), true, "Stop",
         "Stop Recording (Ctrl+Shift+R). Ends this recording; the delay and replay stop with it. The arrow picks which "
         "inputs are recorded.",
         "Stop Recording"},
        {CaptureState::capturing(), true, "Stop", "", "Stop Recording"},
        {CaptureState::reconnecting(), true, "Stop", "", "Stop Recording"},
    };
    for (const Case& c : cases) {
        const auto view = RecordControls::derive({c.state, c.hasDevice});
        SCOPED_TRACE(c.title + std::string(" ") + c.state.message());
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.symbol, view.recording ? "stop.fill" : "record.circle");
        if (!c.help.empty()) EXPECT_EQ(view.help, c.help);
        EXPECT_EQ(view.accessible, c.accessible);
    }
}

TEST(RecordedInputsMenu, OffersMediaInputsToFollowButNeverTheReplayInputAndOnlyCamerasOnTheirOwn) {
    RecordedInputsMenu menu;
    menu.inputs = {input(1, "Camera A", camera("a")), input(2, "Camera B", camera("b")), input(3, "Intro", media()),
                   input(4, "Replay", replay())};
    menu.recordedInputID = menu.inputs[1].id;
    menu.replayPicks = {menu.inputs[1].id};
    const auto sections = RecordedInputsMenu::sections(menu);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].header, "Record");
    EXPECT_EQ(titles(sections[0]), (std::vector<std::string>{"The Switched Show (Program)", "Input 1  Camera A",
                                                             "Input 2  Camera B", "Input 3  Intro"}));
    EXPECT_FALSE(sections[0].rows[0].checked);
    EXPECT_TRUE(sections[0].rows[2].checked);
    EXPECT_EQ(sections[1].header, "Record on Their Own, for Vazaro");
    EXPECT_EQ(titles(sections[1]), (std::vector<std::string>{"1  Camera A", "2  Camera B"}));
    EXPECT_FALSE(sections[1].rows[0].checked);
    EXPECT_TRUE(sections[1].rows[1].checked);
    EXPECT_FALSE(sections[2].header.has_value());
    EXPECT_EQ(titles(sections[2]), std::vector<std::string>{"Record Inputs on Their Own"});
}

TEST(RecordedInputsMenu, EdgeCasesOfTheRows) {
    // No inputs: the show alone, and the note instead of toggles.
    RecordedInputsMenu empty;
    auto sections = RecordedInputsMenu::sections(empty);
    EXPECT_EQ(titles(sections[0]), std::vector<std::string>{"The Switched Show (Program)"});
    EXPECT_TRUE(sections[0].rows[0].checked);
    EXPECT_EQ(titles(sections[1]), std::vector<std::string>{"No cameras yet: add an input with the + tile."});
    EXPECT_EQ(sections[1].rows[0].kind, Row::Kind::note);

    // A stored input that is not listed: nothing is on.
    RecordedInputsMenu menu;
    menu.inputs = {input(1, "Camera A", camera("a"))};
    menu.recordedInputID = Uuid::random();
    sections = RecordedInputsMenu::sections(menu);
    for (const Row& row : sections[0].rows) EXPECT_FALSE(row.checked) << row.title;

    // Recording inputs on their own switched off: the marks stay, the toggles cannot change.
    menu.recordInputs = false;
    menu.replayPicks = {menu.inputs[0].id};
    menu.recording = true;
    sections = RecordedInputsMenu::sections(menu);
    EXPECT_TRUE(sections[1].rows[0].checked);
    EXPECT_FALSE(sections[1].rows[0].enabled);
    EXPECT_EQ(sections[2].rows[0].title, "Record Inputs on Their Own (from the Next Recording)");
    EXPECT_FALSE(sections[2].rows[0].checked);
    EXPECT_TRUE(sections[2].rows[0].enabled);
}

TEST(RecordedInputsMenu, LongNamesAreElidedOnOneLineAndKeptWholeInHelp) {
    test::FakeAppState model;
    const std::string longName = std::string(1000, 'x');
    const std::string brokenName = "Camera\nB";
    const std::string rightToLeft = "\u05DE\u05E6\u05DC\u05DE\u05D4 \u05D1";
    SwitcherState switcher;
    switcher.inputs = {input(1, longName, camera("a")), input(2, brokenName, camera("b")), input(3, rightToLeft, camera("c"))};
    model->switcher.set(switcher);
    QMenu menu;
    RecordedInputsMenu::populate(menu, *model);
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
    RecordedInputsMenu::populate(menu, *model);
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
    RecordControlsView view(*model);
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

TEST(RecordingElapsedPill, TheWaitingTextByPrecedence) {
    struct Case {
        const char* what;
        RecordingElapsedPill inputs;
        const char* text;
        ToolbarInk ink;
    } cases[] = {
        {"failure over everything",
         {false, std::nullopt, "Disk full", CaptureState::reconnecting(), SignalStatus::noSignal()},
         "Not Recording", ToolbarInk::destructive},
        {"reconnecting over a missing signal",
         {false, std::nullopt, std::nullopt, CaptureState::reconnecting(), SignalStatus::noSignal()},
         "Reconnecting\u2026", ToolbarInk::secondary},
        {"capturing without signal", {false, std::nullopt, std::nullopt, CaptureState::capturing(), SignalStatus::noSignal()},
         "Waiting for picture", ToolbarInk::secondary},
        {"capturing, signal unknown", {false, std::nullopt, std::nullopt, CaptureState::capturing(), SignalStatus::unknown()},
         "Waiting for picture", ToolbarInk::secondary},
        {"starting", {false, std::nullopt, std::nullopt, CaptureState::starting(), SignalStatus::unknown()}, "Starting\u2026",
         ToolbarInk::secondary},
        {"recording without a series start yet",
         {true, std::nullopt, std::nullopt, CaptureState::capturing(), SignalStatus::locked(CaptureFormat{})},
         "Starting\u2026", ToolbarInk::secondary},
    };
    for (const Case& c : cases) {
        const auto view = RecordingElapsedPill::derive(c.inputs);
        EXPECT_FALSE(view.start.has_value()) << c.what;
        EXPECT_EQ(view.waitingText, c.text) << c.what;
        EXPECT_EQ(view.ink, c.ink) << c.what;
        EXPECT_EQ(view.accessible, std::string("Recording, ") + c.text) << c.what;
        EXPECT_EQ(view.help, c.inputs.recordingFailure ? *c.inputs.recordingFailure
                                                       : "Recording starts with the first picture from the input.")
            << c.what;
    }
    const Date start = Date{} + 1000h;
    const auto running = RecordingElapsedPill::derive(
        {true, start, std::nullopt, CaptureState::capturing(), SignalStatus::locked(CaptureFormat{})});
    EXPECT_EQ(running.start, start);
}

TEST(RecordingElapsedLabel, TheRunningTime) {
    const Date start = Date{} + 1000h;
    EXPECT_EQ(RecordingElapsedLabel::text(RecordingElapsedLabel::elapsed(start, start + 3725s + 900ms)), "1:02:05");
    EXPECT_EQ(RecordingElapsedLabel::help(3725), "Recording for 1:02:05.");
    EXPECT_EQ(RecordingElapsedLabel::accessible(3725), "Recording, 1 hour, 2 minutes, 5 seconds");
    // A series start ahead of the clock (the clock was set back) reads zero until it is reached.
    EXPECT_EQ(RecordingElapsedLabel::elapsed(start, start - 30s), 0);
    EXPECT_EQ(RecordingElapsedLabel::text(RecordingElapsedLabel::elapsed(start, start - 30s)), "0:00:00");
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

    // The status tick writes the clocks many times a second: the pill draws nothing for it.
    QApplication::processEvents();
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

    // Reduce motion: no pulse, the time still runs.
    accessibility.set({.reduceMotion = true});
    EXPECT_FALSE(pill.symbol()->isPulsing());
    now = start + 3726s;
    pill.tick();
    EXPECT_EQ(pill.shownText(), "1:02:06");

    pill.hide();
    EXPECT_FALSE(pill.timerRunning());
}

}  // namespace
}  // namespace velmorant
