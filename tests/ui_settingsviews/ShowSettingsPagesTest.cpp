// The Program Delay, Vazaro and Recording pages inside the settings window, over a settings store
// in a scratch file: each section shows its page, and what is typed on one page reaches the file
// and bounds what the next page stores.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include "PageTestSupport.h"
#include "ViewTestSupport.h"
#include "settings/DefaultsStore.h"
#include "support/TestSupport.h"
#include "ui/settingsviews/ProgramDelaySettings.h"
#include "ui/settingsviews/RecordingSettings.h"
#include "ui/settingsviews/ReplaySettings.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/settingsviews/ShowSettingsPages.h"

namespace velmorant {
namespace {

TEST(ShowSettingsPagesTest, ThePagesWorkInTheWindowOverTheStoredSettings) {
    registerShowSettingsPages();
    test::TemporaryFolder folder;
    const auto path = folder.path() / "scratch.json";
    test::FakeAppState state{test::makeState(std::make_shared<JsonFileDefaultsStore>(path))};
    SettingsPageEnvironment environment;
    environment.after = [](int, std::function<void()>) {};
    SettingsView view(*state, environment);
    view.show();
    auto reread = [&](const char* key) { return JsonFileDefaultsStore(path).object(key); };

    SettingsView::select(state->settings(), SettingsSection::programDelay);
    auto* delay = dynamic_cast<ProgramDelaySettings*>(view.currentPage());
    ASSERT_NE(delay, nullptr);
    delay->customField()->setFocus();
    QTest::keyClicks(delay->customField(), "2:30");
    QTest::keyClick(delay->customField(), Qt::Key_Return);
    EXPECT_EQ(reread("programDelaySeconds"), nlohmann::json(150.0));

    // The buffer must now cover 150 s plus two minutes.
    SettingsView::select(state->settings(), SettingsSection::recording);
    auto* recording = dynamic_cast<RecordingSettings*>(view.currentPage());
    ASSERT_NE(recording, nullptr);
    test::commitTyped(recording->bufferRow(), "60");
    EXPECT_EQ(reread("bufferDurationSeconds"), nlohmann::json(270.0));

    SettingsView::select(state->settings(), SettingsSection::replay);
    auto* replay = dynamic_cast<ReplaySettings*>(view.currentPage());
    ASSERT_NE(replay, nullptr);
    test::commitTyped(replay->delayRow(), "0.5");
    EXPECT_EQ(reread("defaultDelaySeconds"), nlohmann::json(1.0));
}

}  // namespace
}  // namespace velmorant
