// YouTube links as network inputs: live links through the resolver, ordinary videos downloaded
// once into the cache and played on a loop. The resolver and the download are fakes with the
// real ones' contract: a completion at most once, never after cancellation.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/Cancellation.h"
#include "ingest/network/NetworkCaptureDevice.h"
#include "support/LoopbackHTTPServer.h"
#include "support/NetworkFakes.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::ManualScheduler;
using test::RecordingDelegate;
using Path = NetworkCaptureDevice::Path;

// The two constants must name the same video: tests plant and read the cache file as videoID +
// ".mp4" while the device is given only the link, so a mismatch would make the cached copy look
// absent.
const std::string link = "https://www.youtube.com/watch?v=abcDEF12_-x";
const std::string videoID = "abcDEF12_-x";

// Runs a device on a hand-driven clock with fakes for resolving and downloading. The fakes read
// answer, download and holdDownload when they are called, so a test sets these before start() and
// then watches the counters, the delegate and the log. Both fakes capture this, so the harness has
// to outlive the device's use of them.
struct YouTubeHarness {
    TestHostClock clock;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    test::TemporaryFolder folder;
    fs::path cache = folder.path() / "cache";

    std::mutex mutex;
    std::condition_variable changed;
    int resolutions = 0;
    // By default the link resolves as not live, which sends the device down the ordinary video
    // path; a test that wants another outcome replaces this.
    std::function<YouTubeLiveResolver::Result()> answer = [] {
        return YouTubeLiveResolver::Result{std::nullopt, std::make_exception_ptr(YouTubeResolveError::notLive())};
    };
    int downloads = 0;
    bool holdDownload = false;
    // The default throws, so an unplanned download shows up as a failure with this text.
    // AFailedDownloadFailsWithoutRetry relies on the exact wording.
    std::function<fs::path(const fs::path& into)> download = [](const fs::path&) -> fs::path {
        throw std::runtime_error("no download in this test");
    };
    std::vector<std::thread> resolvers;  // guarded by mutex: started on the device's queue
    std::shared_ptr<NetworkCaptureDevice> device;

    void make(const std::string& url = link) {
        NetworkCaptureEnvironment env;
        env.clock = &clock;
        env.scheduler = scheduler;
        env.youTube = std::make_shared<YouTubeLiveResolver>(nullptr);
        env.videoCache = cache;
        env.playerReadTimeoutSeconds = 0.3;
        // Far above the time these tests take, so a reader left waiting on a silent segment does
        // not time out while a test is working with it.
        env.readerOptions.requestTimeoutSeconds = 600;
        env.resolve = [this](std::string, YouTubeLiveResolver::Completion done) {
            auto handle = std::make_shared<YouTubeLiveResolver::Handle>();
            std::lock_guard lock(mutex);
            ++resolutions;
            // The answer is taken with the mutex held, so an answer function must not call
            // resolutionCount() or downloadCount(): the mutex is not recursive and the call would
            // deadlock.
            YouTubeLiveResolver::Result result = answer();
            // The completion runs on its own thread, as an asynchronous answer. The thread holds
            // copies of the handle, the completion and the result, and touches nothing of the
            // harness.
            resolvers.emplace_back([handle, done, result] {
                if (!handle->cancelled()) done(result);
            });
            return handle;
        };
        env.importVideo = [this](const std::string&, const fs::path& into,
                                 const std::function<void(double, const std::string&)>& progress,
                                 std::stop_token stop) -> fs::path {
            std::unique_lock lock(mutex);
            ++downloads;
            changed.notify_all();
            std::stop_callback wake(stop, [&] { changed.notify_all(); });
            // With holdDownload false the predicate is true at once and the import goes straight
            // on; with it true the import stays here.
            changed.wait(lock, [&] { return !holdDownload || stop.stop_requested(); });
            // The wait can end for either reason, so the stop is looked at again. It leaves as a
            // CancellationError, distinct from the runtime_error of a failed download, and the
            // device is expected to report no failure for it.
            if (stop.stop_requested()) throw CancellationError();
            progress(1.0, "done");
            // Still under the mutex, so a download function must not use the harness's counters
            // either. What it returns or throws goes straight to the device.
            return download(into);
        };
        device = NetworkCaptureDevice::create(url, env);
        // Set before start(), so that the delegate sees the reports from the first one on.
        device->setDelegate(delegate);
    }
    void start() { device->start(CaptureConfiguration{}); }
    int resolutionCount() {
        std::lock_guard lock(mutex);
        return resolutions;
    }
    int downloadCount() {
        std::lock_guard lock(mutex);
        return downloads;
    }
    /// Waits for every resolver answer given so far, however slow the machine is to run its
    /// thread, and lets it reach the device.
    void joinResolvers() {
        // The threads are moved out under the mutex and joined without it. A new resolution needs
        // the same mutex to add its thread, so joining while holding it would block the device's
        // queue, and would deadlock if an answer in turn waited for that queue.
        std::vector<std::thread> started;
        {
            std::lock_guard lock(mutex);
            started.swap(resolvers);
        }
        for (auto& t : started) t.join();
    }
    /// Lets the resolver's answers reach the device, then gives it a moment in which nothing
    /// further is expected to happen.
    void settle() {
        // Each round lets queued work ask the resolver, waits for the answer's thread, then lets
        // the device handle what arrived. Repeating it covers answers that lead to further steps.
        // The pauses add up to at least 100 ms, which is also how long a "nothing more happens"
        // check has watched.
        for (int i = 0; i < 5; ++i) {
            device->drain();
            joinResolvers();
            device->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The device goes first, because its callbacks use this harness. The resolver threads must
    // then be joined: destroying a std::thread that is still joinable ends the process.
    ~YouTubeHarness() {
        if (device) device->stop();
        device.reset();
        joinResolvers();
    }
};

TEST(NetworkYouTube, ReadsTheVideoIdentifierOfEveryLinkForm) {
    const YouTubeLiveResolver resolver(nullptr);
    for (const std::string url :
         {"https://youtu.be/abcDEF12_-x", "https://www.youtube.com/watch?feature=share&t=10&v=abcDEF12_-x",
          "https://www.youtube.com/live/abcDEF12_-x?si=x", "https://www.youtube.com/embed/abcDEF12_-x"}) {
        EXPECT_EQ(NetworkCaptureDevice::youTubeVideoID(url, resolver), videoID) << url;
    }
    // An identifier with a foreign character is refused whole, not cut short: "abc.def" gives none
    // rather than "abc". The last link has a valid identifier but the wrong host.
    for (const std::string url : {"https://www.youtube.com/watch?v=abc%20def", "https://www.youtube.com/watch?v=abc.def",
                                  "https://www.youtube.com/watch?v=", "https://www.youtube.com/@channel",
                                  "https://example.com/watch?v=abcDEF12_-x"}) {
        EXPECT_FALSE(NetworkCaptureDevice::youTubeVideoID(url, resolver)) << url;
    }
}

TEST(NetworkYouTube, ResolverErrorsRetryFailOrTakeTheVideoPath) {
    struct Case {
        std::string name;
        std::exception_ptr error;
        std::optional<double> retryAfter;  // none: a failure without retry
    };
    // Three groups: conditions that may pass are tried again after 30 s, connection trouble after
    // 5 s, and refusals that waiting cannot change are final. An exception that is no
    // YouTubeResolveError counts as connection trouble.
    const std::vector<Case> cases = {
        {"upcoming", std::make_exception_ptr(YouTubeResolveError::upcoming(std::nullopt)), 30},
        {"extraction", std::make_exception_ptr(YouTubeResolveError::extractionFailed("odd page")), 30},
        {"bot check", std::make_exception_ptr(YouTubeResolveError::botCheck()), 30},
        {"network", std::make_exception_ptr(YouTubeResolveError::network()), 5},
        {"foreign", std::make_exception_ptr(std::runtime_error("socket closed")), 5},
        {"private", std::make_exception_ptr(YouTubeResolveError::privateVideo()), std::nullopt},
        {"members", std::make_exception_ptr(YouTubeResolveError::membersOnly()), std::nullopt},
        {"needs tool", std::make_exception_ptr(YouTubeResolveError::needsTool()), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YouTubeHarness h;
        h.answer = [&] { return YouTubeLiveResolver::Result{std::nullopt, c.error}; };
        h.make();
        h.start();
        h.settle();
        EXPECT_EQ(h.resolutionCount(), 1);
        EXPECT_EQ(h.delegate->signals().back(), SignalStatus::noSignal());
        if (c.retryAfter) {
            EXPECT_TRUE(h.delegate->failures().empty());
            EXPECT_EQ(h.delegate->warnings().size(), 1u);
            // Brackets the delay from both sides: for 30 s the clock stands at 29.9 s with still
            // one resolution, then at 30.1 s with the second one due.
            h.scheduler->advance(*c.retryAfter - 0.1);
            EXPECT_EQ(h.resolutionCount(), 1);
            h.scheduler->advance(0.2);
            h.settle();
            EXPECT_EQ(h.resolutionCount(), 2);
            // The same text is not told again while no picture came.
            EXPECT_EQ(h.delegate->warnings().size(), 1u);
        } else {
            EXPECT_EQ(h.delegate->failures().size(), 1u);
            EXPECT_TRUE(h.delegate->warnings().empty());
            // Twice the longest retry delay above, so a retry wrongly scheduled would have come
            // due.
            h.scheduler->advance(60);
            h.settle();
            EXPECT_EQ(h.resolutionCount(), 1);
        }
    }
}

TEST(NetworkYouTube, TheManifestGoesToThePlayerWhenTheReaderRefusesIt) {
    // A live link whose manifest is a media playlist: the reader opens it and waits for a
    // segment that never comes.
    test::LoopbackHTTPServer server;
    server.route("/live/index.m3u8", {200, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\ns0.ts\n", {}});
    // The final 0 makes the server stall before the first body byte, so the reader neither plays
    // nor fails by itself.
    server.route("/live/s0.ts", {200, std::string(188 * 8, 'G'), {}, 0});
    // Declared after the server so that it is destroyed first: the device stops while the server
    // it reads from still exists.
    YouTubeHarness h;
    h.answer = [&] { return YouTubeLiveResolver::Result{server.url("/live/index.m3u8"), nullptr}; };
    h.make();
    LogCapture log;
    h.start();
    // The event below speaks for a reader, so the device has to be on the reader path before it is
    // sent.
    ASSERT_TRUE(test::waitFor([&] { return h.device->path() == Path::reader; }));
    h.device->readerEventForTest(HLSLiveReader::Event::unsupported("encrypted segments"));
    h.device->drain();
    // The player takes the manifest the reader had, not the link it came from.
    EXPECT_TRUE(log.contains("Network source: opening 127.0.0.1"));
    EXPECT_FALSE(log.contains("Network source: opening www.youtube.com"));
}

TEST(NetworkYouTube, AVideoWithoutIdentifierCannotBePlayed) {
    YouTubeHarness h;
    h.make("https://www.youtube.com/@somechannel/videos");
    h.start();
    h.settle();
    // The resolver says "not live", the video path finds no identifier to download by, and the
    // device fails before any import starts.
    EXPECT_EQ(h.delegate->failures(), std::vector<std::string>{"Recording could not start: This YouTube link can't be played here."});
    EXPECT_EQ(h.downloadCount(), 0);
}

TEST(NetworkYouTube, ACachedVideoPlaysOnALoopWithRisingTimes) {
    YouTubeHarness h;
    fs::create_directories(h.cache);
    test::writeText(h.cache / (videoID + ".mp4"), test::makeMP4(FrameRate(1001, 30000), 44100, 1.0));
    h.make();
    LogCapture log;
    h.start();
    h.settle();
    ASSERT_EQ(h.device->path(), Path::player);
    EXPECT_TRUE(log.contains("Network source: a YouTube video, playing its downloaded copy on a loop"));
    EXPECT_EQ(h.downloadCount(), 0);
    EXPECT_TRUE(h.delegate->warnings().empty());
    // Three passes and a little more.
    for (int i = 0; i < 3 * 120 + 30; ++i) h.scheduler->advance(1.0 / 120);
    h.device->drain();
    const auto frames = h.delegate->frames();
    // 390 pulls at 120 Hz are 3.25 s, about 97 pictures at 29.97 a second; the lower bound leaves
    // room for pictures decoded late.
    ASSERT_GT(frames.size(), 80u);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_GT(frames[i].streamTime, frames[i - 1].streamTime) << "picture " << i;
    // The file lasts 1 s, so a time above 3 shows that every pass was added to the ones before it.
    // The upper bound, just above the 3.25 s pulled, catches a pass counted twice.
    EXPECT_GT(frames.back().streamTime.seconds(), 3.0);
    EXPECT_LT(frames.back().streamTime.seconds(), 3.4);
    // The sound rises with the pictures.
    const auto packets = h.delegate->packets();
    ASSERT_FALSE(packets.empty());
    for (size_t i = 1; i < packets.size(); ++i) ASSERT_GT(packets[i].streamTime, packets[i - 1].streamTime);
    EXPECT_GT(packets.back().streamTime.seconds(), 2.9);
}

TEST(NetworkYouTube, DownloadsOnceIntoTheCache) {
    const std::string movie = test::makeMP4(FrameRate(1001, 60000), 48000, 0.5);
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        YouTubeHarness h;
        h.download = [&](const fs::path& into) {
            // A file of the final name that turned up meanwhile is replaced.
            if (existing) test::writeText(h.cache / (videoID + ".mp4"), "old");
            test::writeText(into / "video", movie);  // no extension
            return into / "video";
        };
        h.make();
        LogCapture log;
        h.start();
        ASSERT_TRUE(test::waitFor([&] { return h.device->path() == Path::player; }));
        // Equal content shows both that the extensionless download took the final name and that
        // the "old" file did not survive.
        EXPECT_EQ(test::readText(h.cache / (videoID + ".mp4")), movie);
        EXPECT_EQ(h.delegate->warnings(),
                  std::vector<std::string>{"YouTube Live is a YouTube video, not a live stream: it downloads once, "
                                           "then plays on a loop."});
        EXPECT_TRUE(log.contains("Network source: YouTube video 100% downloaded"));
        for (const auto& entry : fs::directory_iterator(h.cache))
            EXPECT_NE(entry.path().filename().string().rfind("incoming-", 0), 0u) << entry.path();
    }
}

TEST(NetworkYouTube, AStopDuringTheDownloadLeavesNothingBehind) {
    YouTubeHarness h;
    h.holdDownload = true;
    h.make();
    h.start();
    // The stop must find the import already running; an earlier one would test a download that
    // never began.
    ASSERT_TRUE(test::waitFor([&] { return h.downloadCount() == 1; }));
    h.device->stop();
    // Polled, because the import ends on its own time after the stop. If the cache folder cannot
    // be opened, the error code leaves the loop empty and that counts as nothing left behind.
    ASSERT_TRUE(test::waitFor([&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(h.cache, error))
            if (entry.path().filename().string().rfind("incoming-", 0) == 0) return false;
        return true;
    }));
    h.settle();
    EXPECT_TRUE(h.delegate->failures().empty());
}

TEST(NetworkYouTube, AFailedDownloadFailsWithoutRetry) {
    YouTubeHarness h;
    h.make();
    LogCapture log;
    h.start();
    ASSERT_TRUE(test::waitFor([&] { return !h.delegate->failures().empty(); }));
    EXPECT_EQ(h.delegate->failures(), std::vector<std::string>{"Recording could not start: no download in this test"});
    EXPECT_TRUE(log.contains("Network source: the YouTube video could not be downloaded: no download in this test"));
    // Longer than the 30 s retry delay, so the unchanged counts show that neither the download nor
    // the resolution is repeated.
    h.scheduler->advance(60);
    h.settle();
    EXPECT_EQ(h.downloadCount(), 1);
    EXPECT_EQ(h.resolutionCount(), 1);
}

TEST(NetworkYouTube, ProgressIsLoggedByQuarters) {
    LogCapture log;
    NetworkCaptureDevice::DownloadProgress progress;
    std::vector<std::thread> reporters;
    // 0.1 reaches no quarter, 0.3 tells 25% and its repeat nothing, 0.6 tells 50%, the step back
    // to 0.2 nothing, 0.99 tells 75% and 1.0 tells 100%.
    for (const double f : {0.1, 0.3, 0.3, 0.6, 0.2, 0.99, 1.0}) progress.report(f);
    // Four threads report the end again at the same time; the exact list below allows no second
    // 100% line.
    for (int t = 0; t < 4; ++t) reporters.emplace_back([&] { progress.report(1.0); });
    for (auto& r : reporters) r.join();
    std::vector<std::string> lines;
    for (const auto& m : log.messages())
        if (m.find("% downloaded") != std::string::npos) lines.push_back(m);
    EXPECT_EQ(lines, (std::vector<std::string>{"Network source: YouTube video 25% downloaded",
                                               "Network source: YouTube video 50% downloaded",
                                               "Network source: YouTube video 75% downloaded",
                                               "Network source: YouTube video 100% downloaded"}));
}

TEST(NetworkYouTube, LoopedSoundIsStampedForward) {
    NetworkCaptureDevice::AudioLoop loop;
    loop.period = 10;
    struct Step {
        double item;
        std::optional<double> stamp;
    };
    // With a period of 10, the fall from 9.98 to 0.02 starts a new pass and gives 10.02. The late
    // 10.0 gets no stamp: counted in the new pass it would be 20, ahead of the 15 that follows.
    // 4.0 after 5.0 is a small step back, not a new pass, and 14 would lie behind 15, so it gets
    // none. 0.5 after 9.0 begins the third pass at 20.5.
    for (const auto& step : {Step{9.98, 9.98}, Step{0.02, 10.02}, Step{10.0, std::nullopt}, Step{5.0, 15.0},
                             Step{4.0, std::nullopt}, Step{9.0, 19.0}, Step{0.5, 20.5}}) {
        const auto got = loop.stamp(step.item);
        ASSERT_EQ(got.has_value(), step.stamp.has_value()) << step.item;
        if (got) {
            EXPECT_NEAR(*got, *step.stamp, 1e-9) << step.item;
        }
    }
}

}  // namespace
}  // namespace velmorant
