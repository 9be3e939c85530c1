#pragma once
// What the streams service reads of the operator's settings, of the stream keys and of
// Program. Implemented over the model and the secret store by their owner; main thread.
#include <optional>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "capture/CaptureFormat.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

class StreamsSettings {
public:
    virtual ~StreamsSettings() = default;

    /// The operator's presets, in their order.
    virtual std::vector<StreamPreset> presets() const = 0;
    /// The presets streamed to beside the main stream, in their order.
    virtual std::vector<Uuid> alsoStreamTo() const = 0;
    /// The format of the recorded input, which the streams encode from; none without one.
    virtual std::optional<CaptureFormat> sourceFormat() const = 0;
    /// The key stored for `preset`: none when it has none or the store could not be read, in
    /// which case the operator has been told why.
    virtual std::optional<std::string> streamKey(const StreamPreset& preset) = 0;
    /// Whether a key is stored under `credentialID`; a store that cannot be read answers no.
    /// May be slow (the secret store is a desktop service).
    virtual bool storesKey(const std::string& credentialID) const = 0;
    /// The operator's choice of simulated streams in place of the network.
    virtual bool useMockStreaming() const = 0;
};

}  // namespace velmorant
