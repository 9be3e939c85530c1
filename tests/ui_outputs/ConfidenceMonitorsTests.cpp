// Confidence windows: one per display, replaced by another source, closed with their display and
// by Esc; and the menu that opens them.
#include <gtest/gtest.h>

#include <QTest>

#include "OutputsTestSupport.h"
#include "support/TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/outputs/ConfidenceMenu.h"
#include "ui/outputs/ConfidenceMonitors.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {
namespace {

using test::dp;
using test::hdmi;
using test::laptop;
using Map = std::map<std::string, ConfidenceSource>;

// Drives the registry of confidence windows over a fake set of displays, then the menu that acts
// on it and the view inside a window. A call to show puts one source on one display, and shown()
// gives the result back as a map from display id to source. Plugging and unplugging a fake display
// reaches the registry at once, without a call to it. Replaced windows are deleted later, so the
// test that counts widgets sends the pending deletions first.
TEST(ConfidenceMonitors, ReplacesAndClosesWindowsWithTheirDisplays) {
    test::FakeAppState state;
    FakeScreenDirectory screens({laptop(), hdmi(), dp()});
    ConfidenceMonitors monitors(screens);
    test::LogCapture log;

    ASSERT_TRUE(monitors.show(ConfidenceSource::preview, "HDMI-1", *state, monitorPictures(*state)));
    ConfidenceWindow* first = monitors.window("HDMI-1");
    ASSERT_TRUE(monitors.show(ConfidenceSource::program, "HDMI-1", *state, monitorPictures(*state)));
    // The first pointer serves only for this comparison of addresses. Its window has been replaced
    // and must not be used any more.
    EXPECT_NE(monitors.window("HDMI-1"), first) << "another source replaces the window";
    EXPECT_EQ(monitors.shown(), (Map{{"HDMI-1", ConfidenceSource::program}}));
    EXPECT_EQ(monitors.window("HDMI-1")->geometry(), hdmi().geometry);
    EXPECT_TRUE(log.contains("Confidence Preview on Acme Studio 24"));
    EXPECT_TRUE(log.contains("Confidence Program on Acme Studio 24"));
    EXPECT_FALSE(monitors.show(ConfidenceSource::live, "VGA-9", *state, monitorPictures(*state))) << "no such display";

    ASSERT_TRUE(monitors.show(ConfidenceSource::live, "DP-2", *state, monitorPictures(*state)));
    // No event loop runs here, so a window queued for deletion stays until its DeferredDelete
    // event is sent. Three calls to show succeeded, but the second replaced the first on HDMI-1,
    // which leaves two windows: HDMI-1 and DP-2.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(test::visibleWindows<ConfidenceWindow>(), 2);

    // Losing a display removes its own entry only. The registry keeps no memory of it, which is
    // why plugging it in again below finds no source.
    screens.unplug("HDMI-1");
    EXPECT_EQ(monitors.window("HDMI-1"), nullptr);
    EXPECT_EQ(monitors.shown(), (Map{{"DP-2", ConfidenceSource::live}}));
    screens.plug(hdmi());
    EXPECT_EQ(monitors.source("HDMI-1"), std::nullopt) << "reconnecting does not reopen";
}

TEST(ConfidenceMonitors, EscClosesTheWindowOnTheOnlyDisplay) {
    test::FakeAppState state;
    FakeScreenDirectory screens({laptop()});
    ConfidenceMonitors monitors(screens);
    const auto menu = ConfidenceMenuRules::derive(ConfidenceSource::live, monitors.displays(state->settings(), *state), monitors.shown());
    ASSERT_EQ(menu.toggles.size(), 1u);
    EXPECT_EQ(menu.toggles[0].label, "Built-in Panel (this display)");

    ASSERT_TRUE(monitors.show(ConfidenceSource::live, "eDP-1", *state, monitorPictures(*state)));
    ConfidenceWindow* window = monitors.window("eDP-1");
    // Key presses go to the widget with focus, and there is none in this window until it is
    // active. The next line falls back to the window itself if nothing inside it has taken the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "on the main display the window becomes key";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
    EXPECT_EQ(monitors.window("eDP-1"), nullptr);
    EXPECT_TRUE(monitors.shown().empty());
}

TEST(ConfidenceMenu, ActsOnTheRegistryAndKnowsTheOutputWindow) {
    test::FakeAppState state;
    FakeScreenDirectory screens({laptop(), hdmi(), dp()});
    OutputWindowController output(state->programFrameStore, screens);
    ConfidenceMonitors monitors(screens, &output);
    ASSERT_TRUE(output.show("HDMI-1", false));
    // The new display comes last, and without a chosen display Program goes to the last secondary
    // one, here index 3. The window itself is still on HDMI-1, index 1, so the two checks below
    // tell the real place from the one a fresh show would pick.
    screens.plug({"DP-3", "Spare", QRect(4800, 0, 800, 600), false});
    auto displays = monitors.displays(state->settings(), *state);
    ASSERT_EQ(displays.size(), 4u);
    EXPECT_TRUE(displays[1].hasOutputWindow) << "where the window is, not where the settings would put it now";
    EXPECT_FALSE(displays[3].hasOutputWindow);

    ASSERT_TRUE(monitors.show(ConfidenceSource::preview, "DP-2", *state, monitorPictures(*state)));
    ASSERT_TRUE(monitors.show(ConfidenceSource::live, "eDP-1", *state, monitorPictures(*state)));
    QMenu menu;
    ConfidenceMenu::addTo(menu, ConfidenceSource::preview, monitors, state->settings(), *state, *state,
                          monitorPictures(*state));
    // The second action is the close entry. It is there because DP-2 already shows Preview when
    // the menu is built.
    ASSERT_EQ(menu.actions().size(), 2);
    QMenu* submenu = menu.actions()[0]->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_FALSE(submenu->actions()[1]->isEnabled()) << "the output window's display";
    // The submenu lists the displays in the order of displays(), so index 3 is DP-3.
    submenu->actions()[3]->trigger();
    EXPECT_EQ(monitors.source("DP-3"), ConfidenceSource::preview);

    // This action was made before DP-3 showed Preview, yet it closes that window as well as the
    // one on DP-2. It therefore has to look up the windows when it is triggered, not when the menu
    // is built.
    menu.actions()[1]->trigger();  // "Close Preview Full Screen"
    EXPECT_EQ(monitors.shown(), (Map{{"eDP-1", ConfidenceSource::live}})) << "only the Preview windows close";
}

TEST(ConfidenceView, FitsThePictureAndFollowsThePreviewRule) {
    test::FakeAppState state;
    PreviewMonitorInputs inputs;
    // The view gets a function instead of a value, so it can ask again later. The lambda refers to
    // the local inputs, which must be declared before the view to outlive it.
    ConfidenceView view(*state, monitorPictures(*state), ConfidenceSource::preview, [&] { return inputs; });
    view.resize(1280, 1024);
    view.grab();  // a hidden widget lays out when drawn
    // A 16:9 picture 1280 wide is 720 high, and (1024 - 720) / 2 leaves 152 rows above it.
    EXPECT_EQ(view.picture().geometry(), QRect(0, 152, 1280, 720));
    EXPECT_EQ(view.picture().channel(), MonitorChannel::live);

    // A plain struct cannot announce its change. The switcher change on the next line is what
    // makes the view read the inputs again, so the order of these two lines matters.
    inputs.switcherPreviewOnMonitor = true;
    state->switcher.set(SwitcherState{.previewID = Uuid::random()});
    EXPECT_EQ(view.picture().channel(), MonitorChannel::switcherPreview);
    EXPECT_EQ(view.picture().geometry(), QRect(0, 152, 1280, 720)) << "a new picture view in the same place";

    const QImage image = view.grab().toImage();
    // The scanned area, rows 12 to 39, lies inside the 152-row top bar, so the picture cannot
    // supply the bright pixel. Taking the maximum keeps the check independent of where exactly the
    // letters fall.
    int brightest = 0;
    for (int y = 12; y < 40; ++y)
        for (int x = 12; x < 200; ++x) brightest = std::max(brightest, QColor(image.pixel(x, y)).red());
    EXPECT_GT(brightest, 150) << "the corner label's text";
    EXPECT_LT(QColor(image.pixel(640, 60)).red(), 5) << "black around the picture";
}

}  // namespace
}  // namespace velmorant
