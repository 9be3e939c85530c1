// The SRT receiver against scripted sockets on virtual time: its lifecycle, the caller's
// handshake, failures and their texts, the listener's one-sender rule, data delivered to the
// payload listener, and that the passphrase reaches no log line or text.
#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <random>

#include "base/HostTime.h"
#include "ingest/srt/SRTCallerHandshake.h"
#include "ingest/srt/SRTReceiver.h"
#include "support/ScriptedSRTSockets.h"
#include "support/TestSupport.h"
#include "SRTTestBytes.h"

namespace velmorant {
namespace {

using SRT::Bytes;
using SRT::ControlType;
using SRT::Handshake;
using Kind = SRTReceiverState::Kind;
using test::handshakeOf;
using test::handshakePacket;

constexpr int64_t ms = 1'000'000;
constexpr uint32_t senderSocketID = 0x2ABCDEF0;

Bytes dataPacket(uint32_t sequence, uint32_t timestampUs, uint32_t destination, Bytes payload) {
    Bytes out;
    SRT::appendBE(out, sequence);
    SRT::appendBE(out, 0xC0000001);
    SRT::appendBE(out, timestampUs);
    SRT::appendBE(out, destination);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

class SRTReceiverTest : public ::testing::Test {
public:
    void TearDown() override {
        if (receiver) receiver->shutdown();
    }

    void make(SRTReceiverMode mode, int64_t latency = 120, std::string passphrase = {}, std::string streamID = {}) {
        receiver = std::make_unique<SRTReceiver>(std::move(mode), latency, std::move(passphrase), std::move(streamID), 16,
                                                 clock, sockets);
        stateConnection = receiver->connectStateChange([this](const SRTReceiverState& state) {
            std::lock_guard guard(mutex);
            states.push_back(state);
        });
        payloadConnection = receiver->connectPayload([this](SRT::ByteView bytes) {
            std::lock_guard guard(mutex);
            payload.insert(payload.end(), bytes.begin(), bytes.end());
        });
    }
    std::vector<SRTReceiverState> seen() {
        std::lock_guard guard(mutex);
        return states;
    }
    Bytes received() {
        std::lock_guard guard(mutex);
        return payload;
    }
    void start() {
        timerStart = clock.now();
        receiver->start();
        ASSERT_TRUE(test::waitFor([&] {
            return receiver->lastTickNs() == clock.now() || receiver->state().kind == Kind::failed;
        }));
        socket = sockets->last();
    }
    void advance(int64_t nanos) {
        clock.advance(nanos);
        const int64_t due = timerStart + (clock.now() - timerStart) / SRTReceiver::tickNs * SRTReceiver::tickNs;
        ASSERT_TRUE(test::waitFor([&] { return receiver->lastTickNs() >= due || !socket || !socket->reading(); }));
    }
    std::vector<Handshake> sentHandshakes() {
        std::vector<Handshake> out;
        for (const Bytes& datagram : socket->sentBytes())
            if (auto h = handshakeOf(datagram)) out.push_back(*h);
        return out;
    }
    std::vector<SRT::ControlHeader> sentControl(ControlType type) {
        std::vector<SRT::ControlHeader> out;
        for (const Bytes& datagram : socket->sentBytes())
            if (auto h = SRT::control(datagram); h && h->type == uint16_t(type)) out.push_back(*h);
        return out;
    }
    void deliver(const Bytes& datagram, const sockaddr_storage& from) { socket->deliver(datagram, from); }

    /// A caller taken to `connected` by a scripted listener.
    void connectCaller(std::optional<int> responseLatency = 120) {
        start();
        const Handshake induction = sentHandshakes().at(0);
        deliver(handshakePacket(test::inductionResponse(induction, senderSocketID), induction.socketID), listenerAddress);
        const Handshake conclusion = sentHandshakes().back();
        ASSERT_EQ(conclusion.type, SRT::HandshakeType::conclusion);
        Handshake answer = test::conclusionResponse(conclusion, senderSocketID, responseLatency.value_or(0));
        if (!responseLatency) answer.extensions.clear();
        deliver(handshakePacket(answer, induction.socketID), listenerAddress);
        ASSERT_EQ(receiver->state().kind, Kind::connected);
    }

    /// A caller at `from` taken through the listener's handshake; the listener's last reply.
    std::optional<Handshake> call(const sockaddr_storage& from, uint32_t callerID, uint32_t sequence = 100) {
        const Bytes ip = SRT::peerIPField(from);
        const size_t before = socket->sentCount();
        deliver(handshakePacket(SRT::inductionRequest(callerID, sequence, ip), 0), from);
        if (socket->sentCount() == before) return std::nullopt;
        const Handshake reply = sentHandshakes().back();
        const Handshake conclusion = SRT::conclusionRequest(callerID, sequence, reply.cookie, ip, 120, nullptr, "");
        const size_t middle = socket->sentCount();
        deliver(handshakePacket(conclusion, 0), from);
        if (socket->sentCount() == middle) return std::nullopt;
        return sentHandshakes().back();
    }

    TestHostClock clock;
    std::shared_ptr<test::ScriptedSockets> sockets = std::make_shared<test::ScriptedSockets>();
    std::shared_ptr<test::ScriptedSocket> socket;
    std::unique_ptr<SRTReceiver> receiver;
    int64_t timerStart = 0;
    const sockaddr_storage listenerAddress = test::socketAddress("127.0.0.1", 9000);
    const sockaddr_storage firstCaller = test::socketAddress("127.0.0.1", 40001);
    const sockaddr_storage secondCaller = test::socketAddress("127.0.0.1", 40002);
    std::mutex mutex;
    std::vector<SRTReceiverState> states;
    Bytes payload;
    Connection stateConnection, payloadConnection;
};

TEST_F(SRTReceiverTest, LifecycleOfACaller) {
    make(SRTReceiverMode::caller("127.0.0.1", 9000));
    start();
    receiver->start();
    advance(2 * ms);
    EXPECT_EQ(sentHandshakes().size(), 1u) << "a second start does nothing";
    receiver->stop();
    ASSERT_TRUE(test::waitFor([&] { return receiver->state().kind == Kind::closed; }));
    EXPECT_TRUE(sentControl(ControlType::shutdown).empty()) << "never connected: no shutdown";
    EXPECT_EQ(seen(), (std::vector{SRTReceiverState::make(Kind::connecting), SRTReceiverState::make(Kind::closed)}));
}

TEST_F(SRTReceiverTest, AConnectedReceiverSendsTwoShutdownsWhenStopped) {
    make(SRTReceiverMode::caller("127.0.0.1", 9000));
    connectCaller();
    receiver->stop();
    ASSERT_TRUE(test::waitFor([&] { return receiver->state().kind == Kind::closed; }));
    const auto shutdowns = sentControl(ControlType::shutdown);
    ASSERT_EQ(shutdowns.size(), 2u);
    EXPECT_EQ(shutdowns[0].destinationSocketID, senderSocketID);
    EXPECT_FALSE(receiver->statistics().peer);
}

TEST_F(SRTReceiverTest, CallerFailuresNameWhatWentWrong) {
    struct Case {
        const char* name;
        std::function<void(SRTReceiverTest&)> script;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"silence", [](SRTReceiverTest&) {},
         "No answer from 127.0.0.1:9000. Check the address and port, and that the sender is listening for a caller."},
        {"refused port", [](SRTReceiverTest& t) { t.socket->deliverError(ECONNREFUSED); },
         "Nothing is listening at 127.0.0.1:9000. Start the sender, or check the port."},
        {"induction answered, conclusion never",
         [](SRTReceiverTest& t) {
             const Handshake induction = t.sentHandshakes().at(0);
             t.deliver(handshakePacket(test::inductionResponse(induction, senderSocketID), induction.socketID),
                       t.listenerAddress);
         },
         "The sender at 127.0.0.1:9000 stopped answering during the handshake."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(SRTReceiverMode::caller("127.0.0.1", 9000));
        start();
        c.script(*this);
        for (int step = 0; step < 19; ++step) advance(250 * ms);
        advance(240 * ms);
        EXPECT_EQ(receiver->state().kind, Kind::connecting);
        EXPECT_GE(sentHandshakes().size(), 20u) << "resent every 250 ms";
        advance(10 * ms);
        // The tick is marked before its work is done: the failure follows it on the receiver's queue.
        test::waitFor([&] { return receiver->state().kind != Kind::connecting; });
        EXPECT_EQ(receiver->state(), SRTReceiverState::failed(c.text));
        receiver->stop();
        ASSERT_TRUE(test::waitFor([&] { return receiver->state().kind == Kind::closed; })) << "failed, then stopped";
        receiver->shutdown();
    }
}

TEST_F(SRTReceiverTest, CallerRefusalsAndAnswers) {
    struct Case {
        const char* name;
        std::function<Handshake(const Handshake& request)> answer;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"passphrase rejection",
         [](const Handshake& request) {
             Handshake h = test::inductionResponse(request, senderSocketID);
             h.type = 1010;
             return h;
         },
         "Server rejected the stream: the passphrase doesn't match the receiver's."},
        {"no SRT magic",
         [](const Handshake& request) {
             Handshake h = test::inductionResponse(request, senderSocketID);
             h.extensionField = 0;
             return h;
         },
         "Server rejected the stream: the sender doesn't speak SRT 1.3 or later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(SRTReceiverMode::caller("127.0.0.1", 9000));
        start();
        const Handshake induction = sentHandshakes().at(0);
        deliver(handshakePacket(c.answer(induction), induction.socketID), listenerAddress);
        EXPECT_EQ(receiver->state(), SRTReceiverState::failed(c.text));
        receiver->shutdown();
    }
}

TEST_F(SRTReceiverTest, ASenderThatEndsTheConnectionDuringTheHandshakeEndsTheCallAtOnce) {
    struct Case {
        const char* name;
        bool inductionAnswered;
    };
    for (const Case c : {Case{"before the induction answer", false}, Case{"after the induction answer", true}}) {
        SCOPED_TRACE(c.name);
        make(SRTReceiverMode::caller("127.0.0.1", 9000));
        start();
        const Handshake induction = sentHandshakes().at(0);
        if (c.inductionAnswered)
            deliver(handshakePacket(test::inductionResponse(induction, senderSocketID), induction.socketID), listenerAddress);
        deliver(test::controlPacket(ControlType::shutdown, 0, 0x7777), listenerAddress);  // not for us
        EXPECT_EQ(receiver->state().kind, Kind::connecting);
        deliver(test::controlPacket(ControlType::shutdown, 0, induction.socketID), listenerAddress);
        EXPECT_EQ(receiver->state(), SRTReceiverState::failed("The sender ended the connection"));
        receiver->shutdown();
    }
}

TEST_F(SRTReceiverTest, ACallersSocketHasRoomToReceive) {
    make(SRTReceiverMode::caller("127.0.0.1", 9000));
    start();
    ASSERT_TRUE(sockets->calledBuffers());
    EXPECT_EQ(*sockets->calledBuffers(), (SRTSocketProvider::BufferSizes{1'048'576, 4'194'304}));
}

TEST_F(SRTReceiverTest, AListenerTellsItsOwnerWhyItRefusedACallerAndKeepsWaiting) {
    make(SRTReceiverMode::listener(9000), 120, {}, "camera-1");
    std::vector<std::string> reasons;
    const Connection refusals = receiver->connectRefusal([&](const std::string& why) {
        std::lock_guard guard(mutex);
        reasons.push_back(why);
    });
    start();
    const Bytes ip = SRT::peerIPField(firstCaller);
    deliver(handshakePacket(SRT::inductionRequest(0x100, 100, ip), 0), firstCaller);
    const Handshake reply = sentHandshakes().back();
    deliver(handshakePacket(SRT::conclusionRequest(0x100, 100, reply.cookie, ip, 120, nullptr, "camera-2"), 0), firstCaller);
    EXPECT_EQ(sentHandshakes().back().type, 1000u + uint32_t(SRTRejectReason::streamIDForbidden));
    EXPECT_EQ(receiver->state(), SRTReceiverState::waiting(9000));
    std::lock_guard guard(mutex);
    EXPECT_EQ(reasons, (std::vector<std::string>{"another stream ID"}));
}

TEST_F(SRTReceiverTest, AShortPassphraseFailsWithNothingSentAndNoTextShowsThePassphrase) {
    test::LogCapture logs;
    make(SRTReceiverMode::caller("127.0.0.1", 9000), 120, "secret123");
    start();
    EXPECT_EQ(receiver->state(),
              SRTReceiverState::failed("Server rejected the stream: An SRT passphrase is 10 to 79 characters."));
    EXPECT_EQ(socket ? socket->sentCount() : 0u, 0u);
    receiver->shutdown();

    // A long one through a whole connection and its end.
    make(SRTReceiverMode::caller("127.0.0.1", 9000), 120, "a much longer secret 77");
    start();
    const Handshake induction = sentHandshakes().at(0);
    deliver(handshakePacket(test::inductionResponse(induction, senderSocketID), induction.socketID), listenerAddress);
    const Handshake conclusion = sentHandshakes().back();
    EXPECT_EQ(conclusion.encryption, 2);
    ASSERT_TRUE(conclusion.extension(SRT::ExtensionType::keyMaterialRequest));
    Handshake refusal = test::conclusionResponse(conclusion, senderSocketID, 120);
    refusal.extensions.clear();
    deliver(handshakePacket(refusal, induction.socketID), listenerAddress);
    EXPECT_EQ(receiver->state().text, "Server rejected the stream: the sender didn't accept the encryption (the "
                                      "passphrase doesn't match, or it has none).");
    for (const std::string& message : logs.messages()) {
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
    for (const SRTReceiverState& state : seen()) EXPECT_EQ(state.text.find("secret"), std::string::npos);
}

TEST_F(SRTReceiverTest, TheConclusionCarriesTheClampedLatencyAndConnectsWithTheAnswer) {
    struct Case {
        int64_t latency;
        uint32_t halves;
        std::optional<int> answer;
        int64_t connectedLatency;
    };
    for (const Case c : {Case{70'000, 0xFFFFFFFF, 250, 250}, Case{-5, 0, std::nullopt, 0}, Case{300, 0x012C012C, std::nullopt, 300}}) {
        SCOPED_TRACE(c.latency);
        make(SRTReceiverMode::caller("127.0.0.1", 9000), c.latency);
        connectCaller(c.answer);
        const Handshake conclusion = sentHandshakes().back();
        const auto options = conclusion.extension(SRT::ExtensionType::handshakeRequest);
        ASSERT_TRUE(options);
        EXPECT_EQ(SRT::beUInt32(*options, 8), c.halves);
        EXPECT_EQ(conclusion.extensionField, 1);
        EXPECT_EQ(receiver->statistics().latencyMs, c.connectedLatency);
        receiver->shutdown();
    }
}

TEST_F(SRTReceiverTest, AHostWithBothFamiliesIsCalledOnIPv4) {
    sockets->addresses = {test::socketAddress("::1", 9000), test::socketAddress("127.0.0.1", 9000)};
    make(SRTReceiverMode::caller("localhost", 9000));
    start();
    ASSERT_TRUE(sockets->calledAddress());
    EXPECT_EQ(sockets->calledAddress()->ss_family, AF_INET);
}

TEST_F(SRTReceiverTest, DataIsDeliveredAtItsTimeAndSilenceEndsACaller) {
    make(SRTReceiverMode::caller("127.0.0.1", 9000), 100);
    connectCaller(100);
    const uint32_t ourID = receiver->socketID();
    const uint32_t first = sentHandshakes().back().initialSequence;
    deliver(dataPacket(first, 0, ourID, {1, 2}), listenerAddress);
    deliver(dataPacket(first + 1, 1000, ourID, {3}), listenerAddress);
    deliver(dataPacket(first + 2, 2000, 0x1111, {9}), listenerAddress);  // another socket ID
    deliver(dataPacket(first + 2, 2000, ourID, {9}), secondCaller);      // another address
    // The receiver reads on its own queue: the clock moves only once both packets were heard.
    ASSERT_TRUE(test::waitFor([&] { return receiver->statistics().packetsReceived == 2; }));
    advance(98 * ms);
    EXPECT_TRUE(received().empty());
    advance(4 * ms);
    EXPECT_EQ(received(), (Bytes{1, 2, 3}));
    const auto stats = receiver->statistics();
    EXPECT_EQ(stats.packetsReceived, 2);
    EXPECT_EQ(stats.bytesReceived, 16u * 2 + 3);
    EXPECT_FALSE(sentControl(ControlType::ack).empty());
    advance(5'000 * ms);
    // The receiver notices the silence on its own queue; a slow (instrumented) build gets there later.
    EXPECT_TRUE(test::waitFor([&] { return receiver->state() == SRTReceiverState::failed("The sender stopped sending"); }));
}

TEST_F(SRTReceiverTest, TheListenerServesOneSenderAtATime) {
    test::LogCapture logs;
    make(SRTReceiverMode::listener(9000));
    start();
    EXPECT_EQ(receiver->state(), SRTReceiverState::waiting(9000));
    const auto accepted = call(firstCaller, 0x100);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(receiver->state(), SRTReceiverState::connected("127.0.0.1:40001"));
    const Bytes acceptedReply = socket->sentBytes().back();

    // A repeat of the accepted caller's conclusion gets the same reply, byte for byte.
    const Bytes ip = SRT::peerIPField(firstCaller);
    deliver(handshakePacket(SRT::conclusionRequest(0x100, 100, accepted->cookie, ip, 120, nullptr, ""), 0), firstCaller);
    EXPECT_EQ(socket->sentBytes().back(), acceptedReply);
    EXPECT_EQ(receiver->state().kind, Kind::connected);

    // A second caller while the first was heard lately: its induction unanswered, its
    // conclusion refused with the backlog reason.
    advance(1'000 * ms);
    const size_t before = socket->sentCount();
    deliver(handshakePacket(SRT::inductionRequest(0x200, 5, SRT::peerIPField(secondCaller)), 0), secondCaller);
    EXPECT_EQ(socket->sentCount(), before + 0) << "keepalives aside, nothing answers the induction";
    deliver(handshakePacket(SRT::conclusionRequest(0x200, 5, 1, SRT::peerIPField(secondCaller), 120, nullptr, ""), 0),
            secondCaller);
    EXPECT_EQ(sentHandshakes().back().type, 1005u);

    // Control packets for another socket ID and data of the second caller change nothing.
    deliver(test::controlPacket(ControlType::shutdown, 0, 0x7777), firstCaller);
    deliver(test::controlPacket(ControlType::shutdown, 0, receiver->socketID()), secondCaller);
    EXPECT_EQ(receiver->state().kind, Kind::connected);

    // After 2 s of silence the second caller is served.
    advance(1'100 * ms);
    ASSERT_TRUE(call(secondCaller, 0x200, 7));
    EXPECT_EQ(receiver->state(), SRTReceiverState::connected("127.0.0.1:40002"));
    EXPECT_TRUE(logs.contains("SRT input: The sender went quiet"));

    // The sender ends the connection: waiting again, no peer, counters kept.
    deliver(dataPacket(7, 0, receiver->socketID(), {1}), secondCaller);
    deliver(test::controlPacket(ControlType::shutdown, 0, receiver->socketID()), secondCaller);
    EXPECT_EQ(receiver->state(), SRTReceiverState::waiting(9000));
    const auto stats = receiver->statistics();
    EXPECT_FALSE(stats.peer);
    EXPECT_EQ(stats.packetsReceived, 1);
}

TEST_F(SRTReceiverTest, AListenerWhosePortIsTakenFailsAsSuch) {
    struct Case {
        SRTListenError error;
        bool portUnavailable;
    };
    // Only a port that is taken or refused is beyond a retry; a socket that could not be made is not.
    for (const Case& c : {Case{SRTListenError::portInUse(9000), true}, Case{SRTListenError::listenFailed(9000, EACCES), true},
                          Case{SRTListenError::socketFailed(EMFILE), false}}) {
        SCOPED_TRACE(c.error.message("another input or app"));
        sockets->bindError = c.error;
        make(SRTReceiverMode::listener(9000));
        start();
        const SRTReceiverState state = receiver->state();
        EXPECT_EQ(state.kind, Kind::failed);
        EXPECT_EQ(state.portUnavailable, c.portUnavailable);
        EXPECT_EQ(state.text, c.error.message("another input or app"));
        receiver->shutdown();
    }
}

TEST_F(SRTReceiverTest, RandomDatagramsNeverBreakAConnectedListener) {
    // Short datagrams, other addresses and socket IDs, sequence jumps of millions, timestamps
    // running back, bad handshakes: dropped or counted; the receiver keeps its state and its
    // memory bounded (the sanitizer build checks reads and writes).
    make(SRTReceiverMode::listener(9000));
    start();
    ASSERT_TRUE(call(firstCaller, 0x100, 1000));
    const uint32_t ourID = receiver->socketID();
    std::mt19937 random(45);
    for (int k = 0; k < 3000; ++k) {
        Bytes bytes(random() % 120);
        for (auto& b : bytes) b = uint8_t(random());
        switch (k % 4) {
        case 0:
            if (bytes.size() >= 16) {
                bytes[0] &= 0x7F;  // data
                SRT::Bytes id;
                SRT::appendBE(id, ourID);
                std::copy(id.begin(), id.end(), bytes.begin() + 12);
            }
            break;
        case 1:
            if (bytes.size() >= 16) {
                bytes[0] |= 0x80;  // control, for us
                bytes[1] = uint8_t(random() % 9);
                if (bytes[1] == 5) bytes[1] = 1;  // not a shutdown
                SRT::Bytes id;
                SRT::appendBE(id, ourID);
                std::copy(id.begin(), id.end(), bytes.begin() + 12);
            }
            break;
        default: break;
        }
        deliver(bytes, k % 7 == 0 ? secondCaller : firstCaller);
        if (k % 100 == 0) advance(2 * ms);
    }
    EXPECT_EQ(receiver->state().kind, Kind::connected);
    deliver(dataPacket(1000, 0, ourID, {7}), firstCaller);
    EXPECT_EQ(receiver->state().kind, Kind::connected);
}

}  // namespace
}  // namespace velmorant
