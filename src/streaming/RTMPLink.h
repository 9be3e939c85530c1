#pragma once
// A stream link publishing over an `RTMPConnection`: packets become FLV tag bodies, and the
// stream metadata and the AAC and AVC sequence headers go out once publishing has begun, each
// ahead of the media that needs it. No video packet is handed over before the sequence header
// of its decoder configuration; a new configuration is announced again before its first packet.
//
// Every member but the readers is called from the service's queue; state reports arrive on the
// connection's queue.
#include <memory>
#include <optional>
#include <vector>

#include "streaming/AMF0.h"
#include "streaming/RTMPConnection.h"
#include "streaming/StreamLink.h"

namespace velmorant {

class RTMPLink final : public StreamLink {
public:
    RTMPLink(std::shared_ptr<RTMPConnection> connection, StreamLinkSetup setup);
    /// A link over a new connection on a transport from `transports`.
    static std::unique_ptr<RTMPLink> make(const StreamTransportFactory& transports, StreamLinkSetup setup);
    ~RTMPLink() override;

    Connection connectStateChange(StateListener listener) override { return stateChanged_.connect(std::move(listener)); }
    bool isReady() const override;
    int64_t pendingBytes() const override { return connection_->pendingBytes(); }
    uint64_t bytesSent() const override { return connection_->bytesSent(); }
    std::optional<SRTStatistics> srtStatistics() const override { return std::nullopt; }

    void open() override;
    void close() override { connection_->close(); }
    void didBecomeReady() override { sendHeaders(); }
    bool prepareVideo(const EncodedVideoPacket& packet) override;
    void sendVideo(const EncodedVideoPacket& packet) override;
    void sendAudio(const EncodedAudioPacket& packet) override;

    RTMPConnection& connection() { return *connection_; }

    /// The "@setDataFrame" "onMetaData" values of a preset.
    static std::vector<AMF0Value> metadata(const StreamPreset& preset);
    /// A media time in milliseconds as a message timestamp: negative values 0, the fraction
    /// dropped, beyond 32 bits wrapped.
    static uint32_t messageTimestamp(double ms);
    /// The link state of a connection state; none for `idle`.
    static std::optional<StreamLinkState> linkState(const RTMPConnectionState& state);

private:
    void sendHeaders();

    std::shared_ptr<RTMPConnection> connection_;
    const StreamLinkSetup setup_;
    // The service's queue only.
    std::optional<std::vector<uint8_t>> lastAVCC_;
    bool sentVideoHeader_ = false;
    bool sentMetadata_ = false;
    bool pendingAudioHeader_ = true;

    Signal<StreamLinkState> stateChanged_;
    Connection connectionState_;
};

}  // namespace velmorant
