/*
 * Checks the main window as a whole: its title, the inspector dock, the deck in the middle, the
 * colour scheme it applies and its part in the registry of open windows. Tests change the model or
 * call the window's own commands and then read the widgets, mostly without waiting, since the
 * window follows the model within the call. Theme and PerfMonitor are shared by the whole process,
 * so those tests set their own starting value or compare with one they have read. Windows opened
 * through a WindowRegistry have to be deleted before the model goes.
 */
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "diagnostics/PerfMonitor.h"
#include "settings/AppSettings.h"
#include "ui/deck/DeckSurface.h"
#include "ui/frame/MainWindow.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"
#include "TestWindowOptions.h"

namespace velmorant {
namespace {

TEST(MainWindow, ShowsTheInspectorDockAndTheTitle) {
    test::FakeAppState model;
    MainWindow window(*model, testOptions());
    window.resize(1400, 800);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Velmorant Vazaro");
    EXPECT_FALSE(window.inspector()->isVisible());
    window.shellActions().toggleDrawer();
    EXPECT_TRUE(window.inspector()->isVisible());
    EXPECT_GE(window.inspector()->width(), 400);
    EXPECT_LE(window.inspector()->width(), 900);
    EXPECT_EQ(window.inspector()->windowTitle(), "Clips");

    // Operator mode hides the dock without forgetting that it was open, so leaving the mode brings
    // it back with no further toggle.
    model->settings().operatorMode.set(true);
    EXPECT_FALSE(window.inspector()->isVisible());
    EXPECT_EQ(window.windowTitle(), "Velmorant Vazaro \u2014 Operator mode");
    model->settings().operatorMode.set(false);
    EXPECT_TRUE(window.inspector()->isVisible());

    // Escape closes the inspector; closing the dock writes the binding too.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.inspector()->isVisible());
    EXPECT_FALSE(window.root().isDrawerPresented());
    window.shellActions().toggleDrawer();
    // This bypasses toggleDrawer(). If the flag stayed true, the next toggle would close an
    // inspector that is already closed, and the user would have to toggle twice.
    window.inspector()->close();
    EXPECT_FALSE(window.root().isDrawerPresented());
}

TEST(MainWindow, TheDeckFillsTheMiddleAndItsStatusBarOpensInspectorTabs) {
    test::FakeAppState model;
    MainWindow window(*model, testOptions());
    window.resize(1400, 900);
    window.show();
    ASSERT_NE(window.deck(), nullptr);
    EXPECT_EQ(window.centralWidget(), window.deck());
    EXPECT_GT(window.deck()->stage()->height(), 0);
    ASSERT_NE(window.deck()->statusBar(), nullptr);
    // The inspector is still closed here, so one call has to open it and choose the tab.
    window.deck()->statusBar()->openTab(ShelfTab::stream);
    EXPECT_TRUE(window.inspector()->isVisible());
    EXPECT_EQ(window.root().drawerTab(), ShelfTab::stream);
    EXPECT_EQ(model->sidebar(), SidebarItem::dashboard) << "the window opens the tab, not the sidebar";
}

TEST(MainWindow, TheRoleColoursFollowTheAppearanceItApplies) {
    test::FakeAppState model;
    // Set before the window is built, so the test starts from a known scheme and not from the
    // system's.
    model->settings().appearance.set(AppearanceMode::dark);
    MainWindow window(*model, testOptions());
    window.resize(1400, 800);
    window.show();
    EXPECT_EQ(Theme::appearance(), ColorScheme::dark);
    const QColor dark = Theme::caution();
    model->settings().appearance.set(AppearanceMode::light);
    EXPECT_EQ(colorSchemeOf(&window), ColorScheme::light);
    EXPECT_EQ(Theme::appearance(), ColorScheme::light);
    EXPECT_EQ(Theme::caution(), Theme::color(Theme::Role::caution, ColorScheme::light));
    // The check above would also pass if both schemes shared one colour. This one requires the
    // light scheme's to be the darker of the two.
    EXPECT_LT(Theme::caution().lightness(), dark.lightness());
    model->settings().appearance.set(AppearanceMode::dark);
    EXPECT_EQ(Theme::appearance(), ColorScheme::dark);
    EXPECT_EQ(Theme::caution(), dark);
}

TEST(MainWindow, RecordsTheFirstWindowOnce) {
    test::FakeAppState model;
    MainWindow first(*model, testOptions());
    first.show();
    // An earlier test in the same process may have recorded this already, so only its presence is
    // required and no value is assumed.
    const auto recorded = PerfMonitor::shared().launchToFirstWindowMs();
    ASSERT_TRUE(recorded);
    MainWindow second(*model, testOptions());
    second.show();
    EXPECT_EQ(PerfMonitor::shared().launchToFirstWindowMs(), recorded);
    // A false result means that the first window was already noted and this call changed nothing.
    EXPECT_FALSE(PerfMonitor::shared().noteFirstWindow());
}

TEST(MainWindow, UnchangedModelWritesRedrawNothing) {
    test::FakeAppState model;
    MainWindow window(*model, testOptions());
    window.show();
    // Counted after show(), so what the window applies while starting up does not matter.
    const int applied = window.applyCount();
    const StreamStatus stream = model->stream();
    // Writes the value the model already holds. Together with the next write and the refresh it
    // must cause no redraw.
    model->stream.set(stream);
    model->settings().operatorMode.set(false);
    window.refresh();
    EXPECT_EQ(window.applyCount(), applied);
    model->stream.mutate([](StreamStatus& status) { status.state = StreamState::failed("x"); });
    // One real change leads to exactly one more apply, finished by the time mutate() returns.
    EXPECT_EQ(window.applyCount(), applied + 1);
    EXPECT_EQ(window.windowTitle(), "Velmorant Vazaro \u2014 Stream error");
}

TEST(MainWindow, MenuCommandsReachTheDeckWindowActiveLast) {
    test::FakeAppState model;
    WindowRegistry windows(*model);
    MainWindow* deck = nullptr;
    // The assignment keeps a pointer to the deck window while handing it to the registry, so it
    // can be compared with frontmost() later.
    windows.setContent("main", [&](AppState& state) { return deck = new MainWindow(state, testOptions()); });
    QWidget* frame = windows.open("main");
    QApplication::setActiveWindow(frame);
    // Activation comes from the window system later, so frontmost() can be relied on only after
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(MainWindow::frontmost(), deck);
    EXPECT_EQ(frame->windowTitle(), "Velmorant Vazaro");
    // The keys window in front: commands still reach the deck window.
    QWidget* keys = windows.open("keys");
    QApplication::setActiveWindow(keys);
    ASSERT_TRUE(QTest::qWaitForWindowActive(keys));
    EXPECT_EQ(MainWindow::frontmost(), deck);
    // The windows go while their model is still there.
    keys->close();
    frame->close();
    // deleteLater() merely posts the deletion, and no event loop runs here to carry it out, so it
    // is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MainWindow, ClosingTheLastDeckWindowWithdrawsTheStopQuestion) {
    test::FakeAppState model;
    WindowRegistry windows(*model);
    windows.setContent("main", [&](AppState& state) { return new MainWindow(state, testOptions()); });
    // Opening "main" twice makes two windows instead of raising the first, so the count is 1 after
    // one is closed.
    QWidget* first = windows.open("main");
    QWidget* second = windows.open("main");
    model->isStopCaptureConfirmPresented.set(true);
    // The question belongs to the model and any deck window can still ask it, so it stays while
    // one is open and is withdrawn when the count reaches 0.
    first->close();
    EXPECT_EQ(model->mainWindowsOpen(), 1);
    EXPECT_TRUE(model->isStopCaptureConfirmPresented());
    second->close();
    EXPECT_EQ(model->mainWindowsOpen(), 0);
    EXPECT_FALSE(model->isStopCaptureConfirmPresented());
    // The closed windows go while their model is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace velmorant
