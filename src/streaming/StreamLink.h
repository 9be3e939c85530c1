#pragma once
// The stream service's single connection to one destination for one attempt: it opens,
// reports its state, says whether it is ready and how much waits in it, and carries every
// encoded packet. `RTMPLink`, `SRTLink` and `InvalidLink` are the kinds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Connection.h"
#include "streaming/SRTStatistics.h"
#include "streaming/StreamAudioEncoder.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamVideoEncoder.h"

namespace velmorant {

struct StreamLinkState {
    enum class Kind { failed, waiting, connecting, ready, closed };
    Kind kind = Kind::connecting;
    /// `failed`: the operator's text. `waiting`: an optional text.
    std::optional<std::string> text;

    static StreamLinkState failed(std::string text) { return {Kind::failed, std::move(text)}; }
    static StreamLinkState waiting(std::optional<std::string> text = std::nullopt) { return {Kind::waiting, std::move(text)}; }
    static StreamLinkState make(Kind kind) { return {kind, std::nullopt}; }

    bool operator==(const StreamLinkState&) const = default;
    std::string_view caseName() const;
    /// The case name, with the text when there is one: "failed(refused)".
    std::string description() const;
};

struct StreamLinkSetup {
    StreamPreset preset;
    /// The stream key (RTMP) or passphrase (SRT); empty when none.
    std::string secret;
    /// The audio encoder's AudioSpecificConfig; empty when not known.
    std::vector<uint8_t> audioSpecificConfig;
};

class StreamLink {
public:
    using StateListener = std::function<void(const StreamLinkState&)>;

    virtual ~StreamLink() = default;

    /// Every state report, on the connection's queue (a global one for `InvalidLink`).
    [[nodiscard]] virtual Connection connectStateChange(StateListener listener) = 0;
    virtual bool isReady() const = 0;
    /// Bytes handed to the connection and not sent yet.
    virtual int64_t pendingBytes() const = 0;
    virtual uint64_t bytesSent() const = 0;
    virtual std::optional<SRTStatistics> srtStatistics() const = 0;

    virtual void open() = 0;
    virtual void close() = 0;
    /// Called by the service after the link reported `ready`.
    virtual void didBecomeReady() = 0;
    /// Whether the packet may be sent now.
    virtual bool prepareVideo(const EncodedVideoPacket& packet) = 0;
    virtual void sendVideo(const EncodedVideoPacket& packet) = 0;
    virtual void sendAudio(const EncodedAudioPacket& packet) = 0;
};

}  // namespace velmorant
