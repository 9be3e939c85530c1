// The SRT sender against a scripted peer on virtual time: handshakes as caller and listener,
// repeats and deadlines, the data path (packets, pacing, acknowledgement, loss reports,
// retransmission, too-late drop), the end of a connection and malformed input.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <random>
#include <set>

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
using SRTKind = SRTConnectionState::Kind;

// Times on the virtual clock are in nanoseconds; the SRT packets carry microseconds, and the
// statistics give milliseconds.
constexpr int64_t ms = 1'000'000;
constexpr uint32_t receiverSocketID = 0x2ABCDEF0;
// A sending rate in bits per second chosen for round numbers: 5,120,000 bytes a second, which is
// 10,240 bytes for a tick of 2 ms.
constexpr double ceiling = 40'960'000;

using test::controlPacket;
using test::handshakeOf;
using test::handshakePacket;

// Joins the values as big-endian 32-bit words, the layout of acknowledgement and loss report
// bodies and of several handshake extensions.
Bytes words(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) SRT::appendBE(out, v);
    return out;
}

std::optional<SRT::ControlHeader> controlOf(const Bytes& datagram) { return SRT::control(datagram); }

// In SRT the top bit of the first byte is clear for data and set for control. Both kinds have a
// 16-byte header, so anything shorter is not counted as data.
bool isData(const Bytes& datagram) { return datagram.size() >= 16 && !(datagram[0] & 0x80); }
// Words 0 to 3 of a data header are the sequence number, the flags with the message number, the
// timestamp and the destination socket ID. The datagram must be long enough for the word asked
// for, as the result is dereferenced directly.
uint32_t word(const Bytes& datagram, size_t index) { return *SRT::beUInt32(datagram, index * 4); }

Handshake inductionResponse(const Handshake& request, uint32_t version = 5) {
    return test::inductionResponse(request, receiverSocketID, version);
}

Handshake conclusionResponse(const Handshake& request, int latency) {
    return test::conclusionResponse(request, receiverSocketID, latency);
}

// Drives one connection with a clock that moves when told to and sockets that record what is sent.
// A test calls make(), then start() or connectCaller(), and after that alternates between
// delivering datagrams and advancing time. To start over within a test, replace `sockets` before
// the next make().
class SRTConnectionTest : public ::testing::Test {
protected:
    // The connection is stopped while the members its callback uses still exist. It can be null
    // when a test ended before make() had built one.
    void TearDown() override {
        if (connection) connection->shutdown();
    }

    // Assigning the new connection destroys the old one, and the states are cleared after that, so
    // seen() covers just the newest connection. The clock is not reset: a second connection in the
    // same test starts at a later time.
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

    bool reaches(SRTKind kind) {
        return test::waitFor([&] { return connection->state().kind == kind; });
    }

    /// Starts the connection and waits for its first tick.
    void start() {
        // Noted before connect() because the tick grid counts from the moment of starting, and
        // advance() works out its deadlines from this value.
        timerStart = clock.now();
        connection->connect();
        // Some attempts fail before they tick, for instance when the name can't be resolved. The
        // failed state therefore ends the wait as well.
        ASSERT_TRUE(test::waitFor([&] {
            const SRTKind kind = connection->state().kind;
            return connection->lastTickNs() == clock.now() || kind == SRTKind::failed;
        }));
        // Can be null when the attempt ended without opening a socket; advance() allows for that.
        socket = sockets->last();
    }

    /// Moves virtual time on and waits until the connection has ticked at the newest 2 ms
    /// deadline it reached (ticks fall on a grid from the start).
    void advance(int64_t nanos) {
        clock.advance(nanos);
        // Rounds down to the newest tick. Starting from 1,000 ms, an advance of 249 ms gives 249 /
        // 2 * 2 = 248, so the wait is for the tick due at 1,248 ms and not for one at 1,249 ms,
        // which would not come.
        const int64_t due = timerStart + (clock.now() - timerStart) / SRTConnection::tickNs * SRTConnection::tickNs;
        // A tick that fails the connection closes the socket before it sets the state: wait for both.
        ASSERT_TRUE(test::waitFor([&] {
            if (connection->lastTickNs() >= due || !socket) return true;
            const SRTKind kind = connection->state().kind;
            return !socket->reading() && kind != SRTKind::connecting && kind != SRTKind::connected;
        }));
    }

    // Uses EXPECT and falls back to an empty handshake, because GoogleTest's ASSERT macros cannot
    // be used in a function that returns a value. The test then goes on and fails on the fields it
    // compares.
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
    // Control packets are matched on the type in their header. Anything control() cannot read is
    // passed over.
    std::vector<SRT::ControlHeader> sentControl(ControlType type) {
        std::vector<SRT::ControlHeader> out;
        for (const Bytes& datagram : sent(false)) {
            if (auto header = controlOf(datagram); header && header->type == uint16_t(type)) out.push_back(*header);
        }
        return out;
    }

    void deliver(const Bytes& datagram) { socket->deliver(datagram, receiver); }
    // Addresses the packet to `ourSocketID`, which connectCaller() and induce() fill in. A test
    // that goes through the handshake by hand has to pass the ID from the induction itself.
    void deliverControl(ControlType type, uint32_t typeSpecific, Bytes body = {}) {
        deliver(controlPacket(type, typeSpecific, ourSocketID, std::move(body)));
    }

    /// A caller taken through induction and conclusion to `connected`.
    void connectCaller(int responseLatency = 120) {
        start();
        const Handshake induction = sentHandshake(0);
        ourSocketID = induction.socketID;
        deliver(handshakePacket(inductionResponse(induction), ourSocketID));
        // Handing over a datagram returns once it has been read, so the conclusion has already
        // gone out and is the newest datagram sent. No waiting is needed here or before the state
        // check below.
        const Handshake conclusion = sentHandshake(socket->sentCount() - 1);
        ASSERT_EQ(conclusion.type, SRT::HandshakeType::conclusion);
        deliver(handshakePacket(conclusionResponse(conclusion, responseLatency), ourSocketID));
        ASSERT_EQ(connection->state().kind, SRTKind::connected);
        // Data packets are numbered from the sequence proposed in the handshake, and the data
        // tests work out their expectations from it.
        firstSequence = conclusion.initialSequence;
    }

    /// TS bytes: `packets` transport packets whose bytes count up from `seed`.
    static Bytes transportBytes(size_t packets, uint8_t seed = 0) {
        Bytes out(packets * 188);
        // The pattern repeats after 256 bytes, while a payload is 1,316 bytes long. Different
        // seeds therefore keep neighbouring pieces of data apart in comparisons.
        for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(seed + i);
        return out;
    }

    /// Sends and waits until the connection has taken the bytes in and pumped.
    void sendAndSettle(Bytes bytes) {
        connection->send(std::move(bytes));
        settle();
    }

    /// Waits until every closure queued so far on the connection has run: a datagram too short
    /// to read is queued behind them, and handing it over returns once it was read.
    void settle() { socket->deliver(Bytes(4, 0), receiver); }

    // Starts at one second, not at zero, so that a time of 0 does not coincide with the start.
    TestHostClock clock{1'000 * ms};
    std::shared_ptr<test::ScriptedSockets> sockets = std::make_shared<test::ScriptedSockets>();
    std::shared_ptr<test::ScriptedSocket> socket;
    sockaddr_storage receiver = test::socketAddress("127.0.0.1", 9000);
    int64_t timerStart = 0;
    uint32_t ourSocketID = 0;
    // The induction test checks that the caller picks it below 0x3FFFFFFF, so the small sums made
    // from it stay clear of the 31-bit wrap.
    uint32_t firstSequence = 0;
    std::mutex mutex;
    std::vector<SRTConnectionState> states;
    std::unique_ptr<SRTConnection> connection;
    // Members are destroyed in reverse order: this goes first, then the connection, and the states
    // and mutex used by the callback after both.
    Connection listener;
};

// MARK: - Caller handshake

TEST_F(SRTConnectionTest, TheCallerRepeatsItsInductionEveryQuarterSecondAndGivesUpAfterFiveSeconds) {
    test::LogCapture log;
    make("srt://receiver.test:9000?latency=300");
    start();
    ASSERT_EQ(socket->sentCount(), 1u);
    const Handshake induction = sentHandshake(0);
    // Version 4 and extension field 2 are what SRT requires in a caller's first request; version 5
    // first appears in the conclusion.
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
    // The receiver's socket ID is not known yet, so the request goes to ID 0.
    EXPECT_EQ(controlOf(socket->sentBytes()[0])->destinationSocketID, 0u);
    EXPECT_TRUE(log.contains("SRT connecting to receiver.test:9000 (latency 300 ms, unencrypted)"));

    // One millisecond short of the interval: the newest tick is at 248 ms, and nothing may have
    // been repeated.
    advance(249 * ms);
    EXPECT_EQ(socket->sentCount(), 1u);
    advance(1 * ms);
    EXPECT_EQ(socket->sentCount(), 2u);
    // The repeat is the same datagram byte for byte, including its timestamp.
    EXPECT_EQ(socket->sentBytes()[1], socket->sentBytes()[0]);
    // Eighteen more intervals reach 4,750 ms with 20 datagrams sent. The next steps stop at 4,999
    // ms, still connecting, and at 5,000 ms, where the attempt ends instead of repeating once
    // more.
    for (int i = 0; i < 18; ++i) advance(250 * ms);
    EXPECT_EQ(socket->sentCount(), 20u);
    EXPECT_EQ(connection->state().kind, SRTKind::connecting);
    advance(249 * ms);
    EXPECT_EQ(connection->state().kind, SRTKind::connecting);
    advance(1 * ms);
    EXPECT_EQ(connection->state(),
              SRTConnectionState::failed("No answer from receiver.test:9000. Check the address and port, and that the "
                                         "receiver is listening for a caller."));
    EXPECT_FALSE(socket->reading()) << "the socket is closed";
    EXPECT_TRUE(log.contains("SRT: No answer from receiver.test:9000. Check the address and port, and that the receiver "
                             "is listening for a caller."));
}

// The deadline is the same in both halves, five seconds after connecting. What differs is the
// explanation, which depends on how far the receiver got: a refused port, or an induction answered
// with silence after it.
TEST_F(SRTConnectionTest, TheCallersDeadlineNamesARefusedPortOrAReceiverThatStoppedMidHandshake) {
    make("srt://receiver.test:9000");
    start();
    socket->deliverError(ECONNREFUSED);
    EXPECT_EQ(connection->state().kind, SRTKind::connecting) << "a refusal alone does not end the attempt";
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
    // Together with the 250 ms above this makes 5,000 ms since the start. The conclusion does not
    // get a new deadline of its own.
    advance(4'750 * ms);
    EXPECT_EQ(connection->state(),
              SRTConnectionState::failed("The receiver at receiver.test:9000 stopped answering during the handshake."));
}

// Goes through the stages at which an attempt can fail without a word from the receiver: resolving
// the name, connecting the socket, opening it and preparing the encryption. The connect stage
// shows the system's text, the socket stage the error number.
TEST_F(SRTConnectionTest, SocketAndResolverFailuresBecomeOperatorTexts) {
    sockets->resolveError = "Name or service not known";
    make("srt://nowhere.test:9000");
    start();
    ASSERT_TRUE(reaches(SRTKind::failed));
    EXPECT_EQ(connection->state().message, "Can't find nowhere.test: Name or service not known");
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    sockets->openError = SRTSocketProvider::OpenError{SRTSocketProvider::OpenError::Stage::connect, ENETUNREACH};
    make("srt://receiver.test:9000");
    start();
    ASSERT_TRUE(reaches(SRTKind::failed));
    EXPECT_EQ(connection->state().message, "Can't reach receiver.test:9000 (Network is unreachable)");
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    sockets->openError = SRTSocketProvider::OpenError{SRTSocketProvider::OpenError::Stage::socket, EMFILE};
    make("srt://receiver.test:9000");
    start();
    ASSERT_TRUE(reaches(SRTKind::failed));
    EXPECT_EQ(connection->state().message, fmt::format("Can't open a network socket ({})", EMFILE));
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    // Five characters are fewer than the ten SRT asks of a passphrase. The prefix expected below
    // is the one that classes the problem as lying with the destination.
    make("srt://receiver.test:9000", "short", 16);
    start();
    ASSERT_TRUE(reaches(SRTKind::failed));
    EXPECT_TRUE(connection->state().message->starts_with("Server rejected the stream: ")) << *connection->state().message;
    EXPECT_EQ(connection->state().message->find("short"), std::string::npos) << "the passphrase is never shown";
}

TEST_F(SRTConnectionTest, TheCallerPrefersAnIPv4AddressOfTheReceiver) {
    // The IPv6 address comes first, so taking the first entry would fail here. Both have port 0,
    // and the address called must carry the port from the URL.
    sockets->addresses = {test::socketAddress("::1", 0), test::socketAddress("127.0.0.1", 0)};
    make("srt://receiver.test:9000");
    start();
    ASSERT_TRUE(sockets->calledAddress());
    EXPECT_EQ(sockets->calledAddress()->ss_family, AF_INET);
    EXPECT_EQ(SRTListenerHandshake::describe(*sockets->calledAddress()), "127.0.0.1:9000");
    // A sender's socket has room to send.
    EXPECT_EQ(sockets->calledBuffers(), (SRTSocketProvider::BufferSizes{4'194'304, 1'048'576}));
}

// A row starts from a correct answer and spoils one thing in it through `change`, so the failure
// text can be put down to that one difference.
struct AnswerCase {
    const char* name;
    std::string passphrase;
    std::function<void(Handshake& answer)> change;
    bool inductionAnswer;  // the change applies to the induction response, else to the conclusion response
    std::string failure;
};

TEST_F(SRTConnectionTest, HandshakeAnswersThatEndTheAttempt) {
    const std::string secret = "correct horse battery";
    // A handshake type of 1000 or more is a refusal and gives its reason: 1005 is a full backlog
    // and 1010 a wrong passphrase. 2403 is reported by its last three digits, 403. With a
    // passphrase, extensions[1] of the response is the key material answer, where a single word of
    // 3 or 4 stands for an error.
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
        // A spoiled induction answer has to end the attempt by itself, so no conclusion response
        // is built for those rows.
        if (c.inductionAnswer) c.change(answer);
        deliver(handshakePacket(answer, induction.socketID));
        if (!c.inductionAnswer) {
            // Built from the caller's own conclusion, so that the extensions answered are the ones
            // that were asked for.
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
    // The key length in units of 8 bytes: 32 / 8 = 4 for AES-256.
    EXPECT_EQ(conclusion.encryption, 4);
    // One bit for each group of extensions present: handshake options, key material and
    // configuration, which here is the stream ID.
    EXPECT_EQ(conclusion.extensionField, 0x1 | 0x2 | 0x4);
    EXPECT_EQ(conclusion.type, 0xFFFFFFFFu);
    EXPECT_EQ(conclusion.cookie, 0x1234567u);
    EXPECT_EQ(conclusion.socketID, induction.socketID);
    EXPECT_EQ(conclusion.initialSequence, induction.initialSequence);
    ASSERT_EQ(conclusion.extensions.size(), 3u);
    EXPECT_EQ(conclusion.extensions[0].type, 1);
    // The words are the SRT version 1.5.2, the capability flags and the latency, which stands in
    // both halves: 700 is 0x2BC, so the third word is 0x02BC02BC.
    EXPECT_EQ(conclusion.extensions[0].contents, words({0x00010502, 0x0000003F, (700u << 16) | 700u}));
    EXPECT_EQ(conclusion.extensions[1].type, 3);
    // A listener with the same passphrase can unwrap the key material.
    EXPECT_NO_THROW(SRTCrypto("correct horse battery", conclusion.extensions[1].contents));
    EXPECT_EQ(conclusion.extensions[2].type, 5);
    // The URL has the stream ID percent-encoded. "%23" must arrive as "#", as the receiver gets
    // the text itself and not its URL form.
    EXPECT_EQ(SRT::streamID(conclusion.extensions[2].contents), "#!::r=live");
    for (const auto& entry : log.messages()) EXPECT_EQ(entry.find("correct horse"), std::string::npos) << entry;

    // A second induction answer makes a fresh conclusion with the new cookie.
    Handshake again = inductionResponse(induction);
    // A different cookie, so that the next conclusion can be told from a mere repeat of the first
    // one.
    again.cookie = 0x7654321;
    deliver(handshakePacket(again, induction.socketID));
    EXPECT_EQ(sentHandshake(2).cookie, 0x7654321u);

    deliver(handshakePacket(conclusionResponse(sentHandshake(2), 900), induction.socketID));
    EXPECT_EQ(connection->state().kind, SRTKind::connected);
    // The caller asked for 700 ms and the receiver answered 900 ms; the receiver's larger value is
    // the one in force.
    EXPECT_EQ(connection->statistics().latencyMs, 900);
    EXPECT_TRUE(log.contains("SRT connected (latency 900 ms)"));
    const auto count = socket->sentCount();
    // Twice the repeat interval, yet below the second after which a keep-alive would go out and
    // disturb the count.
    advance(500 * ms);
    EXPECT_EQ(socket->sentCount(), count) << "no more handshake repeats once connected";
}

// Without passphrase and stream ID a single extension remains. The response to it is emptied
// further down, so no latency is agreed and the 5,000 ms from the URL stay in use.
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
    // The ID is off by one. The datagram comes from the right address, so it is the destination ID
    // that makes the caller ignore it.
    deliver(handshakePacket(inductionResponse(induction), induction.socketID + 1));
    EXPECT_EQ(socket->sentCount(), 1u) << "another socket's answer is not ours";
    // Correct in form but out of turn: the caller has sent nothing but its induction, so this must
    // not bring it to connected.
    deliver(handshakePacket(conclusionResponse(induction, 120), induction.socketID));
    EXPECT_EQ(connection->state().kind, SRTKind::connecting) << "a conclusion before ours was sent";
}

// MARK: - Connected caller: keep-alive, silence, the end

TEST_F(SRTConnectionTest, AConnectedCallerKeepsAliveFailsOnSilenceAndOnTheReceiversEnd) {
    make("srt://receiver.test:9000");
    connectCaller();
    // The keep-alive goes out when more than a second has passed without sending. At exactly 1,000
    // ms there is none yet; the tick 2 ms later sends it.
    advance(1'000 * ms);
    EXPECT_TRUE(sentControl(ControlType::keepalive).empty());
    advance(2 * ms);
    const auto keepAlives = sentControl(ControlType::keepalive);
    ASSERT_EQ(keepAlives.size(), 1u);
    EXPECT_EQ(keepAlives[0].destinationSocketID, receiverSocketID);
    EXPECT_TRUE(keepAlives[0].contents.empty());

    // Heard from the receiver, the silence counts again from there.
    advance(3'000 * ms);
    // Arrives at 4,002 ms. Another 4,000 ms of silence are then allowed, which would have ended
    // the connection if the time still counted from the handshake. It fails 5,002 ms after this
    // packet.
    deliverControl(ControlType::keepalive, 0);
    advance(4'000 * ms);
    EXPECT_EQ(connection->state().kind, SRTKind::connected);
    // Packets for another socket ID do not count as hearing from the receiver.
    deliver(controlPacket(ControlType::keepalive, 0, ourSocketID ^ 1));
    advance(1'002 * ms);
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("The receiver stopped answering"));

    // A peer error carries its code in the header's type-specific word, not in a body, which is
    // how 4000 gets into the text.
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
    // The same error during the handshake leaves the attempt running; once connected it ends the
    // connection at once.
    socket->deliverError(ECONNREFUSED);
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("The receiver closed its port"));

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    socket->failSends(EPERM);
    connection->send(transportBytes(7));
    // send() hands the bytes over and returns, so the failure of the socket shows up a little
    // later.
    ASSERT_TRUE(reaches(SRTKind::failed));
    EXPECT_EQ(connection->state().message, "Network error: Operation not permitted");

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    // Unlike EPERM this error passes. The packet has to stay in the buffer and keep its place.
    socket->failSends(ENOBUFS);
    sendAndSettle(transportBytes(7));
    EXPECT_EQ(connection->state().kind, SRTKind::connected) << "a full buffer only means: try at the next tick";
    // One full packet: 16 bytes of header and 7 * 188 = 1,316 bytes of payload.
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
    ASSERT_TRUE(reaches(SRTKind::closed));
    // The shutdown goes out twice; a single lost datagram then does not leave the receiver waiting
    // for its own time-out.
    const auto shutdowns = sentControl(ControlType::shutdown);
    ASSERT_EQ(shutdowns.size(), 2u);
    EXPECT_EQ(shutdowns[0].destinationSocketID, receiverSocketID);
    EXPECT_FALSE(socket->reading());

    sockets = std::make_shared<test::ScriptedSockets>();
    make("srt://receiver.test:9000");
    connectCaller();
    deliverControl(ControlType::shutdown, 0);
    // After a failure, neither close(), connect() nor shutdown() may change the state, and the
    // receiver that ended the connection is sent no shutdown in return.
    connection->close();
    connection->connect();
    connection->shutdown();
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("The receiver ended the connection"));
    EXPECT_TRUE(sentControl(ControlType::shutdown).empty());
    const auto kinds = seen();
    ASSERT_EQ(kinds.size(), 3u) << "connecting, connected, failed: no second start, no closed";
}

// MARK: - Data path

TEST_F(SRTConnectionTest, BytesBecomeNumberedPacketsOfSevenTransportPacketsStampedWhenMade) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(100 * ms);
    sendAndSettle(transportBytes(7, 1));
    advance(3 * ms);
    Bytes odd = transportBytes(7, 2);
    // Seven transport packets fill a payload exactly, so this byte is the one left over.
    odd.push_back(0xAB);  // 1,317 bytes
    sendAndSettle(odd);
    EXPECT_EQ(sentData().size(), 2u) << "the last byte waits for more to fill its payload";
    EXPECT_EQ(connection->pendingBytes(), 1);
    advance(40 * ms);  // a third of the 120 ms latency
    const auto data = sentData();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].size(), 1332u);
    EXPECT_EQ(Bytes(data[0].begin() + 16, data[0].end()), transportBytes(7, 1));
    EXPECT_EQ(data[1].size(), 1332u);
    EXPECT_EQ(data[2].size(), 17u);
    EXPECT_EQ(data[2][16], 0xAB);
    for (size_t i = 0; i < data.size(); ++i) {
        // Sequence numbers have 31 bits, hence the mask; the top bit would turn the packet into a
        // control packet.
        EXPECT_EQ(word(data[i], 0), (firstSequence + i) & 0x7FFFFFFF);
        // The two top bits say that the packet is a whole message in itself. The order and key
        // flags are clear, and message numbers start at 1.
        EXPECT_EQ(word(data[i], 1), 0xC0000000u | uint32_t(i + 1)) << "solo packet, message " << i + 1;
        EXPECT_EQ(word(data[i], 3), receiverSocketID);
    }
    EXPECT_EQ(word(data[0], 2), 100'000u);
    EXPECT_EQ(word(data[1], 2), 103'000u);
    EXPECT_EQ(word(data[2], 2), 143'000u) << "stamped when made";
    const auto stats = connection->statistics();
    EXPECT_EQ(stats.packetsSent, 3);
    // Counts the 16-byte headers as well as the payloads, 2,681 bytes in all.
    EXPECT_EQ(stats.bytesSent, 1332u + 1332u + 17u);
    EXPECT_EQ(connection->pendingBytes(), 0);
}

TEST_F(SRTConnectionTest, EncryptedPayloadsCarryTheEvenKeyFlagAndDecryptWithTheReceiversCipher) {
    make("srt://receiver.test:9000", "correct horse battery", 16);
    start();
    const Handshake induction = sentHandshake(0);
    deliver(handshakePacket(inductionResponse(induction), induction.socketID));
    const Handshake conclusion = sentHandshake(1);
    // Built from the key material in the caller's conclusion, as a receiver would do it. If the
    // payloads come out right, the key sent and the key used are the same.
    SRTCrypto receiverCipher("correct horse battery", *conclusion.extension(SRT::ExtensionType::keyMaterialRequest));
    deliver(handshakePacket(conclusionResponse(conclusion, 120), induction.socketID));
    ASSERT_EQ(connection->state().kind, SRTKind::connected);
    advance(2 * ms);
    sendAndSettle(transportBytes(14, 9));
    const auto data = sentData();
    ASSERT_EQ(data.size(), 2u);
    const Bytes plain = transportBytes(14, 9);
    for (size_t i = 0; i < 2; ++i) {
        // The mask covers the two key flag bits. The lower one stands for the even key; the odd
        // key would give 0x10000000.
        EXPECT_EQ(word(data[i], 1) & 0x18000000u, 0x08000000u);
        const Bytes expected(plain.begin() + ptrdiff_t(i * 1316), plain.begin() + ptrdiff_t((i + 1) * 1316));
        Bytes payload(data[i].begin() + 16, data[i].end());
        EXPECT_NE(payload, expected);
        // Decrypts in place with the packet's sequence number, so a packet can be read on its own,
        // whatever was lost before it.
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
    // A caller's request written out by hand, since the sender is the listening side here and
    // takes over the initial sequence it finds in it.
    induction.extensionField = 2;
    induction.type = SRT::HandshakeType::induction;
    induction.socketID = receiverSocketID;
    induction.initialSequence = 0x7FFFFFFE;
    socket->deliver(handshakePacket(induction, 0), caller);
    const Handshake reply = *handshakeOf(socket->sentBytes().back());
    Handshake conclusion = induction;
    conclusion.version = 5;
    conclusion.type = SRT::HandshakeType::conclusion;
    // The listener goes on only with a conclusion that returns the cookie from its induction
    // reply.
    conclusion.cookie = reply.cookie;
    conclusion.extensions.push_back({SRT::ExtensionType::handshakeRequest, SRT::handshakeOptions(120)});
    socket->deliver(handshakePacket(conclusion, 0), caller);
    ASSERT_EQ(connection->state().kind, SRTKind::connected);
    advance(2 * ms);
    sendAndSettle(transportBytes(21));
    auto data = sentData();
    ASSERT_EQ(data.size(), 3u);
    // Three packets around the wrap: 0x7FFFFFFE, 0x7FFFFFFF, then 0. A plain comparison would take
    // the last for the oldest, so an acknowledgement of 1, the next number expected, has to be
    // measured by distance to cover all three.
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

// Pacing works with a byte budget that grows with time up to a cap. A packet may go as long as
// something is left in it, even if the packet is larger than the rest; the debt is then paid from
// the next refill.
TEST_F(SRTConnectionTest, TheBudgetLetsThirtyTwoFullPacketsGoAtOnceAndOverdrawsByOnePacketAtMost) {
    make("srt://receiver.test:9000", {}, 16, ceiling);
    connectCaller();
    advance(1'000 * ms);  // the budget fills up to its cap, nothing more
    sendAndSettle(transportBytes(7 * 40));
    EXPECT_EQ(sentData().size(), 32u);
    // Forty packets were offered and eight wait. A longer idle time would not have let more
    // through, as the budget stops at its cap.
    EXPECT_EQ(connection->pendingBytes(), 8 * 1332);
    EXPECT_EQ(connection->statistics().packetsSent, 32);
    // 2 ms at 40,960,000 bit/s refill 10,240 bytes: seven packets and an eighth that overdraws.
    advance(2 * ms);
    EXPECT_EQ(sentData().size(), 40u);
    EXPECT_EQ(connection->pendingBytes(), 0);
    // The eight packets took 10,656 bytes against a refill of 10,240, which leaves the budget at
    // least 416 bytes short. This packet has to wait for the next tick.
    sendAndSettle(transportBytes(7));
    EXPECT_EQ(sentData().size(), 40u) << "the overdrawn budget is paid back first";
    advance(2 * ms);
    EXPECT_EQ(sentData().size(), 41u);
}

TEST_F(SRTConnectionTest, AcknowledgementsRemovePacketsAnswerWithAnAckAckAndTakeTheRoundTrip) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    sendAndSettle(transportBytes(7 * 5));
    ASSERT_EQ(sentData().size(), 5u);
    // Five packets sent: one never sent yet is added to check that an ACK cannot reach it.
    socket->failSends(EAGAIN);
    sendAndSettle(transportBytes(7));
    socket->failSends(0);
    // The refused sixth packet stays buffered, and its 1,332 bytes are the baseline for the checks
    // that follow. A packet queued for retransmission adds the same amount again.
    ASSERT_EQ(connection->pendingBytes(), 1332);

    // The first word is the next number the receiver expects, so this acknowledges the first three
    // packets. The second is its round trip in microseconds, and 77 is the number the answer has
    // to repeat.
    deliverControl(ControlType::ack, 77, words({firstSequence + 3, 25'000, 1'000, 0, 0, 0}));
    const auto ackAcks = sentControl(ControlType::ackAck);
    ASSERT_EQ(ackAcks.size(), 1u);
    EXPECT_EQ(ackAcks[0].typeSpecific, 77u);
    EXPECT_EQ(ackAcks[0].destinationSocketID, receiverSocketID);
    EXPECT_TRUE(ackAcks[0].contents.empty());
    EXPECT_EQ(connection->statistics().roundTripMs, 25.0);
    // The three acknowledged packets are gone: a loss report for them changes nothing.
    deliverControl(ControlType::nak, 0, SRT::encodeLossList(std::vector<SRT::LossRun>{{firstSequence, firstSequence + 2}}));
    EXPECT_EQ(connection->pendingBytes(), 1332);
    // The three reports count although there was nothing left to send again: the figure says what
    // the receiver claimed, not what was done about it.
    EXPECT_EQ(connection->statistics().packetsReportedLost, 3);

    // Beyond what was sent, or a light ACK without a number: nothing removed, no answer (ACK 78
    // acknowledges more than 77 within the ACKACKs' interval: left unanswered too).
    deliverControl(ControlType::ack, 78, words({firstSequence + 6}));
    // Acknowledgement number 0 marks a light ACK, which moves the window on but gets no ACKACK.
    deliverControl(ControlType::ack, 0, words({firstSequence + 4}));
    EXPECT_EQ(sentControl(ControlType::ackAck).size(), 1u);
    // A full ACK that acknowledges nothing new is the receiver repeating itself: answered at once.
    deliverControl(ControlType::ack, 79, words({firstSequence + 3}));
    ASSERT_EQ(sentControl(ControlType::ackAck).size(), 2u);
    EXPECT_EQ(sentControl(ControlType::ackAck).back().typeSpecific, 79u);
    deliverControl(ControlType::nak, 0, words({firstSequence + 3}));
    EXPECT_EQ(connection->pendingBytes(), 1332) << "the light ACK acknowledged the fourth packet";
    // Packets stay available for retransmission until they are acknowledged. This one is queued
    // next to the unsent sixth, which makes two packets pending.
    deliverControl(ControlType::nak, 0, words({firstSequence + 4}));
    EXPECT_EQ(connection->pendingBytes(), 2 * 1332) << "the fifth is still buffered";
    deliverControl(ControlType::ack, 0, words({firstSequence + 5}));
    EXPECT_EQ(connection->pendingBytes(), 1332) << "its acknowledgement takes it off the retransmission queue";

    // Round trips of 0 and of 10 s or more are not believed.
    for (uint32_t rtt : {0u, 10'000'000u, 0xFFFFFFFFu}) {
        deliverControl(ControlType::ack, 0, words({firstSequence + 5, rtt, 0}));
        EXPECT_EQ(connection->statistics().roundTripMs, 25.0) << rtt;
    }
    // The largest value accepted: one microsecond below ten seconds, shown as 9,999.999 ms.
    deliverControl(ControlType::ack, 0, words({firstSequence + 5, 9'999'999, 0}));
    EXPECT_EQ(connection->statistics().roundTripMs, 9'999.999);
}

/// A low-rate stream through a lossy link (5 % each way) to a receiver that acknowledges as
/// libsrt's does: a full ACK at its 10 ms timer whenever it got new packets since the last, the
/// same one again after a round trip while no ACKACK has answered it, and a loss report for each
/// gap. The evenly paced packets meet almost every timer; the sender answers the acknowledgements
/// that acknowledge more at most every 100 ms and every repeat at once, so the receiver stops
/// repeating, while every packet still arrives.
TEST_F(SRTConnectionTest, ALowRateStreamThroughALossyLinkAnswersFewerAcknowledgementsAndEveryRepeat) {
    make("srt://receiver.test:9000");
    connectCaller();
    // Whether the link drops a datagram: decided by what it is and how often it went before,
    // so the losses do not depend on how the threads interleave.
    std::map<uint64_t, int> times;
    auto lost = [&](uint64_t what) {
        // The outcome depends on the datagram's identity and on how many times it has been seen,
        // so a retransmission is not doomed to share the fate of the first try. The mixing spreads
        // the results evenly enough for a remainder below 5 out of 100 to mean about 5 % loss.
        uint64_t h = what * 0x9E3779B97F4A7C15ull + uint64_t(times[what]++) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        return h % 100 < 5;
    };
    std::set<uint32_t> received;
    uint32_t nextExpected = firstSequence;  // the first packet not yet received in order
    // The answered position starts one below the first sequence, so that the first acknowledgement
    // counts as unanswered until an ACKACK comes.
    uint32_t lastAcked = firstSequence, lastAckAcked = firstSequence - 1;
    uint32_t ackNumber = 0;
    int64_t lastAckAt = 0;
    std::map<uint32_t, uint32_t> ackOf;  // acknowledgement number → the sequence it acknowledged
    size_t seen = 0;
    int fullAcks = 0, repeats = 0;
    // How long this receiver waits before it repeats an acknowledgement that has not been
    // answered.
    const int64_t roundTrip = 30 * ms;
    uint32_t packets = 0;
    auto transport = [&] {
        // What the sender put on the link since last time; each datagram may be lost.
        const auto all = socket->sentBytes();
        // `seen` lives outside the lambda, so a call takes up where the last one stopped and a
        // datagram passes over the link once.
        for (; seen < all.size(); ++seen) {
            const Bytes& d = all[seen];
            // The first two header words identify a datagram. A retransmission has its flag set in
            // the second word, so it draws a result of its own.
            if (lost(uint64_t(word(d, 0)) << 32 | word(d, 1))) continue;
            if (isData(d)) {
                const uint32_t sequence = word(d, 0) & 0x7FFFFFFF;
                received.insert(sequence);
                // A gap before it: reported lost at once.
                for (uint32_t s = nextExpected; SRT::sequenceDistance(s, sequence) > 0; s = (s + 1) & 0x7FFFFFFF)
                    if (!received.count(s) && !lost(3ull << 62 | s)) deliverControl(ControlType::nak, 0, words({s}));
                while (received.count(nextExpected)) nextExpected = (nextExpected + 1) & 0x7FFFFFFF;
            } else if (auto c = controlOf(d); c && c->type == uint16_t(ControlType::ackAck)) {
                // An ACKACK carries just the number of the acknowledgement; the map gives back the
                // sequence that was confirmed by it.
                lastAckAcked = ackOf[c->typeSpecific];
            }
        }
    };
    const int64_t seconds = 3;
    // One 10 ms step of the link: what the stream sends (while `sending`), the link, the
    // receiver's acknowledgement timer.
    auto step = [&](int64_t t, bool sending) {
        // 30 pictures a second, a keyframe of 24 transport packets each second and 3 to 8
        // between, and a packet of sound after two of three pictures: about 300 kbit/s.
        if (sending && t % (100 * ms / 3) < 10 * ms) {
            // Steps are 10 ms and pictures 33.3 ms apart, so the condition above holds for one
            // step in each picture's time. At 40 ms, for example, 6.7 ms have passed since picture
            // 1 was due, and 40 * 30 / 1,000 gives 1.
            const int64_t picture = t * 30 / (1000 * ms);
            // For pictures between keyframes the remainder runs from 0 to 5, which gives sizes of
            // 3 to 8 transport packets.
            sendAndSettle(transportBytes(picture % 30 == 0 ? 24 : 3 + size_t(picture * 7 % 6)));
            if (picture % 3 != 2) sendAndSettle(transportBytes(1));
        }
        // Five ticks make up the 10 ms. The link is emptied after each, so a gap is reported
        // within the step and a retransmission can follow at the next tick.
        for (int i = 0; i < 5; ++i) {
            advance(2 * ms);
            transport();
        }
        // The receiver's acknowledgement timer.
        const uint32_t ack = nextExpected;
        const bool more = SRT::sequenceDistance(lastAcked, ack) > 0;
        // A repeat needs three things: nothing new to acknowledge, the last position still without
        // an ACKACK, and a round trip gone by since the last acknowledgement.
        const bool repeat = !more && ack != lastAckAcked && SRT::sequenceDistance(lastAckAcked, ack) > 0 &&
                            clock.now() - lastAckAt >= roundTrip;
        if (!more && !repeat) return;
        ++fullAcks;
        repeats += repeat ? 1 : 0;
        lastAcked = ack;
        lastAckAt = clock.now();
        // The number is used up before the link decides on the loss, as it would be in a receiver
        // that doesn't know its acknowledgement went missing.
        ackOf[++ackNumber] = ack;
        if (!lost(2ull << 62 | ackNumber)) deliverControl(ControlType::ack, ackNumber, words({ack, 20'000, 1'000, 0, 0, 0}));
        // Lets the sender finish its answer first, so that the ACKACK is picked up by the next
        // line and not one step later.
        settle();
        transport();
    };
    for (int64_t t = 0; t < seconds * 1000 * ms; t += 10 * ms) step(t, true);
    packets = uint32_t(connection->statistics().packetsSent);
    const auto ackAcks = sentControl(ControlType::ackAck).size();
    std::printf("%u packets, %d full ACKs (%d repeats), %zu ACKACKs, %lld retransmitted\n", packets, fullAcks, repeats,
                ackAcks, (long long)connection->statistics().packetsRetransmitted);
    ASSERT_GT(packets, 60u);
    EXPECT_GT(fullAcks, int(packets) / 2) << "the timer met most packets";
    // At most one every 100 ms beside the repeats, and at least a few: the round trip stays fresh.
    EXPECT_LE(ackAcks, size_t(seconds * 10 + 1 + repeats));
    // The lower bound guards against the opposite mistake, a sender that hardly answers: 3 * 10 /
    // 2 = 15 in three seconds.
    EXPECT_GE(ackAcks, size_t(seconds * 10 / 2));
    EXPECT_LT(ackAcks, size_t(fullAcks) / 2);
    // Repeats stay few: each was answered at once.
    EXPECT_LE(repeats, fullAcks / 3);
    // Every packet sent arrived in the end: a retransmission still on its way when the stream
    // stopped, or a packet it still had queued, arrives while the link runs on without new data.
    auto sent = [&] { return int64_t(connection->statistics().packetsSent); };
    // Runs on for half a second at most and stops as soon as the receiver has an unbroken run as
    // long as the number of packets sent. The two can be compared because packetsSent leaves
    // retransmissions out.
    for (int64_t t = 0; t < 500 * ms && SRT::sequenceDistance(firstSequence, nextExpected) < sent(); t += 10 * ms)
        step(t, false);
    EXPECT_EQ(SRT::sequenceDistance(firstSequence, nextExpected), sent());
}

TEST_F(SRTConnectionTest, LossReportsQueueEachPacketOnceAndRetransmitNoMoreThanOncePerRoundTrip) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    sendAndSettle(transportBytes(7 * 6));
    ASSERT_EQ(sentData().size(), 6u);
    // 30 ms of round trip; no budget until the clock moves.
    deliverControl(ControlType::ack, 0, words({firstSequence, 30'000, 0}));
    const uint32_t lost = firstSequence + 2;
    // The same number three times in one report: three are counted as reported, but the packet
    // joins the queue once.
    deliverControl(ControlType::nak, 0, words({lost, lost, lost}));
    EXPECT_EQ(connection->pendingBytes(), 1332) << "queued once";
    EXPECT_EQ(connection->statistics().packetsReportedLost, 3);
    // The retransmission goes out at a tick, not while the report is being read.
    advance(2 * ms);
    auto data = sentData();
    ASSERT_EQ(data.size(), 7u);
    EXPECT_EQ(word(data[6], 0), lost);
    EXPECT_EQ(data[6][4] & 0x04, 0x04) << "the retransmitted flag";
    // From byte 5 on the two are equal, so the retransmission keeps the message number, payload
    // and original timestamp. Byte 4 holds the flag and is left out; the sequence number before it
    // is checked separately.
    EXPECT_EQ(Bytes(data[6].begin() + 5, data[6].end()), Bytes(data[2].begin() + 5, data[2].end()));
    EXPECT_EQ(data[2][4] & 0x04, 0) << "the first sending has it clear";
    EXPECT_EQ(connection->statistics().packetsRetransmitted, 1);
    // Retransmitted bytes count as sent: six first sendings and one repeat.
    EXPECT_EQ(connection->statistics().bytesSent, 7u * 1332u);
    EXPECT_EQ(connection->pendingBytes(), 0);

    // Reported again within the round trip: not sent again.
    deliverControl(ControlType::nak, 0, words({lost}));
    advance(10 * ms);
    EXPECT_EQ(sentData().size(), 7u);
    // The early report is discarded, not kept for later. If it had been put off, the packet would
    // still be pending here.
    EXPECT_EQ(connection->pendingBytes(), 0);
    // After it: sent again, with a range report naming it among others.
    advance(30 * ms);
    // By now 40 ms have passed since the retransmission, more than the 30 ms round trip. The range
    // covers two sent packets, so both go out and the total rises from seven to nine.
    deliverControl(ControlType::nak, 0, SRT::encodeLossList(std::vector<SRT::LossRun>{{lost, lost + 1}}));
    advance(2 * ms);
    EXPECT_EQ(sentData().size(), 9u);
    EXPECT_EQ(connection->statistics().packetsRetransmitted, 3);
    // Unsent or unknown sequence numbers are only counted.
    deliverControl(ControlType::nak, 0, words({firstSequence + 100, firstSequence - 5}));
    EXPECT_EQ(connection->pendingBytes(), 0);
    // The four reports add up to 3 + 1 + 2 + 2, whether or not they led to a retransmission.
    EXPECT_EQ(connection->statistics().packetsReportedLost, 3 + 1 + 2 + 2);
}

// A range costs eight bytes in a report but can name a huge number of packets. The limit bounds
// the work one datagram can cause, and it applies to a report as a whole, across its entries.
TEST_F(SRTConnectionTest, ALossReportIsWalkedForAtMost4096SequenceNumbers) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    sendAndSettle(transportBytes(7 * 8));
    ASSERT_EQ(sentData().size(), 8u);
    const uint32_t s = firstSequence;
    // 5,000 numbers not sent, then a sent one: the walk stops before it.
    deliverControl(ControlType::nak, 0,
                   SRT::encodeLossList(std::vector<SRT::LossRun>{{s + 100, s + 5099}, {s + 3, s + 3}}));
    // The range holds 5,000 numbers, of which 4,096 are walked. The entry for s + 3 comes after it
    // and is not reached, so nothing becomes pending.
    EXPECT_EQ(connection->statistics().packetsReportedLost, 4096);
    EXPECT_EQ(connection->pendingBytes(), 0);
    // 4,095 numbers, then a sent one: the 4,096th is acted on.
    deliverControl(ControlType::nak, 0,
                   SRT::encodeLossList(std::vector<SRT::LossRun>{{s + 100, s + 4194}, {s + 3, s + 3}, {s + 4, s + 4}}));
    EXPECT_EQ(connection->statistics().packetsReportedLost, 2 * 4096);
    // The range from s + 100 to s + 4194 holds 4,095 numbers, so s + 3 is number 4,096 and is
    // queued, while s + 4 falls outside. The limit starts afresh with a new report, hence twice
    // 4,096 above.
    EXPECT_EQ(connection->pendingBytes(), 1332);
    // A range that runs backwards is skipped; malformed bodies are ignored.
    deliverControl(ControlType::nak, 0, words({(s + 7) | 0x80000000u, s + 5}));
    deliverControl(ControlType::nak, 0, Bytes{1, 2});
    deliverControl(ControlType::nak, 0);
    EXPECT_EQ(connection->statistics().packetsReportedLost, 2 * 4096);
    EXPECT_EQ(connection->state().kind, SRTKind::connected);
}

// The expected limits fit 1.25 times the latency plus two round trips, but at least a second:
// 2,500 + 200 = 2,700 ms, 1,250 + 800 = 2,050 ms, and for 120 ms of latency the 350 ms are raised
// to 1,000.
struct DropCase {
    int latencyMs;
    uint32_t rttUs;
    int64_t limitMs;
};

TEST_F(SRTConnectionTest, PacketsOlderThanTheDropLimitLeaveTheBufferAndUnsentOnesCountAsDropped) {
    const DropCase cases[] = {{120, 100'000, 1'000}, {2'000, 100'000, 2'700}, {1'000, 400'000, 2'050}};
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.latencyMs);
        sockets = std::make_shared<test::ScriptedSockets>();
        make("srt://receiver.test:9000", {}, 16, 0);  // no budget: nothing is ever sent
        connectCaller(c.latencyMs);
        // A round trip of 100 ms is what the connection assumes before the receiver has reported
        // one, so rows with that value need no acknowledgement.
        if (c.rttUs != 100'000) deliverControl(ControlType::ack, 0, words({firstSequence, c.rttUs, 0}));
        sendAndSettle(transportBytes(7 * 3));
        EXPECT_EQ(connection->pendingBytes(), 3 * 1332);
        // Exactly at the limit the packets stay; they go at the tick after it, once they are
        // older.
        advance(c.limitMs * ms);
        EXPECT_EQ(connection->pendingBytes(), 3 * 1332) << "not older than the limit yet";
        advance(2 * ms);
        EXPECT_EQ(connection->pendingBytes(), 0);
        // Here the packets were not sent even once, which is what the figure counts. Expired
        // packets that did go out are not included.
        EXPECT_EQ(connection->statistics().packetsDropped, 3);
        deliverControl(ControlType::keepalive, 0);
    }
}

TEST_F(SRTConnectionTest, SentPacketsThatExpireAreNotDroppedAndCanNoLongerBeRetransmitted) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    sendAndSettle(transportBytes(7 * 2));
    ASSERT_EQ(sentData().size(), 2u);
    deliverControl(ControlType::keepalive, 0);
    advance(1'000 * ms);
    deliverControl(ControlType::keepalive, 0);
    advance(2 * ms);
    EXPECT_EQ(connection->statistics().packetsDropped, 0);
    // Taken at this point and not earlier, because unacknowledged last packets are sent again on a
    // time-out, which may already have added to the count.
    const size_t before = sentData().size();
    deliverControl(ControlType::nak, 0, words({firstSequence}));
    EXPECT_EQ(connection->pendingBytes(), 0);
    advance(2 * ms);
    EXPECT_EQ(sentData().size(), before);
}

// Payloads are filled across calls to send(): two units of 564 bytes make 1,128 and wait, the
// third completes 1,316 and leaves 376. A rest is held back for a third of the latency, 40 ms
// here, and then goes out short.
TEST_F(SRTConnectionTest, AccessUnitsShareFullPayloadsAndARestGoesAfterAThirdOfTheLatency) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(100 * ms);
    for (int unit = 0; unit < 3; ++unit) {
        sendAndSettle(transportBytes(3, uint8_t(unit)));  // 564 bytes each
        if (unit < 2) {
            EXPECT_TRUE(sentData().empty()) << unit;
            advance(5 * ms);
        }
    }
    auto data = sentData();
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].size(), 16u + 1316u);
    EXPECT_EQ(word(data[0], 2), 110'000u) << "stamped when it was made";
    Bytes all = transportBytes(3, 0);
    for (uint8_t unit : {1, 2}) {
        const Bytes more = transportBytes(3, unit);
        all.insert(all.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Bytes(data[0].begin() + 16, data[0].end()), Bytes(all.begin(), all.begin() + 1316));
    // 1,692 - 1,316 = 376 bytes are still waiting for company.
    EXPECT_EQ(connection->pendingBytes(), int64_t(all.size() - 1316));
    // The rest came in at 110 ms, so its 40 ms end at 150 ms. At 148 ms it must still be held; had
    // the wait counted from the first unit at 100 ms, it would be gone by now.
    advance(38 * ms);
    EXPECT_EQ(sentData().size(), 1u);
    advance(2 * ms);
    data = sentData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(Bytes(data[1].begin() + 16, data[1].end()), Bytes(all.begin() + 1316, all.end()));
    EXPECT_EQ(word(data[1], 2), 150'000u);
    EXPECT_EQ(connection->pendingBytes(), 0);
}

TEST_F(SRTConnectionTest, TheLastPacketsAreSentAgainWhenNothingFollowsThemAndNoAcknowledgementCame) {
    // Nothing after them tells the receiver they were lost: a time-out of two round trips and
    // 40 ms after the last new packet brings them again.
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    deliverControl(ControlType::ack, 0, words({firstSequence, 10'000, 0}));  // a 10 ms round trip
    sendAndSettle(transportBytes(7 * 3));
    ASSERT_EQ(sentData().size(), 3u);
    deliverControl(ControlType::ack, 0, words({firstSequence + 1, 10'000, 0}));
    // The limit is 2 * 10 + 40 = 60 ms after the last new packet. At 58 ms nothing may happen; the
    // next step goes past it.
    advance(58 * ms);
    EXPECT_EQ(sentData().size(), 3u);
    advance(4 * ms);
    auto data = sentData();
    ASSERT_EQ(data.size(), 5u) << "the two unacknowledged packets";
    for (size_t i : {3u, 4u}) {
        // The entries at 3 and 4 are the second and third packets. The first was acknowledged
        // before the time-out and is not sent again.
        EXPECT_EQ(word(data[i], 0), (firstSequence + uint32_t(i) - 2) & 0x7FFFFFFF);
        EXPECT_TRUE(data[i][4] & 0x04) << "flagged as retransmitted";
    }
    EXPECT_EQ(connection->statistics().packetsRetransmitted, 2);
    // The sender acted on its own here, so the packets count as retransmitted but not as reported
    // lost.
    EXPECT_EQ(connection->statistics().packetsReportedLost, 0);
    deliverControl(ControlType::ack, 0, words({firstSequence + 3, 10'000, 0}));
    advance(200 * ms);
    EXPECT_EQ(sentData().size(), 5u) << "all acknowledged: nothing more";
}

TEST_F(SRTConnectionTest, BytesOfferedBeforeTheConnectionOrAfterItsEndAreDiscarded) {
    make("srt://receiver.test:9000");
    start();
    connection->send(transportBytes(7));
    advance(2 * ms);
    EXPECT_EQ(connection->pendingBytes(), 0);
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    // A rate of 0 keeps the packets in the buffer, so there is something for close() to empty.
    make("srt://receiver.test:9000", {}, 16, 0);
    connectCaller();
    sendAndSettle(transportBytes(7 * 2));
    connection->close();
    ASSERT_TRUE(reaches(SRTKind::closed));
    EXPECT_EQ(connection->pendingBytes(), 0) << "the end empties the buffer";
    connection->send(transportBytes(7));
    connection->shutdown();
    EXPECT_EQ(connection->pendingBytes(), 0);
}

// MARK: - Listener

class SRTListenerTest : public SRTConnectionTest {
protected:
    // The remote side of a listener test. Its cookie stays 0 until induce() fills it in from the
    // listener's reply.
    struct Caller {
        sockaddr_storage address;
        uint32_t socketID;
        uint32_t cookie = 0;
    };

    // Induction and conclusion differ in version, extension field and options, and the type
    // selects between them. The initial sequence of 1000 shows up again in the first data packet,
    // and the 300 ms in the agreed latency.
    Handshake request(const Caller& caller, uint32_t type) {
        Handshake h;
        h.version = type == SRT::HandshakeType::induction ? 4 : 5;
        h.extensionField = type == SRT::HandshakeType::induction ? 2 : 1;
        h.initialSequence = 1000;
        h.type = type;
        h.socketID = caller.socketID;
        h.cookie = caller.cookie;
        if (type == SRT::HandshakeType::conclusion) {
            h.extensions.push_back({SRT::ExtensionType::handshakeRequest, SRT::handshakeOptions(300)});
        }
        return h;
    }

    /// Runs the induction of a caller; the cookie of the reply, if any.
    std::optional<uint32_t> induce(Caller& caller) {
        const auto count = socket->sentCount();
        socket->deliver(handshakePacket(request(caller, SRT::HandshakeType::induction), 0), caller.address);
        // An ignored induction shows as no new datagram, which works because reading is finished
        // when deliver() returns.
        if (socket->sentCount() == count) return std::nullopt;
        const auto reply = handshakeOf(socket->sentBytes().back());
        if (!reply) return std::nullopt;
        // Changes two things for the calls that follow: deliverControl() and hand-made packets use
        // this ID, and conclude() needs the cookie.
        ourSocketID = reply->socketID;
        caller.cookie = reply->cookie;
        return reply->cookie;
    }

    // Handshake requests go to socket ID 0, the conclusion included. It relies on an earlier
    // induce() for a cookie the listener accepts.
    void conclude(const Caller& caller) {
        socket->deliver(handshakePacket(request(caller, SRT::HandshakeType::conclusion), 0), caller.address);
    }

    void listen(const std::string& url = "srt://:9000?latency=200", std::string passphrase = {}) {
        make(url, std::move(passphrase));
        start();
        ASSERT_EQ(connection->state(), SRTConnectionState::waiting());
    }

    // Both callers have the same IP address and differ in port and socket ID, so the listener has
    // to compare the port as well to tell them apart.
    Caller first{test::socketAddress("127.0.0.1", 5000), 0x11111111};
    Caller second{test::socketAddress("127.0.0.1", 5001), 0x22222222};
};

TEST_F(SRTListenerTest, AcceptsOneReceiverAndRefusesAnotherWhileTheFirstIsHeard) {
    test::LogCapture log;
    listen();
    EXPECT_TRUE(log.contains("SRT output listening on port 9000 (latency 200 ms, unencrypted)"));
    ASSERT_TRUE(induce(first));
    const auto reply = *handshakeOf(socket->sentBytes().back());
    // The SRT magic value in the induction reply, which tells the caller that it may go on with
    // version 5.
    EXPECT_EQ(reply.extensionField, 0x4A17);
    EXPECT_EQ(controlOf(socket->sentBytes().back())->destinationSocketID, first.socketID);
    conclude(first);
    ASSERT_EQ(connection->state().kind, SRTKind::connected);
    const auto accepting = socket->sent().back();
    ASSERT_TRUE(accepting.to);
    EXPECT_TRUE(SRTListenerHandshake::sameAddress(*accepting.to, first.address));
    EXPECT_EQ(handshakeOf(accepting.bytes)->type, SRT::HandshakeType::conclusion);
    // The listener was set to 200 ms and the caller asked for 300 ms; the larger one holds.
    EXPECT_EQ(connection->statistics().latencyMs, 300);
    EXPECT_EQ(connection->statistics().peer, "127.0.0.1:5000");
    EXPECT_TRUE(log.contains("SRT output: 127.0.0.1:5000 is receiving (latency 300 ms)"));

    // Data goes to the receiver, numbered from its initial sequence.
    advance(2 * ms);
    sendAndSettle(transportBytes(7));
    ASSERT_EQ(sentData().size(), 1u);
    EXPECT_EQ(word(sentData()[0], 0), 1000u);
    EXPECT_EQ(word(sentData()[0], 3), first.socketID);

    // A repeated conclusion gets the stored reply again, and nothing else happens.
    const auto statesBefore = seen().size();
    // This is what a caller does when the reply was lost. It must get the same bytes again,
    // without a second connected state and without a restart of the stream.
    conclude(first);
    EXPECT_EQ(socket->sent().back().bytes, accepting.bytes);
    EXPECT_EQ(seen().size(), statesBefore);

    // Another caller, while the first is heard: refused with 1005; its induction is ignored.
    advance(1'000 * ms);
    // Set by hand, since the ignored induction gives out no cookie. The conclusion is refused all
    // the same, and the caller learns the reason at once.
    second.cookie = 0xBAD;
    const auto count = socket->sentCount();
    EXPECT_FALSE(induce(second));
    conclude(second);
    // Exactly one datagram, the refusal; the ignored induction added none.
    ASSERT_EQ(socket->sentCount(), count + 1);
    const auto refusal = socket->sent().back();
    EXPECT_TRUE(SRTListenerHandshake::sameAddress(*refusal.to, second.address));
    EXPECT_EQ(handshakeOf(refusal.bytes)->type, 1005u);
    EXPECT_EQ(controlOf(refusal.bytes)->destinationSocketID, second.socketID);
    EXPECT_EQ(connection->state().kind, SRTKind::connected);
    EXPECT_EQ(connection->statistics().peer, "127.0.0.1:5000");
}

TEST_F(SRTListenerTest, AReceiverQuietForTwoSecondsMakesWayForANewcomer) {
    test::LogCapture log;
    listen();
    induce(first);
    conclude(first);
    ASSERT_EQ(connection->state().kind, SRTKind::connected);
    // Two seconds of quiet do not end the connection by themselves. The receiver is let go when a
    // newcomer's induction arrives, and that same induction is answered at once.
    advance(2'000 * ms);
    ASSERT_TRUE(induce(second)) << "the quiet receiver is let go and the newcomer answered";
    EXPECT_EQ(connection->state(), SRTConnectionState::waiting("The receiver went quiet"));
    EXPECT_TRUE(log.contains("SRT output: The receiver went quiet; waiting for a receiver on port 9000"));
    // The statistics must not go on naming a receiver that was let go.
    EXPECT_EQ(connection->statistics().peer, std::nullopt);
    conclude(second);
    EXPECT_EQ(connection->state().kind, SRTKind::connected);
    EXPECT_EQ(connection->statistics().peer, "127.0.0.1:5001");
}

TEST_F(SRTListenerTest, OnlyTheCurrentReceiverKeepsItAliveAndFiveSecondsOfSilenceEndIt) {
    listen();
    induce(first);
    conclude(first);
    ASSERT_EQ(connection->state().kind, SRTKind::connected);
    // A packet counts as heard when both the address and the socket ID are right. None of these
    // fit, so the silence grows to 5,000 ms, and the shutdown from the wrong address ends nothing.
    for (int i = 0; i < 5; ++i) {
        advance(1'000 * ms);
        // Another address with the right socket ID, and the right address with another one.
        socket->deliver(controlPacket(ControlType::keepalive, 0, ourSocketID), second.address);
        socket->deliver(controlPacket(ControlType::keepalive, 0, ourSocketID + 1), first.address);
        socket->deliver(controlPacket(ControlType::shutdown, 0, ourSocketID), second.address);
    }
    EXPECT_EQ(connection->state().kind, SRTKind::connected);
    // The first tick beyond five seconds. A listener goes back to waiting here, where a caller
    // would have failed.
    advance(2 * ms);
    EXPECT_EQ(connection->state(), SRTConnectionState::waiting("The receiver stopped answering"));

    // The listener waits on: the next receiver is served, and its end makes it wait again.
    induce(second);
    conclude(second);
    ASSERT_EQ(connection->state().kind, SRTKind::connected);
    socket->deliver(controlPacket(ControlType::shutdown, 0, ourSocketID), second.address);
    EXPECT_EQ(connection->state(), SRTConnectionState::waiting("The receiver ended the connection"));
}

TEST_F(SRTListenerTest, RefusalsAndBindFailuresAreReported) {
    test::LogCapture log;
    listen("srt://:9000", "correct horse battery");
    EXPECT_TRUE(log.contains("SRT output listening on port 9000 (latency 500 ms, encrypted)"));
    induce(first);
    conclude(first);  // no key material
    // A refusal is no failure: the listener keeps waiting and shows the reason in its state. The
    // caller gets code 1011, SRT's reason for a mismatch of encrypted and unencrypted sides.
    EXPECT_EQ(connection->state(),
              SRTConnectionState::waiting("Refused a receiver: it is unencrypted and a passphrase is set here"));
    EXPECT_EQ(handshakeOf(socket->sentBytes().back())->type, 1011u);
    EXPECT_TRUE(log.contains("SRT output: refused a receiver (it is unencrypted and a passphrase is set here)"));
    connection->shutdown();

    sockets = std::make_shared<test::ScriptedSockets>();
    // Without the port there is nothing to wait on, so this does fail the connection, unlike the
    // refusal above.
    sockets->bindError = SRTListenError::portInUse(9000);
    make("srt://:9000");
    start();
    ASSERT_TRUE(reaches(SRTKind::failed));
    EXPECT_EQ(connection->state().message, SRTListenError::portInUse(9000).message("an SRT input or another app"));
}

// MARK: - Malformed input

TEST_F(SRTConnectionTest, MalformedAndRandomDatagramsLeaveTheConnectionStanding) {
    make("srt://receiver.test:9000");
    connectCaller();
    advance(2 * ms);
    sendAndSettle(transportBytes(7 * 20));
    // Bodies that are cut short or out of place: an ACK of three bytes, a loss range without its
    // end, a handshake one byte below 48, acknowledgements beyond and before what was sent, and
    // datagrams shorter than the 16-byte header.
    const Bytes shortBodies[] = {controlPacket(ControlType::ack, 1, ourSocketID, Bytes{1, 2, 3}),
                                 controlPacket(ControlType::nak, 0, ourSocketID, Bytes{0x80, 0, 0, 1}),
                                 controlPacket(ControlType::handshake, 0, ourSocketID, Bytes(47, 0)),
                                 controlPacket(ControlType::ack, 2, ourSocketID, words({0x7FFFFFFF, 5})),
                                 controlPacket(ControlType::ack, 3, ourSocketID, words({firstSequence - 100})),
                                 Bytes(15, 0xFF), Bytes{0x80, 0x02}};
    for (const Bytes& datagram : shortBodies) deliver(datagram);
    EXPECT_EQ(connection->state().kind, SRTKind::connected);
    // The ACK for 0x7FFFFFFF came with a round trip of 5 µs. As the acknowledgement itself is
    // refused, its round trip must not be taken either.
    EXPECT_EQ(connection->statistics().roundTripMs, std::nullopt);

    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(41);
    for (int i = 0; i < 3000 && connection->state().kind == SRTKind::connected; ++i) {
        Bytes datagram(16 + random() % 80);
        for (uint8_t& b : datagram) b = uint8_t(random());
        // Half of the datagrams get a valid header, or they would mostly be turned away by the
        // socket ID and not reach the code that reads the bodies.
        if (i % 2 == 0) {
            // A control packet for this socket with a random body, of a type that does not
            // end the connection by itself (shutdown and peer error do).
            constexpr uint8_t types[] = {0, 1, 2, 3, 4, 6, 7, 0x7F};
            datagram[0] = 0x80;
            datagram[1] = types[random() % 8];
            // Writes our socket ID in big-endian order into header bytes 12 to 15, the destination
            // field.
            for (int k = 0; k < 4; ++k) datagram[12 + k] = uint8_t(ourSocketID >> (24 - 8 * k));
        }
        deliver(datagram);
        // Ticks now and then so that the timers work on whatever the random packets left behind.
        // Thirty of them make 60 ms, far from the limit on silence.
        if (i % 100 == 0) advance(2 * ms);
    }
    const SRTConnectionState state = connection->state();
    EXPECT_EQ(state.kind, SRTKind::connected) << state.description();
    // Shows that the connection still reads packets correctly after all this, and has not merely
    // stopped listening.
    deliverControl(ControlType::peerError, 9);
    EXPECT_EQ(connection->state(), SRTConnectionState::failed("The receiver reported an error (9)"));
}

TEST_F(SRTListenerTest, RandomDatagramsAtAListenerLeaveItStanding) {
    listen();
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        Bytes datagram(16 + random() % 120);
        for (uint8_t& b : datagram) b = uint8_t(random());
        // Even rounds become handshake packets so that they reach the listener's handshake code;
        // the rest stay random from the first byte.
        if (i % 2 == 0) {
            datagram[0] = 0x80;
            datagram[1] = 0;  // handshakes of random contents
        }
        socket->deliver(datagram, i % 3 == 0 ? first.address : second.address);
    }
    const SRTKind kind = connection->state().kind;
    // Either state is accepted. What must not happen is that random input ends the listener with
    // failed or closed.
    EXPECT_TRUE(kind == SRTKind::waiting || kind == SRTKind::connected);
}

// Message numbers have 26 bits, so the largest is 0x3FFFFFF, or 67,108,863. After it comes 1, and
// 0 is left out.
TEST(SRTConnectionNumbers, MessageNumbersStartAgainAtOneAfterTheirLargestValue) {
    EXPECT_EQ(SRTConnection::messageAfter(1), 2u);
    EXPECT_EQ(SRTConnection::messageAfter(0x3FFFFFE), 0x3FFFFFFu);
    EXPECT_EQ(SRTConnection::messageAfter(0x3FFFFFF), 1u);
}

}  // namespace
}  // namespace velmorant
