// The network input on a live HLS stream as the ffmpeg command line's HLS muxer writes it,
// served from its folder on 127.0.0.1 while it is written, on a machine with every core busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "PeerProcess.h"
#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureError.h"
#include "ingest/network/NetworkCaptureDevice.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::LoopbackHTTPServer;

/// Keeps the times of what the device delivers, not the pictures.
struct PaceLog final : CaptureDeviceDelegate {
    std::mutex mutex;
    /// Host time and stream time of each picture, seconds.
    std::vector<std::pair<double, double>> pictures;

    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        std::lock_guard lock(mutex);
        pictures.emplace_back(frame.hostTime.seconds(), frame.streamTime.seconds());
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
    size_t count() {
        std::lock_guard lock(mutex);
        return pictures.size();
    }
};

/// How many segments the playlist lists.
int listedSegments(const std::filesystem::path& playlist) {
    const std::string text = test::readText(playlist);
    int count = 0;
    for (size_t at = text.find("#EXTINF"); at != std::string::npos; at = text.find("#EXTINF", at + 1)) ++count;
    return count;
}

TEST(NetworkCaptureLiveHLS, PicturesKeepThePaceOfALiveStreamOnABusyMachine) {
    const auto ffmpeg = test::PeerProcess::find("ffmpeg");
    if (!ffmpeg) {
        if (std::getenv("CI")) FAIL() << "ffmpeg is not installed (scripts/setup)";
        GTEST_SKIP() << "ffmpeg is not installed; run scripts/setup";
    }
    constexpr double segmentSeconds = 2;
#if defined(__SANITIZE_THREAD__)
    // The instrumented build's decoder does not keep real time beside a busy thread per core
    // and can fall out of the live window, so it watches less of the stream.
    constexpr double watchedSeconds = 5;
#else
    constexpr double watchedSeconds = 12;
#endif
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        SCOPED_TRACE(rate.fps());
        test::TemporaryFolder folder;
        const auto dir = folder.path();
        const int gop = int(std::lround(rate.fps() * segmentSeconds));
        // Four seconds of 720p encoded once, then sent live by ffmpeg's HLS muxer on a loop
        // without encoding again, so the peer keeps its pace however busy the machine is.
        const std::string source = (dir / "source.ts").string();
        ASSERT_EQ(std::system(fmt::format("'{}' -nostdin -hide_banner -loglevel error -f lavfi -i "
                                          "testsrc2=size=1280x720:rate={}/{} -f lavfi -i sine=frequency=440:sample_rate=48000 "
                                          "-t 4 -c:v libx264 -preset ultrafast -bf 2 -g {} -keyint_min {} -sc_threshold 0 "
                                          "-pix_fmt yuv420p -c:a aac -ac 2 -f mpegts '{}'",
                                          *ffmpeg, rate.timescale, rate.duration, gop, gop, source)
                                  .c_str()),
                  0);
        test::PeerProcess encoder(
            {*ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", source, "-t",
             "60", "-c", "copy", "-f", "hls", "-hls_time", fmt::format("{}", segmentSeconds), "-hls_list_size", "6",
             "-hls_flags", "delete_segments+temp_file", "-hls_segment_filename", (dir / "seg%05d.ts").string(),
             (dir / "index.m3u8").string()},
            dir / "out.txt", dir / "err.txt");
        ASSERT_TRUE(encoder.started());
        LoopbackHTTPServer server;
        server.serveFolder("/live/", dir);
        // A stream that runs already: the input starts a few segments from its live end.
        ASSERT_TRUE(test::waitFor([&] { return listedSegments(dir / "index.m3u8") >= 3; }, 30'000))
            << test::readText(dir / "err.txt");

        test::BusyCores busy;
        test::LogCapture messages;
        // What the device said of its source: its restarts, and a failure's message.
        const auto sourceMessages = [&] {
            std::vector<std::string> said;
            for (auto& m : messages.messages())
                if (m.rfind("Network source", 0) == 0) said.push_back(std::move(m));
            return said;
        };
        const auto said = [&] { return fmt::format("{}", fmt::join(sourceMessages(), "\n")); };
        auto device = NetworkCaptureDevice::create(server.url("/live/index.m3u8"));
        auto log = std::make_shared<PaceLog>();
        device->setDelegate(log);
        device->start({});
        const auto wanted = size_t(watchedSeconds * rate.fps());
        const bool enough = test::waitFor([&] { return log->count() >= wanted; }, 45'000);
        device->stop();
        ASSERT_TRUE(enough) << log->count() << " pictures\n" << said();

        // Each picture leaves no later after the one before than its stream time says, give or
        // take half a segment: a stream that stops for a second and then bursts fails.
        std::lock_guard lock(log->mutex);
        const auto& pictures = log->pictures;
        double worst = 0;
        size_t at = 0;
        for (size_t i = 1; i < pictures.size(); ++i) {
            const double late = (pictures[i].first - pictures[i - 1].first) - (pictures[i].second - pictures[i - 1].second);
            if (late > worst) {
                worst = late;
                at = i;
            }
        }
#if !defined(__SANITIZE_THREAD__)
        // The ThreadSanitizer run checks the hand-offs and the order only; the plain and ASan
        // runs check the pace.
        EXPECT_LT(worst, segmentSeconds / 2) << worst << " s late at picture " << at << " of " << pictures.size();
#else
        (void)worst;
        (void)at;
#endif
        // Stream time goes on, but for a restart the device announced: a reader that falls out
        // of the live window starts again from the live end, with its time counted afresh.
        const auto announced = sourceMessages();
        const auto restarts = size_t(std::count_if(announced.begin(), announced.end(),
                                                   [](const std::string& m) { return m.ends_with("; starting again"); }));
        size_t backwards = 0;
        for (size_t i = 1; i < pictures.size(); ++i)
            if (pictures[i].second <= pictures[i - 1].second) ++backwards;
        EXPECT_LE(backwards, restarts) << "stream time went back without a restart\n" << said();
    }
}

}  // namespace
}  // namespace velmorant
