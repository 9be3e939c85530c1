#pragma once
// The SRT wire format (handshake version 5, live mode) as this system writes and reads it:
// control headers, handshake records with extension blocks, stream IDs, peer address fields,
// loss lists, latency negotiation and the operator texts of rejections. Pure functions over
// bytes; every reader takes any input and gives a value or none without reading past its end.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/srt/SRTBytes.h"

namespace velmorant::SRT {

/// Sequence distance from a to b on the 31-bit circle: positive when b lies after a.
int64_t sequenceDistance(uint32_t a, uint32_t b);

enum class ControlType : uint16_t {
    handshake = 0,
    keepalive = 1,
    ack = 2,
    nak = 3,
    congestionWarning = 4,
    shutdown = 5,
    ackAck = 6,
    dropRequest = 7,
    peerError = 8,
};
/// The known control type of a raw value, or none (such packets are ignored).
std::optional<ControlType> controlType(uint16_t rawValue);

/// A parsed control packet.
struct ControlHeader {
    uint16_t type = 0;  // 15-bit control type
    uint32_t typeSpecific = 0;
    uint32_t timestamp = 0;
    uint32_t destinationSocketID = 0;
    Bytes contents;

    /// The packet: control flag, type, subtype 0, the three words, then the contents.
    Bytes encoded() const;
    bool operator==(const ControlHeader&) const = default;
};

/// The control header of a datagram, or none when it is shorter than 16 bytes or a data packet.
std::optional<ControlHeader> control(ByteView datagram);

/// Handshake types and extension flags and block types.
namespace HandshakeType {
inline constexpr uint32_t induction = 1;
inline constexpr uint32_t conclusion = 0xFFFFFFFF;
/// Types from 1000 below this one are rejections (1000 + reason).
inline constexpr uint32_t rejectionBase = 1000;
inline constexpr uint32_t rejectionEnd = 0xFFFF0000;
}  // namespace HandshakeType
inline bool isRejection(uint32_t handshakeType) {
    return handshakeType >= HandshakeType::rejectionBase && handshakeType < HandshakeType::rejectionEnd;
}

namespace ExtensionFlag {
inline constexpr uint16_t handshake = 1;
inline constexpr uint16_t keyMaterial = 2;
inline constexpr uint16_t streamID = 4;
/// The extension field of a caller's first request and of a listener's induction reply.
inline constexpr uint16_t callerInduction = 2;
inline constexpr uint16_t listenerInduction = 0x4A17;
}  // namespace ExtensionFlag

namespace ExtensionType {
inline constexpr uint16_t handshakeRequest = 1;
inline constexpr uint16_t handshakeResponse = 2;
inline constexpr uint16_t keyMaterialRequest = 3;
inline constexpr uint16_t keyMaterialResponse = 4;
inline constexpr uint16_t streamID = 5;
}  // namespace ExtensionType

/// SRT version 1.5.2 and the option flags written in handshake request and response blocks.
inline constexpr uint32_t srtVersion = 0x00010502;
inline constexpr uint32_t srtOptionFlags = 0x3F;
inline constexpr uint32_t handshakeMTU = 1500;
inline constexpr uint32_t handshakeFlowWindow = 8192;

struct Extension {
    uint16_t type = 0;
    Bytes contents;
    bool operator==(const Extension&) const = default;
};

/// The handshake record: 48 fixed bytes, then extension blocks.
struct Handshake {
    uint32_t version = 5;
    uint16_t encryption = 0;
    uint16_t extensionField = 0;
    uint32_t initialSequence = 0;
    uint32_t mtu = handshakeMTU;
    uint32_t flowWindow = handshakeFlowWindow;
    uint32_t type = 0;
    uint32_t socketID = 0;
    uint32_t cookie = 0;
    Bytes peerIP = Bytes(16, 0);
    std::vector<Extension> extensions;

    /// The record of handshake contents, or none when they are shorter than 48 bytes. A block
    /// that claims more bytes than remain ends the list quietly; the blocks before it are kept.
    static std::optional<Handshake> parse(ByteView contents);
    /// The fixed part (peerIP cut or zero-filled to 16 bytes), then each block padded to words.
    Bytes encoded() const;
    /// The contents of the first block of that type (valid while this record lives), or none.
    std::optional<ByteView> extension(uint16_t type) const;

    bool operator==(const Handshake&) const = default;
};

/// The 12 bytes of a handshake request or response block: version, flags and the latency,
/// clamped to 0…65535, in both halves.
Bytes handshakeOptions(int64_t latencyMs);
/// The larger of the two latency halves of a handshake request or response block, or none
/// when it is shorter than 12 bytes.
std::optional<int> negotiatedLatency(ByteView handshakeResponse);

/// Stream ID block contents: the first 512 characters as UTF-8, zero-padded to whole words,
/// the bytes of every word reversed.
Bytes streamIDExtension(std::string_view streamID);
/// The text of stream ID block contents: whole words byte-reversed, trailing zeros removed,
/// invalid UTF-8 replaced by U+FFFD.
std::string streamID(ByteView fromExtension);

/// The bytes with the order inside each whole 4-byte group reversed (the peer address field).
Bytes wordSwapped(ByteView bytes);

/// A run of lost packets, first to last inclusive (31-bit sequence numbers).
struct LossRun {
    uint32_t first = 0;
    uint32_t last = 0;
    bool operator==(const LossRun&) const = default;
};
/// A closed range read from a loss list; `last` exceeds 0x7FFFFFFF when it wraps.
struct LossRange {
    int64_t first = 0;
    int64_t last = 0;
    bool operator==(const LossRange&) const = default;
};
Bytes encodeLossList(std::span<const LossRun> runs);
/// The ranges of NAK contents; a range that runs backwards is skipped.
std::vector<LossRange> lossList(ByteView contents);

/// The operator text of a rejection handshake type (1000 and up).
std::string rejectionDescription(uint32_t handshakeType);

}  // namespace velmorant::SRT
