#pragma once
// The calling end's half of the SRT handshake, shared by both ends that call: the SRT input's
// receiver and the streaming output's sender. Builds the induction and conclusion requests and
// the packets that carry them, and sorts a listener's answer into what the caller does next.
// Pure functions; the texts of failures stay with each caller (they name the other end).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/socket.h>

#include "ingest/srt/SRTCrypto.h"
#include "ingest/srt/SRTPacket.h"

namespace velmorant::SRT {

/// A word from the secure random source.
uint32_t randomWord();
/// A socket ID drawn uniformly from 0x01000000 to 0x3FFFFFFE.
uint32_t drawSocketID();
/// An initial sequence number drawn uniformly from 0 to 0x3FFFFFFE.
uint32_t drawInitialSequence();

/// The 16-byte peer address field of a handshake: the IPv4 (4) or IPv6 (16) address bytes,
/// zero-filled, word-swapped.
Bytes peerIPField(const sockaddr_storage& address);

/// A handshake control packet to `destination` stamped with `timestamp`.
Bytes handshakePacket(const Handshake& handshake, uint32_t timestamp, uint32_t destination);

/// The first request of a caller: version 4, extension field 2, cookie 0.
Handshake inductionRequest(uint32_t socketID, uint32_t initialSequence, const Bytes& peerIP);
/// The conclusion after an induction answer: the handshake request block (the latency in both
/// halves), key material when `crypto` is given, the stream ID when not empty.
Handshake conclusionRequest(uint32_t socketID, uint32_t initialSequence, uint32_t cookie, const Bytes& peerIP,
                            int64_t latencyMs, const SRTCrypto* crypto, std::string_view streamID);

/// What a caller makes of a handshake answer while it connects.
struct CallerAnswer {
    enum class Kind {
        ignore,              // unreadable, or a conclusion before one was sent
        rejected,            // a rejection: `rejectionType`
        notSRT,              // an induction answer of SRT before 1.3
        sendConclusion,      // an SRT induction answer: `cookie`
        encryptionRefused,   // encrypted, but no key-material response
        keyMaterialRefused,  // a 4-byte key-material response: `badPassphrase` tells which state
        connected,           // `peerSocketID`, `latencyMs` (none: the caller's own)
    };
    Kind kind = Kind::ignore;
    uint32_t rejectionType = 0;
    uint32_t cookie = 0;
    bool badPassphrase = false;
    uint32_t peerSocketID = 0;
    std::optional<int> latencyMs;
    uint32_t initialSequence = 0;
};
CallerAnswer callerAnswer(ByteView contents, bool sentConclusion, bool encrypted);

}  // namespace velmorant::SRT
