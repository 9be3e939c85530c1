#include "streaming/SRTLink.h"

#include <algorithm>

#include "streaming/InvalidLink.h"

namespace velmorant {

SRTLink::SRTLink(std::unique_ptr<SRTConnection> connection, MPEGTSMuxer muxer)
    : connection_(std::move(connection)), muxer_(std::move(muxer)) {}

SRTLink::~SRTLink() {
    connectionState_.disconnect();
    connection_->shutdown();
}

double SRTLink::maxBitrate(const StreamPreset& preset) {
    return std::max(5.0 * (double(preset.videoBitrate) + double(preset.audioBitrate)), minimumMaxBitrate);
}

std::unique_ptr<SRTLink> SRTLink::create(StreamLinkSetup setup, HostClock& clock,
                                         std::shared_ptr<SRTSocketProvider> sockets) {
    const auto endpoint = setup.preset.srtEndpoint();
    if (!endpoint) return nullptr;
    auto connection = std::make_unique<SRTConnection>(*endpoint, setup.secret, int(setup.preset.srtKeyLength),
                                                      maxBitrate(setup.preset), clock, std::move(sockets));
    const std::string& name = setup.preset.eventName.empty() ? setup.preset.name : setup.preset.eventName;
    return std::unique_ptr<SRTLink>(new SRTLink(std::move(connection), MPEGTSMuxer(name, setup.audioSpecificConfig)));
}

std::unique_ptr<StreamLink> SRTLink::make(StreamLinkSetup setup) {
    if (auto link = create(std::move(setup))) return link;
    return InvalidLink::create(invalidURLText);
}

std::optional<StreamLinkState> SRTLink::linkState(const SRTConnectionState& state) {
    using Kind = SRTConnectionState::Kind;
    switch (state.kind) {
        case Kind::failed: return StreamLinkState::failed(state.message.value_or(""));
        case Kind::waiting: return StreamLinkState::waiting(state.message);
        case Kind::idle: return std::nullopt;
        case Kind::connecting: return StreamLinkState::make(StreamLinkState::Kind::connecting);
        case Kind::connected: return StreamLinkState::make(StreamLinkState::Kind::ready);
        case Kind::closed: return StreamLinkState::make(StreamLinkState::Kind::closed);
    }
    return std::nullopt;
}

void SRTLink::open() {
    connectionState_ = connection_->connectStateChange([this](const SRTConnectionState& state) {
        if (const auto mapped = linkState(state)) stateChanged_.emit(*mapped);
    });
    connection_->connect();
}

}  // namespace velmorant
