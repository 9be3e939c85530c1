/*
 * Reads presets, extra destinations and the source format from the model, and looks keys up in the
 * credential store.
 */
#include "engine/ModelStreamsSettings.h"

#include "app/AlertsModel.h"
#include "app/RecordingState.h"
#include "app/StoredStreamKey.h"
#include "app/StreamingState.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"

namespace velmorant {

std::vector<StreamPreset> ModelStreamsSettings::presets() const { return model_.streamingState.streamPresets(); }

std::vector<Uuid> ModelStreamsSettings::alsoStreamTo() const { return model_.settings.alsoStreamToPresetIDs(); }

// Empty while the engine state has no format; unlike the outputs' programFormat, it does not fall
// back to a setting.
std::optional<CaptureFormat> ModelStreamsSettings::sourceFormat() const {
    return model_.recordingState.engine().format;
}

std::optional<std::string> ModelStreamsSettings::streamKey(const StreamPreset& preset) {
    return storedStreamKey(store_.get(), preset, model_.alertsModel);
}

// Gives only yes or no and posts no alert itself: any result other than found counts as no key. It
// needs a store, since the pointer is dereferenced unchecked.
bool ModelStreamsSettings::storesKey(const std::string& credentialID) const {
    return store_->secret(credentialID).isFound();
}

bool ModelStreamsSettings::useMockStreaming() const { return model_.settings.useMockStreaming(); }

}  // namespace velmorant
