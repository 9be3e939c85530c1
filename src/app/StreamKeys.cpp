// Reading a stream preset's key from the credential store.
#include "app/AppState.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

std::optional<std::string> AppState::streamKey(const StreamPreset& preset) {
    const auto& engines = services.get();
    return storedStreamKey(engines ? &engines->credentialStore() : nullptr, preset, alertsModel);
}

std::optional<std::string> storedStreamKey(const CredentialStore* store, const StreamPreset& preset,
                                           AlertsModel& alerts) {
    const bool srt = preset.destination == StreamDestinationKind::srt;
    if (!store) return srt ? std::optional<std::string>("") : std::nullopt;
    const SecretLookup lookup = store->secret(preset.credentialID);
    if (lookup.isFailure()) {
        // Not "no key": an SRT stream set up with a passphrase would otherwise go out unencrypted.
        alerts.post(OperatorAlert::Severity::warning, "Can't read the stream key",
                    "The secret store could not be read (" + lookup.failureReason() + "). Unlock it and try again.");
        return std::nullopt;
    }
    if (lookup.isFound()) return lookup.secret();
    return srt ? std::optional<std::string>("") : std::nullopt;
}

std::optional<StreamPreset> AppState::selectedPreset() const {
    const StreamPreset* preset = StreamPreset::selected(streamPresets.get(), settings().selectedStreamPresetID());
    if (!preset) return std::nullopt;
    return *preset;
}

}  // namespace velmorant
