/*
 * Checks the questions the main window asks before a kill, an undo, the end of a stream or a stop
 * of recording. A test puts a question into the model, waits for its message box, answers it with
 * a click or a key, then checks what reached the services and that the model's question is gone.
 * The fixture's window uses a clock the tests move by hand, so the growth of a kill is exact.
 * Boxes come up through the event loop, so a test has to wait for one before using it.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/AppServices.h"
#include "app/support/FakeServices.h"
#include "control/RecordingActions.h"
#include "settings/AppSettings.h"
#include "ui/frame/MainWindow.h"
#include "ui/frame/MainWindowConfirmations.h"
#include "ui/frame/SheetPresenter.h"
#include "TestWindowOptions.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using Question = MainWindowConfirmations::Question;

// The text must match exactly. Without a match the result is null, which some tests assert on
// before they click.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title) return button;
    return nullptr;
}

// Shares the model, the fake services, the clock and the window. The window is declared last and
// so destroyed first, while the model, the services and the clock its kill question reads are
// still there.
class WindowConfirmations : public testing::Test {
protected:
    WindowConfirmations() {
        model->services.forceSet(services);
        model->settings().killRequiresConfirmation.set(true);
        model->programDelay.mutate([](ProgramDelayStatus& status) { status.state = ProgramDelayState::onAir(); });
        // The delayed program is on Program, so a kill reaches viewers (no bypass note).
        model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::editedDelay; });
    }
    // Not part of the constructor, so a test can change the model, or ask a question, before there
    // is a window.
    void openWindow() {
        window = std::make_unique<MainWindow>(*model, testOptions());
        // From here time moves only when a test adds to `now`, which is read through the captured
        // fixture at each call.
        window->root().killQuestion() = OpenQuestionClock([this] { return now; });
        window->resize(1200, 800);
        window->show();
        // Only what the questions send counts, not the window's start-up work.
        services->clearCalls();
    }
    /// The question's box once it is up, window-modal.
    QMessageBox* waitForBox(Question question) {
        // Null means either that no box showed in time or that it is not window-modal, so one
        // assertion in a test covers both. The pointer is tested first because the box may not
        // exist yet.
        if (!QTest::qWaitFor([&] { return box(question) && box(question)->isVisible(); })) return nullptr;
        return box(question)->windowModality() == Qt::WindowModal ? box(question) : nullptr;
    }
    // Looks the box up afresh each time. A pointer kept from before an answer may point to a box
    // that is gone.
    QMessageBox* box(Question question) { return window->confirmations().box(question); }

    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    OpenQuestionClock::Clock::time_point now{std::chrono::hours(1)};
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowConfirmations, AKillConfirmedLaterKillsWhatReachedTheAirMeanwhile) {
    openWindow();
    model->kill(10);
    QMessageBox* box = waitForBox(Question::kill);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Kill the Last 10 Seconds?");
    QAbstractButton* kill = buttonTitled(box, "Kill");
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(box->buttonRole(kill), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->buttonRole(buttonTitled(box, "Cancel")), QMessageBox::RejectRole);
    // The kill grows with the time the question stood open: 10 + 3.2 = 13.2 seconds, rounded up to
    // 14 so that no part of what aired meanwhile is left out.
    now += 3200ms;
    QTest::mouseClick(kill, Qt::LeftButton);
    EXPECT_EQ(services->calls(), Calls{"killLast(14)"});
    EXPECT_EQ(model->delayEditsModel.killConfirmSeconds(), std::nullopt);
    EXPECT_FALSE(window->root().killQuestion().isOpen());
    // The local variable `box` hides the fixture's method of that name, hence `this->`.
    EXPECT_EQ(this->box(Question::kill), nullptr);
}

TEST_F(WindowConfirmations, ACancelledKillKillsNothingAndTheNextQuestionTimesAfresh) {
    openWindow();
    // Return is among the ways to cancel, so Kill must not be the box's default button: a stray
    // key press must not cut anything.
    const std::vector<std::pair<std::string, std::function<void(QMessageBox*)>>> ways{
        {"Cancel", [](QMessageBox* b) { QTest::mouseClick(buttonTitled(b, "Cancel"), Qt::LeftButton); }},
        {"Escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }},
        {"Return", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        model->kill(7.5);
        QMessageBox* box = waitForBox(Question::kill);
        ASSERT_NE(box, nullptr);
        // 7.5 is worded as 7 in both texts.
        EXPECT_EQ(box->text(), "Kill the Last 7 Seconds?");
        EXPECT_TRUE(box->informativeText().startsWith("Viewers won't see the 7 seconds before you pressed Kill"));
        // A long wait before each cancel, so that time carried over to a later question would show
        // clearly in the last kill.
        now += 40s;
        cancel(box);
        EXPECT_EQ(model->delayEditsModel.killConfirmSeconds(), std::nullopt);
        EXPECT_FALSE(window->root().killQuestion().isOpen());
    }
    EXPECT_TRUE(services->calls().empty());
    model->kill(10);
    // Only this half second counts: 10 + 0.5 = 10.5, rounded up to 11. Had the three waits of 40
    // seconds carried over, the figure would be above 130.
    now += 500ms;
    QTest::mouseClick(buttonTitled(waitForBox(Question::kill), "Kill"), Qt::LeftButton);
    EXPECT_EQ(services->calls(), Calls{"killLast(11)"});
}

TEST_F(WindowConfirmations, AKillAskedBeforeTheWindowExistedIsConfirmedWithoutGrowth) {
    // The order matters: the kill is asked while no window, and so no question clock, exists to
    // time it.
    model->kill(10);
    openWindow();
    // The source changes after the kill was asked, so the box has to word its note by the model's
    // present state.
    model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::live; });
    QMessageBox* box = waitForBox(Question::kill);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText().toStdString(), *model->killBypassNote());
    // If the hour were counted, the call would be killLast(3610) instead of the 10 seconds first
    // asked for.
    now += 1h;
    QTest::mouseClick(buttonTitled(box, "Kill"), Qt::LeftButton);
    EXPECT_EQ(services->calls(), Calls{"killLast(10)"});
}

TEST_F(WindowConfirmations, StopRecordingStopsTheEnginesWithoutAskingAgain) {
    openWindow();
    // The stop request has to find a window to ask in and an output that is running, so both are
    // set up here.
    model->mainWindowsOpen.set(1);
    model->hardwareOutput.mutate([](HardwareOutputStatus& s) { s.state = HardwareOutputStatus::State::running; });
    model->stopCaptureRequested();
    QMessageBox* box = waitForBox(Question::stopRecording);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Stop recording while on air?");
    // The question is the box's text, which wraps; the title bar, which a window manager cuts
    // short, names the application.
    EXPECT_EQ(box->windowTitle(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(box->informativeText().toStdString(), model->stopRecordingOnAirMessage());
    // The refusing answer comes first: it must clear the question and send nothing, or the second
    // request below would start from a stale state.
    QTest::mouseClick(buttonTitled(box, "Keep Recording"), Qt::LeftButton);
    EXPECT_FALSE(model->isStopCaptureConfirmPresented());
    EXPECT_TRUE(services->calls().empty());

    model->stopCaptureRequested();
    box = waitForBox(Question::stopRecording);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(buttonTitled(box, "Stop Recording"), Qt::LeftButton);
    // The click has to lead straight to the stop. If the request went back through the on-air
    // check, the question would come up again and this list would be empty.
    EXPECT_EQ(services->calls(), Calls{"stopCapture()"});
    EXPECT_FALSE(model->isStopCaptureConfirmPresented());
    // The box is allowed to go with the next pending events, so they run before it is looked up.
    QCoreApplication::processEvents();
    EXPECT_EQ(this->box(Question::stopRecording), nullptr);
}

TEST_F(WindowConfirmations, TheUndoQuestionShowsTheModelsWordsAndDismissingItChangesNoEdit) {
    openWindow();
    model->delayEditsModel.undoConfirmation.set(UndoConfirmation{"", "", UndoConfirmation::Restore{10, 20}});
    QMessageBox* box = waitForBox(Question::undo);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->informativeText(), "");
    ASSERT_NE(buttonTitled(box, "Put Back on Air"), nullptr);
    // Escape must withdraw the question and restore nothing, although the question carries a range
    // to restore.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(model->delayEditsModel.undoConfirmation(), std::nullopt);
    EXPECT_TRUE(services->calls().empty());

    model->delayEditsModel.undoConfirmation.set(
        UndoConfirmation{"Put the cut back?", "It airs in 4 s.", UndoConfirmation::Restore{10, 20}});
    box = waitForBox(Question::undo);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Put the cut back?");
    EXPECT_EQ(box->informativeText(), "It airs in 4 s.");
    QTest::mouseClick(buttonTitled(box, "Put Back on Air"), Qt::LeftButton);
    // The size is asserted before the first entry is read, which would be out of bounds in an
    // empty list.
    ASSERT_EQ(services->calls().size(), 1u);
    // The range travels unchanged from the question's Restore{10, 20} into the call.
    EXPECT_EQ(services->calls()[0], "applyRestore(10, 20, \"Restored\")");
    EXPECT_EQ(model->delayEditsModel.undoConfirmation(), std::nullopt);
}

TEST_F(WindowConfirmations, EndingTheStreamAsksOverAnOpenSheet) {
    openWindow();
    // The destination kind supplies the name in the box's text, "This ends the SRT broadcast."
    model->stream.mutate([](StreamStatus& status) {
        status.destination = StreamDestinationKind::srt;
        status.state = StreamState::live(Date{});
    });
    model->settings().autoStartPostShow.set(true);
    model->streamsModel.isGoLiveSheetPresented.set(true);
    // The sheet must be up before the question is asked, or the box would not be tested on top of
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->sheets().shown() == SheetPresenter::Sheet::goLive; }));

    // Opening the sheet may have sent calls of its own, and the check after "Keep Streaming" needs
    // an empty list.
    services->clearCalls();
    model->streamsModel.isEndStreamConfirmPresented.set(true);
    QMessageBox* box = waitForBox(Question::endStream);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(window->sheets().dialog()->isVisible());
    EXPECT_EQ(box->text(), "End the Live Stream?");
    EXPECT_EQ(box->informativeText(), "This ends the SRT broadcast.");
    QTest::mouseClick(buttonTitled(box, "Keep Streaming"), Qt::LeftButton);
    EXPECT_FALSE(model->streamsModel.isEndStreamConfirmPresented());
    EXPECT_TRUE(services->calls().empty());

    model->streamsModel.isEndStreamConfirmPresented.set(true);
    box = waitForBox(Question::endStream);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(buttonTitled(box, "End Stream"), Qt::LeftButton);
    EXPECT_FALSE(model->streamsModel.isEndStreamConfirmPresented());
    // Only this call is counted, because ending a stream may send others besides it.
    EXPECT_EQ(services->count("endStream"), 1u);
}

TEST_F(WindowConfirmations, TheAnswersGoToTheActionsAndThePutBackOfTheirSources) {
    // The window stays hidden, so only the questions over `host` are asked.
    window = std::make_unique<MainWindow>(*model, testOptions());
    services->clearCalls();
    QWidget host;
    host.resize(600, 400);
    host.show();
    Calls calls;
    // The recorder writes into the same list as the put-back lambda below, so one list shows every
    // answer in order.
    test::RecordingActions actions(calls);
    const MainWindowConfirmationsSources of = MainWindowConfirmationsSources::of(*model);
    // A second set of questions over `host`, with the model's state but recording actions. The
    // put-back of an undo is a separate callback and not one of the actions.
    MainWindowConfirmations confirmations({actions, of.status, of.delayEdits, of.streams, of.windows, of.program,
                                           of.streaming, [&] { calls.push_back("confirmUndoEdit"); }},
                                          window->root(), &host);
    // The fixture's waitForBox looks at the window's own questions, so this set needs its own
    // wait. It doesn't check modality.
    const auto waitFor = [&](Question question) -> QMessageBox* {
        if (!QTest::qWaitFor([&] { return confirmations.box(question) && confirmations.box(question)->isVisible(); }))
            return nullptr;
        return confirmations.box(question);
    };

    model->streamsModel.isEndStreamConfirmPresented.set(true);
    QMessageBox* box = waitFor(Question::endStream);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(buttonTitled(box, "End Stream"), Qt::LeftButton);
    EXPECT_EQ(calls, Calls{"confirmEndStream"});
    EXPECT_FALSE(model->streamsModel.isEndStreamConfirmPresented());

    // The flag is set directly, so no output has to run for the question to come up.
    model->isStopCaptureConfirmPresented.set(true);
    box = waitFor(Question::stopRecording);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(buttonTitled(box, "Stop Recording"), Qt::LeftButton);
    // The list is not cleared between answers, so each check also shows that the earlier ones were
    // sent once only.
    EXPECT_EQ(calls, (Calls{"confirmEndStream", "confirmStopCapture"}));
    EXPECT_FALSE(model->isStopCaptureConfirmPresented());

    model->delayEditsModel.undoConfirmation.set(
        UndoConfirmation{"Put the cut back?", "It airs in 4 s.", UndoConfirmation::Restore{10, 20}});
    box = waitFor(Question::undo);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Put the cut back?");
    QTest::mouseClick(buttonTitled(box, "Put Back on Air"), Qt::LeftButton);
    EXPECT_EQ(calls, (Calls{"confirmEndStream", "confirmStopCapture", "confirmUndoEdit"}));
    EXPECT_EQ(model->delayEditsModel.undoConfirmation(), std::nullopt);
    EXPECT_TRUE(services->calls().empty()) << "the model's own answers were not asked";
}

TEST_F(WindowConfirmations, AWindowThatGoesLeavesItsQuestionsPending) {
    openWindow();
    // Two questions are pending at once, and each must get its own box.
    model->kill(10);
    model->streamsModel.isEndStreamConfirmPresented.set(true);
    ASSERT_NE(waitForBox(Question::kill), nullptr);
    ASSERT_NE(waitForBox(Question::endStream), nullptr);
    // Closing the window takes its boxes down, which must not count as an answer: a cancel would
    // clear both questions, a confirmation would send a call.
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->delayEditsModel.killConfirmSeconds(), 10.0);
    EXPECT_TRUE(model->streamsModel.isEndStreamConfirmPresented());
    EXPECT_EQ(box(Question::kill), nullptr);
    // Back on screen the questions are asked again.
    window->show();
    ASSERT_NE(waitForBox(Question::kill), nullptr);
    // Destroying the window while a box is up is held to the same rule as closing it.
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->delayEditsModel.killConfirmSeconds(), 10.0);
    EXPECT_EQ(services->count("killLast"), 0u);
    EXPECT_EQ(services->count("endStream"), 0u);
}

}  // namespace
}  // namespace velmorant
