#pragma once
// The SRT sender's counters, read by the stream's health; they only grow during a connection.
#include <cstdint>
#include <optional>
#include <string>

#include "ingest/srt/SRTReceiverStatistics.h"

namespace velmorant {

struct SRTStatistics {
    /// The latency in force: negotiated by a caller, accepted for a listener's receiver.
    std::optional<int64_t> latencyMs;
    /// The newest round-trip time from an acknowledgement.
    std::optional<double> roundTripMs;
    /// First sendings of data packets.
    int64_t packetsSent = 0;
    int64_t packetsRetransmitted = 0;
    /// Sequence numbers named in the receiver's loss reports.
    int64_t packetsReportedLost = 0;
    /// Packets that grew too old before they were ever sent.
    int64_t packetsDropped = 0;
    /// Data packet bytes put on the wire, headers included, retransmissions too.
    uint64_t bytesSent = 0;
    /// The listener's current receiver; none for a caller.
    std::optional<std::string> peer;

    bool operator==(const SRTStatistics&) const = default;
};

}  // namespace velmorant
