#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "HLSFixtures.h"
#include "ingest/hls/HLSLiveReader.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Event = HLSLiveReader::Event;
using test::LoopbackHTTPServer;

/// A media playlist of segments first ... first + count - 1 named "sN.ts", with `tags` before
/// the segment whose number is the key.
std::string playlist(int64_t first, int count, bool ended, const std::map<int64_t, std::string>& tags = {},
                     const std::string& header = "") {
    std::string text = fmt::format("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:{}\n{}", first, header);
    for (int64_t n = first; n < first + count; ++n) {
        if (const auto t = tags.find(n); t != tags.end()) text += t->second + "\n";
        text += fmt::format("#EXTINF:1.0,\ns{}.ts\n", n);
    }
    if (ended) text += "#EXT-X-ENDLIST\n";
    return text;
}

/// A reader on the loopback server and a hand-driven clock.
struct Harness {
    LoopbackHTTPServer server;
    TestHostClock clock;
    std::shared_ptr<HLSLiveReader> reader;
    test::ReaderLog log;

    void open(const std::string& videoPath, std::optional<std::string> audioPath = std::nullopt,
              HLSLiveReader::Options options = {}) {
        reader = HLSLiveReader::create(server.url(videoPath),
                                       audioPath ? std::optional(server.url(*audioPath)) : std::nullopt, clock,
                                       options);
        log.attach(*reader);
        reader->start();
    }
    ~Harness() {
        if (reader) reader->shutdown();
    }
    void segments(int64_t first, int count, const std::string& body = "not a transport stream") {
        for (int64_t n = first; n < first + count; ++n) server.route(fmt::format("/s{}.ts", n), {200, body, {}});
    }
    /// Drives the clock until an event arrives. Downloads take real time that the clock does not
    /// wait for, so on a busy machine the clock may run well ahead: only real time limits this.
    std::optional<Event> event() {
        test::driveUntil(clock, [&] { return !log.eventsSoFar().empty(); }, 1e6, 0.05);
        const auto events = log.eventsSoFar();
        if (events.empty()) return std::nullopt;
        EXPECT_EQ(events.size(), 1u);
        return events.front();
    }
};

TEST(HLSLiveReaderEvents, AnUnreadableFirstPlaylistIsReportedAtOnce) {
    for (const auto& answer : {LoopbackHTTPServer::Response{404, "", {}},
                               LoopbackHTTPServer::Response{200, "not a playlist", {}},
                               LoopbackHTTPServer::Response{200, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n", {}},
                               LoopbackHTTPServer::Response{200, "#EXTM3U\n#EXTINF:1,\n\xff\xfe.ts\n", {}},
                               LoopbackHTTPServer::Response{200, "#EXTM3U\n" + std::string(2'000'000, '#'), {}}}) {
        SCOPED_TRACE(answer.body.substr(0, 40));
        Harness h;
        h.server.route("/v.m3u8", answer);
        h.open("/v.m3u8", std::nullopt, {.maxPlaylistBytes = 1'000'000});
        // No clock time passes: the event comes without waiting.
        ASSERT_TRUE(test::waitFor([&] { return !h.log.eventsSoFar().empty(); }));
        EXPECT_EQ(h.log.eventsSoFar(), (std::vector<Event>{Event::restart("its playlist could not be read", true)}));
    }
}

TEST(HLSLiveReaderEvents, PlaylistAndSegmentProblems) {
    struct Case {
        const char* name;
        std::string playlist;
        std::map<std::string, LoopbackHTTPServer::Response> routes;
        Event expected;
        std::vector<std::pair<std::string, int>> requests;  // path, expected count
    };
    const auto missing = LoopbackHTTPServer::Response{404, "", {}};
    const auto unavailable = LoopbackHTTPServer::Response{503, "", {}};
    const Case cases[] = {
        {"initialisation section", playlist(0, 3, true, {}, "#EXT-X-MAP:URI=\"init.mp4\"\n"), {},
         Event::unsupported("fragmented MP4 segments"), {{"/s0.ts", 0}}},
        {"encrypted", playlist(0, 3, true, {{1, "#EXT-X-KEY:METHOD=AES-128,URI=\"k\""}}), {},
         Event::unsupported("encrypted segments"), {{"/s0.ts", 0}}},
        {"later discontinuity",
         playlist(0, 3, true, {{0, "#EXT-X-DISCONTINUITY"}, {2, "#EXT-X-DISCONTINUITY"}}), {},
         Event::restart("its timestamps restart", false), {{"/s0.ts", 1}, {"/s1.ts", 1}, {"/s2.ts", 0}}},
        {"missing segment", playlist(0, 3, true), {{"/s1.ts", missing}}, Event::restart("a segment is missing", true),
         {{"/s1.ts", 1}, {"/s2.ts", 0}}},
        {"unavailable segment", playlist(0, 3, false), {{"/s1.ts", unavailable}},
         Event::restart("segments stopped arriving", true), {{"/s0.ts", 1}, {"/s1.ts", 4}, {"/s2.ts", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.segments(0, 3);
        h.server.route("/v.m3u8", {200, c.playlist, {}});
        for (const auto& [path, answer] : c.routes) h.server.route(path, answer);
        h.open("/v.m3u8");
        EXPECT_EQ(h.event(), c.expected);
        for (const auto& [path, count] : c.requests) EXPECT_EQ(h.server.requests(path), count) << path;
    }
}

TEST(HLSLiveReaderEvents, APlaylistThatStopsAnsweringIsGivenThreeSeconds) {
    Harness h;
    h.segments(0, 3);
    h.server.route("/v.m3u8", {200, playlist(0, 3, false), {}});
    h.open("/v.m3u8");
    ASSERT_TRUE(test::waitFor([&] { return h.server.requests("/s2.ts") > 0; }));
    h.server.route("/v.m3u8", {500, "", {}});
    const int64_t before = h.clock.now();
    EXPECT_EQ(h.event(), Event::restart("its playlist stopped answering", true));
    // The reload interval (0.5 s), then four loads of two attempts with three waits of 1 s.
    EXPECT_EQ(h.server.requests("/v.m3u8"), 1 + 4 * 2);
    EXPECT_GE(h.clock.now() - before, HostTime::fromSeconds(3.5));
}

TEST(HLSLiveReaderEvents, AReaderThatFellBehindTheLiveWindow) {
    Harness h;
    h.segments(10, 3);
    h.segments(20, 3);
    h.server.route("/v.m3u8", {200, playlist(10, 3, false), {}});
    h.open("/v.m3u8");
    ASSERT_TRUE(test::waitFor([&] { return h.server.requests("/s12.ts") > 0; }));
    // The window slides past segment 13 before the next reload.
    h.server.route("/v.m3u8", {200, playlist(20, 3, false), {}});
    EXPECT_EQ(h.event(), Event::restart("it fell behind the live stream", true));
    EXPECT_EQ(h.server.requests("/s20.ts"), 0);
}

TEST(HLSLiveReaderEvents, ALiveWindowIsFollowedAsItSlides) {
    Harness h;
    h.segments(120, 10);
    h.server.route("/v.m3u8", {200, playlist(120, 6, false), {}});
    h.open("/v.m3u8");
    ASSERT_TRUE(test::waitFor([&] { return h.server.requests("/s125.ts") > 0; }));
    EXPECT_EQ(h.server.requests("/s122.ts"), 0) << "starts three segments from the live end";
    EXPECT_EQ(h.server.requests("/s123.ts"), 1);
    h.server.route("/v.m3u8", {200, playlist(124, 6, false), {}});
    ASSERT_TRUE(test::driveUntil(h.clock, [&] { return h.server.requests("/s129.ts") > 0; }, 1e6, 0.05));
    EXPECT_EQ(h.server.requests("/s126.ts"), 1);
    EXPECT_TRUE(h.log.eventsSoFar().empty());
}

TEST(HLSLiveReaderEvents, StopDuringADownloadEndsQuietly) {
    Harness h;
    h.segments(0, 1);
    h.server.route("/s1.ts", {200, std::string(100'000, 's'), {}, 100});
    h.server.route("/v.m3u8", {200, playlist(0, 2, true), {}});
    h.open("/v.m3u8");
    ASSERT_TRUE(test::waitFor([&] { return h.server.requests("/s1.ts") > 0; }));
    h.reader->stop();
    h.reader->stop();
    h.reader->shutdown();  // returns at once: the stalled download was cancelled
    EXPECT_TRUE(h.log.eventsSoFar().empty());
    EXPECT_EQ(h.reader->queuedPictures(), 0u);
    EXPECT_EQ(h.reader->queuedSounds(), 0u);
    h.clock.advance(HostTime::fromSeconds(5));
    EXPECT_TRUE(h.log.eventsSoFar().empty());
    EXPECT_EQ(h.server.requests("/s1.ts"), 1);
}

TEST(HLSLiveReaderEvents, SegmentsOfARedirectedPlaylistResolveAgainstTheRequestedURL) {
    Harness h;
    h.server.route("/moved/v.m3u8", {302, "", {{"Location", "/real/v.m3u8"}}});
    h.server.route("/real/v.m3u8", {200, playlist(0, 2, true), {}});
    h.server.route("/moved/s0.ts", {200, "x", {}});
    h.server.route("/moved/s1.ts", {200, "x", {}});
    h.open("/moved/v.m3u8");
    ASSERT_TRUE(test::waitFor([&] { return h.server.requests("/moved/s1.ts") > 0; }));
    EXPECT_EQ(h.server.requests("/real/s0.ts"), 0);
    EXPECT_TRUE(h.log.eventsSoFar().empty());
}

TEST(HLSLiveReaderEvents, HEVCPicturesAreReportedOnce) {
    REQUIRE_FFMPEG();
    const auto files = test::makeHLS({.width = 128, .height = 72, .seconds = 3, .audioRate = 0, .codec = "libx265"});
    Harness h;
    test::serve(h.server, files);
    h.open("/hls/index.m3u8");
    ASSERT_TRUE(test::waitFor([&] { return h.server.requests("/hls/seg002.ts") > 0; }));
    h.reader->shutdown();
    EXPECT_EQ(h.log.eventsSoFar(), (std::vector<Event>{Event::unsupported("HEVC pictures")}));
    EXPECT_EQ(h.log.pictures(), 0u);
}

/// Plays a whole ended stream on the driven clock; answers the picture and sound log.
void playToTheEnd(Harness& h, double seconds, size_t expectedPictures, bool separateSound = false) {
    h.open("/hls/index.m3u8", separateSound ? std::optional<std::string>("/sound/index.m3u8") : std::nullopt);
    test::driveUntil(h.clock, [&] { return h.log.pictures() >= expectedPictures; }, 1e6);
    // The sound after the last picture: the starved clock still reaches 0.1 s past it.
    test::driveUntil(h.clock, [] { return false; }, 0.5);
    h.reader->shutdown();
}

TEST(HLSLiveReaderStream, PlaysGeneratedStreamsWithBFrames) {
    REQUIRE_FFMPEG();
    struct Case {
        FrameRate rate;
        double seconds;
    };
    for (const auto& c : {Case{{1001, 30000}, 10}, Case{{1001, 60000}, 3}}) {
        SCOPED_TRACE(c.rate.timescale);
        const auto files = test::makeHLS({.width = 320, .height = 180, .rate = c.rate, .seconds = c.seconds});
        Harness h;
        test::serve(h.server, files);
        const double fps = double(c.rate.timescale) / c.rate.duration;
        // The last pictures of an ended stream stay inside the decoder (reordering delay).
        const auto expected = size_t(c.seconds * fps) - 3;
        playToTheEnd(h, c.seconds, expected);
        std::lock_guard lock(h.log.mutex);
        const auto& times = h.log.pictureTimes;
        ASSERT_GE(times.size(), expected);
        const int64_t period = int64_t(std::lround(90000.0 / fps));
        for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], period, 1) << i;
        const double soundFrames = double(h.log.soundFloats) / 2;
        EXPECT_NEAR(soundFrames, 48000 * c.seconds, 48000 * c.seconds * 0.01);
        for (const auto& e : h.log.events) ADD_FAILURE() << "event: " << e.text;
    }
}

TEST(HLSLiveReaderStream, PlaysSoundFromASeparateRendition) {
    REQUIRE_FFMPEG();
    // The sound rendition's segments are transport streams that carry pictures too; only their
    // sound is read, and the video segments' own sound is ignored.
    const auto files = test::makeHLS({.width = 160, .height = 90, .rate = {1001, 60000}, .seconds = 3});
    Harness h;
    test::serve(h.server, files);
    test::serve(h.server, files, "/sound/");
    playToTheEnd(h, 3, 3 * 60 - 3, true);
    std::lock_guard lock(h.log.mutex);
    EXPECT_GE(h.log.pictureTimes.size(), 3u * 60 - 3);
    EXPECT_NEAR(double(h.log.soundFloats) / 2, 48000 * 3, 48000 * 3 * 0.01);
    EXPECT_GT(h.server.requests("/sound/seg002.ts"), 0);
    for (size_t i = 1; i < h.log.soundTimes.size(); ++i) EXPECT_GT(h.log.soundTimes[i], h.log.soundTimes[i - 1]);
}

TEST(HLSLiveReaderStream, AnEndedPlaylistIsReadNoFurtherThanTheLookAhead) {
    REQUIRE_FFMPEG();
    const auto files =
        test::makeHLS({.width = 32, .height = 32, .seconds = 600, .bFrames = false, .audioRate = 0, .flat = true});
    Harness h;
    test::serve(h.server, files);
    h.open("/hls/index.m3u8");
    // Target duration 1 s: three seconds of look-ahead, plus the segment read before a check.
    int64_t most = 0;
    const auto track = [&] {
        most = std::max(most, h.reader->queuedAhead(false, h.clock.now()));
        return false;
    };
    // The clock waits in real time for the first picture: a sanitizer build on a loaded machine
    // can take seconds to start, and a clock racing ahead would leave it nothing to play.
    const int64_t start = h.clock.now();
    test::driveUntil(h.clock, [&] { return track() || h.log.pictures() > 0; }, 10, 0.02, 0.02);
    test::driveUntil(h.clock, track, 20 - HostTime::toSeconds(h.clock.now() - start), 0.02);
    EXPECT_LE(most, 4 * 90000 + 3003);
    EXPECT_GT(h.log.pictures(), 0u);
    EXPECT_GT(h.server.requests("/hls/seg008.ts"), 0) << "reading went on as the clock moved";
    EXPECT_EQ(h.server.requests("/hls/seg030.ts"), 0) << "read ahead of the playout clock";
}

}  // namespace
}  // namespace velmorant
