#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/MainThread.h"
#include "capture/AVSync.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {
struct Movies {
    test::TemporaryFolder dir;
    std::filesystem::path plain = dir.path() / "plain.mov";
    std::filesystem::path withAudio = dir.path() / "audio.mov";
    std::filesystem::path rotated = dir.path() / "rotated.mov";
    Movies() {
        test::writeMovieFixture(plain, {});
        test::MovieFixtureOptions a;
        a.frameDuration = 1001;
        a.frameTimescale = 30000;
        a.frames = 30;
        a.audio = test::MovieFixtureOptions::Audio::pcm;
        test::writeMovieFixture(withAudio, a);
        test::MovieFixtureOptions r;
        r.rotationDegrees = 90;
        test::writeMovieFixture(rotated, r);
    }
};
}  // namespace

TEST(AVSync, TracksFormatsAndDurations) {
    Movies m;
    EXPECT_EQ(AVSync::tracks(m.plain, AVSync::MediaType::video).size(), 1u);
    EXPECT_TRUE(AVSync::tracks(m.plain, AVSync::MediaType::audio).empty());  // no audio: empty, not a failure
    auto audio = AVSync::tracks(m.withAudio, AVSync::MediaType::audio);
    ASSERT_EQ(audio.size(), 1u);
    auto desc = AVSync::formatDescriptions(audio[0]);
    ASSERT_EQ(desc.size(), 1u);
    EXPECT_EQ(desc[0].kind, CodecDescription::Kind::audio);
    EXPECT_EQ(desc[0].sampleRate, 48000);
    EXPECT_EQ(AVSync::duration(m.plain).seconds(), 1.0);
    EXPECT_NEAR(AVSync::duration(m.withAudio).seconds(), 1.001, 0.001);
    EXPECT_EQ(AVSync::videoFrameCount(m.withAudio), 30);
}

TEST(AVSync, VideoInfoCarriesSizeRateAndDisplayTransform) {
    Movies m;
    auto info = AVSync::videoInfo(AVSync::tracks(m.withAudio, AVSync::MediaType::video).at(0));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->naturalWidth, 64);
    EXPECT_EQ(info->naturalHeight, 36);
    EXPECT_NEAR(info->nominalFrameRate, 29.97, 0.01);
    auto turned = AVSync::videoInfo(AVSync::tracks(m.rotated, AVSync::MediaType::video).at(0));
    ASSERT_TRUE(turned);
    // A quarter turn: the transform swaps the axes.
    EXPECT_NEAR(std::fabs(turned->preferredTransform[1]), 1, 1e-6);
    EXPECT_NEAR(std::fabs(turned->preferredTransform[2]), 1, 1e-6);
    EXPECT_NEAR(turned->preferredTransform[0], 0, 1e-6);
}

TEST(AVSync, ImageReturnsThePictureShownAtTheTime) {
    Movies m;
    auto picture = AVSync::image(m.plain, MediaTime::make(10, 25));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 64);
    EXPECT_EQ(picture->format(), PixelFormat::bgra);
    // Frame 10 has luma 16 + 80 = 96: grey, so every channel is near (96-16)*255/219.
    int expected = (96 - 16) * 255 / 219;
    EXPECT_NEAR(picture->data()[100 * 4 + 1], expected, 4);
}

TEST(AVSync, UnreadableFilesGiveTheFallbacksWithoutLogging) {
    test::TemporaryFolder dir;
    auto garbage = dir.path() / "garbage.mov";
    std::ofstream(garbage) << "not a movie at all";
    test::LogCapture log;
    for (auto path : {garbage, dir.path() / "missing.mov"}) {
        EXPECT_TRUE(AVSync::tracks(path, AVSync::MediaType::video).empty());
        EXPECT_TRUE(AVSync::formatDescriptions({path, 0, AVSync::MediaType::video}).empty());
        EXPECT_EQ(AVSync::duration(path), MediaTime::zero());
        EXPECT_FALSE(AVSync::videoInfo({path, 0, AVSync::MediaType::video}).has_value());
        EXPECT_FALSE(AVSync::image(path, MediaTime::zero()));
        EXPECT_FALSE(AVSync::videoFrameCount(path).has_value());
    }
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(AVSync::usesHardware(nullptr));
}

TEST(AVSync, MainThreadCallsWriteOneDebugLineEach) {
    Movies m;
    test::LogCapture log;
    std::thread([&] { AVSync::tracks(m.plain, AVSync::MediaType::video); }).join();
    MainThread::markCurrent();
    auto onMain = AVSync::tracks(m.plain, AVSync::MediaType::video);
    AVSync::duration(m.plain);
    EXPECT_EQ(onMain.size(), 1u);
    MainThread::unmark();
    int lines = 0;
    for (auto& e : log.entries()) lines += e.message == "AVSync.load called on the main thread";
    EXPECT_EQ(lines, 2);
}

// A server that accepts and then says nothing: the read must give up at the deadline.
TEST(AVSync, AStalledSourceGivesTheFallbackAtTheDeadline) {
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/stalled.mov";

    test::LogCapture log;
    AVSync::setTimeout(300'000'000);
    auto started = std::chrono::steady_clock::now();
    auto found = AVSync::tracks(url, AVSync::MediaType::video);
    auto took = std::chrono::steady_clock::now() - started;
    AVSync::setTimeout(0);  // back to the default
    ::close(server);
    EXPECT_TRUE(found.empty());
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_TRUE(log.contains("Reading stalled.mov timed out after 0.3 s"));
    EXPECT_EQ(AVSync::timeout(), 10'000'000'000);
}
