// The extra destinations: Program streamed to further presets beside the main stream, each
// run by the streams service, whose snapshot the model's streaming state makes its rows from.
#include "app/StreamingState.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/EngineCoordinator.h"
#include "settings/AppSettings.h"
#include "streamservice/StreamsService.h"

namespace velmorant {

void EngineCoordinator::startExtraStream(const Uuid& id) {
    if (shutDown_) return;
    streams_.service->startExtraStream(id);
}

void EngineCoordinator::stopExtraStream(const Uuid& id) { streams_.service->stopExtraStream(id); }

void EngineCoordinator::publishExtraStreams() {
    // The destinations' states as their services answer now.
    streams_.service->refreshStatus();
    // A preset is configured with its key stored, which the model does not know.
    model_.streamingState.takeExtras(
        *streams_.service->snapshot(), model_.calls.selectedPreset(), model_.settings.alsoStreamToPresetIDs(),
        [&streams = *streams_.service](const StreamPreset& preset) {
            return CoordinatorConfiguration::isConfigured(preset, streams.hasStoredKey(preset.credentialID));
        });
}

}  // namespace velmorant
