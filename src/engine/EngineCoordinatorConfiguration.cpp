// Configuration the coordinator derives from the settings for the recording engines and the
// streams, and the SRT passphrase lookup it hands to the SRT inputs.
#include "app/StreamingState.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/EngineCoordinator.h"
#include "ingest/srt/SRTInputSetting.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "streamservice/StreamsService.h"

namespace velmorant {

RecordingConfiguration EngineCoordinator::recordingConfiguration(const AppSettings& settings) const {
    return CoordinatorConfiguration::recordingConfiguration(settings);
}

std::function<std::optional<std::string>(const SRTInputSetting&)> EngineCoordinator::srtPassphraseLookup(
    std::shared_ptr<const CredentialStore> store) {
    return [store = std::move(store)](const SRTInputSetting& input) {
        return CoordinatorConfiguration::srtPassphrase(*store, input);
    };
}

void EngineCoordinator::streamConfigurationChanged() {
    const std::optional<StreamPreset> preset = model_.calls.selectedPreset();
    const SecretLookup key = preset ? credentialStore().secret(preset->credentialID) : SecretLookup::notFound();
    model_.streamingState.stream.set(CoordinatorConfiguration::configuredStreamStatus(
        model_.streamingState.stream(), preset ? &*preset : nullptr, key));
    streams_.service->refreshKeys();
    publishExtraStreams();
}

}  // namespace velmorant
