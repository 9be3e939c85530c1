// The Program and Live monitors over the real model and engine coordinator with the test pattern
// at 29.97 and a 2 s delay: before the first recording Program shows the live input and Live
// offers to start recording; its button starts it, Program then shows the delay building and,
// once built, the pattern as it airs, while Live marks the recording. Stopped, Program stays on
// the delay and waits for the next recording.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "ReplayFixture.h"
#include "settings/AppSettings.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/MonitorFrame.h"
#include "ui/stage/MonitorSlate.h"
#include "ui/stage/ProgramMonitor.h"
#include "ui/stage/VideoSurfaceHost.h"
#include "ui/stage/VideoSurfaceView.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const FrameRate fps2997{1001, 30000};

class MonitorsEndToEndTest : public test::ReplayFixture {
protected:
    /// One step of the coordinator's status and of the delay, whose timer the fixture leaves to
    /// the test, then the events the monitors' model signals posted.
    void step() {
        stepStatusAndDelay();
        QApplication::processEvents();
    }
    bool stepUntil(const std::function<bool()>& done) {
        return drainUntil(
            [&] {
                step();
                return done();
            },
            60);
    }
    static std::string slateTitle(const MonitorFrame& frame) {
        return frame.slateView() ? frame.slateView()->shown().title : std::string();
    }
    std::string status(const ProgramMonitor& program, const LiveMonitor& live) {
        const ProgramDelayStatus delay = state->programDelay();
        std::ostringstream text;
        text << "Program slate \"" << slateTitle(*program.frame()) << "\", Live slate \"" << slateTitle(*live.frame())
             << "\", delay " << delay.state.displayWord() << " " << delay.delayFrames << " of "
             << delay.configuredDelayFrames << " frames, source " << int(state->program().source);
        return text.str();
    }
};

TEST_F(MonitorsEndToEndTest, TheRecordingBuildsTheDelayThatAirsThePatternAndProgramWaitsForTheNext) {
    AppSettings& settings = state->settings();
    settings.programDelayEnabled.set(true);
    settings.programStartsWhenBuilt.set(true);
    settings.programDelaySeconds.set(2);
    settings.minimumSafetySeconds.set(1);
    selectPatternInput(fps2997);
    build();
    state->services.forceSet(coordinator);
    executor.drain();

    ProgramMonitor program(*state, false, std::nullopt, false);
    LiveMonitor live(*state, *state, *state, *state, state->clocks, state->settings(), monitorPictures(*state),
                     new LiveMediaBar(*state, std::nullopt, false), false, false);
    program.resize(480, 300);
    live.resize(480, 300);
    program.show();
    live.show();
    step();

    // No delay exists before the first recording, so Program is on the live input: no slate.
    EXPECT_EQ(state->program().source, ProgramSource::live);
    EXPECT_EQ(program.frame()->slateView(), nullptr) << status(program, live);
    ASSERT_EQ(slateTitle(*live.frame()), "Not Recording") << status(program, live);
    EXPECT_EQ(live.recordingMark()->text(), "Not recording");
    const auto buttons = live.frame()->slateView()->buttons();
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_EQ(buttons[0]->text(), "Start Recording");

    // The button records the chosen input; the delay builds from the new recording.
    buttons[0]->click();
    ASSERT_TRUE(stepUntil([&] { return slateTitle(*program.frame()) == "Delay Building"; })) << status(program, live);
    const MonitorSlateView* building = program.frame()->slateView();
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(building->shown().progress.has_value());
    EXPECT_GE(*building->shown().progress, 0.0);
    EXPECT_LE(*building->shown().progress, 1.0);
    ASSERT_TRUE(stepUntil([&] { return live.recordingMark()->text() == "REC"; })) << status(program, live);
    EXPECT_EQ(live.frame()->slateView(), nullptr) << status(program, live);

    // Built: no slate, Program airs the delayed recording and its well shows the pattern.
    ASSERT_TRUE(stepUntil([&] {
        return program.frame()->slateView() == nullptr && state->program().source == ProgramSource::editedDelay &&
               state->programDelay().state == ProgramDelayState::onAir() && state->onAirFrameStore.frame().has_value();
    })) << status(program, live);
    ASSERT_NE(program.surface()->surface(), nullptr);
    program.surface()->surface()->pausesWhenOccluded = false;
    // The centre of the 640×360 pattern lies in the middle one of its seven 75 % bars: green.
    ASSERT_TRUE(drainUntil([&] {
        program.surface()->surface()->tick();
        const QImage image = program.grab().toImage();
        const QColor centre = image.pixel(program.frame()->well()->geometry().center());
        return centre.green() > 140 && centre.red() < 70 && centre.blue() < 70;
    })) << status(program, live);

    // Stopped, Program stays on the delay, which waits for the next recording.
    coordinator->stopCapture();
    ASSERT_TRUE(stepUntil([&] { return slateTitle(*program.frame()) == "Program Starts with Recording"; }))
        << status(program, live);
    EXPECT_EQ(program.frame()->slateView()->shown().message, "Appears 2 s after recording starts.");
    ASSERT_TRUE(stepUntil([&] { return slateTitle(*live.frame()) == "Not Recording"; })) << status(program, live);
}

}  // namespace
}  // namespace velmorant
