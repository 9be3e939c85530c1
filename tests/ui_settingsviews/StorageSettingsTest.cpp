// The Storage page over a test model: typed free space (also text that is no finite number), the folder chooser answered
// without a dialog, the write test only with engines, the Recording page reached through the
// stored page, and the folder button as the screen reader announces it.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "OutputPageWorld.h"
#include "PageTestSupport.h"
#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/settingsviews/OutputSettings.h"
#include "ui/settingsviews/OutputSettingsPages.h"
#include "ui/settingsviews/RecordingSettings.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/settingsviews/StorageSettings.h"

namespace velmorant {
namespace {

using Page = StorageSettings;

// Holds the model and the recorded outside world, while each test builds its page itself, after
// arranging what the page should find. The page is a local of the test body, so it is destroyed
// before the state and the world it refers to.
class StorageSettingsPageTest : public testing::Test {
protected:
    std::unique_ptr<Page> shownPage() {
        auto page = std::make_unique<Page>(*state, state->settings(), *state, *state, world.environment());
        page->resize(600, 700);
        page->show();
        return page;
    }

    test::FakeAppState state;
    test::OutputPageWorld world;
};

TEST_F(StorageSettingsPageTest, TypedFreeSpaceIsStoredClampedAndShownAsStored) {
    auto page = shownPage();
    NumberRow* row = page->minimumFreeSpaceRow();
    // Values are held to 0 through 100000. "1e400" is too large for a double and ends at the upper
    // limit just as "inf" does, while "nan", which no comparison could clamp, becomes 0.
    const std::pair<QString, double> cases[] = {
        {"-5", 0}, {"250000", 100000}, {"100000", 100000}, {"1e400", 100000}, {"inf", 100000}, {"nan", 0}, {"25", 25},
    };
    for (const auto& [typed, stored] : cases) {
        // 10 is none of the expected results, so each case has to write its own value and cannot
        // pass on what the previous one left.
        state->settings().minimumFreeSpaceGB.set(10);
        test::commitTyped(row, typed);
        EXPECT_EQ(state->settings().minimumFreeSpaceGB(), stored) << typed.toStdString();
        // The field must show the stored value, not the typed one: after "250000" it reads as
        // 100000 in the row's own locale.
        EXPECT_EQ(row->field()->text(), NumberRow::format(stored, row->locale())) << typed.toStdString();
    }
    // Text that holds no number changes nothing.
    test::commitTyped(row, "lots");
    // 25 is what the last case of the table stored.
    EXPECT_EQ(state->settings().minimumFreeSpaceGB(), 25);
}

TEST_F(StorageSettingsPageTest, TheClipFolderChooserStoresOnlyAChosenFolder) {
    const auto before = state->settings().clipDirectoryURL();
    auto page = shownPage();
    // No folder has been set in `world` yet, so the chooser answers as if it had been cancelled.
    page->chooseClipFolderButton()->click();
    EXPECT_EQ(world.chooserStarts, std::vector<std::filesystem::path>{before}) << "opens in the current folder";
    EXPECT_EQ(state->settings().clipDirectoryURL(), before) << "cancelled";

    world.chosenFolder = "/media/show/clips";
    page->chooseClipFolderButton()->click();
    EXPECT_EQ(state->settings().clipDirectoryURL(), "/media/show/clips");
    EXPECT_EQ(page->clipFolderPath()->text(), "/media/show/clips");
    // Eliding in the middle keeps both the start of a long path and its last folder readable.
    EXPECT_EQ(page->clipFolderPath()->elideMode(), Qt::ElideMiddle);

    page->showClipFolderButton()->click();
    EXPECT_EQ(world.openedFolders, std::vector<std::filesystem::path>{"/media/show/clips"});
    // The button's name says which folder it shows, as a screen reader user cannot see the row it
    // belongs to; the short wording is kept as the description.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(page->showClipFolderButton());
    EXPECT_EQ(button->text(QAccessible::Name), "Show clip folder in the file manager");
    EXPECT_EQ(button->text(QAccessible::Description), "Show in File Manager");
}

TEST_F(StorageSettingsPageTest, TheWriteTestNeedsTheEnginesAndOnlyCallsThem) {
    auto page = shownPage();
    EXPECT_FALSE(page->testWriteSpeedButton()->isEnabled());
    auto services = std::make_shared<FakeServices>();
    // The page is already showing, so the button must become enabled through the change of
    // `services`, without a rebuild.
    state->services.set(services);
    ASSERT_TRUE(page->testWriteSpeedButton()->isEnabled());
    // Allowed while recording too.
    state->engine.mutate([](EngineStatus& engine) { engine.captureState = CaptureState::capturing(); });
    page->testWriteSpeedButton()->click();
    // Comparing the whole list shows one call and no other: the page leaves the measuring to the
    // engines.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"testWriteSpeed()"});
}

TEST_F(StorageSettingsPageTest, TheDriveRowsFollowTheEngine) {
    auto page = shownPage();
    state->engine.mutate([](EngineStatus& engine) {
        engine.disk.volumeName = "Show Drive";
        // Decimal gigabytes: 1,234,567,890 / 1,000,000,000 gives 1.23. Dividing by 1024 three
        // times would give 1.15.
        engine.disk.freeBytes = 1'234'567'890;
    });
    EXPECT_EQ(page->volumeText()->text(), "Show Drive");
    EXPECT_EQ(page->freeText()->text(), "1.23 GB");
    // Unlike the two rows above, this path comes from the settings and not from the engine's
    // status.
    state->settings().recordingRootURL.set("/media/show/recordings");
    EXPECT_EQ(page->recordToPath()->text(), "/media/show/recordings");
}

TEST_F(StorageSettingsPageTest, RecordingSettingsSwitchesTheWindowToTheRecordingPage) {
    // The registrations are static, so they must be undone even when an ASSERT leaves the test
    // early; a destructor does that. Being declared before the view, it runs after the view is
    // gone.
    struct Unregister {
        ~Unregister() {
            for (SettingsSection section : {SettingsSection::outputs, SettingsSection::storage, SettingsSection::recording})
                SettingsView::setPage(section, nullptr);
        }
    } unregister;
    registerOutputSettingsPages();
    SettingsView::setPage(SettingsSection::recording, [](AppState& state, const SettingsPageEnvironment&) {
        return new RecordingSettings(state);
    });
    SettingsView view(*state, world.environment());
    SettingsView::select(state->settings(), SettingsSection::outputs);
    view.show();
    EXPECT_NE(dynamic_cast<OutputSettings*>(view.currentPage()), nullptr);
    SettingsView::select(state->settings(), SettingsSection::storage);
    auto* page = dynamic_cast<Page*>(view.currentPage());
    ASSERT_NE(page, nullptr);
    // The click stores the section and the window follows the key, so the page that owns the
    // button is replaced while its click is still being handled. `page` must not be used after
    // this line.
    page->recordingSettingsButton()->click();
    EXPECT_EQ(state->settings().defaults()->object("settingsSection"), nlohmann::json("recording"));
    EXPECT_EQ(view.shownSection(), SettingsSection::recording);
    EXPECT_NE(dynamic_cast<RecordingSettings*>(view.currentPage()), nullptr);
}

}  // namespace
}  // namespace velmorant
