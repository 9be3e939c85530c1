#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPixmap>

#include "AppTestSupport.h"
#include "app/WindowRegistry.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

class Windows : public testing::Test {
protected:
    std::shared_ptr<InMemoryDefaultsStore> store_ = std::make_shared<InMemoryDefaultsStore>();
    std::unique_ptr<AppState> state_ = test::makeState(store_);
    std::unique_ptr<WindowRegistry> registry_ = std::make_unique<WindowRegistry>(*state_);

    // A window closed in a test is deleted by the event loop, which tests do not run: without
    // this it stays a hidden top-level window for the tests that follow in the same process.
    void TearDown() override { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(Windows, ASingleWindowOpensOnceAndDeckWindowsOpenEachTime) {
    QWidget* media = registry_->open("media");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(registry_->open("media"), media);
    EXPECT_EQ(registry_->window("media"), media);
    EXPECT_TRUE(media->isVisible());
    EXPECT_EQ(media->windowTitle(), "Media");
    EXPECT_NE(media->findChild<QWidget*>("ShelfTabContent:media"), nullptr);
    EXPECT_EQ(registry_->open("no-such-window"), nullptr);

    QWidget* first = registry_->showMainWindow();
    EXPECT_EQ(registry_->showMainWindow(), first);  // brought forward, not opened again
    QWidget* second = registry_->open("main");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->objectName().startsWith("main"));
    EXPECT_TRUE(second->objectName().startsWith("main"));
    EXPECT_EQ(state_->mainWindowsOpen(), 2);
    EXPECT_EQ(first->windowTitle(), "Velmorant Vazaro");

    // Closed, a single window opens anew; a closed deck window leaves the count.
    media->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry_->window("media"), nullptr);
    QWidget* again = registry_->open("media");
    ASSERT_NE(again, nullptr);
    second->close();
    EXPECT_EQ(state_->mainWindowsOpen(), 1);
}

TEST_F(Windows, ShowMainWindowRestoresAMinimisedDeckWindow) {
    QWidget* deck = registry_->open("main");
    ASSERT_NE(deck, nullptr);
    deck->showMinimized();
    ASSERT_TRUE(deck->isMinimized());
    EXPECT_EQ(registry_->showMainWindow(), deck) << "the open window, not a new one";
    EXPECT_FALSE(deck->isMinimized());
    EXPECT_TRUE(deck->isVisible());
    EXPECT_EQ(state_->mainWindowsOpen(), 1);
    deck->close();
}

TEST_F(Windows, ClosingTheLastDeckWindowQuitsInsteadAndTheWindowStays) {
    int quits = 0;
    registry_->setQuitOnLastDeckWindowClose([&] { ++quits; });
    QWidget* first = registry_->open("main");
    QWidget* second = registry_->open("main");
    QWidget* settings = registry_->open("settings");

    // One deck window of two, or another window: they close as ever.
    EXPECT_TRUE(second->close());
    EXPECT_TRUE(settings->close());
    QApplication::processEvents();
    EXPECT_EQ(quits, 0);

    // The last one: the close is refused and the quit asked for, once the close has returned.
    EXPECT_FALSE(first->close());
    EXPECT_EQ(quits, 0);
    QApplication::processEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(registry_->mainWindows(), std::vector<QWidget*>{first});
    EXPECT_EQ(state_->mainWindowsOpen(), 1);
    // Stored for the next launch, should the quit go ahead.
    registry_->saveOpenWindows();
    const auto stored = store_->object(WindowRegistry::restorationKey);
    ASSERT_TRUE(stored && stored->is_array());
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ((*stored)[0]["id"], "main");

    // Without the quit, the last deck window closes like any other.
    registry_->setQuitOnLastDeckWindowClose({});
    EXPECT_TRUE(first->close());
    EXPECT_EQ(state_->mainWindowsOpen(), 0);
}

TEST_F(Windows, SizesFollowTheSceneTable) {
    struct Row {
        const char* id;
        QSize size, minimum;
    };
    const std::vector<Row> table{{"main", {1540, 940}, {1180, 760}},   {"keys", {640, 560}, {0, 0}},
                                 {"clips", {1000, 640}, {640, 420}},   {"recordings", {900, 600}, {640, 420}},
                                 {"stream", {720, 760}, {640, 420}},   {"diagnostics", {1000, 700}, {640, 420}},
                                 {"audio-mixer", {720, 420}, {480, 0}}};
    for (const auto& row : table) {
        QWidget* window = registry_->open(row.id);
        ASSERT_NE(window, nullptr) << row.id;
        EXPECT_EQ(window->size(), row.size) << row.id;
        // Never below the table's minimum, nor below what the content needs.
        EXPECT_GE(window->minimumWidth(), row.minimum.width()) << row.id;
        EXPECT_GE(window->minimumHeight(), row.minimum.height()) << row.id;
        if (row.minimum.height() > 0) {
            EXPECT_EQ(window->minimumSize(), row.minimum) << row.id;
        }
        window->resize(100, 100);
        EXPECT_GE(window->width(), row.minimum.width()) << row.id;
        EXPECT_GE(window->height(), row.minimum.height()) << row.id;
    }
}

TEST_F(Windows, TheMixerWindowShrinksOnlyAsFarAsItsContentAllows) {
    // The mixer's strips need more than the window's own 480: the content's minimum wins, in
    // both dimensions, and follows it when it grows.
    QWidget* strips = nullptr;
    registry_->setContent("audio-mixer", [&strips](AppState&) {
        strips = new QWidget;
        strips->setMinimumSize(700, 300);
        return strips;
    });
    QWidget* mixer = registry_->open("audio-mixer");
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(strips, nullptr);
    EXPECT_GE(mixer->minimumWidth(), 700);
    EXPECT_GE(mixer->minimumHeight(), 300);
    mixer->resize(100, 100);
    EXPECT_GE(mixer->width(), 700);
    EXPECT_GE(mixer->height(), 300);

    strips->setMinimumWidth(900);
    mixer->layout()->activate();
    EXPECT_GE(mixer->minimumWidth(), 900);
    mixer->close();
}

TEST_F(Windows, TheFollowingWindowsTakeTheAppearanceAtOnce) {
    state_->settings().appearance.set(AppearanceMode::light);
    QWidget* settings = registry_->open("settings");
    QWidget* tab = registry_->open("stream");
    QWidget* keys = registry_->open("keys");
    QWidget* deck = registry_->open("main");
    QWidget* mixer = registry_->open("audio-mixer");
    const QColor lightWindow = WindowRegistry::palette(AppearanceMode::light)->color(QPalette::Window);
    const QColor darkWindow = WindowRegistry::palette(AppearanceMode::dark)->color(QPalette::Window);
    ASSERT_NE(lightWindow, darkWindow);
    for (QWidget* window : {settings, tab, keys}) {
        EXPECT_EQ(WindowRegistry::appliedAppearance(window), AppearanceMode::light);
        EXPECT_EQ(window->palette().color(QPalette::Window), lightWindow);
    }

    state_->settings().appearance.set(AppearanceMode::dark);
    for (QWidget* window : {settings, tab, keys}) EXPECT_EQ(window->palette().color(QPalette::Window), darkWindow);

    state_->settings().appearance.set(AppearanceMode::system);
    for (QWidget* window : {settings, tab, keys}) {
        EXPECT_EQ(WindowRegistry::appliedAppearance(window), AppearanceMode::system);
        EXPECT_FALSE(window->testAttribute(Qt::WA_SetPalette));
        EXPECT_EQ(window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    }
    // The deck window and the mixer keep their own look.
    for (QWidget* window : {deck, mixer}) EXPECT_FALSE(window->testAttribute(Qt::WA_SetPalette));
}

TEST(WindowPalettes, ADisabledMenuItemIsDrawnOnceInTheDarkAppearance) {
    // The style may etch disabled text with a lighter copy beside it; on a dark menu that copy
    // reads as a doubled, shadowed word. Nothing in the item may be lighter than its grey.
    QMenu menu;
    menu.setPalette(*WindowRegistry::palette(AppearanceMode::dark));
    menu.addAction("Stop Stream")->setEnabled(false);
    menu.adjustSize();
    const QImage picture = menu.grab().toImage();
    const int grey = menu.palette().color(QPalette::Disabled, QPalette::WindowText).lightness();
    int lighter = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (QColor(picture.pixel(x, y)).lightness() > grey + 20) ++lighter;
    EXPECT_EQ(lighter, 0);
}

TEST_F(Windows, OpenWindowsComeBackAtTheNextLaunchExceptShortcutsAndMixer) {
    registry_->open("main");
    registry_->open("media")->resize(1111, 666);
    registry_->open("keys");
    registry_->open("audio-mixer");
    registry_->open("settings");
    registry_->saveOpenWindows();
    registry_.reset();
    EXPECT_EQ(state_->mainWindowsOpen(), 0);  // the registry took its windows with it

    WindowRegistry next(*state_);
    EXPECT_TRUE(next.restoreWindows());
    EXPECT_EQ(next.mainWindows().size(), 1u);
    ASSERT_NE(next.window("media"), nullptr);
    EXPECT_EQ(next.window("media")->size(), QSize(1111, 666));
    EXPECT_NE(next.window("settings"), nullptr);
    EXPECT_EQ(next.window("keys"), nullptr);
    EXPECT_EQ(next.window("audio-mixer"), nullptr);

    // A stored list this build does not understand opens nothing and harms nothing.
    store_->set(WindowRegistry::restorationKey, nlohmann::json{{"id", 5}, "x", {{"id", "nowhere"}}, {{"id", "keys"}}});
    WindowRegistry odd(*state_);
    EXPECT_FALSE(odd.restoreWindows());
    store_->set(WindowRegistry::restorationKey, "garbage");
    EXPECT_FALSE(odd.restoreWindows());
}

TEST_F(Windows, ContentRegisteredByIdentifierReplacesTheStandIn) {
    registry_->setContent("diagnostics", [](AppState&) {
        auto* view = new QLabel("real");
        view->setObjectName("DiagnosticsView");
        return view;
    });
    QWidget* window = registry_->open("diagnostics");
    EXPECT_NE(window->findChild<QWidget*>("DiagnosticsView"), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>("ShelfTabContent:diagnostics"), nullptr);
}

}  // namespace
}  // namespace velmorant
