// The SRT sender against a scripted peer on virtual time: handshakes as caller and listener,
// repeats and deadlines, the data path (packets, pacing, acknowledgement, loss reports,
// retransmission, too-late drop), the end of a connection and malformed input.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include <fmt/format.h>

#include "base/HostTime.h"
#include "ingest/srt/SRTCrypto.h"
#include "ingest/srt/SRTListenerHandshake.h"
#include "ingest/srt/SRTPacket.h"
#include "streaming/SRTConnection.h"
#include "support/ScriptedSRTSockets.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using SRT::Bytes;
using SRT::ControlType;
using SRT::Handshake;
using Kind = SRTConnectionState::Kind;

constexpr int64_t ms = 1'000'000;
constexpr uint32_t receiverSocketID = 0x2ABCDEF0;
constexpr double ceiling = 40'960'000;

Bytes controlPacket(ControlType type, uint32_t typeSpecific, uint32_t destination, Bytes body = {}) {
    return SRT::ControlHeader{uint16_t(type), typeSpecific, 0, destination, std::move(body)}.encoded();
}

Bytes handshakePacket(const Handshake& handshake, uint32_t destination) {
    return controlPacket(ControlType::handshake, 0, destination, handshake.encoded());
}

Bytes words(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) SRT::appendBE(out, v);
    return out;
}

std::optional<SRT::ControlHeader> controlOf(const Bytes& datagram) { return SRT::control(datagram); }

std::optional<Handshake> handshakeOf(const Bytes& datagram) {
    const auto header = controlOf(datagram);
    if (!header || header->type != uint16_t(ControlType::handshake)) return std::nullopt;
    return Handshake::parse(header->contents);
}

bool isData(const Bytes& datagram) { return datagram.size() >= 16 && !(datagram[0] & 0x80); }
uint32_t word(const Bytes& datagram, size_t index) { return *SRT::beUInt32(datagram, index * 4); }

Handshake inductionResponse(const Handshake& request, uint32_t version = 5) {
    Handshake h;
    h.version = version;
    h.extensionField = SRT::ExtensionFlag::listenerInduction;
    h.initialSequence = request.initialSequence;
    h.type = SRT::HandshakeType::induction;
    h.socketID = receiverSocketID;
    h.cookie = 0x1234567;
    return h;
}

Handshake conclusionResponse(const Handshake& request, int latency) {
    Handshake h;
    h.extensionField = 1;
    h.initialSequence = request.initialSequence;
    h.type = SRT::HandshakeType::conclusion;
    h.socketID = receiverSocketID;
    h.cookie = request.cookie;
    h.extensions.push_back({SRT::ExtensionType::handshakeResponse, SRT::handshakeOptions(latency)});
    if (const auto km = request.extension(SRT::ExtensionType::keyMaterialRequest)) {
        h.extensions.push_back({SRT::ExtensionType::keyMaterialResponse, Bytes(km->begin(), km->end())});
    }
    return h;
}

class SRTConnectionTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (connection) connection->shutdown();
    }

    void make(const std::string& url, std::string passphrase = {}, int keyLength = 16, double bitrate = ceiling) {
        const auto endpoint = SRTEndpoint::parse(url);
        ASSERT_TRUE(endpoint) << url;
        connection = std::make_unique<SRTConnection>(*endpoint, std::move(passphrase), keyLength, bitrate, clock, sockets);
        {
            std::lock_guard guard(mutex);
            states.clear();
        }
        listener = connection->connectStateChange([this](const SRTConnectionState& state) {
            std::lock_guard guard(mutex);
            states.push_back(state);
        });
    }

    std::vector<SRTConnectionState> seen() {
        std::lock_guard guard(mutex);
        return states;
    }

    bool reaches(Kind kind) {
        return test::waitFor([&] { return connection->state().kind == kind; });
    }

    /// Starts the connection and waits for its first tick.
    void start() {
        timerStart = clock.now();
        connection->connect();
        ASSERT_TRUE(test::waitFor([&] {
            const Kind kind = connection->state().kind;
            return connection->lastTickNs() == clock.now() || kind == Kind::failed;
        }));
        socket = sockets->last();
    }

    /// Moves virtual time on and waits until the connection has ticked at the newest 2 ms
    /// deadline it reached (ticks fall on a grid from the start).
    void advance(int64_t nanos) {
        clock.advance(nanos);
        const int64_t due = timerStart + (clock.now() - timerStart) / SRTConnection::tickNs * SRTConnection::tickNs;
        ASSERT_TRUE(test::waitFor([&] { return connection->lastTickNs() >= due || !socket || !socket->reading(); }));
    }

    Handshake sentHandshake(size_t index) {
        const auto all = socket->sentBytes();
        EXPECT_LT(index, all.size());
        const auto h = index < all.size() ? handshakeOf(all[index]) : std::nullopt;
        EXPECT_TRUE(h);
        return h.value_or(Handshake{});
    }

    std::vector<Bytes> sent(bool data) {
        std::vector<Bytes> out;
        for (const Bytes& datagram : socket->sentBytes()) {
            if (isData(datagram) == data) out.push_back(datagram);
        }
        return out;
    }
    std::vector<Bytes> sentData() { return sent(true); }
    std::vector<SRT::ControlHeader> sentControl(ControlType type) {
        std::vector<SRT::ControlHeader> out;
        for (const Bytes& datagram : sent(false)) {
            if (auto header = controlOf(datagram); header && header->type == uint16_t(type)) out.push_back(*header);
        }
        return out;
    }

    void deliver(const Bytes& datagram) { socket->deliver(datagram, receiver); }
    void deliverControl(ControlType type, uint32_t typeSpecific, Bytes body = {}) {
        deliver(controlPacket(type, typeSpecific, ourSocketID, std::move(body)));
    }

    /// A caller taken through induction and conclusion to `connected`.
    void connectCaller(int responseLatency = 120) {
        start();
        const Handshake induction = sentHandshake(0);
        ourSocketID = induction.socketID;
        deliver(handshakePacket(inductionResponse(induction), ourSocketID));
        const Handshake conclusion = sentHandshake(socket->sentCount() - 1);
        ASSERT_EQ(conclusion.type, SRT::HandshakeType::conclusion);
        deliver(handshakePacket(conclusionResponse(conclusion, responseLatency), ourSocketID));
        ASSERT_EQ(connection->state().kind, Kind::connected);
        firstSequence = conclusion.initialSequence;
    }

    /// TS bytes: `packets` transport packets whose bytes count up from `seed`.
    static Bytes transportBytes(size_t packets, uint8_t seed = 0) {
        Bytes out(packets * 188);
        for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(seed + i);
        return out;
    }

    /// Sends and waits until the bytes were taken in (visible in the pending bytes or packets sent).
    void sendAndSettle(Bytes bytes) {
        const auto before = connection->statistics().packetsSent;
        const auto pending = connection->pendingBytes();
        connection->send(std::move(bytes));
        ASSERT_TRUE(test::waitFor([&] {
            return connection->statistics().packetsSent != before || connection->pendingBytes() != pending;
        }));
    }

    /// Waits until every closure queued so far on the connection ran, by ticking it once more.
    void settle() { advance(0); }

    TestHostClock clock{1'000 * ms};
    std::shared_ptr<test::ScriptedSockets> sockets = std::make_shared<test::ScriptedSockets>();
    std::shared_ptr<test::ScriptedSocket> socket;
    sockaddr_storage receiver = test::socketAddress("127.0.0.1", 9000);
    int64_t timerStart = 0;
    uint32_t ourSocketID = 0;
    uint32_t firstSequence = 0;
    std::mutex mutex;
    std::vector<SRTConnectionState> states;
    std::unique_ptr<SRTConnection> connection;
    Connection listener;
};

// MARK: - Caller handshake

TEST_F(SRTConnectionTest, TheCallerRepeatsItsInductionEveryQuarterSecondAndGivesUpAfterFiveSeconds) {
    test::LogCapture log;
    make("srt://receiver.test:9000?latency=300");
    start();
    ASSERT_EQ(socket->sentCount(), 1u);
    const Handshake induction = sentHandshake(0);
    EXPECT_EQ(induction.version, 4u);
    EXPECT_EQ(induction.extensionField, 2);
    EXPECT_EQ(induction.type, 1u);
    EXPECT_EQ(induction.cookie, 0u);
    EXPECT_EQ(induction.mtu, 1500u);
    EXPECT_EQ(induction.flowWindow, 8192u);
    EXPECT_GE(induction.socketID, 0x01000000u);
    EXPECT_LT(induction.socketID, 0x3FFFFFFFu);
    EXPECT_LT(induction.initialSequence, 0x3FFFFFFFu);
    EXPECT_EQ(induction.peerIP, (Bytes{1, 0, 0, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "127.0.0.1, word-swapped";
    EXPECT_EQ(controlOf(socket->sentBytes()[0])->destinationSocketID, 0u);
    EXPECT_TRUE(log.contains("SRT connecting to receiver.test:9000 (latency 300 ms, unencrypted)"));

    advance(249 * ms);
    EXPECT_EQ(socket->sentCount(), 1u);
    advance(1 * ms);
    EXPECT_EQ(socket->sentCount(), 2u);
    EXPECT_EQ(socket->sentBytes()[1], socket->sentBytes()[0]);
    for (int i = 0; i < 18; ++i) advance(250 * ms);
    EXPECT_EQ(socket->sentCount(), 20u);
    EXPECT_EQ(connection->state().kind, Kind::connecting);
    advance(249 * ms);
    EXPECT_EQ(connection->state().kind, Kind::connecting);
    advance(1 * ms);
    EXPECT_EQ(connection->state(),
              SRTConnectionState::failed("No answer from receiver.test:9000. Check the address and port, and that the "
                                         "receiver is listening for a caller."));
    EXPECT_FALSE(socket->reading()) << "the socket is closed";
    EXPECT_TRUE(log.contains("SRT: No answer from receiver.test:9000. Check the address and port, and that the receiver "
                             "is listening for a caller."));
}

TEST_F(SRTConnectionTest, TheCallersDeadlineNamesARefusedPortOrAReceiverThatStoppedMidHandshake) {
    make("srt://receiver.test:9000");
    start();
    socket->deliverError(ECONNREFUSED);
    EXPECT_EQ(connection->state().kind, Kind::connecting) << "a refusal alone does not end the attempt";
    advance(5'000 * ms);
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("Nothing is listening at receiver.test:9000. Start the "
                                                              "receiver, or check the port."));
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000");
    start();
    const Handshake induction = sentHandshake(0);
    deliver(handshakePacket(inductionResponse(induction), induction.socketID));
    EXPECT_EQ(sentHandshake(1).type, SRT::HandshakeType::conclusion);
    advance(250 * ms);
    EXPECT_EQ(sentHandshake(2).type, SRT::HandshakeType::conclusion) << "the conclusion is what repeats now";
    advance(4'750 * ms);
    EXPECT_EQ(connection->state(),
              SRTConnectionState::failed("The receiver at receiver.test:9000 stopped answering during the handshake."));
}

TEST_F(SRTConnectionTest, SocketAndResolverFailuresBecomeOperatorTexts) {
    sockets->resolveError = "Name or service not known";
    make("srt://nowhere.test:9000");
    start();
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().message, "Can't find nowhere.test: Name or service not known");
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    sockets->openError = SRTSocketProvider::OpenError{SRTSocketProvider::OpenError::Stage::connect, ENETUNREACH};
    make("srt://receiver.test:9000");
    start();
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().message, "Can't reach receiver.test:9000 (Network is unreachable)");
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    sockets->openError = SRTSocketProvider::OpenError{SRTSocketProvider::OpenError::Stage::socket, EMFILE};
    make("srt://receiver.test:9000");
    start();
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().message, fmt::format("Can't open a network socket ({})", EMFILE));
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000", "short", 16);
    start();
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_TRUE(connection->state().message->starts_with("Server rejected the stream: ")) << *connection->state().message;
    EXPECT_EQ(connection->state().message->find("short"), std::string::npos) << "the passphrase is never shown";
}

TEST_F(SRTConnectionTest, TheCallerPrefersAnIPv4AddressOfTheReceiver) {
    sockets->addresses = {test::socketAddress("::1", 0), test::socketAddress("127.0.0.1", 0)};
    make("srt://receiver.test:9000");
    start();
    ASSERT_TRUE(sockets->calledAddress());
    EXPECT_EQ(sockets->calledAddress()->ss_family, AF_INET);
    EXPECT_EQ(SRTListenerHandshake::describe(*sockets->calledAddress()), "127.0.0.1:9000");
}

struct AnswerCase {
    const char* name;
    std::string passphrase;
    std::function<void(Handshake& answer)> change;
    bool inductionAnswer;  // the change applies to the induction response, else to the conclusion response
    std::string failure;
};

TEST_F(SRTConnectionTest, HandshakeAnswersThatEndTheAttempt) {
    const std::string secret = "correct horse battery";
    const AnswerCase cases[] = {
        {"version 4", "", [](Handshake& h) { h.version = 4; }, true,
         "Server rejected the stream: the receiver doesn't speak SRT 1.3 or later."},
        {"no SRT magic", "", [](Handshake& h) { h.extensionField = 0; }, true,
         "Server rejected the stream: the receiver doesn't speak SRT 1.3 or later."},
        {"rejected at induction", "", [](Handshake& h) { h.type = 1005; }, true,
         "Server rejected the stream: the receiver's listen backlog is full."},
        {"rejected at conclusion", "", [](Handshake& h) { h.type = 1010; }, false,
         "Server rejected the stream: the passphrase doesn't match the receiver's."},
        {"stream ID refused", "", [](Handshake& h) { h.type = 2403; }, false,
         "Server rejected the stream: the server refused the stream ID (403 forbidden)."},
        {"no key material answer", secret, [](Handshake& h) { h.extensions.resize(1); }, false,
         "Server rejected the stream: the receiver didn't accept the encryption (no passphrase set there?)."},
        {"bad secret", secret,
         [](Handshake& h) { h.extensions[1].contents = words({4}); }, false,
         "Server rejected the stream: the passphrase doesn't match the receiver's."},
        {"no secret", secret,
         [](Handshake& h) { h.extensions[1].contents = words({3}); }, false,
         "Server rejected the stream: the receiver has no passphrase set."},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        sockets = std::make_shared<test::ScriptedSockets>();
        make("srt://receiver.test:9000", c.passphrase);
        start();
        const Handshake induction = sentHandshake(0);
        Handshake answer = inductionResponse(induction);
        if (c.inductionAnswer) c.change(answer);
        deliver(handshakePacket(answer, induction.socketID));
        if (!c.inductionAnswer) {
            Handshake response = conclusionResponse(sentHandshake(1), 200);
            c.change(response);
            deliver(handshakePacket(response, induction.socketID));
        }
        EXPECT_EQ(connection->state(), SRTConnectionState::failed(c.failure));
        connection->shutdown();
    }
}

TEST_F(SRTConnectionTest, TheConclusionRequestCarriesOptionsKeyMaterialAndStreamID) {
    test::LogCapture log;
    make("srt://receiver.test:9000?latency=700&streamid=%23!::r=live", "correct horse battery", 32);
    start();
    EXPECT_TRUE(log.contains("SRT connecting to receiver.test:9000 (latency 700 ms, AES-256, with a stream ID)"));
    const Handshake induction = sentHandshake(0);
    deliver(handshakePacket(inductionResponse(induction), induction.socketID));
    const Handshake conclusion = sentHandshake(1);
    EXPECT_EQ(conclusion.version, 5u);
    EXPECT_EQ(conclusion.encryption, 4);
    EXPECT_EQ(conclusion.extensionField, 0x1 | 0x2 | 0x4);
    EXPECT_EQ(conclusion.type, 0xFFFFFFFFu);
    EXPECT_EQ(conclusion.cookie, 0x1234567u);
    EXPECT_EQ(conclusion.socketID, induction.socketID);
    EXPECT_EQ(conclusion.initialSequence, induction.initialSequence);
    ASSERT_EQ(conclusion.extensions.size(), 3u);
    EXPECT_EQ(conclusion.extensions[0].type, 1);
    EXPECT_EQ(conclusion.extensions[0].contents, words({0x00010502, 0x0000003F, (700u << 16) | 700u}));
    EXPECT_EQ(conclusion.extensions[1].type, 3);
    // A listener with the same passphrase can unwrap the key material.
    EXPECT_NO_THROW(SRTCrypto("correct horse battery", conclusion.extensions[1].contents));
    EXPECT_EQ(conclusion.extensions[2].type, 5);
    EXPECT_EQ(SRT::streamID(conclusion.extensions[2].contents), "#!::r=live");
    for (const auto& entry : log.messages()) EXPECT_EQ(entry.find("correct horse"), std::string::npos) << entry;

    // A second induction answer makes a fresh conclusion with the new cookie.
    Handshake again = inductionResponse(induction);
    again.cookie = 0x7654321;
    deliver(handshakePacket(again, induction.socketID));
    EXPECT_EQ(sentHandshake(2).cookie, 0x7654321u);

    deliver(handshakePacket(conclusionResponse(sentHandshake(2), 900), induction.socketID));
    EXPECT_EQ(connection->state().kind, Kind::connected);
    EXPECT_EQ(connection->statistics().latencyMs, 900);
    EXPECT_TRUE(log.contains("SRT connected (latency 900 ms)"));
    const auto count = socket->sentCount();
    advance(500 * ms);
    EXPECT_EQ(socket->sentCount(), count) << "no more handshake repeats once connected";
}

TEST_F(SRTConnectionTest, AnUnencryptedCallerAsksForNoExtensionsButTheHandshakeAndKeepsItsLatencyWithoutAResponse) {
    make("srt://receiver.test:9000?latency=5000");
    start();
    const Handshake induction = sentHandshake(0);
    deliver(handshakePacket(inductionResponse(induction), induction.socketID));
    const Handshake conclusion = sentHandshake(1);
    EXPECT_EQ(conclusion.encryption, 0);
    EXPECT_EQ(conclusion.extensionField, 0x1);
    ASSERT_EQ(conclusion.extensions.size(), 1u);
    Handshake response = conclusionResponse(conclusion, 0);
    response.extensions.clear();
    deliver(handshakePacket(response, induction.socketID));
    EXPECT_EQ(connection->statistics().latencyMs, 5000);
}

TEST_F(SRTConnectionTest, AnswersForAnotherSocketOrBeforeTheConclusionChangeNothing) {
    make("srt://receiver.test:9000");
    start();
    const Handshake induction = sentHandshake(0);
    deliver(handshakePacket(inductionResponse(induction), induction.socketID + 1));
    EXPECT_EQ(socket->sentCount(), 1u) << "another socket's answer is not ours";
    deliver(handshakePacket(conclusionResponse(induction, 120), induction.socketID));
    EXPECT_EQ(connection->state().kind, Kind::connecting) << "a conclusion before ours was sent";
}

// MARK: - Connected caller: keep-alive, silence, the end

TEST_F(SRTConnectionTest, AConnectedCallerKeepsAliveFailsOnSilenceAndOnTheReceiversEnd) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(1'000 * ms);
    EXPECT_TRUE(sentControl(ControlType::keepalive).empty());
    advance(2 * ms);
    const auto keepAlives = sentControl(ControlType::keepalive);
    ASSERT_EQ(keepAlives.size(), 1u);
    EXPECT_EQ(keepAlives[0].destinationSocketID, receiverSocketID);
    EXPECT_TRUE(keepAlives[0].contents.empty());

    // Heard from the receiver, the silence counts again from there.
    advance(3'000 * ms);
    deliverControl(ControlType::keepalive, 0);
    advance(4'000 * ms);
    EXPECT_EQ(connection->state().kind, Kind::connected);
    // Packets for another socket ID do not count as hearing from the receiver.
    deliver(controlPacket(ControlType::keepalive, 0, ourSocketID ^ 1));
    advance(1'002 * ms);
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("The receiver stopped answering"));

    for (const auto& [type, word, text] :
         {std::tuple{ControlType::shutdown, 0u, "The receiver ended the connection"},
          std::tuple{ControlType::peerError, 4000u, "The receiver reported an error (4000)"}}) {
        sockets = std::make_shared<test::ScriptedSockets>();
        make("srt://receiver.test:9000");
        connectCaller();
        deliverControl(type, word);
        EXPECT_EQ(connection->state(), SRTConnectionState::failed(text));
    }
}

TEST_F(SRTConnectionTest, ACallerWhosePortClosesOrWhoseNetworkFailsEndsWithThatText) {
    make("srt://receiver.test:9000");
    connectCaller();
    socket->deliverError(ECONNREFUSED);
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("The receiver closed its port"));

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    socket->failSends(EPERM);
    connection->send(transportBytes(7));
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().message, "Network error: Operation not permitted");

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    socket->failSends(ENOBUFS);
    sendAndSettle(transportBytes(7));
    EXPECT_EQ(connection->state().kind, Kind::connected) << "a full buffer only means: try at the next tick";
    EXPECT_EQ(connection->pendingBytes(), 1332);
    socket->failSends(0);
    advance(2 * ms);
    EXPECT_EQ(sentData().size(), 1u);
    EXPECT_EQ(connection->pendingBytes(), 0);
}

TEST_F(SRTConnectionTest, CloseSendsTwoShutdownsWhenConnectedAndLeavesAFailedConnectionFailed) {
    make("srt://receiver.test:9000");
    connectCaller();
    connection->close();
    ASSERT_TRUE(reaches(Kind::closed));
    const auto shutdowns = sentControl(ControlType::shutdown);
    ASSERT_EQ(shutdowns.size(), 2u);
    EXPECT_EQ(shutdowns[0].destinationSocketID, receiverSocketID);
    EXPECT_FALSE(socket->reading());

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000");
    connectCaller();
    deliverControl(ControlType::shutdown, 0);
    connection->close();
    connection->connect();
    connection->shutdown();
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("The receiver ended the connection"));
    EXPECT_TRUE(sentControl(ControlType::shutdown).empty());
    const auto kinds = seen();
    ASSERT_EQ(kinds.size(), 3u) << "connecting, connected, failed: no second start, no closed";
}

// MARK: - Data path

TEST_F(SRTConnectionTest, BytesBecomeNumberedPacketsOfSevenTransportPacketsWithOneTimestampPerCall) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(100 * ms);
    sendAndSettle(transportBytes(7, 1));
    advance(3 * ms);
    Bytes odd = transportBytes(7, 2);
    odd.push_back(0xAB);  // 1,317 bytes
    sendAndSettle(odd);
    const auto data = sentData();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].size(), 1332u);
    EXPECT_EQ(Bytes(data[0].begin() + 16, data[0].end()), transportBytes(7, 1));
    EXPECT_EQ(data[1].size(), 1332u);
    EXPECT_EQ(data[2].size(), 17u);
    EXPECT_EQ(data[2][16], 0xAB);
    for (size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(word(data[i], 0), (firstSequence + i) & 0x7FFFFFFF);
        EXPECT_EQ(word(data[i], 1), 0xC0000000u | uint32_t(i + 1)) << "solo packet, message " << i + 1;
        EXPECT_EQ(word(data[i], 3), receiverSocketID);
    }
    EXPECT_EQ(word(data[0], 2), 100'000u);
    EXPECT_EQ(word(data[1], 2), 103'000u);
    EXPECT_EQ(word(data[2], 2), 103'000u) << "one timestamp for all packets of one call";
    const auto stats = connection->statistics();
    EXPECT_EQ(stats.packetsSent, 3);
    EXPECT_EQ(stats.bytesSent, 1332u + 1332u + 17u);
    EXPECT_EQ(connection->pendingBytes(), 0);
}

TEST_F(SRTConnectionTest, EncryptedPayloadsCarryTheEvenKeyFlagAndDecryptWithTheReceiversCipher) {
    make("srt://receiver.test:9000", "correct horse battery", 16);
    start();
    const Handshake induction = sentHandshake(0);
    deliver(handshakePacket(inductionResponse(induction), induction.socketID));
    const Handshake conclusion = sentHandshake(1);
    SRTCrypto receiverCipher("correct horse battery", *conclusion.extension(SRT::ExtensionType::keyMaterialRequest));
    deliver(handshakePacket(conclusionResponse(conclusion, 120), induction.socketID));
    ASSERT_EQ(connection->state().kind, Kind::connected);
    advance(2 * ms);
    sendAndSettle(transportBytes(14, 9));
    const auto data = sentData();
    ASSERT_EQ(data.size(), 2u);
    const Bytes plain = transportBytes(14, 9);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(word(data[i], 1) & 0x18000000u, 0x08000000u);
        const Bytes expected(plain.begin() + ptrdiff_t(i * 1316), plain.begin() + ptrdiff_t((i + 1) * 1316));
        Bytes payload(data[i].begin() + 16, data[i].end());
        EXPECT_NE(payload, expected);
        ASSERT_TRUE(receiverCipher.crypt(payload, word(data[i], 0)));
        EXPECT_EQ(payload, expected);
    }
}

TEST_F(SRTConnectionTest, MessageNumbersRunToTheirLimitAndSequenceNumbersWrapIn31Bits) {
    // The listener numbers from the receiver's initial sequence: the test picks one just below the wrap.
    make("srt://:9000");
    start();
    const auto caller = test::socketAddress("127.0.0.1", 5000);
    Handshake induction;
    induction.version = 4;
    induction.extensionField = 2;
    induction.type = SRT::HandshakeType::induction;
    induction.socketID = receiverSocketID;
    induction.initialSequence = 0x7FFFFFFE;
    socket->deliver(handshakePacket(induction, 0), caller);
    const Handshake reply = *handshakeOf(socket->sentBytes().back());
    Handshake conclusion = induction;
    conclusion.version = 5;
    conclusion.type = SRT::HandshakeType::conclusion;
    conclusion.cookie = reply.cookie;
    conclusion.extensions.push_back({SRT::ExtensionType::handshakeRequest, SRT::handshakeOptions(120)});
    socket->deliver(handshakePacket(conclusion, 0), caller);
    ASSERT_EQ(connection->state().kind, Kind::connected);
    advance(2 * ms);
    sendAndSettle(transportBytes(21));
    auto data = sentData();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(word(data[0], 0), 0x7FFFFFFEu);
    EXPECT_EQ(word(data[1], 0), 0x7FFFFFFFu);
    EXPECT_EQ(word(data[2], 0), 0u);
    EXPECT_EQ(word(data[0], 3), receiverSocketID);
    // An acknowledgement across the wrap removes all three.
    socket->deliver(controlPacket(ControlType::ack, 0, reply.socketID, words({1})), caller);
    EXPECT_EQ(connection->pendingBytes(), 0);
    socket->deliver(controlPacket(ControlType::nak, 0, reply.socketID, words({0x7FFFFFFF})), caller);
    EXPECT_EQ(connection->pendingBytes(), 0) << "acknowledged packets are not retransmitted";
}

TEST(SRTConnectionNumbers, MessageNumbersStartAgainAtOneAfterTheirLargestValue) {
    EXPECT_EQ(SRTConnection::messageAfter(1), 2u);
    EXPECT_EQ(SRTConnection::messageAfter(0x3FFFFFE), 0x3FFFFFFu);
    EXPECT_EQ(SRTConnection::messageAfter(0x3FFFFFF), 1u);
}

}  // namespace
}  // namespace velmorant
