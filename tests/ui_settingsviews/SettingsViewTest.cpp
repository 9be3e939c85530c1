// The settings window: the stored section picks the page, a click stores the raw value, the
// window follows the key whoever writes it, and each page is built anew when its section shows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>

#include "support/TestSupport.h"
#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/DefaultsStore.h"
#include "ui/settingsviews/CaptureSettings.h"
#include "ui/settingsviews/GeneralSettings.h"
#include "ui/settingsviews/SettingsView.h"

namespace velmorant {
namespace {

// Stands in for what a page would reach outside the process. The movie chooser answers like a
// cancelled dialog, the driver report is a default one, and sample files go nowhere. `after` drops
// its callback, so no delayed action runs in these tests; a test that needs one must supply its
// own `after`.
SettingsPageEnvironment quietEnvironment() {
    SettingsPageEnvironment environment;
    environment.chooseMovie = [](QWidget*) { return std::nullopt; };
    environment.deckLinkDriver = [] { return DeckLinkDriverInfo{}; };
    environment.after = [](int, std::function<void()>) {};
    environment.setSampleFile = [](const auto&, const auto&) {};
    return environment;
}

// Gives nullopt when nothing is stored under the key, so a test can tell an untouched store from
// one that holds a value.
std::optional<nlohmann::json> stored(AppState& state) {
    return state.settings().defaults()->object(SettingsSections::storedKey);
}

// deleteLater() only posts an event, and without a running event loop that event stays queued.
// Sending the DeferredDelete events with a null receiver carries out the pending deletions of all
// objects now.
void dropDeletedPages() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(SettingsViewTest, FreshPreferencesOpenOnGeneral) {
    test::FakeAppState state;
    SettingsView view(*state, quietEnvironment());
    EXPECT_EQ(view.shownSection(), SettingsSection::general);
    EXPECT_EQ(view.sidebar()->currentRow(), 0);
    EXPECT_EQ(view.windowTitle(), "General");
    EXPECT_NE(dynamic_cast<GeneralSettings*>(view.currentPage()), nullptr);
    EXPECT_EQ(stored(*state), std::nullopt) << "opening writes nothing";
    EXPECT_EQ(view.size(), QSize(880, 580));
    // Equal lower and upper limits are what fix the size; the 880 by 580 checked above is then the
    // one size possible.
    EXPECT_EQ(view.minimumSize(), view.maximumSize()) << "the window cannot be resized";
    EXPECT_EQ(view.sidebar()->minimumWidth(), 210);
    EXPECT_EQ(view.sidebar()->maximumWidth(), 260);
    EXPECT_FALSE(view.splitter()->childrenCollapsible());
    // An ASSERT, because item(13) below is the last of rows 0 to 13 and is dereferenced.
    ASSERT_EQ(view.sidebar()->count(), 14);
    EXPECT_EQ(view.sidebar()->item(1)->text(), "Input");
    EXPECT_EQ(view.sidebar()->item(13)->text(), "Updates");
}

TEST(SettingsViewTest, AStoredTextThatNamesNoSectionShowsGeneralAndStaysAsItIs) {
    // The strings come close to real raw values such as "recording" and "capture" but differ in
    // case or by a leading space, so the match must be exact, without trimming or case folding.
    // The number and the boolean show that a value of another JSON type also falls back instead of
    // failing.
    const std::vector<nlohmann::json> values{"Recording", "", " recording", "CAPTURE", 3, true};
    for (const nlohmann::json& value : values) {
        SCOPED_TRACE(value.dump());
        test::FakeAppState state;
        state->settings().defaults()->set(SettingsSections::storedKey, value);
        SettingsView view(*state, quietEnvironment());
        EXPECT_EQ(view.shownSection(), SettingsSection::general);
        EXPECT_EQ(view.sidebar()->currentRow(), 0);
        EXPECT_EQ(view.windowTitle(), "General");
        // The fallback to General is for display. Writing it back would destroy a value that the
        // user or another program put there.
        EXPECT_EQ(stored(*state), value);
    }
}

TEST(SettingsViewTest, ClickingARowStoresItsRawValueAndShowsItsPage) {
    test::FakeAppState state;
    SettingsView view(*state, quietEnvironment());
    // Changing the current row takes the place of a mouse click: the row change itself is what
    // stores the section, and the page follows from the stored key.
    view.sidebar()->setCurrentRow(1);
    EXPECT_EQ(stored(*state), "capture");
    EXPECT_EQ(view.shownSection(), SettingsSection::capture);
    EXPECT_EQ(view.windowTitle(), "Input");
    EXPECT_NE(dynamic_cast<CaptureSettings*>(view.currentPage()), nullptr);
    view.sidebar()->setCurrentRow(2);
    EXPECT_EQ(stored(*state), "programDelay");
    EXPECT_EQ(view.currentPage()->objectName(), "ProgramDelaySettings") << "a page still to come shows its placeholder";
}

TEST(SettingsViewTest, OpensOnTheStoredPageAndFollowsTheKeyOverTheRealStore) {
    test::TemporaryFolder folder;
    const auto path = folder.path() / "scratch.json";
    {
        // This store is gone before the state opens its own on the same path, so the section shown
        // below can only have come from the file.
        auto store = std::make_shared<JsonFileDefaultsStore>(path);
        store->set(SettingsSections::storedKey, "capture");
    }
    test::FakeAppState state{test::makeState(std::make_shared<JsonFileDefaultsStore>(path))};
    SettingsView view(*state, quietEnvironment());
    EXPECT_EQ(view.shownSection(), SettingsSection::capture);
    EXPECT_EQ(view.sidebar()->currentRow(), 1);

    // Another view sends the window to Recording: page and selection switch at once.
    int announced = 0;
    // The observer stays connected while `spy` is in scope. A count of 1 after the write below
    // means that the window, which moves its own sidebar row in answer, did not set off a second
    // announcement by storing the section again.
    const Connection spy = DefaultsKeyChanges::observe(*state->settings().defaults(), SettingsSections::storedKey,
                                                       [&] { ++announced; });
    state->settings().defaults()->set(SettingsSections::storedKey, "recording");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(view.shownSection(), SettingsSection::recording);
    EXPECT_EQ(view.sidebar()->currentRow(), 4);
    EXPECT_EQ(view.windowTitle(), "Recording");
    EXPECT_EQ(view.currentPage()->objectName(), "RecordingSettings");
    // A new store reads the file from scratch, so this checks what was written to disk and not
    // what the first store holds in memory.
    EXPECT_EQ(JsonFileDefaultsStore(path).object(SettingsSections::storedKey), "recording");
}

TEST(SettingsViewTest, ChangingSectionRebuildsThePageAndDropsTheOldOne) {
    test::FakeAppState state;
    // A bare line edit serves as the page because it can hold text that was never committed. Its
    // object name and type are enough to recognise it. The window takes over the page the factory
    // returns, as the destruction checked below shows.
    SettingsView::setPage(SettingsSection::storage, [](AppState&, const SettingsPageEnvironment&) {
        auto* page = new QLineEdit;
        page->setObjectName("StorageSettings");
        return page;
    });
    state->settings().defaults()->set(SettingsSections::storedKey, "storage");
    SettingsView view(*state, quietEnvironment());
    // QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<QLineEdit> halfTyped = qobject_cast<QLineEdit*>(view.currentPage());
    ASSERT_NE(halfTyped, nullptr);
    halfTyped->setText("half typ");

    SettingsView::select(state->settings(), SettingsSection::general);
    // The old page may be waiting for a deferred deletion, so the pending ones are carried out
    // before the pointer is checked.
    dropDeletedPages();
    EXPECT_TRUE(halfTyped.isNull()) << "the page left is destroyed";
    SettingsView::select(state->settings(), SettingsSection::storage);
    auto* fresh = qobject_cast<QLineEdit*>(view.currentPage());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->text(), "");
    // Writing the section already shown keeps its page.
    SettingsView::select(state->settings(), SettingsSection::storage);
    // Comparing pointers shows that no rebuild took place. A rebuild here would throw away what
    // the user is typing whenever the same section is written again.
    EXPECT_EQ(view.currentPage(), fresh);
    // Page factories are registered through a static function and outlive the view, so the entry
    // is taken back for the tests that follow.
    SettingsView::setPage(SettingsSection::storage, nullptr);
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

TEST(SettingsViewTest, TheSettingsSceneOpensOnceAtItsFixedSizeAndTakesThePagesTitle) {
    test::FakeAppState state;
    WindowRegistry windows(*state);
    windows.setContent(WindowRegistry::settingsID, [](AppState& model) { return new SettingsView(model, quietEnvironment()); });
    // The section is chosen before the window is opened, so its first page is already the Input
    // page.
    SettingsView::select(state->settings(), SettingsSection::capture);
    QWidget* window = windows.open(WindowRegistry::settingsID);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Input");
    EXPECT_EQ(window->size(), QSize(880, 580));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    // Opened again on another page: the same window, switched.
    SettingsView::select(state->settings(), SettingsSection::general);
    // The title has changed because the window follows the stored key; opening it again must hand
    // back the existing window and not build a second one.
    EXPECT_EQ(windows.open(WindowRegistry::settingsID), window);
    EXPECT_EQ(window->windowTitle(), "General");
    window->close();
    // Carries out any deletion that the close has posted while the registry and the state still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace velmorant
