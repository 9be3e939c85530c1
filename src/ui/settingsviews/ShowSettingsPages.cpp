/*
 * Registers how three settings pages are built; each factory runs only when its section is shown
 * and takes the state handed to it then.
 */
#include "ui/settingsviews/ShowSettingsPages.h"

#include "app/AppState.h"
#include "ui/settingsviews/ProgramDelaySettings.h"
#include "ui/settingsviews/RecordingSettings.h"
#include "ui/settingsviews/ReplaySettings.h"
#include "ui/settingsviews/SettingsView.h"

namespace velmorant {

void registerShowSettingsPages() {
    SettingsView::setPage(SettingsSection::programDelay, [](AppState& state, const SettingsPageEnvironment&) {
        return new ProgramDelaySettings(state);
    });
    // The page receives a callback rather than the state itself; the callback refers to the state,
    // which must outlive the page.
    SettingsView::setPage(SettingsSection::replay, [](AppState& state, const SettingsPageEnvironment&) {
        return new ReplaySettings(state.settings(), [&state](double seconds) { state.setDelay(seconds); });
    });
    SettingsView::setPage(SettingsSection::recording, [](AppState& state, const SettingsPageEnvironment&) {
        return new RecordingSettings(state);
    });
}

}  // namespace velmorant
