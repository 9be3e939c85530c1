// The Appearance page: its defaults, an unreadable stored appearance shown as Dark, segments that
// write only when pressed (never when the desktop's appearance changes), the monitor toggles, and
// the open Settings window turning light when Light is chosen.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "settings/DefaultsStore.h"
#include "settings/SettingsReaders.h"
#include "ui/settingsviews/AppearanceSettings.h"
#include "ui/settingsviews/MoreSettingsPages.h"
#include "ui/settingsviews/SettingsView.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

TEST(AppearanceSettingsTest, DefaultsAndAnUnknownStoredAppearanceShowDark) {
    EXPECT_EQ(AppearanceSettings::segmentTitle(AppearanceMode::system), "System");
    EXPECT_EQ(AppearanceSettings::segmentTitle(AppearanceMode::light), "Light");

    auto store = std::make_shared<InMemoryDefaultsStore>();
    // The store is filled before the state is built on it, so the settings meet a text that
    // matches none of the three modes.
    store->set("appearance", std::string("sepia"));
    test::FakeAppState state{test::makeState(store)};
    AppearanceSettings page(state->settings());
    EXPECT_EQ(state->settings().appearance(), AppearanceMode::dark);
    QStringList titles;
    for (QAbstractButton* button : page.appearancePicker()->buttons()) titles << button->text();
    EXPECT_EQ(titles, (QStringList{"System", "Dark", "Light"}));
    // The picker must agree with the setting: the unreadable value selects Dark rather than
    // leaving no segment checked.
    EXPECT_EQ(page.appearancePicker()->checkedButton(), page.segment(AppearanceMode::dark));
    EXPECT_TRUE(page.timecodeToggle()->isChecked());
    EXPECT_FALSE(page.safeAreasToggle()->isChecked());
}

TEST(AppearanceSettingsTest, SegmentsAndTogglesWriteOnlyWhenPressed) {
    test::FakeAppState state;
    test::ScopedAccessibility desktop;
    AppearanceSettings page(state->settings());
    AppSettings& s = state->settings();
    int writes = 0;
    // Counts each change notice of the setting, whoever caused it, so a page that wrote a value
    // back would show up as an extra count.
    const Connection watch = s.appearance.connect([&](const AppearanceMode&) { ++writes; });

    QTest::mouseClick(page.segment(AppearanceMode::system), Qt::LeftButton);
    EXPECT_EQ(s.appearance(), AppearanceMode::system);
    EXPECT_EQ(writes, 1);
    // The desktop turning light or dark is the windows' business: the setting stays System.
    AccessibilitySettings::Values light;
    light.appearance = ColorScheme::light;
    desktop.set(light);
    // The checks below expect that nothing happened, so they come after the drain; earlier they
    // could pass merely because queued work had not run yet.
    state.drain();
    EXPECT_EQ(s.appearance(), AppearanceMode::system);
    EXPECT_EQ(writes, 1);

    // A change made elsewhere shows without writing back.
    s.appearance.set(AppearanceMode::light);
    EXPECT_EQ(page.appearancePicker()->checkedButton(), page.segment(AppearanceMode::light));
    // The second count is the set call above. A third would mean that checking the segment had
    // written the value again.
    EXPECT_EQ(writes, 2);

    // The timecode toggle starts on and the safe areas toggle off, so one click turns each into
    // its opposite.
    page.timecodeToggle()->click();
    page.safeAreasToggle()->click();
    EXPECT_FALSE(s.showTimecodeOverlay());
    EXPECT_TRUE(s.showSafeAreas());
    // Reads the raw entry by its key, which shows that the change reached the store and not just
    // the setting in memory.
    EXPECT_EQ(SettingsReaders::flag(state->settings().defaults()->object("showTimecodeOverlay")), false);
}

TEST(AppearanceSettingsTest, ChoosingLightTurnsTheOpenSettingsWindowLight) {
    registerMoreSettingsPages(nullptr);
    test::FakeAppState state;
    // Starts from a fixed dark state, so that the later brightness comparison has a known
    // beginning.
    state->settings().appearance.set(AppearanceMode::dark);
    // The section is chosen before the window opens, so the view's current page is the Appearance
    // page that the cast below expects.
    SettingsView::select(state->settings(), SettingsSection::appearance);
    WindowRegistry windows(*state);
    SettingsView* view = nullptr;
    // The factory also hands the new view out through the captured pointer. It stays null until
    // the factory runs, hence the check after opening.
    windows.setContent("settings", [&](AppState& model) { return view = new SettingsView(model); });
    QWidget* window = windows.open("settings");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(view, nullptr);
    auto* page = qobject_cast<QWidget*>(view->currentPage());
    ASSERT_NE(page, nullptr);
    auto* appearance = dynamic_cast<AppearanceSettings*>(page);
    ASSERT_NE(appearance, nullptr);

    // Grabs the window anew on each call and samples one pixel 4 in from the bottom right corner.
    // The offsets use the image's own size, so they hold on scaled displays too.
    const auto background = [&] {
        const QImage image = window->grab().toImage();
        return QColor(image.pixel(image.width() - 4, image.height() - 4));
    };
    // Measured before the click, since the same window is repainted afterwards and the dark shade
    // could no longer be read.
    const int darkBefore = background().lightness();
    QTest::mouseClick(appearance->segment(AppearanceMode::light), Qt::LeftButton);
    state.drain();
    EXPECT_EQ(state->settings().appearance(), AppearanceMode::light);
    // The setting and the window are checked separately: the setting could change without the open
    // window following.
    EXPECT_EQ(WindowRegistry::appliedAppearance(window), AppearanceMode::light);
    // Lightness runs from 0 to 255. The wide gap between 100 and 180 proves a real switch without
    // tying the test to exact theme colours.
    EXPECT_LT(darkBefore, 100);
    EXPECT_GT(background().lightness(), 180);
    window->close();
}

}  // namespace
}  // namespace velmorant
