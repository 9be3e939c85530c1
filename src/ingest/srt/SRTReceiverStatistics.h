#pragma once
// What an SRT receiving end has taken in. Declared once here, where the SRT input and the
// streaming output's SRT sender both find it.
#include <cstdint>
#include <optional>
#include <string>

namespace velmorant {

struct SRTReceiverStatistics {
    /// The negotiated latency, at each connection.
    std::optional<int64_t> latencyMs;
    /// Smoothed round-trip time.
    std::optional<double> roundTripMs;
    int64_t packetsReceived = 0;
    int64_t packetsLost = 0;
    int64_t packetsRecovered = 0;
    int64_t packetsDropped = 0;
    /// Data packet bytes, 16-byte headers included.
    uint64_t bytesReceived = 0;
    /// The peer's name while connected.
    std::optional<std::string> peer;

    bool operator==(const SRTReceiverStatistics&) const = default;
};

}  // namespace velmorant
