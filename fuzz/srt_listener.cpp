// Handshakes that callers send to a listener: what it answers (a reply, a refusal with its
// reason, an accepted caller with its cipher, or nothing). The low bit of the first byte gives
// the caller the right SYN cookie, so conclusions get past the cookie check too.
#include <chrono>
#include <cstring>

#include <netinet/in.h>

#include "FuzzTarget.h"
#include "ingest/srt/SRTListenerHandshake.h"
#include "ingest/srt/SRTPacket.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool encrypted = data[0] & 2;
    SRTListenerHandshake listener;
    listener.socketID = 0x2ABCDEF0;
    listener.streamID = (data[0] & 4) ? "#!::r=live/field" : "";
    listener.passphrase = encrypted ? "fuzzing passphrase 1" : "";
    listener.keyLength = encrypted ? 16 : 0;
    listener.latencyMs = 120;
    listener.cookieSecret = 0x12345678;
    sockaddr_storage from{};
    auto& v4 = reinterpret_cast<sockaddr_in&>(from);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(40001);
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'766'000'000));

    auto handshake = SRT::Handshake::parse(SRT::ByteView(data + 1, size - 1));
    if (!handshake) return 0;
    if (data[0] & 1) handshake->cookie = listener.cookie(from, 1'766'000'000 / 60);
    const auto answer = listener.answer(*handshake, from, now);
    if (const auto* accepted = std::get_if<SRTListenerHandshake::Accepted>(&answer)) {
        fuzz::expect(!encrypted || accepted->crypto, "an encrypting listener accepted a caller without a cipher");
        fuzz::expect(SRT::Handshake::parse(accepted->reply.encoded()).has_value(), "an accepting reply does not read");
    } else if (const auto* refuse = std::get_if<SRTListenerHandshake::Refuse>(&answer)) {
        fuzz::expect(!refuse->why.empty(), "a refusal without a reason");
        fuzz::expect(SRT::isRejection(refuse->handshake.type), "a refusal that is no rejection");
    }
    return 0;
}
