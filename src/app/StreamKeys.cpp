// Reading a stream preset's key from the credential store.
#include "app/AppState.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

std::optional<std::string> AppState::streamKey(const StreamPreset& preset) {
    const bool srt = preset.destination == StreamDestinationKind::srt;
    const auto& engines = services.get();
    if (!engines) return srt ? std::optional<std::string>("") : std::nullopt;
    const SecretLookup lookup = engines->credentialStore().secret(preset.credentialID);
    if (lookup.isFailure()) {
        // Not "no key": an SRT stream set up with a passphrase would otherwise go out unencrypted.
        alertsModel.post(OperatorAlert::Severity::warning, "Can't read the stream key",
                         "The secret store could not be read (" + lookup.failureReason() + "). Unlock it and try again.");
        return std::nullopt;
    }
    if (lookup.isFound()) return lookup.secret();
    return srt ? std::optional<std::string>("") : std::nullopt;
}

}  // namespace velmorant
