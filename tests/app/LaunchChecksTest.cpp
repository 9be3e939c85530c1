#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "app/LaunchChecks.h"
#include "app/MainScheduler.h"
#include "app/WindowRegistry.h"

namespace velmorant {
namespace {

class Guard : public testing::Test {
protected:
    std::unique_ptr<AppState> state_ = test::makeState();
    WindowRegistry registry_{*state_};
    ManualScheduler scheduler_;
    QMenuBar menuBar_;
    std::unique_ptr<MainWindowGuard> guard_;

    void SetUp() override {
        MainWindowGuard::Environment environment;
        environment.windows = [] {
            const auto list = QApplication::topLevelWidgets();
            return std::vector<QWidget*>(list.begin(), list.end());
        };
        environment.identifier = WindowRegistry::identifier;
        environment.menuBar = [this] { return &menuBar_; };
        environment.scheduler = &scheduler_;
        guard_ = std::make_unique<MainWindowGuard>(std::move(environment));
    }
    void TearDown() override {
        for (QWidget* window : registry_.mainWindows()) window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Guard, AMissingDeckWindowIsOpenedThroughTheMenuCommandAtFiveSeconds) {
    // The menu bar lacks the command until the test adds it, in its second menu.
    menuBar_.addMenu("File")->addAction("Open Project\u2026");
    QAction* show = menuBar_.addMenu("Window")->addAction(MainWindowGuard::showMainWindowTitle);
    int performed = 0;
    QObject::connect(show, &QAction::triggered, [&] {
        ++performed;
        registry_.showMainWindow();
    });
    ASSERT_TRUE(registry_.mainWindows().empty());
    test::LogCapture log;
    guard_->watchLaunch();

    scheduler_.advance(1.5);
    EXPECT_EQ(performed, 0);
    EXPECT_TRUE(registry_.mainWindows().empty());
    EXPECT_TRUE(log.entries().empty());

    scheduler_.advance(3.5);
    EXPECT_EQ(performed, 1);
    ASSERT_EQ(registry_.mainWindows().size(), 1u);
    EXPECT_TRUE(registry_.mainWindows()[0]->isVisible());
    EXPECT_TRUE(log.contains(MainWindowGuard::missingMessage));
    EXPECT_EQ(std::string(MainWindowGuard::missingMessage),
              "No deck window after launch (the desktop restored the app without one); opening it");
}

TEST_F(Guard, WithoutTheMenuCommandTheMissingWindowIsOnlyLogged) {
    test::LogCapture log;
    EXPECT_EQ(guard_->ensure(true), MainWindowGuard::Finding::missing);
    EXPECT_TRUE(log.contains(MainWindowGuard::missingMessage));
    EXPECT_TRUE(registry_.mainWindows().empty());
}

TEST_F(Guard, AnOrderedOutDeckWindowIsBroughtForwardAndThenLeftAlone) {
    QWidget* deck = registry_.open("main");
    deck->hide();
    test::LogCapture log;
    EXPECT_EQ(guard_->ensure(false), MainWindowGuard::Finding::broughtForward);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_TRUE(log.contains(
        "The deck window was not on screen after launch (the desktop restored the app without it); showing it"));
    EXPECT_FALSE(guard_->seenOnScreen());

    EXPECT_EQ(guard_->ensure(true), MainWindowGuard::Finding::onScreen);
    EXPECT_TRUE(guard_->seenOnScreen());
    // Seen once, a deck window is never looked at again.
    deck->hide();
    EXPECT_EQ(guard_->ensure(true), MainWindowGuard::Finding::onScreen);
    EXPECT_FALSE(deck->isVisible());
}

TEST_F(Guard, AMinimisedDeckWindowIsLeftMinimised) {
    QWidget* deck = registry_.open("main");
    deck->showMinimized();
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return deck->isMinimized();
    }));
    test::LogCapture log;
    guard_->watchLaunch();
    scheduler_.advance(5.0);
    EXPECT_TRUE(deck->isMinimized());
    EXPECT_FALSE(guard_->seenOnScreen());
    EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace velmorant
