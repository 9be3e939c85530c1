#pragma once
// The streaming service of SRT destinations: an `SRTLink` per connection attempt, or, for a
// preset without a usable address, an `InvalidLink` that fails on open and is retried like
// any network failure.
#include <memory>

#include "streaming/EncodedStreamingService.h"

namespace velmorant {

class SRTStreamingService final : public EncodedStreamingService {
public:
    static std::shared_ptr<SRTStreamingService> create(Dependencies dependencies = {});

private:
    explicit SRTStreamingService(Dependencies dependencies);
};

}  // namespace velmorant
