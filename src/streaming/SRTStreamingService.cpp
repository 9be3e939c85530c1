#include "streaming/SRTStreamingService.h"

#include "base/EngineOwnership.h"
#include "streaming/SRTLink.h"

namespace velmorant {

SRTStreamingService::SRTStreamingService(Dependencies dependencies)
    : EncodedStreamingService(StreamDestinationKind::srt,
                              [](StreamLinkSetup setup) { return SRTLink::make(std::move(setup)); },
                              std::move(dependencies)) {}

std::shared_ptr<SRTStreamingService> SRTStreamingService::create(Dependencies dependencies) {
    auto* service = new SRTStreamingService(std::move(dependencies));
    return shareEngine(service, service->queue());
}

}  // namespace velmorant
