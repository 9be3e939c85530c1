// The publishing connection against a scripted server: URL checks, the handshake, the command
// sequence, protocol control answers, byte accounting, time-outs on a test clock and what
// reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "FakeTransport.h"
#include "ScriptedRTMPServer.h"
#include "SRTTestBytes.h"
#include "streaming/RTMPConnection.h"
#include "streaming/RTMPError.h"
#include "streaming/StreamProblem.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using SRT::test::hex;
using Kind = RTMPConnectionState::Kind;
using Message = RTMPChunkReader::Message;
// The test clock counts in nanoseconds, so the time-outs below read as multiples of this value.
constexpr int64_t second = 1'000'000'000;
// Compared in full with the error's message, with the state of a refused connection and with the
// text classifier, so a new wording has to be made here as well.
const std::string badURLText =
    "Invalid RTMP URL. Use rtmp://host[:port]/app or rtmps://host[:port]/app (the stream key goes in its own field).";

// Parsing either yields host, port, TLS flag, app and a normalised URL, or nothing. The scheme is
// matched without regard to case, a missing port becomes 1935 or, for rtmps, 443, and host and app
// must both be present.
TEST(RTMPConnectionURL, ParsesUsableURLsAndRefusesTheRest) {
    struct Case {
        const char* url;
        std::optional<RTMPURL> parsed;
    };
    const Case cases[] = {
        {"rtmp://ingest/live", RTMPURL{"ingest", 1935, false, "live", "rtmp://ingest:1935/live"}},
        {"RTMPS://ingest/live/sub/", RTMPURL{"ingest", 443, true, "live/sub", "rtmps://ingest:443/live/sub"}},
        {"rtmp://ingest:1936/app/", RTMPURL{"ingest", 1936, false, "app", "rtmp://ingest:1936/app"}},
        {"rtmps://127.0.0.1:65535/a/b/c", RTMPURL{"127.0.0.1", 65535, true, "a/b/c", "rtmps://127.0.0.1:65535/a/b/c"}},
        {"rtmp://ingest", std::nullopt},
        {"rtmp://ingest/", std::nullopt},
        {"srt://ingest:9000/x", std::nullopt},
        {"rtmp://ingest:0/live", std::nullopt},
        {"rtmp://ingest:65536/live", std::nullopt},
        {"ingest/live", std::nullopt},
        {"", std::nullopt},
        {"rtmp:///live", std::nullopt},
    };
    // The URL is printed on failure because one expectation serves the whole table.
    for (const Case& c : cases) EXPECT_EQ(RTMPConnection::parse(c.url), c.parsed) << c.url;
}

// The problem class is worked out from the operator text, not from an error object, so the wording
// of a message is part of its behaviour: changing a prefix can move a failure to another class.
TEST(RTMPErrorTexts, OperatorTextsAndWhereTheProblemLies) {
    // The URL handed in does not come back in the message, which matters because an operator may
    // have put the stream key in it.
    EXPECT_EQ(RTMPError::badURL("rtmp://x/key").message(), badURLText);
    EXPECT_EQ(RTMPError::rejected("NetStream.Publish.BadName").message(),
              "Server rejected the stream: NetStream.Publish.BadName");
    EXPECT_EQ(RTMPError::transport("reset").message(), "Connection error: reset");
    EXPECT_EQ(RTMPError::timeout("handshake").message(), "Timed out waiting for handshake.");
    EXPECT_EQ(RTMPError::handshakeFailed().message(), "RTMP handshake failed.");
    EXPECT_EQ(streamProblemOf("Server rejected the stream: x"), StreamProblem::destination);
    EXPECT_EQ(streamProblemOf(badURLText), StreamProblem::destination);
    EXPECT_EQ(streamProblemOf("RTMP handshake failed."), StreamProblem::destination);
    EXPECT_EQ(streamProblemOf("Encoder stopped"), StreamProblem::encoder);
    EXPECT_EQ(streamProblemOf("connection closed by server"), StreamProblem::network);
    EXPECT_EQ(toString(StreamProblem::destination), "destination");
    EXPECT_EQ(streamProblemFromString("encoder"), StreamProblem::encoder);
}

using RTMPConnectionTest = test::ScriptedRTMPServerTest;
using test::command, test::handshakeReply, test::info, test::onStatus, test::serverMessage;

// Port 0 is refused while parsing, so the failure must come before the transport is used at all:
// no connect, no write, and no cancel of something that was not started.
TEST_F(RTMPConnectionTest, AnUnusableURLFailsWithoutTouchingTheTransport) {
    test::LogCapture log;
    connection->connect("rtmp://ingest:0/live", "key-in-url");
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state(), RTMPConnectionState::failed(badURLText));
    EXPECT_TRUE(transport->connects().empty());
    EXPECT_EQ(transport->writeCount(), 0u);
    EXPECT_EQ(transport->cancels(), 0);
}

// Follows the opening exchange byte by byte: 1,537 bytes out, the server's reply in, then C2, the
// chunk size and the connect command, in that order. The states seen by the listener must come in
// the matching order.
TEST_F(RTMPConnectionTest, HandshakeSendsC0C1ThenAnswersWithC2AndTheConnectSequence) {
    startHandshake();
    EXPECT_EQ(transport->connects(), (std::vector<test::FakeTransport::ConnectCall>{{"ingest", 1935, false}}));
    const Bytes c0c1 = transport->writes()[0];
    // C0 is one version byte and C1 is 1,536 bytes, sent together in one write: 1 + 1,536 = 1,537.
    ASSERT_EQ(c0c1.size(), 1537u);
    EXPECT_EQ(Bytes(c0c1.begin(), c0c1.begin() + 9), hex("03 00000000 00000000"));
    // Random filler of 1,528 bytes holds about six zeros on average (1,528 / 256), so a limit of
    // 100 does not trip by chance, while a block left at zero fails.
    EXPECT_LT(std::count(c0c1.begin() + 9, c0c1.end(), 0), 100) << "the 1,528 bytes after the zeros are random";

    const Bytes reply = handshakeReply();
    completeHandshake();
    const auto writes = transport->writes();
    // The server's reply is S0 (1 byte), S1 (1,536) and S2 (1,536). S1 is therefore bytes 1 to
    // 1,536 of it, which is the range compared here.
    EXPECT_EQ(writes[1], Bytes(reply.begin() + 1, reply.begin() + 1537)) << "C2 echoes S1";
    // A Set Chunk Size message: chunk stream 2, timestamp 0, length 4, type 1, message stream 0,
    // value 0x1000. From here on the client's chunks carry up to 4,096 bytes, which the byte
    // counts of larger media messages depend on.
    EXPECT_EQ(writes[2], hex("02 000000 000004 01 00000000 00001000"));
    const auto commands = clientCommands();
    ASSERT_EQ(commands.size(), 1u);
    // The connect command has transaction number 1, and the server's answer repeats it. The tcUrl
    // is the normalised form with the port, although the URL given had none.
    EXPECT_EQ(commands[0],
              (std::vector<AMF0Value>{AMF0Value::string("connect"), AMF0Value::number(1),
                                      AMF0Value::object({{"app", AMF0Value::string("live")},
                                                         {"type", AMF0Value::string("nonprivate")},
                                                         {"flashVer", AMF0Value::string("FMLE/3.0 (compatible; Velmorant)")},
                                                         {"tcUrl", AMF0Value::string("rtmp://ingest:1935/live")}})}));
    const auto states = seen();
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0].kind, Kind::connecting);
    EXPECT_EQ(states[1].kind, Kind::handshaking);
    EXPECT_EQ(states[2].kind, Kind::connected);
}

// The reply announces version 6 where the client sent 3. The attempt ends with the handshake text,
// and the transport is cancelled so that it does not stay open behind a failed connection.
TEST_F(RTMPConnectionTest, AWrongVersionFailsTheHandshake) {
    startHandshake();
    transport->deliver(handshakeReply(6));
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "RTMP handshake failed.");
    EXPECT_GE(transport->cancels(), 1);
}

TEST_F(RTMPConnectionTest, AServerThatStopsMidHandshakeTimesOutAfterTenSeconds) {
    startHandshake();
    const Bytes reply = handshakeReply();
    // The full reply is 3,073 bytes, so this stops one byte short of the end of S2. A partial
    // reply must neither finish the handshake nor extend its time-out.
    transport->deliver(Bytes(reply.begin(), reply.begin() + 3072));
    clock.advance(9 * second);
    // Nothing answers while the handshake is incomplete, so there is no round trip to wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(connection->state().kind, Kind::handshaking);
    clock.advance(1 * second);
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "Timed out waiting for handshake.");
}

// The transport is left without a ready report, so connect() is called directly here. This wait
// has its own limit of twelve seconds and its own text, apart from the ten seconds of the
// handshake.
TEST_F(RTMPConnectionTest, ATransportThatNeverBecomesReadyTimesOutAfterTwelveSeconds) {
    connection->connect("rtmp://ingest/live", "k");
    // The attempt has to have reached the transport before the clock moves. A deadline set after
    // the jump would lie twelve seconds further on and would not run out.
    ASSERT_TRUE(test::waitFor([&] { return transport->connects().size() == 1; }));
    clock.advance(12 * second);
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "Timed out waiting for connection.");
}

TEST_F(RTMPConnectionTest, BytesAfterS2InTheSameReadAreAppliedAtOnce) {
    startHandshake();
    // The server's window acknowledgement size of 1 follows S2 directly: the connection then
    // acknowledges at once.
    completeHandshake(serverMessage(2, RTMPMessageType::windowAcknowledgementSize, 0, hex("00000001")));
    ASSERT_TRUE(test::waitFor([&] {
        // The first acknowledgement decides. Its value is 0x10 because the window message is 12
        // header bytes plus 4 of payload, 16 in all: the handshake bytes are not part of the
        // count.
        for (const Message& m : clientMessages())
            if (m.type == 3) return m.payload == hex("00000010");
        return false;
    }));
}

// A _result is accepted when its code is the success code or when it has no info object; another
// code rejects even though the command is _result. An _error rejects with its description, or with
// the plain word "error" if it has none.
TEST_F(RTMPConnectionTest, ConnectResultLeadsToCreateStreamUnlessItsCodeRejects) {
    struct Case {
        const char* name;
        std::vector<AMF0Value> result;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {"success code", {AMF0Value::string("_result"), AMF0Value::number(1), AMF0Value::null(),
                          info({{"code", "NetConnection.Connect.Success"}})}, std::nullopt},
        {"no info object", {AMF0Value::string("_result"), AMF0Value::number(1)}, std::nullopt},
        {"other code", {AMF0Value::string("_result"), AMF0Value::number(1), AMF0Value::null(),
                        info({{"code", "NetConnection.Connect.Rejected"}})},
         "Server rejected the stream: NetConnection.Connect.Rejected"},
        {"_error with a description", {AMF0Value::string("_error"), AMF0Value::number(1), AMF0Value::null(),
                                       info({{"description", "Connection failed: application not found"}})},
         "Server rejected the stream: Connection failed: application not found"},
        {"_error without one", {AMF0Value::string("_error"), AMF0Value::number(1)}, "Server rejected the stream: error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_shared<test::FakeTransport>();
        transport = fake;
        // A connection that failed or timed out is finished, so each row gets a fresh transport
        // and connection. The clock is shared and keeps its time from row to row.
        connection = std::make_unique<RTMPConnection>(transport, clock);
        startHandshake();
        completeHandshake();
        transport->deliver(command(c.result));
        if (c.failure) {
            ASSERT_TRUE(reaches(Kind::failed));
            EXPECT_EQ(connection->state().text, *c.failure);
        } else {
            ASSERT_TRUE(sentCommand("createStream"));
            EXPECT_EQ(clientCommands().back(), (std::vector<AMF0Value>{AMF0Value::string("createStream"),
                                                                        AMF0Value::number(2), AMF0Value::null()}));
            // The next time-out is createStream's, ten seconds from now.
            clock.advance(10 * second);
            // Accepted rows end in a failure too. The text shows that the wait for connect's
            // answer was replaced by one for createStream, counted from the moment that command
            // went out.
            ASSERT_TRUE(reaches(Kind::failed));
            EXPECT_EQ(connection->state().text, "Timed out waiting for createStream.");
        }
        connection.reset();
    }
}

// The stream ID arrives as an AMF0 number, a double, and has to become an unsigned 32-bit value.
// Negative numbers, NaN, text, a missing value and 2^32 give stream 1, while 2^32 - 1 is still
// taken as it is.
TEST_F(RTMPConnectionTest, CreateStreamResultChoosesThePublishedStream) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<AMF0Value> id;
        uint32_t expected;
    };
    const Case cases[] = {
        {"1.5", AMF0Value::number(1.5), 1}, {"7", AMF0Value::number(7), 7},
        {"-3", AMF0Value::number(-3), 1},   {"NaN", AMF0Value::number(nan), 1},
        {"text", AMF0Value::string("7"), 1}, {"missing", std::nullopt, 1},
        {"2^32", AMF0Value::number(4294967296.0), 1}, {"2^32 - 1", AMF0Value::number(4294967295.0), 4294967295u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<test::FakeTransport>();
        connection = std::make_unique<RTMPConnection>(transport, clock);
        startHandshake("rtmp://ingest/live", "the-key");
        completeHandshake();
        connectAccepted();
        std::vector<AMF0Value> result{AMF0Value::string("_result"), AMF0Value::number(2), AMF0Value::null()};
        // Without an ID the result ends after the null, so the connection has to cope with a list
        // that is shorter than usual.
        if (c.id) result.push_back(*c.id);
        transport->deliver(command(result));
        ASSERT_TRUE(sentCommand("publish"));
        const auto messages = clientMessages();
        // A reference into the local copy above, which therefore has to live until the last check
        // of this row.
        const Message& publish = messages.back();
        EXPECT_EQ(publish.csid, 5u);
        EXPECT_EQ(publish.streamID, c.expected);
        // Publish uses transaction number 0, as it is answered by onStatus and not by a _result.
        // The closing "live" is RTMP's publishing type; it merely matches the app name in this
        // URL.
        EXPECT_EQ(AMF0::decode(publish.payload),
                  (std::vector<AMF0Value>{AMF0Value::string("publish"), AMF0Value::number(0), AMF0Value::null(),
                                          AMF0Value::string("the-key"), AMF0Value::string("live")}));
        connection.reset();
    }
}

TEST_F(RTMPConnectionTest, PublishStartOnStatusStartsPublishingAndLaterTimeoutsChangeNothing) {
    reachPublishing();
    clock.advance(30 * second);
    // The round trip makes the connection answer a ping after the clock has moved, so a time-out
    // still armed would have shown itself before the state is read.
    roundTrip();
    EXPECT_EQ(connection->state().kind, Kind::publishing);
}

TEST_F(RTMPConnectionTest, OnStatusErrorsRejectAndOtherStatusesChangeNothing) {
    startHandshake();
    completeHandshake();
    connectAccepted();
    createStreamAnswered();
    // Neither message is an error or the start of publishing: one has another status code and the
    // other carries text in place of an object. Both leave the connection waiting.
    transport->deliver(onStatus(info({{"level", "status"}, {"code", "NetStream.Publish.Idle"}})));
    transport->deliver(onStatus(AMF0Value::string("not an object")));
    roundTrip();
    EXPECT_EQ(connection->state().kind, Kind::connected);
    // The publish time-out is still running.
    clock.advance(10 * second);
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "Timed out waiting for publish.");

    // Where an error has a description, that is shown instead of its code. std::pair deduces const
    // char* for both texts, so the two pairs have one type and can share the braced list.
    for (const auto& [information, text] :
         {std::pair{info({{"level", "error"}, {"code", "NetStream.Publish.BadName"}}),
                    "Server rejected the stream: NetStream.Publish.BadName"},
          std::pair{info({{"level", "error"}, {"code", "NetStream.Publish.Denied"}, {"description", "No such app"}}),
                    "Server rejected the stream: No such app"}}) {
        transport = std::make_shared<test::FakeTransport>();
        connection = std::make_unique<RTMPConnection>(transport, clock);
        startHandshake();
        completeHandshake();
        connectAccepted();
        createStreamAnswered();
        transport->deliver(onStatus(information));
        ASSERT_TRUE(reaches(Kind::failed));
        EXPECT_EQ(connection->state().text, text);
    }
}

TEST_F(RTMPConnectionTest, AnswersPingsPeerBandwidthAndChunkSizes) {
    startHandshake();
    completeHandshake();
    // User control event 6 is a ping request. The answer is event 7 with the same four bytes, on
    // chunk stream 2.
    transport->deliver(serverMessage(2, RTMPMessageType::userControl, 0, hex("0006 00001234")));
    ASSERT_TRUE(test::waitFor([&] {
        const auto m = clientMessages();
        return !m.empty() && m.back().type == 4 && m.back().payload == hex("0007 00001234") && m.back().csid == 2;
    }));
    // Other user control events are not answered.
    transport->deliver(serverMessage(2, RTMPMessageType::userControl, 0, hex("0000 00000001")));
    transport->deliver(serverMessage(2, RTMPMessageType::windowAcknowledgementSize, 0, hex("00100000")));
    // Asks for 0x00200000 with limit type 2. The answer expected below holds 0x00100000, the value
    // of the window message sent just before, and not the figure in this request.
    transport->deliver(serverMessage(2, RTMPMessageType::setPeerBandwidth, 0, hex("00200000 02")));
    ASSERT_TRUE(test::waitFor([&] {
        const auto m = clientMessages();
        return !m.empty() && m.back().type == 5 && m.back().payload == hex("00100000");
    }));
    // A chunk size of 0 means one byte a chunk from then on.
    transport->deliver(serverMessage(2, RTMPMessageType::setChunkSize, 0, hex("00000000")));
    // The closing 1 makes the script cut the message into one-byte chunks, as the reader now
    // expects. If the size of 0 were taken literally, the reader could make no progress and the
    // second pong would not come.
    transport->deliver(serverMessage(2, RTMPMessageType::userControl, 0, hex("0006 0000ABCD"), 1));
    ASSERT_TRUE(test::waitFor([&] {
        const auto m = clientMessages();
        return !m.empty() && m.back().payload == hex("0007 0000ABCD");
    }));
    // Two pongs for three user control messages: the event of type 0 went unanswered.
    size_t pongs = 0;
    for (const Message& m : clientMessages()) pongs += m.type == 4;
    EXPECT_EQ(pongs, 2u);
}

TEST_F(RTMPConnectionTest, AcknowledgesEachWindowOfReceivedBytes) {
    startHandshake();
    completeHandshake();
    // 2,499,999 bytes of audio messages the connection ignores: no acknowledgement yet.
    const size_t perMessage = 12 + 99'988;  // one chunk at the server's chunk size
    transport->deliver(serverMessage(2, RTMPMessageType::setChunkSize, 0, hex("00100000")));
    // The count starts with the chunk size message above, 12 bytes of header and 4 of payload. The
    // handshake does not count.
    uint64_t received = 16;
    const auto deliverAudio = [&](size_t payload) {
        // The chunk size passed here equals the one just announced, so a message stays one chunk
        // and costs exactly 12 bytes over its payload.
        transport->deliver(serverMessage(4, RTMPMessageType::audio, 1, Bytes(payload, 0xAF), 0x100000));
        received += 12 + payload;
    };
    while (received + perMessage < 2'500'000) deliverAudio(99'988);
    // The loop stops after 24 messages at 2,400,016 bytes. This last payload is 99,971 bytes and,
    // with its header, brings the total to 2,499,999, one byte below the window.
    deliverAudio(2'500'000 - 1 - received - 12);
    ASSERT_EQ(received, 2'499'999u);
    roundTrip();
    // A ping is 12 header bytes and 6 of payload. The total becomes 2,500,017, and that running
    // total, not the window size, is what the acknowledgement carries.
    received += 18;
    const auto acks = [&] {
        std::vector<Bytes> out;
        for (const Message& m : clientMessages())
            if (m.type == 3) out.push_back(m.payload);
        return out;
    };
    // The round trip's own ping took the count past the window.
    ASSERT_TRUE(test::waitFor([&] { return acks().size() == 1; }));
    const auto expected = bigEndianBytes(uint32_t(received));
    EXPECT_EQ(acks()[0], Bytes(expected.begin(), expected.end()));
}

TEST_F(RTMPConnectionTest, MediaIsSentOnlyWhilePublishingAndCountedUntilItsSendCompletes) {
    startHandshake();
    completeHandshake();
    const size_t before = transport->writeCount();
    connection->sendVideo(Bytes(1000, 0x17), 40);
    connection->sendMetadata(Bytes(10, 2));
    // Media given too early produces nothing that could be waited for. The pong proves that the
    // connection has worked through the calls made before it.
    roundTrip();
    EXPECT_EQ(transport->writeCount(), before + 1) << "only the pong";
    EXPECT_EQ(connection->pendingBytes(), 0);

    connectAccepted();
    createStreamAnswered(AMF0Value::number(3));
    transport->deliver(onStatus(info({{"level", "status"}, {"code", "NetStream.Publish.Start"}})));
    ASSERT_TRUE(reaches(Kind::publishing));
    // Handshake and command bytes are already in this counter, so the check below measures the
    // increase.
    const uint64_t sentBefore = connection->bytesSent();
    transport->holdCompletions(true);
    connection->sendVideo(Bytes(5000, 0x27), 1001);
    connection->sendAudio(Bytes(300, 0xAF), 1002);
    connection->sendMetadata(Bytes(20, 0x02));
    // The video message is longer than one 4,096-byte chunk, so it needs a one-byte continuation
    // header: 5,013 + 312 + 32 = 5,357 bytes. These stay pending because the completions are held
    // back.
    const int64_t expected = (12 + 5000 + 1) + (12 + 300) + (12 + 20);
    ASSERT_TRUE(test::waitFor([&] { return connection->pendingBytes() == expected; }));
    const auto messages = clientMessages();
    ASSERT_GE(messages.size(), 3u);
    const Message& video = messages[messages.size() - 3];
    // The fields are chunk stream, message type, timestamp, message stream and payload. Video,
    // audio and metadata use chunk streams 6, 4 and 5, and metadata goes out with timestamp 0.
    EXPECT_EQ(video, (Message{6, 9, 1001, 3, Bytes(5000, 0x27)}));
    EXPECT_EQ(messages[messages.size() - 2], (Message{4, 8, 1002, 3, Bytes(300, 0xAF)}));
    EXPECT_EQ(messages.back(), (Message{5, 18, 0, 3, Bytes(20, 0x02)}));

    // A send error while publishing still moves the counts, then fails with its text.
    transport->completeHeld(StreamTransportError{"POSIX", 32, "Broken pipe"});
    EXPECT_EQ(connection->pendingBytes(), 0);
    EXPECT_EQ(connection->bytesSent(), sentBefore + uint64_t(expected));
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "Broken pipe");

    // After the failure media is dropped.
    transport->holdCompletions(false);
    const size_t writes = transport->writeCount();
    connection->sendAudio(Bytes(100, 1), 2000);
    connection->close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(transport->writeCount(), writes);
    EXPECT_EQ(connection->state().kind, Kind::failed) << "close keeps a failure";
}

// Before publishing, a failed send does not end the connection; the transport's own report does,
// and supplies the text. The 1,537 handshake bytes still count as sent, because a completion moves
// the counters whether or not it carries an error.
TEST_F(RTMPConnectionTest, SendErrorsBeforePublishingAreLeftToTheTransportState) {
    transport->failSends(StreamTransportError{"POSIX", 104, "Connection reset by peer"});
    startHandshake();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(connection->state().kind, Kind::handshaking);
    EXPECT_EQ(connection->pendingBytes(), 0);
    EXPECT_EQ(connection->bytesSent(), 1537u);
    transport->report(StreamTransportState::failed("Connection reset by peer"));
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "Connection reset by peer");
}

TEST_F(RTMPConnectionTest, ALossNoticedTwiceIsReportedOnce) {
    // A server that goes away fails the pending sends and then the transport: one failure.
    struct Case {
        const char* name;
        bool sendErrorFirst;
    };
    for (const Case c : {Case{"send error, then transport failure", true}, Case{"transport failure, then send error", false}}) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<test::FakeTransport>();
        connection = std::make_unique<RTMPConnection>(transport, clock);
        {
            // The recorded states are cleared before SetUp() runs again, so the count of failures
            // at the end covers this row alone.
            std::lock_guard lock(mutex);
            states.clear();
        }
        SetUp();
        reachPublishing();
        transport->holdCompletions(true);
        connection->sendVideo(Bytes(500, 0x27), 40);
        // A send must be pending before either signal is given, otherwise completeHeld() would
        // have nothing to fail and the row would test one signal instead of two.
        ASSERT_TRUE(test::waitFor([&] { return connection->pendingBytes() > 0; }));
        const StreamTransportError reset{"POSIX", 104, "Connection reset by peer"};
        if (c.sendErrorFirst) {
            transport->completeHeld(reset);
            ASSERT_TRUE(reaches(Kind::failed));
            transport->report(StreamTransportState::failed("connection closed by server"));
        } else {
            transport->report(StreamTransportState::failed("connection closed by server"));
            ASSERT_TRUE(reaches(Kind::failed));
            transport->completeHeld(reset);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto all = seen();
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const RTMPConnectionState& s) { return s.kind == Kind::failed; }), 1);
        // Whichever signal comes first supplies the text; the later one neither replaces it nor
        // produces a second failed state.
        EXPECT_EQ(connection->state().text, c.sendErrorFirst ? "Connection reset by peer" : "connection closed by server");
    }
}

TEST_F(RTMPConnectionTest, CloseAndTransportEnds) {
    reachPublishing();
    connection->close();
    ASSERT_TRUE(reaches(Kind::closed));
    EXPECT_GE(transport->cancels(), 1);
    // A transport failure after closing changes nothing.
    transport->report(StreamTransportState::failed("connection closed by server"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(connection->state().kind, Kind::closed);

    transport = std::make_shared<test::FakeTransport>();
    connection = std::make_unique<RTMPConnection>(transport, clock);
    connection->connect("rtmp://ingest/live", "k");
    ASSERT_TRUE(reaches(Kind::connecting));
    // A cancelled transport leads to closed, not failed, even though close() was not called. The
    // block after this one shows a transport failure between handshake and publishing, which does
    // become failed with the transport's text.
    transport->report(StreamTransportState::cancelled());
    ASSERT_TRUE(reaches(Kind::closed));

    transport = std::make_shared<test::FakeTransport>();
    connection = std::make_unique<RTMPConnection>(transport, clock);
    startHandshake();
    completeHandshake();
    transport->report(StreamTransportState::failed("connection closed by server"));
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "connection closed by server");
}

TEST_F(RTMPConnectionTest, AHostileServerHoldingTooMuchFailsTheConnection) {
    startHandshake();
    completeHandshake(serverMessage(2, RTMPMessageType::setChunkSize, 0, hex("00FFFFFF")));
    // Every chunk opens a message announced as 0xFFFFFF bytes long but brings 65,536, so no
    // message is completed. Sixty-four deliveries make 4 MiB, and the 80 allowed here come to 5
    // MiB; the loop ends early once the connection has failed.
    for (uint32_t csid = 64; csid < 64 + 80 && connection->state().kind != Kind::failed; ++csid) {
        Bytes chunk = RTMPChunkWriter::basicHeader(0, csid);
        const Bytes header = hex("000000 FFFFFF 09 01000000");
        chunk.insert(chunk.end(), header.begin(), header.end());
        chunk.resize(chunk.size() + 65'536, 0x55);
        transport->deliver(chunk);
    }
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_EQ(connection->state().text, "Connection error: the server sent more than 4 MiB of unfinished messages");
}

TEST_F(RTMPConnectionTest, TheStreamKeyNeverReachesTheLogNorTheFailureText) {
    test::LogCapture log;
    const std::string key = "live_8842_SecretKeyValue";
    // The app has a second path part on purpose. The log line shows "live/" and an ellipsis, so
    // "sub" must be missing from the log as well: a key pasted into the URL would stand in that
    // place.
    reachPublishing("rtmps://ingest/live/sub", key);
    // A server that quotes the key back in its failure text.
    transport->deliver(command({AMF0Value::string("_error"), AMF0Value::number(5), AMF0Value::null(),
                                info({{"description", ("Stream " + key + " is already publishing").c_str()}})}));
    ASSERT_TRUE(reaches(Kind::failed));
    // The refusal reaches the operator, the stream's health and the reconnect log line too.
    EXPECT_EQ(connection->state().text, "Server rejected the stream: Stream \u2026 is already publishing");
    // Taken after the failure, so the lines written about the refusal are searched for the key
    // too.
    const auto messages = log.messages();
    EXPECT_TRUE(log.contains("RTMP connecting to rtmps://ingest:443/live/\u2026 (TLS)"));
    EXPECT_TRUE(log.contains("RTMP publish on stream 1 (key hidden)"));
    EXPECT_TRUE(log.contains("RTMP publishing"));
    for (const std::string& message : messages) EXPECT_EQ(message.find(key), std::string::npos) << message;
    for (const std::string& message : messages) EXPECT_EQ(message.find("sub"), std::string::npos) << message;
}

TEST_F(RTMPConnectionTest, ShutdownIsIdempotentAndStopsListening) {
    reachPublishing();
    connection->shutdown();
    connection->shutdown();
    // Counted after the second shutdown. Neither the late transport failure nor the destructor may
    // add a state to it.
    const size_t count = seen().size();
    transport->report(StreamTransportState::failed("late"));
    connection.reset();
    EXPECT_EQ(seen().size(), count);
}

}  // namespace
}  // namespace velmorant
