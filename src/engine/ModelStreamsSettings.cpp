#include "engine/ModelStreamsSettings.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"

namespace velmorant {

std::vector<StreamPreset> ModelStreamsSettings::presets() const { return state_.streamPresets(); }

std::vector<Uuid> ModelStreamsSettings::alsoStreamTo() const { return state_.settings().alsoStreamToPresetIDs(); }

std::optional<CaptureFormat> ModelStreamsSettings::sourceFormat() const { return state_.engine().format; }

std::optional<std::string> ModelStreamsSettings::streamKey(const StreamPreset& preset) {
    return storedStreamKey(store_.get(), preset, state_.alertsModel);
}

bool ModelStreamsSettings::storesKey(const std::string& credentialID) const {
    return store_->secret(credentialID).isFound();
}

}  // namespace velmorant
