#pragma once
// The streaming service of RTMP and RTMPS destinations: every connection attempt gets a new
// transport, `RTMPConnection` and `RTMPLink`. `YouTubeStreamingService` is the same, with a
// check of the preset that the setup screen runs before any network test.
#include <memory>
#include <optional>
#include <string>

#include "streaming/EncodedStreamingService.h"
#include "streaming/StreamTransport.h"

namespace velmorant {

class RTMPStreamingService : public EncodedStreamingService {
public:
    /// `transportFactory` null: the network transport.
    static std::shared_ptr<RTMPStreamingService> create(StreamDestinationKind kind,
                                                        StreamTransportFactory transportFactory = nullptr,
                                                        Dependencies dependencies = {});
    /// An RTMP link per setup, each over a new transport from `transportFactory`.
    static LinkFactory linkFactory(StreamTransportFactory transportFactory);

protected:
    RTMPStreamingService(StreamDestinationKind kind, StreamTransportFactory transportFactory, Dependencies dependencies);
};

class YouTubeStreamingService final : public RTMPStreamingService {
public:
    static std::shared_ptr<YouTubeStreamingService> create(StreamTransportFactory transportFactory = nullptr,
                                                           Dependencies dependencies = {});
    /// The operator's message when the preset or key cannot be right, in this order: the URL is
    /// not an RTMP(S) address, it is not a YouTube ingest address, the key is under 16
    /// characters (surrounding white space aside). None when they look usable.
    static std::optional<std::string> validate(const StreamPreset& preset, const std::string& streamKey);

private:
    YouTubeStreamingService(StreamTransportFactory transportFactory, Dependencies dependencies);
};

}  // namespace velmorant
