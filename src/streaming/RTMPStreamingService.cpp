/*
 * Builds the services for RTMP destinations by giving the shared encoding service a factory of
 * RTMP links. That factory keeps the transport factory and calls it anew for each link setup.
 * Instances come from the create functions, which pass the new service to shareEngine together
 * with its own queue. The YouTube variant differs only in its fixed destination kind and its check
 * of the operator's input.
 */
#include "streaming/RTMPStreamingService.h"

#include "base/EngineOwnership.h"
#include "base/TrimmedText.h"
#include "streaming/NWStreamTransport.h"
#include "streaming/RTMPLink.h"

namespace velmorant {

EncodedStreamingService::LinkFactory RTMPStreamingService::linkFactory(StreamTransportFactory transportFactory) {
    // Settled once here, so the factory captured below is not the null default.
    if (!transportFactory) transportFactory = NWStreamTransport::factory();
    return [transports = std::move(transportFactory)](StreamLinkSetup setup) -> std::unique_ptr<StreamLink> {
        return RTMPLink::make(transports, std::move(setup));
    };
}

RTMPStreamingService::RTMPStreamingService(StreamDestinationKind kind, StreamTransportFactory transportFactory,
                                           Dependencies dependencies)
    : EncodedStreamingService(kind, linkFactory(std::move(transportFactory)), std::move(dependencies)) {}

std::shared_ptr<RTMPStreamingService> RTMPStreamingService::create(StreamDestinationKind kind,
                                                                   StreamTransportFactory transportFactory,
                                                                   Dependencies dependencies) {
    // The constructor is protected, which rules out make_shared, so the service is made with new
    // and goes straight to shareEngine.
    auto* service = new RTMPStreamingService(kind, std::move(transportFactory), std::move(dependencies));
    return shareEngine(service, service->queue());
}

YouTubeStreamingService::YouTubeStreamingService(StreamTransportFactory transportFactory, Dependencies dependencies)
    : RTMPStreamingService(StreamDestinationKind::youtube, std::move(transportFactory), std::move(dependencies)) {}

std::shared_ptr<YouTubeStreamingService> YouTubeStreamingService::create(StreamTransportFactory transportFactory,
                                                                         Dependencies dependencies) {
    auto* service = new YouTubeStreamingService(std::move(transportFactory), std::move(dependencies));
    return shareEngine(service, service->queue());
}

std::optional<std::string> YouTubeStreamingService::validate(const StreamPreset& preset, const std::string& streamKey) {
    if (!preset.isValidURL()) return "Enter a valid rtmp:// or rtmps:// server URL.";
    if (preset.serverURL.find("youtube.") == std::string::npos)
        return "The server URL doesn't look like a YouTube ingest address.";
    // White space around the key is not counted: fifteen characters and two blanks are still
    // refused.
    if (trimmedText(streamKey).size() < 16) return "Stream keys are at least 16 characters.";
    return std::nullopt;
}

}  // namespace velmorant
