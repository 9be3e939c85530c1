// Reading srt:// addresses into the sender's endpoint.
#include <gtest/gtest.h>

#include "streaming/SRTEndpoint.h"

namespace velmorant {

void PrintTo(const SRTEndpoint& e, std::ostream* out) {
    *out << (e.listens ? "listener" : "caller") << " host=" << e.host << " port=" << e.port << " latency=" << e.latencyMs
         << " streamID=" << e.streamID;
}

namespace {

struct EndpointCase {
    const char* url;
    std::optional<SRTEndpoint> expected;
};

SRTEndpoint caller(std::string host, int port, int latency = 500, std::string streamID = {}) {
    return {std::move(host), port, std::move(streamID), latency, false};
}
SRTEndpoint listener(int port, int latency = 500, std::string streamID = {}) {
    return {"", port, std::move(streamID), latency, true};
}

TEST(SRTEndpoint, ParsesRolesLatencyAndStreamIDAndRefusesUnusableAddresses) {
    const EndpointCase cases[] = {
        {"srt://receiver.example:9000", caller("receiver.example", 9000)},
        {"  srt://10.0.0.2:5000  ", caller("10.0.0.2", 5000)},
        {"srt://:9000", listener(9000)},
        {"srt://0.0.0.0:9000", listener(9000)},
        {"srt://[::]:9000", listener(9000)},
        {"srt://[fe80::1]:9000", caller("fe80::1", 9000)},
        {"srt://receiver.example:9000?mode=server", listener(9000)},
        {"srt://receiver.example:9000?mode=listener&latency=800", listener(9000, 800)},
        {"srt://receiver.example:9000?mode=client", caller("receiver.example", 9000)},
        {"srt://:9000?mode=caller", std::nullopt},
        {"srt://:9000?mode=rendezvous", std::nullopt},
        {"srt://:9000?mode", listener(9000)},
        {"srt://receiver.example:9000?passphrase=secretsecret", std::nullopt},
        {"srt://receiver.example:9000?PassPhrase", std::nullopt},
        {"srt://receiver.example:0", std::nullopt},
        {"srt://receiver.example", std::nullopt},
        {"srt://receiver.example:65536", std::nullopt},
        {"srt://receiver.example:65535", caller("receiver.example", 65535)},
        {"rtmp://receiver.example:9000", std::nullopt},
        {"not an address", std::nullopt},
        {"", std::nullopt},
        {"SRT://receiver.example:9000?MODE=LISTENER&LATENCY=200", listener(9000, 200)},
        {"srt://receiver.example:9000?latency=50", caller("receiver.example", 9000, 120)},
        {"srt://receiver.example:9000?latency=9000", caller("receiver.example", 9000, 8000)},
        {"srt://receiver.example:9000?latency=99999999999999", caller("receiver.example", 9000, 8000)},
        {"srt://receiver.example:9000?latency=x", caller("receiver.example", 9000, 500)},
        {"srt://receiver.example:9000?latency", caller("receiver.example", 9000, 500)},
        {"srt://receiver.example:9000?latency=x&latency=300", caller("receiver.example", 9000, 300)},
        {"srt://receiver.example:9000?streamid=live%2Fmain&streamid=other", caller("receiver.example", 9000, 500, "live/main")},
        {"srt://:7000?StreamID=%23!::r=cam", listener(7000, 500, "#!::r=cam")},
    };
    for (const EndpointCase& c : cases) {
        EXPECT_EQ(SRTEndpoint::parse(c.url), c.expected) << c.url;
    }
}

}  // namespace
}  // namespace velmorant
