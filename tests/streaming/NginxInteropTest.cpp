// Publishing to a real server: nginx with its RTMP module on 127.0.0.1, and its stream module
// with TLS in front of it for RTMPS. A short H.264/AAC FLV made by ffmpeg is published tag by
// tag; ffprobe plays the stream back from nginx while it runs, and reads nginx's recording.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "streaming/NWStreamTransport.h"
#include "streaming/RTMPConnection.h"
#include "support/StreamingPeers.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::readText;

namespace fs = std::filesystem;
using Kind = RTMPConnectionState::Kind;
using Clock = std::chrono::steady_clock;

// Use this in the test body itself, before anything touches `server`: FAIL, GTEST_SKIP and the
// failing assertion return from the function they stand in, so from a helper they would leave only
// the helper. With CI set in the environment a missing program is a failure, so such a run cannot
// pass by skipping everything.
#define REQUIRE_PEERS()                                                        \
    if (const auto reason = missingPeer()) {                                   \
        if (std::getenv("CI")) FAIL() << *reason;                              \
        GTEST_SKIP() << *reason << "; scripts/setup installs what is missing"; \
    }                                                                          \
    ASSERT_TRUE(server->running()) << server->errorLog();


class NginxInterop : public ::testing::Test {
protected:
    // Leaves the three pointers null when a program is missing; the tests then stop at
    // REQUIRE_PEERS before using them. The folder comes first because the certificates and the
    // server are given paths inside it.
    static void SetUpTestSuite() {
        if (missingPeer()) return;
        folder = new test::TemporaryFolder();
        certificates = new std::optional<test::TestCertificates>(test::TestCertificates::make(folder->path()));
        server = new test::NginxRTMPServer(folder->path() / "nginx", *certificates);
    }
    // Runs in the reverse order of setup, so the folder outlives the server working in it.
    // Deleting null is harmless when setup returned early, and the pointers are cleared so that a
    // repeated suite starts afresh.
    static void TearDownTestSuite() {
        delete server;
        delete certificates;
        delete folder;
        server = nullptr;
        certificates = nullptr;
        folder = nullptr;
    }

    static std::optional<std::string> missingPeer() {
        if (auto reason = test::NginxRTMPServer::missing()) return reason;
        for (const char* program : {"ffmpeg", "ffprobe", "openssl"})
            if (!test::PeerProcess::find(program)) return std::string(program) + " is missing";
        return std::nullopt;
    }

    // `factory` gives a callable, which is called at once for the one transport this connection
    // uses. The default options add no trusted certificate.
    static std::unique_ptr<RTMPConnection> publisher(NWStreamTransport::Options options = {}) {
        return std::make_unique<RTMPConnection>(NWStreamTransport::factory(std::move(options))());
    }

    // A connection that fails while another state is awaited ends the wait at once instead of
    // after the timeout. The state is then compared again, so that early end gives false and not
    // true.
    static bool reaches(RTMPConnection& connection, Kind kind, int timeoutMs = 10'000) {
        return test::waitFor(
            [&] {
                // One reading serves both comparisons, so a change of state between two calls
                // cannot slip past them.
                const Kind now = connection.state().kind;
                return now == kind || (now == Kind::failed && kind != Kind::failed);
            },
            timeoutMs) &&
               connection.state().kind == kind;
    }

    /// Sends the FLV's tags: metadata first, then audio and video with their timestamps,
    /// paced to the clock when `paced`, all `offset` milliseconds later than the file has them.
    static size_t publish(RTMPConnection& connection, const std::vector<test::FLVTag>& tags, bool paced,
                          uint32_t offset = 0) {
        size_t bytes = 0;
        const auto start = Clock::now();
        for (const test::FLVTag& tag : tags) {
            // Sleeping until a point counted from `start` keeps the time spent sending from adding
            // up. `offset` is left out because each call takes a new `start`: a tag at 500 with
            // offset 2600 goes out after 500 ms but carries 3100.
            if (paced) std::this_thread::sleep_until(start + std::chrono::milliseconds(tag.timestamp));
            bytes += tag.body.size();
            // These are the FLV tag types: 18 is script data, 9 video, 8 audio. Metadata is sent
            // without a timestamp, so `offset` does not touch it.
            if (tag.type == 18) connection.sendMetadata(test::setDataFrame(tag));
            else if (tag.type == 9) connection.sendVideo(tag.body, tag.timestamp + offset);
            else if (tag.type == 8) connection.sendAudio(tag.body, tag.timestamp + offset);
        }
        return bytes;
    }

    /// ffprobe's "key=value" lines about the streams at `input`.
    static std::string probe(const std::string& input, const fs::path& folder, bool countPackets) {
        // The result of `find` is used unchecked, so `missingPeer` must have passed. Every call
        // writes the same probe.out and probe.err in `folder`, so two probes must not overlap
        // there.
        std::vector<std::string> arguments{*test::PeerProcess::find("ffprobe"), "-v", "error"};
        // Counting makes ffprobe read its input to the end, which suits a recording. A live stream
        // is probed without it, so ffprobe can finish while publishing goes on.
        if (countPackets) arguments.push_back("-count_packets");
        for (const char* a : {"-show_entries", "stream=codec_name,width,height,r_frame_rate,nb_read_packets", "-of",
                              "default=noprint_wrappers=1"})
            arguments.push_back(a);
        arguments.push_back(input);
        test::PeerProcess ffprobe(arguments, folder / "probe.out", folder / "probe.err");
        ffprobe.closeInput();
        const auto status = ffprobe.waitForExit(std::chrono::seconds(15));
        // The error text is appended to the result, so a failed run cannot equal an expected text
        // and a failing test shows the cause.
        return readText(folder / "probe.out") + (status == 0 ? "" : "\nffprobe failed: " + readText(folder / "probe.err"));
    }

    // Byte 1 of the body is the packet type, and the size check guards that index. A video body
    // starting 17 01 counts; one starting 17 00 does not.
    static size_t countTags(const std::vector<test::FLVTag>& tags, uint8_t type) {
        // Sequence headers (packet type 0) become codec configuration, not packets.
        return size_t(std::count_if(tags.begin(), tags.end(),
                                    [&](const test::FLVTag& t) { return t.type == type && t.body.size() > 1 && t.body[1] == 1; }));
    }

    static test::TemporaryFolder* folder;
    // Two levels of absence: a null pointer means setup did not run through, an empty optional
    // that the certificates could not be made. The RTMPS tests therefore assert on
    // `*certificates`.
    static std::optional<test::TestCertificates>* certificates;
    static test::NginxRTMPServer* server;
};

test::TemporaryFolder* NginxInterop::folder = nullptr;
std::optional<test::TestCertificates>* NginxInterop::certificates = nullptr;
test::NginxRTMPServer* NginxInterop::server = nullptr;

TEST_F(NginxInterop, PublishesOverRTMPWhileFFprobePlaysItAndNginxRecordsEveryFrame) {
    REQUIRE_PEERS();
    const auto flv = test::makeFLV(folder->path(), "ntsc", 2.5, "30000/1001", 15, "320x180");
    ASSERT_TRUE(flv);
    const auto tags = test::readFLV(*flv);
    ASSERT_TRUE(tags && !tags->empty());

    auto connection = publisher();
    connection->connect("rtmp://127.0.0.1:" + std::to_string(server->rtmpPort()) + "/live", "take-2997");
    ASSERT_TRUE(reaches(*connection, Kind::publishing)) << connection->state().description() << server->errorLog();

    // The player starts while the stream runs. The file is sent again, later in time, until the
    // player has read the stream: a player slow to start on a loaded machine joins a later round.
    const std::string live = "rtmp://127.0.0.1:" + std::to_string(server->rtmpPort()) + "/live/take-2997";
    std::string played;
    std::atomic<bool> playerDone{false};
    // `played` belongs to this thread until the join; only the atomic flag is read meanwhile. No
    // ASSERT may stand between here and the join, since returning with a joinable thread ends the
    // process.
    std::thread player([&] {
        played = probe(live, folder->path(), false);
        playerDone = true;
    });
    // The extra 100 ms puts each round's first tag after the last tag of the round before. With a
    // last timestamp of 2480, the rounds start at 0, 2580 and 5160.
    const uint32_t roundLength = tags->back().timestamp + 100;
    size_t bodyBytes = 0, rounds = 0;
    // At least one round and at most eight are sent. `rounds` is incremented before either
    // condition can end the loop, so afterwards it holds the number sent, which the expected
    // packet counts rely on.
    do bodyBytes += publish(*connection, *tags, true, uint32_t(rounds) * roundLength);
    while (++rounds < 8 && !playerDone);
    player.join();
    EXPECT_NE(played.find("codec_name=h264"), std::string::npos) << played;
    EXPECT_NE(played.find("codec_name=aac"), std::string::npos) << played;
    EXPECT_NE(played.find("width=320"), std::string::npos) << played;

    ASSERT_TRUE(test::waitFor([&] { return connection->pendingBytes() == 0; }, 5000));
    // Chunk headers and commands come on top of the tag bodies, so the total must be larger than
    // they are.
    EXPECT_GT(connection->bytesSent(), bodyBytes);
    EXPECT_EQ(connection->state().kind, Kind::publishing);

    // nginx writes every frame and sound packet sent into its recording as it comes. (Closing
    // sends no command, so a publisher that closes at once may see nginx drop a message it
    // had not handled yet when the connection ended; the recording is read before closing.)
    const fs::path recording = server->recordFolder() / "take-2997.flv";
    std::string recorded;
    // The whole output is compared, so field order matters. Packet counts grow with the rounds: 75
    // video packets sent twice must be recorded as 150. Audio has no frame rate, which ffprobe
    // prints as 0/0.
    const std::string expected = "codec_name=h264\nwidth=320\nheight=180\nr_frame_rate=30000/1001\nnb_read_packets=" +
                                 std::to_string(rounds * countTags(*tags, 9)) +
                                 "\ncodec_name=aac\nr_frame_rate=0/0\nnb_read_packets=" +
                                 std::to_string(rounds * countTags(*tags, 8)) + "\n";
    // The recording may lag behind the socket, so it is probed until it matches; `recorded` keeps
    // the last output for the failure message.
    EXPECT_TRUE(test::waitFor(
        [&] {
            recorded = probe(recording.string(), folder->path(), true);
            return recorded == expected;
        },
        5000))
        << recorded << "\nexpected\n" << expected;
    connection->close();
    ASSERT_TRUE(reaches(*connection, Kind::closed));
    connection.reset();
    // The finished recording still holds them all.
    EXPECT_TRUE(test::waitFor([&] { return probe(recording.string(), folder->path(), true) == expected; }, 5000));
}

TEST_F(NginxInterop, PublishesOverRTMPSWithTheTestAuthorityTrusted) {
    REQUIRE_PEERS();
    ASSERT_TRUE(*certificates);
    const auto flv = test::makeFLV(folder->path(), "sixty", 1.0, "60000/1001", 30, "320x180");
    ASSERT_TRUE(flv);
    const auto tags = test::readFLV(*flv);
    ASSERT_TRUE(tags);

    auto connection = publisher({.additionalTrustedCertificates = {(*certificates)->authority}});
    connection->connect("rtmps://127.0.0.1:" + std::to_string(server->rtmpsPort()) + "/live", "take-5994");
    ASSERT_TRUE(reaches(*connection, Kind::publishing)) << connection->state().description() << server->errorLog();
    // Sent without pacing; the tags keep their own timestamps, so the recorded frame rate does not
    // depend on how fast they go out.
    publish(*connection, *tags, false);
    ASSERT_TRUE(test::waitFor([&] { return connection->pendingBytes() == 0; }, 5000));
    const fs::path recording = server->recordFolder() / "take-5994.flv";
    std::string recorded;
    const std::string expectedVideo = "r_frame_rate=60000/1001\nnb_read_packets=" + std::to_string(countTags(*tags, 9));
    EXPECT_TRUE(test::waitFor(
        [&] {
            recorded = probe(recording.string(), folder->path(), true);
            return recorded.find(expectedVideo) != std::string::npos;
        },
        5000))
        << recorded << "\nexpected " << expectedVideo;
    connection->close();
    ASSERT_TRUE(reaches(*connection, Kind::closed));
}

TEST_F(NginxInterop, RTMPSFailsWithTheTLSErrorForAnotherNameOrAnUntrustedAuthority) {
    REQUIRE_PEERS();
    ASSERT_TRUE(*certificates);
    struct Case {
        const char* name;
        int port;
        bool trustTestAuthority;
        const char* reason;
    };
    // Each row breaks one thing. The first trusts the authority, so only the name check can fail;
    // the second uses the port that the RTMPS test publishes to, but without the authority.
    const Case cases[] = {
        {"certificate for another name", server->otherNamePort(), true, "(IP address mismatch)"},
        {"authority not trusted", server->rtmpsPort(), false, "(unable to get local issuer certificate)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NWStreamTransport::Options options;
        if (c.trustTestAuthority) options.additionalTrustedCertificates = {(*certificates)->authority};
        auto connection = publisher(options);
        connection->connect("rtmps://127.0.0.1:" + std::to_string(c.port) + "/live", "never-sent");
        ASSERT_TRUE(reaches(*connection, Kind::failed));
        EXPECT_EQ(connection->state().text,
                  std::string("TLS handshake failed: certificate verify failed ") + c.reason);
        // No byte of RTMP may count as sent when the certificate is refused.
        EXPECT_EQ(connection->bytesSent(), 0u);
    }
}

}  // namespace
}  // namespace velmorant
