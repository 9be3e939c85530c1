// The full-screen Program window: how Esc closes it, and, on three
// real offscreen screens, that it covers its screen and shows Program's picture letterboxed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "DrawnSurface.h"
#include "OutputsTestSupport.h"
#include "support/TestSupport.h"
#include "VideoPictures.h"
#include "ViewTestSupport.h"
#include "ui/outputs/OutputWindowController.h"
#include "ui/outputs/QScreenDirectory.h"

namespace velmorant {
namespace {

using test::dp;
using test::hdmi;
using test::laptop;

// Takes the controller from show to dismissal, first over fake displays and then over the real
// offscreen screens. The controller keeps at most one window: a second show replaces the first,
// and Esc or a failed show leaves window() null. The name of the last display outlives the window.
// Deletion is deferred, so the counts of visible widgets come after the pending deletions have
// been sent.
TEST(OutputWindowController, ShowsOneWindowAndEscClosesIt) {
    VideoFrameStore store;
    FakeScreenDirectory screens({laptop(), hdmi(), dp()});
    OutputWindowController controller(store, screens);
    test::LogCapture log;

    // With no display named, the window goes to the last secondary one, DP-2, which the log below
    // records as Contoso View. The second call then moves Program to HDMI-1.
    EXPECT_TRUE(controller.show(std::nullopt, false));
    EXPECT_TRUE(controller.show("HDMI-1", false));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(test::visibleWindows<ProgramOutputWindow>(), 1) << "show twice leaves one window";
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.window()->geometry(), hdmi().geometry) << "on the second call's display";
    EXPECT_EQ(controller.shownOn(), "Acme Studio 24");
    EXPECT_EQ(controller.windowDisplayID(), "HDMI-1");
    EXPECT_FALSE(controller.window()->surface().pausesWhenOccluded) << "the output draws even when covered";
    EXPECT_TRUE(log.contains("Program output window on Contoso View"));
    EXPECT_TRUE(log.contains("Program output window on Acme Studio 24"));

    // Counting the calls shows that one key press reports one dismissal, not merely that the
    // handler ran.
    int dismissed = 0;
    auto dismissal = controller.connectDismiss([&] { ++dismissed; });
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(controller.shownOn(), "Acme Studio 24") << "the name stays after hiding";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(test::visibleWindows<ProgramOutputWindow>(), 0);

    EXPECT_FALSE(controller.show("VGA-9", true)) << "an unknown display: no window";
    EXPECT_EQ(controller.window(), nullptr);
}

TEST(OutputWindowController, EscWithoutAHandlerIsConsumed) {
    VideoFrameStore store;
    // The window is made without a controller, so nothing has been connected to its dismissal.
    ProgramOutputWindow window(store);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A key event starts out accepted. Clearing that first means the acceptance checked below can
    // only come from the window.
    escape.ignore();
    QApplication::sendEvent(&window, &escape);
    EXPECT_TRUE(escape.isAccepted());
}

TEST(QScreenDirectory, OpensProgramOnTheLastSecondaryScreenLetterboxed) {
    QScreenDirectory screens;
    const auto displays = screens.displays();
    ASSERT_EQ(displays.size(), 3u) << "the program runs with three offscreen screens";
    EXPECT_EQ(displays.front().id, QGuiApplication::primaryScreen()->name().toStdString())
        << "the primary screen is listed first, wherever Qt puts it";
    EXPECT_TRUE(displays.front().isPrimary);
    // Taken from the list instead of written as a name, because the order of the secondary screens
    // is Qt's. With three displays and the primary one in front, the last is certainly a secondary
    // one.
    const DisplayInfo expected = displays.back();

    test::FakeAppState state;
    // A white frame makes the picture easy to tell from the black bars when the pixels are read
    // below.
    state->programFrameStore.publish(test::whiteFrame(1920, 1080, 59.94));
    OutputWindowController controller(state->programFrameStore, screens);
    ASSERT_TRUE(controller.show(std::nullopt, false));
    ProgramOutputWindow* window = controller.window();
    // A window is drawn only once it is exposed, so the checks of its screen and its pixels wait
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(controller.windowDisplayID(), expected.id) << "the last screen that is not the primary one";
    // The line above checks what the controller has noted, and this one where Qt has really put
    // the window.
    EXPECT_EQ(window->screen()->name().toStdString(), expected.id);
    EXPECT_EQ(window->geometry(), expected.geometry) << "the window covers its screen";
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The grab below means something only after the surface has drawn. Without this check an empty
    // surface would pass for the black bars and fail only on the picture.
    ASSERT_TRUE(test::drawn(window->surface()));
    const QImage image = window->grab().toImage();
    // 16:9 in 1280 × 1024: the picture is 720 rows high, bars of 152 rows above and below.
    EXPECT_LT(test::level(image, 640, 60), 5) << "bar above";
    // The picture covers rows 152 to 871, so row 512 is its middle, while rows 60 and 1000 fall in
    // the two bars.
    EXPECT_GT(test::level(image, 640, 512), 240) << "picture";
    EXPECT_LT(test::level(image, 640, 1000), 5) << "bar below";

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(controller.window(), nullptr);
}

}  // namespace
}  // namespace velmorant
