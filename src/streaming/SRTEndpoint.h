#pragma once
// Where an SRT stream goes: the receiver to call, or the port to listen on for one, with the
// stream ID and latency, read from an srt:// address.
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

struct SRTEndpoint {
    static constexpr int defaultLatencyMs = 500;
    static constexpr int minimumLatencyMs = 120;
    static constexpr int maximumLatencyMs = 8000;

    /// The receiver's host name or address; empty for a listener.
    std::string host;
    /// 1…65,535: the receiver's port, or the port to listen on.
    int port = 0;
    /// Sent in the handshake; empty for none.
    std::string streamID;
    int latencyMs = defaultLatencyMs;
    bool listens = false;

    /// The endpoint of "srt://host:port?mode=…&latency=…&streamid=…", or none when the text is
    /// not a usable srt address. An address carrying a passphrase is refused: a passphrase
    /// comes from the secret store, never from an address.
    static std::optional<SRTEndpoint> parse(std::string_view url);

    bool operator==(const SRTEndpoint&) const = default;
};

}  // namespace velmorant
