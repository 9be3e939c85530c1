// The application's settings window: after it registers its pages, every section shows its own
// page and none the placeholder of a page still to come.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ViewTestSupport.h"
#include "ui/settingsviews/AppearanceSettings.h"
#include "ui/settingsviews/AudioSettings.h"
#include "ui/settingsviews/CaptureSettings.h"
#include "ui/settingsviews/DiagnosticsSettings.h"
#include "ui/settingsviews/GeneralSettings.h"
#include "ui/settingsviews/KeyboardSettings.h"
#include "ui/settingsviews/MediaSettings.h"
#include "ui/settingsviews/MoreSettingsPages.h"
#include "ui/settingsviews/OutputSettings.h"
#include "ui/settingsviews/ProgramDelaySettings.h"
#include "ui/settingsviews/RecordingSettings.h"
#include "ui/settingsviews/ReplaySettings.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/settingsviews/StorageSettings.h"
#include "ui/settingsviews/StreamingSettings.h"
#include "ui/settingsviews/UpdateSettingsPage.h"

namespace velmorant {
namespace {

// Tells whether the widget is a Page or derived from it. A null widget gives false, since
// dynamic_cast passes null through. Each instantiation is a plain function that fits the table
// below.
template <class Page>
bool is(QWidget* widget) {
    return dynamic_cast<Page*>(widget) != nullptr;
}

/// Puts back the pages registered before the test: the other tests of this program expect them.
class RegisteredPages {
public:
    // Takes the factories as they are now, so the object must be created before the test registers
    // anything.
    RegisteredPages() {
        for (SettingsSection section : SettingsSections::all) saved_[section] = SettingsView::page(section);
    }
    // Runs also when a failed ASSERT leaves the test early, so the registry is restored on that
    // path too. The factories can be moved out because the map is about to go.
    ~RegisteredPages() {
        for (auto& [section, factory] : saved_) SettingsView::setPage(section, std::move(factory));
    }

private:
    std::map<SettingsSection, SettingsView::PageFactory> saved_;
};

TEST(SettingsPages, EverySectionShowsItsOwnPage) {
    // Each section is paired with a check for its page's type, so a placeholder or another
    // section's page fails.
    const std::map<SettingsSection, std::function<bool(QWidget*)>> expected{
        {SettingsSection::general, is<GeneralSettings>},
        {SettingsSection::capture, is<CaptureSettings>},
        {SettingsSection::programDelay, is<ProgramDelaySettings>},
        {SettingsSection::replay, is<ReplaySettings>},
        {SettingsSection::recording, is<RecordingSettings>},
        {SettingsSection::streaming, is<StreamingSettings>},
        {SettingsSection::outputs, is<OutputSettings>},
        {SettingsSection::media, is<MediaSettings>},
        {SettingsSection::audio, is<AudioSettings>},
        {SettingsSection::keyboard, is<KeyboardSettings>},
        {SettingsSection::storage, is<StorageSettings>},
        {SettingsSection::appearance, is<AppearanceSettings>},
        {SettingsSection::diagnostics, is<DiagnosticsSettings>},
        {SettingsSection::updates, is<UpdateSettingsPage>},
    };
    // Catches a section added without an entry here, before the lookup in the loop would throw for
    // it.
    ASSERT_EQ(expected.size(), SettingsSections::all.size()) << "a section without its page in this table";
    // Must come before the registration below. Afterwards it would save the new pages and put
    // those back.
    RegisteredPages restore;
    registerSettingsPages(nullptr);
    test::FakeAppState state;
    for (SettingsSection section : SettingsSections::all) {
        // Adds the section's name to a failure, which the loop would otherwise leave unclear.
        SCOPED_TRACE(std::string(rawValue(section)));
        // The section is selected in the settings first, because the view built next is expected
        // to open on it. A fresh view each time keeps one section's page from affecting the next.
        SettingsView::select(state->settings(), section);
        SettingsView view(*state);
        // Settles that the view opened on the right section, so a failure of the next check points
        // to the registered page and not to the selection.
        ASSERT_EQ(view.shownSection(), section);
        EXPECT_TRUE(expected.at(section)(view.currentPage())) << view.currentPage()->metaObject()->className() << " "
                                                              << view.currentPage()->objectName().toStdString();
    }
}

}  // namespace
}  // namespace velmorant
