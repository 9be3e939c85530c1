#pragma once
// A stream link sending over an `SRTConnection`: every packet becomes MPEG-TS bytes at once
// (`MPEGTSMuxer`) and goes to the connection. Built only for a preset with a usable SRT
// endpoint; `make` gives an `InvalidLink` with the operator's text otherwise.
//
// Every member but the readers is called from the service's queue; state reports arrive on the
// connection's queue.
#include <memory>

#include "streaming/MPEGTSMuxer.h"
#include "streaming/SRTConnection.h"
#include "streaming/StreamLink.h"

namespace velmorant {

class SRTLink final : public StreamLink {
public:
    static constexpr const char* invalidURLText =
        "Invalid SRT URL. Use srt://host:port (the stream ID and passphrase go in their own fields).";
    static constexpr double minimumMaxBitrate = 20'000'000;

    /// None when the preset has no usable SRT endpoint.
    static std::unique_ptr<SRTLink> create(StreamLinkSetup setup, HostClock& clock = HostClock::system(),
                                           std::shared_ptr<SRTSocketProvider> sockets = SRTSocketProvider::system());
    /// An SRT link, or an `InvalidLink` with `invalidURLText` when there can be none.
    static std::unique_ptr<StreamLink> make(StreamLinkSetup setup);
    ~SRTLink() override;

    /// The pacing ceiling of a preset: five times its video and audio bit rates together, but
    /// never below 20 Mbit/s.
    static double maxBitrate(const StreamPreset& preset);
    /// The link state of a connection state; none for `idle`.
    static std::optional<StreamLinkState> linkState(const SRTConnectionState& state);

    Connection connectStateChange(StateListener listener) override { return stateChanged_.connect(std::move(listener)); }
    bool isReady() const override { return connection_->state().kind == SRTConnectionState::Kind::connected; }
    int64_t pendingBytes() const override { return connection_->pendingBytes(); }
    uint64_t bytesSent() const override { return connection_->statistics().bytesSent; }
    std::optional<SRTStatistics> srtStatistics() const override { return connection_->statistics(); }

    void open() override;
    void close() override { connection_->close(); }
    void didBecomeReady() override {}
    bool prepareVideo(const EncodedVideoPacket&) override { return true; }
    void sendVideo(const EncodedVideoPacket& packet) override { connection_->send(muxer_.video(packet)); }
    void sendAudio(const EncodedAudioPacket& packet) override { connection_->send(muxer_.audio(packet)); }

    SRTConnection& connection() { return *connection_; }
    const MPEGTSMuxer& muxer() const { return muxer_; }

private:
    SRTLink(std::unique_ptr<SRTConnection> connection, MPEGTSMuxer muxer);

    std::unique_ptr<SRTConnection> connection_;
    MPEGTSMuxer muxer_;  // the service's queue only
    Signal<StreamLinkState> stateChanged_;
    Connection connectionState_;
};

}  // namespace velmorant
