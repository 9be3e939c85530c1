/*
 * Turns encoded packets into FLV bodies for the RTMP connection and translates the connection's
 * states into link states. open subscribes to the connection before starting it, so the first
 * state change is passed on too. prepareVideo tells whether the current decoder configuration has
 * gone out and has to come before sendVideo, which doesn't check. The flags kept here make the
 * metadata and the audio header go out once per link, and the video header once per configuration.
 */
#include "streaming/RTMPLink.h"

#include <cmath>

#include "streaming/FLVPacketizer.h"

namespace velmorant {

RTMPLink::RTMPLink(std::shared_ptr<RTMPConnection> connection, StreamLinkSetup setup)
    : connection_(std::move(connection)), setup_(std::move(setup)) {}

std::unique_ptr<RTMPLink> RTMPLink::make(const StreamTransportFactory& transports, StreamLinkSetup setup) {
    return std::make_unique<RTMPLink>(std::make_shared<RTMPConnection>(transports()), std::move(setup));
}

RTMPLink::~RTMPLink() {
    // The listener uses this link, so it goes first: a state change during the connection's
    // shutdown must not reach a link that is being destroyed.
    connectionState_.disconnect();
    connection_->shutdown();
}

std::optional<StreamLinkState> RTMPLink::linkState(const RTMPConnectionState& state) {
    using Kind = RTMPConnectionState::Kind;
    switch (state.kind) {
        case Kind::idle: return std::nullopt;
        // All steps before publishing read as connecting, so a listener can get that state several
        // times in one attempt.
        case Kind::connecting:
        case Kind::handshaking:
        case Kind::connected: return StreamLinkState::make(StreamLinkState::Kind::connecting);
        case Kind::publishing: return StreamLinkState::make(StreamLinkState::Kind::ready);
        case Kind::closed: return StreamLinkState::make(StreamLinkState::Kind::closed);
        case Kind::failed: return StreamLinkState::failed(state.text);
    }
    return std::nullopt;
}

void RTMPLink::open() {
    // The connection's listener goes when `connectionState_` does, before the link's signal.
    connectionState_ = connection_->connectStateChange([this](const RTMPConnectionState& state) {
        if (const auto mapped = linkState(state)) stateChanged_.emit(*mapped);
    });
    connection_->connect(setup_.preset.serverURL, setup_.secret);
}

bool RTMPLink::isReady() const { return connection_->state().kind == RTMPConnectionState::Kind::publishing; }

std::vector<AMF0Value> RTMPLink::metadata(const StreamPreset& preset) {
    const auto number = [](double v) { return AMF0Value::number(v); };
    // Both parts of the frame rate become doubles before the division, so 30000 over 1001 gives
    // 29.97 and not 29.
    return {
        AMF0Value::string("@setDataFrame"),
        AMF0Value::string("onMetaData"),
        AMF0Value::ecmaArray({
            {"width", number(double(preset.width))},
            {"height", number(double(preset.height))},
            {"videodatarate", number(double(preset.videoBitrate / 1000))},
            {"framerate", number(double(preset.frameRate.timescale) / double(preset.frameRate.duration))},
            {"videocodecid", number(7)},
            {"audiodatarate", number(double(preset.audioBitrate / 1000))},
            {"audiosamplerate", number(48000)},
            {"audiosamplesize", number(16)},
            {"stereo", AMF0Value::boolean(true)},
            {"audiocodecid", number(10)},
            {"encoder", AMF0Value::string("Velmorant Vazaro")},
        }),
    };
}

uint32_t RTMPLink::messageTimestamp(double ms) {
    if (!(ms > 0)) return 0;  // negative and NaN
    // The wrap comes before the cast, because converting a double beyond 32 bits to uint32_t is
    // undefined. For example, 4294967301.7 is floored to 4294967301 and leaves 5.
    return uint32_t(std::fmod(std::floor(ms), 4'294'967'296.0));
}

void RTMPLink::sendHeaders() {
    if (!isReady()) return;
    if (!sentMetadata_) {
        connection_->sendMetadata(AMF0::encode(metadata(setup_.preset)));
        sentMetadata_ = true;
    }
    // With an empty AAC configuration the flag stays set, so every later audio packet comes back
    // here.
    if (pendingAudioHeader_ && !setup_.audioSpecificConfig.empty()) {
        connection_->sendAudio(FLVPacketizer::aacSequenceHeader(setup_.audioSpecificConfig), 0);
        pendingAudioHeader_ = false;
    }
    if (!sentVideoHeader_ && lastAVCC_) {
        connection_->sendVideo(FLVPacketizer::avcSequenceHeader(*lastAVCC_), 0);
        sentVideoHeader_ = true;
    }
}

bool RTMPLink::prepareVideo(const EncodedVideoPacket& packet) {
    // A packet without a configuration keeps the last one; only a different one makes the header
    // due again.
    if (packet.avcC && packet.avcC != lastAVCC_) {
        lastAVCC_ = packet.avcC;
        sentVideoHeader_ = false;
    }
    if (sentVideoHeader_) return true;
    // Sends nothing until the connection is publishing; the answer is then false and the packet
    // must be held back.
    sendHeaders();
    return sentVideoHeader_;
}

void RTMPLink::sendVideo(const EncodedVideoPacket& packet) {
    connection_->sendVideo(FLVPacketizer::avcNALUs(packet.data, packet.isKeyframe, 0), messageTimestamp(packet.ptsMs));
}

void RTMPLink::sendAudio(const EncodedAudioPacket& packet) {
    if (pendingAudioHeader_) sendHeaders();
    connection_->sendAudio(FLVPacketizer::aacRaw(packet.data), messageTimestamp(packet.ptsMs));
}

}  // namespace velmorant
