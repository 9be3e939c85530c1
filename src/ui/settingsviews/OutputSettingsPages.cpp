/*
 * Registers a factory with SettingsView for the outputs section and another for the storage
 * section; a page is built when its factory is called, with the app state passed once for each
 * role the page takes.
 */
#include "ui/settingsviews/OutputSettingsPages.h"

#include "app/AppState.h"
#include "ui/settingsviews/OutputSettings.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/settingsviews/StorageSettings.h"

namespace velmorant {

void registerOutputSettingsPages() {
    SettingsView::setPage(SettingsSection::outputs, [](AppState& state, const SettingsPageEnvironment& environment) {
        return new OutputSettings(state, state.settings(), state, state, state, environment);
    });
    SettingsView::setPage(SettingsSection::storage, [](AppState& state, const SettingsPageEnvironment& environment) {
        return new StorageSettings(state, state.settings(), state, state, environment);
    });
}

}  // namespace velmorant
