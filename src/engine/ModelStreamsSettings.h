#pragma once
// The streams service's settings over the model: the operator's presets and extra destinations,
// the recorded input's format, and the stream keys in the secret store, whose read failures
// reach the model's alerts. Main thread.
#include <memory>

#include "streamservice/StreamsSettings.h"

namespace velmorant {

class AppState;
class CredentialStore;

class ModelStreamsSettings final : public StreamsSettings {
public:
    /// `state` outlives this.
    ModelStreamsSettings(AppState& state, std::shared_ptr<CredentialStore> store)
        : state_(state), store_(std::move(store)) {}

    std::vector<StreamPreset> presets() const override;
    std::vector<Uuid> alsoStreamTo() const override;
    std::optional<CaptureFormat> sourceFormat() const override;
    std::optional<std::string> streamKey(const StreamPreset& preset) override;
    bool storesKey(const std::string& credentialID) const override;

private:
    AppState& state_;
    std::shared_ptr<CredentialStore> store_;
};

}  // namespace velmorant
