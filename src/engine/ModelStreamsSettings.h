#pragma once
// The streams service's settings over the model: the operator's presets and extra destinations,
// the recorded input's format, and the stream keys in the secret store, whose read failures
// reach the model's alerts. Main thread.
#include <memory>

#include "app/EngineModelLink.h"
#include "streamservice/StreamsSettings.h"

namespace velmorant {

class CredentialStore;

class ModelStreamsSettings final : public StreamsSettings {
public:
    /// The model behind `model` outlives this.
    ModelStreamsSettings(const EngineModelLink& model, std::shared_ptr<CredentialStore> store)
        : model_(model), store_(std::move(store)) {}

    std::vector<StreamPreset> presets() const override;
    std::vector<Uuid> alsoStreamTo() const override;
    std::optional<CaptureFormat> sourceFormat() const override;
    std::optional<std::string> streamKey(const StreamPreset& preset) override;
    bool storesKey(const std::string& credentialID) const override;
    bool useMockStreaming() const override;

private:
    EngineModelLink model_;
    std::shared_ptr<CredentialStore> store_;
};

}  // namespace velmorant
