#include "ui/settingsviews/MoreSettingsPages.h"

#include "app/AppState.h"
#include "control/DeckKeyMap.h"
#include "ui/settingsviews/AppearanceSettings.h"
#include "ui/settingsviews/AudioSettings.h"
#include "ui/settingsviews/DiagnosticsSettings.h"
#include "ui/settingsviews/KeyboardSettings.h"
#include "ui/settingsviews/MediaSettings.h"
#include "ui/settingsviews/OutputSettingsPages.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/settingsviews/ShowSettingsPages.h"
#include "ui/settingsviews/StreamingSettings.h"
#include "ui/settingsviews/UpdateSettingsPage.h"

namespace velmorant {

void registerMoreSettingsPages(std::shared_ptr<const AudioDevices> soundOutputs) {
    SettingsView::setPage(SettingsSection::streaming, [](AppState& state, const SettingsPageEnvironment&) {
        return new StreamingSettings(state.settings(), state, state);
    });
    SettingsView::setPage(SettingsSection::media, [](AppState& state, const SettingsPageEnvironment&) {
        return new MediaSettings(state.settings(), state.mediaModel);
    });
    SettingsView::setPage(SettingsSection::audio,
                          [soundOutputs = std::move(soundOutputs)](AppState& state, const SettingsPageEnvironment&) {
                              return new AudioSettings(
                                  state, state.settings(),
                                  [&state](AudioBus bus, const AudioBusOutput& output) {
                                      state.setBusOutput(bus, output);
                                  },
                                  soundOutputs);
                          });
    SettingsView::setPage(SettingsSection::keyboard, [](AppState& state, const SettingsPageEnvironment&) {
        return new KeyboardSettings(state.settings(), KeyboardSettingsModel::sections(DeckKeyMap::table()));
    });
    SettingsView::setPage(SettingsSection::appearance, [](AppState& state, const SettingsPageEnvironment&) {
        return new AppearanceSettings(state.settings());
    });
    SettingsView::setPage(SettingsSection::diagnostics, [](AppState& state, const SettingsPageEnvironment&) {
        return new DiagnosticsSettings(state.settings(), state, state);
    });
    SettingsView::setPage(SettingsSection::updates, [](AppState& state, const SettingsPageEnvironment&) {
        return new UpdateSettingsPage(state.settings(), state);
    });
}

void registerSettingsPages(std::shared_ptr<const AudioDevices> soundOutputs) {
    registerShowSettingsPages();
    registerMoreSettingsPages(std::move(soundOutputs));
    registerOutputSettingsPages();
}

}  // namespace velmorant
