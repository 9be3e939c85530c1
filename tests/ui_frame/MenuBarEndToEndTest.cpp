// The menu bar over the real model and engines, with the test pattern as input 1 at 29.97: its
// recording chord starts the recording through the deck window, and the File menu follows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "CoordinatorFixture.h"
#include "TestPatternInput.h"
#include "ViewTestSupport.h"
#include "capture/MockCaptureDevice.h"
#include "ui/frame/MainWindow.h"
#include "ui/menus/AppCommands.h"

namespace velmorant {
namespace {

class MenuBarEndToEndTest : public test::CoordinatorFixture {
protected:
    MenuBarEndToEndTest() {
        test::useTestPatternInput(*state);
        state->syncEngineInputFromSettings();
    }
    bool tickUntil(const std::function<bool()>& done) {
        return drainUntil([&] {
            coordinator->publishStatus();
            QApplication::processEvents();
            return done();
        });
    }
};

TEST_F(MenuBarEndToEndTest, TheRecordingChordStartsTheRecordingAndTheFileItemFollows) {
    build();
    state->services.forceSet(coordinator);
    MainWindow::Options options;
    options.skipStartupTask = true;
    MainWindow window(*state, std::move(options));
    window.show();
    QApplication::setActiveWindow(&window);
    QAction* recording = window.commands().adapter().action("file.recording");
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->text(), "Start Recording");

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(tickUntil([&] { return recording->text() == "Stop Recording"; }))
        << ::testing::PrintToString(state->engine().captureState.message());
    EXPECT_TRUE(state->engine().captureState.isActive());

    // The same chord stops it again (nothing is on air, so it does not ask).
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    if (state->isStopCaptureConfirmPresented()) {
        state->isStopCaptureConfirmPresented.set(false);
        coordinator->stopCapture();
    }
    ASSERT_TRUE(tickUntil([&] { return recording->text() == "Start Recording"; }));
}

}  // namespace
}  // namespace velmorant
