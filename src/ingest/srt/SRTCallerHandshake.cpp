/*
 * Builds a caller's two handshake requests and interprets the listener's answers. The induction
 * request goes first; its answer yields a cookie that `conclusionRequest` must carry back, and the
 * answer to that one yields the peer's socket ID and latency. `callerAnswer` keeps no state, so
 * the caller tells it whether a conclusion was sent and whether the connection is encrypted.
 */
#include "ingest/srt/SRTCallerHandshake.h"

#include <netinet/in.h>

namespace velmorant::SRT {

uint32_t randomWord() {
    const Bytes bytes = SRTCrypto::random(4);
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// The remainder is at most 0x3EFFFFFE, so adding the base gives at most 0x3FFFFFFE.
uint32_t drawSocketID() { return 0x01000000 + randomWord() % (0x3FFFFFFF - 0x01000000); }

uint32_t drawInitialSequence() { return randomWord() % 0x3FFFFFFF; }

Bytes peerIPField(const sockaddr_storage& address) {
    // Starts as zeros, so an IPv4 address leaves the last 12 bytes zero and an unknown family
    // gives an all-zero field.
    Bytes field(16, 0);
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v4.sin_addr);
        std::copy(bytes, bytes + 4, field.begin());
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v6.sin6_addr);
        std::copy(bytes, bytes + 16, field.begin());
    }
    return wordSwapped(field);
}

Bytes handshakePacket(const Handshake& handshake, uint32_t timestamp, uint32_t destination) {
    return ControlHeader{uint16_t(ControlType::handshake), 0, timestamp, destination, handshake.encoded()}.encoded();
}

Handshake inductionRequest(uint32_t socketID, uint32_t initialSequence, const Bytes& peerIP) {
    Handshake induction;
    induction.version = 4;
    induction.encryption = 0;
    induction.extensionField = ExtensionFlag::callerInduction;
    induction.initialSequence = initialSequence;
    induction.type = HandshakeType::induction;
    induction.socketID = socketID;
    induction.cookie = 0;
    induction.peerIP = peerIP;
    return induction;
}

Handshake conclusionRequest(uint32_t socketID, uint32_t initialSequence, uint32_t cookie, const Bytes& peerIP,
                            int64_t latencyMs, const SRTCrypto* crypto, std::string_view streamID) {
    Handshake request;
    request.version = 5;
    // The key length is sent in units of 8 bytes: 16, 24 and 32 become 2, 3 and 4.
    request.encryption = crypto ? uint16_t(crypto->keyLength() / 8) : 0;
    request.extensionField = ExtensionFlag::handshake;
    // Each flag set here has a matching block pushed below under the same condition; the two must
    // change together or the field would announce blocks that aren't there.
    if (crypto) request.extensionField |= ExtensionFlag::keyMaterial;
    if (!streamID.empty()) request.extensionField |= ExtensionFlag::streamID;
    request.initialSequence = initialSequence;
    request.type = HandshakeType::conclusion;
    request.socketID = socketID;
    request.cookie = cookie;
    request.peerIP = peerIP;
    request.extensions.push_back({ExtensionType::handshakeRequest, handshakeOptions(latencyMs)});
    if (crypto) request.extensions.push_back({ExtensionType::keyMaterialRequest, crypto->keyMaterial()});
    if (!streamID.empty()) request.extensions.push_back({ExtensionType::streamID, streamIDExtension(streamID)});
    return request;
}

CallerAnswer callerAnswer(ByteView contents, bool sentConclusion, bool encrypted) {
    using Kind = CallerAnswer::Kind;
    CallerAnswer out;
    const auto answer = Handshake::parse(contents);
    if (!answer) return out;
    // Checked before the other types, so a rejection counts at either stage, whether or not a
    // conclusion was sent.
    if (isRejection(answer->type)) {
        out.kind = Kind::rejected;
        out.rejectionType = answer->type;
        return out;
    }
    if (answer->type == HandshakeType::induction) {
        if (answer->version >= 5 && answer->extensionField == ExtensionFlag::listenerInduction) {
            out.kind = Kind::sendConclusion;
            out.cookie = answer->cookie;
        } else {
            out.kind = Kind::notSRT;
        }
        return out;
    }
    // `out` still says ignore here, so an early conclusion or an unknown type changes nothing for
    // the caller.
    if (answer->type != HandshakeType::conclusion || !sentConclusion) return out;
    if (encrypted) {
        const auto keyMaterial = answer->extension(ExtensionType::keyMaterialResponse);
        if (!keyMaterial) {
            out.kind = Kind::encryptionRefused;
            return out;
        }
        // A real key-material message is longer than one word, so 4 bytes or fewer are read as a
        // status. Value 4 sets `badPassphrase`; another value, or a block too short for a word,
        // leaves it false because an empty optional never equals 4.
        if (keyMaterial->size() <= 4) {
            out.kind = Kind::keyMaterialRefused;
            out.badPassphrase = beUInt32(*keyMaterial, 0) == 4u;
            return out;
        }
    }
    out.kind = Kind::connected;
    out.peerSocketID = answer->socketID;
    out.initialSequence = answer->initialSequence;
    // Without this block the connection still counts as made and `latencyMs` stays empty.
    if (const auto response = answer->extension(ExtensionType::handshakeResponse)) {
        out.latencyMs = negotiatedLatency(*response);
    }
    return out;
}

}  // namespace velmorant::SRT
