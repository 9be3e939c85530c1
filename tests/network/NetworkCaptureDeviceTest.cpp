#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ingest/network/NetworkCaptureDevice.h"
#include "ingest/network/NetworkCaptureProvider.h"
#include "media/MediaPlayer.h"
#include "support/LoopbackHTTPServer.h"
#include "support/NetworkFakes.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::LogCapture;
using test::ManualScheduler;
using test::RecordingDelegate;
using Event = HLSLiveReader::Event;
using Path = NetworkCaptureDevice::Path;

HLSVariant variant(int64_t bandwidth, int64_t height, double rate, std::string url = "") {
    HLSVariant v;
    v.url = url.empty() ? fmt::format("http://example.test/{}p{}.m3u8", height, int(rate)) : std::move(url);
    v.bandwidth = bandwidth;
    v.width = height * 16 / 9;
    v.height = height;
    v.frameRate = rate;
    return v;
}

const std::string mediaPlaylist =
    "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\ns0.ts\n#EXTINF:1.0,\ns1.ts\n#EXTINF:1.0,\ns2.ts\n";

/// A network input on a hand-driven clock, with playlists and measurements given by the test.
/// Its media playlists point at a loopback server that never answers, so the reader opens and
/// stays silent.
struct Harness {
    TestHostClock clock;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    test::LoopbackHTTPServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::string> bodies;
    std::map<std::string, int> fetches;
    bool holdFetches = false;
    int measurements = 0;
    std::optional<double> measuredRate = 100e6;
    bool holdMeasurement = false;
    std::function<void(std::optional<double>)> heldMeasurement;

    std::shared_ptr<NetworkCaptureDevice> device;

    NetworkCaptureEnvironment environment() {
        NetworkCaptureEnvironment env;
        env.clock = &clock;
        env.scheduler = scheduler;
        env.fetch = [this](const std::string& url, std::stop_token) -> NetworkPlaylistAnswer {
            std::unique_lock lock(mutex);
            ++fetches[url];
            changed.notify_all();
            changed.wait(lock, [&] { return !holdFetches; });
            auto found = bodies.find(url);
            if (found == bodies.end()) return {};
            return {found->second, std::nullopt};
        };
        env.measure = [this](const std::string&, std::function<void(std::optional<double>)> done) {
            std::lock_guard lock(mutex);
            ++measurements;
            if (holdMeasurement) heldMeasurement = std::move(done);
            else done(measuredRate);
            return std::shared_ptr<void>();
        };
        env.readerOptions.requestTimeoutSeconds = 600;
        env.playerReadTimeoutSeconds = 0.3;
        return env;
    }
    void make(const std::string& url) {
        device = NetworkCaptureDevice::create(url, environment());
        device->setDelegate(delegate);
    }
    /// A ladder at `master()`: the variants' media playlists are the silent one.
    void ladder(const std::vector<std::tuple<int64_t, int, std::string>>& variants) {
        std::string text = "#EXTM3U\n";
        for (const auto& [bandwidth, height, codecs] : variants) {
            text += fmt::format(
                "#EXT-X-STREAM-INF:BANDWIDTH={},RESOLUTION={}x{},FRAME-RATE=29.970,CODECS=\"{}\"\n{}\n", bandwidth,
                height * 16 / 9, height, codecs, server.url(fmt::format("/silent{}.m3u8", height)));
            server.route(fmt::format("/silent{}.m3u8", height), {200, mediaPlaylist, {}, 0});
            std::lock_guard lock(mutex);
            bodies[server.url(fmt::format("/silent{}.m3u8", height))] = mediaPlaylist;
        }
        std::lock_guard lock(mutex);
        bodies[master()] = text;
    }
    /// The multivariant playlist's address (given by the fake fetch, not the server).
    std::string master() const { return server.url("/live.m3u8"); }
    int fetchCount(const std::string& url) {
        std::lock_guard lock(mutex);
        return fetches[url];
    }
    void start(int width = 1920, int height = 1080) {
        CaptureConfiguration configuration;
        configuration.format.width = width;
        configuration.format.height = height;
        device->start(configuration);
    }
    /// Waits (real time, bounded) until the device has opened a path.
    bool opened(Path path) {
        return test::waitFor([&] { return device->path() == path; });
    }
    ~Harness() {
        if (device) device->stop();
        {
            std::lock_guard lock(mutex);
            holdFetches = false;
        }
        changed.notify_all();
        device.reset();
    }
};

// MARK: - Identity

TEST(NetworkCaptureDevice, DescribesItselfByItsAddress) {
    struct Case {
        std::string url;
        std::string name, model;
        bool hls;
    };
    const std::vector<Case> cases = {
        {"https://cdn.example.com/live/STREAM.M3U8", "cdn.example.com", "HLS", true},
        {"https://cdn.example.com/api/manifest/hls_variant/id/1", "cdn.example.com", "HTTP", true},
        {"http://media.example.org/show.mp4?x=1", "media.example.org", "HTTP", false},
        {"file:///srv/show.m3u8", "Network stream", "HLS", true},
        {"https://manifest.googlevideo.com/api/abc", "manifest.googlevideo.com", "HTTP", true},
        {"https://www.youtube.com/watch?v=abcdefghijk", "YouTube Live", "youtube.com", false},
        {"https://youtu.be/abcdefghijk", "YouTube Live", "youtube.com", false},
    };
    NetworkCaptureEnvironment env;
    env.youTube = std::make_shared<YouTubeLiveResolver>(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto device = NetworkCaptureDevice::create(c.url, env);
        const CaptureDeviceInfo info = device->info();
        EXPECT_EQ(info.id, (CaptureDeviceID{CaptureManufacturer::network, c.url}));
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.modelName, c.model);
        EXPECT_EQ(info.busName, "Network");
        EXPECT_EQ(info.inputs, std::vector<CaptureConnection>{CaptureConnection::virtual_});
        EXPECT_EQ(info.maxAudioChannels, 2);
        EXPECT_TRUE(info.supportsFormatDetection);
        EXPECT_EQ(NetworkCaptureDevice::isHLS(c.url), c.hls);
        EXPECT_TRUE(device->supportedFormats(CaptureConnection::virtual_).empty());
        EXPECT_FALSE(device->isCapturing());
        EXPECT_EQ(device->signalStatus(), SignalStatus::unknown());
    }

    // The service's hosts are settings: its domain names the model, its manifest host means HLS.
    YouTubeServiceConfiguration service;
    service.mainHost = "video.example.net";
    service.manifestHost = "live.example.net";
    env.youTube = std::make_shared<YouTubeLiveResolver>(nullptr, service);
    EXPECT_EQ(NetworkCaptureDevice::create("https://www.video.example.net/watch?v=abcdefghijk", env)->info().modelName,
              "video.example.net");
    EXPECT_TRUE(NetworkCaptureDevice::isHLS("https://LIVE.example.net/api/abc", service.manifestHost));
    EXPECT_FALSE(NetworkCaptureDevice::isHLS("https://manifest.googlevideo.com/api/abc", service.manifestHost));
}

TEST(NetworkCaptureDevice, AnAddressWithoutHostIsLoggedAsNetworkStream) {
    Harness h;
    h.make("file:///nowhere/show.mp4");
    LogCapture log;
    h.start();
    ASSERT_TRUE(h.opened(Path::player));
    EXPECT_TRUE(log.contains("Network source: resolving network stream"));
    EXPECT_TRUE(log.contains("Network source: opening network stream"));
}

TEST(NetworkCaptureProvider, HoldsTheDeviceOfTheConfiguredAddress) {
    NetworkCaptureProvider provider;
    int changes = 0;
    Connection c = provider.connectDevicesDidChange([&] { ++changes; });
    provider.setURL(std::nullopt);  // none and none: nothing
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(provider.devices().empty());

    provider.setURL("http://a.example/x.m3u8");
    ASSERT_EQ(changes, 1);
    auto first = provider.device();
    ASSERT_TRUE(first);
    provider.setURL("http://a.example/x.m3u8");  // the same address: the same device
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(provider.device(), first);

    provider.setURL("http://b.example/y.mp4");
    EXPECT_EQ(changes, 2);
    EXPECT_NE(provider.device(), first);
    EXPECT_EQ(provider.devices().size(), 1u);
    provider.setURL(std::nullopt);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(provider.devices().empty());
    EXPECT_EQ(provider.manufacturer(), CaptureManufacturer::network);
    EXPECT_TRUE(provider.availability().isAvailable());
}

// MARK: - Choice

TEST(NetworkCaptureDevice, ChoosesByMeasurementAndByLimit) {
    const std::vector<HLSVariant> ladder = {variant(6'000'000, 1080, 30), variant(3'000'000, 720, 30),
                                            variant(1'500'000, 480, 30)};
    EXPECT_EQ(NetworkCaptureDevice::choose(ladder, 5e6), ladder[1]);  // 0.9 × 5M = 4.5M
    EXPECT_EQ(NetworkCaptureDevice::choose(ladder, 1e6), ladder[2]);
    EXPECT_EQ(NetworkCaptureDevice::choose(ladder, 20e6), ladder[0]);
    EXPECT_EQ(NetworkCaptureDevice::choose(ladder, std::nullopt), ladder[0]);

    const std::vector<HLSVariant> rates = {variant(8e6, 1080, 30), variant(6e6, 720, 60), variant(3e6, 720, 30),
                                           variant(1e6, 480, 30)};
    struct Case {
        HLSVariant limit;
        size_t expected;
    };
    for (const auto& c : {Case{variant(0, 720, 30), 2}, Case{variant(0, 2160, 60), 0}, Case{variant(0, 360, 30), 3},
                          Case{variant(0, 720, 60), 1}}) {
        SCOPED_TRACE(c.limit.label());
        EXPECT_EQ(NetworkCaptureDevice::limited(rates, c.limit), rates[c.expected]);
    }
}

TEST(NetworkCaptureDevice, AsksTheDecodersWhetherCodecsPlay) {
    EXPECT_TRUE(NetworkCaptureDevice::isPlayable("avc1.64001f,mp4a.40.2"));
    EXPECT_TRUE(NetworkCaptureDevice::isPlayable("avc3.4d401e"));
    EXPECT_TRUE(NetworkCaptureDevice::isPlayable("hvc1.1.6.L93.B0, mp4a.40.2"));
    EXPECT_FALSE(NetworkCaptureDevice::isPlayable("zzz1.1"));
    EXPECT_FALSE(NetworkCaptureDevice::isPlayable("avc1.64001f,unknown"));
    EXPECT_FALSE(NetworkCaptureDevice::isPlayable(""));
}

TEST(NetworkCaptureDevice, PlaysASinglePlayableVariantWithoutMeasuring) {
    Harness h;
    h.ladder({{3'000'000, 720, "avc1.64001f,mp4a.40.2"}, {1'000'000, 480, "zzz1.1"}});
    h.make(h.master());
    h.start();
    ASSERT_TRUE(h.opened(Path::reader));
    EXPECT_EQ(h.measurements, 0);
    ASSERT_TRUE(h.device->playing());
    EXPECT_EQ(h.device->playing()->height, 720);
}

TEST(NetworkCaptureDevice, WarnsWhenTheMeasurementChoosesALowerVariant) {
    Harness h;
    h.ladder({{6'000'000, 1080, "avc1.640028"}, {3'000'000, 720, "avc1.64001f"}, {1'500'000, 480, "avc1.4d401e"}});
    h.measuredRate = 4.2e6;
    h.make(h.master());
    LogCapture log;
    h.start();
    ASSERT_TRUE(h.opened(Path::reader));
    EXPECT_EQ(h.measurements, 1);
    EXPECT_EQ(h.device->playing()->height, 720);
    EXPECT_EQ(h.delegate->warnings(),
              std::vector<std::string>{"127.0.0.1 plays 720p30: this connection brings it at 4.2 Mbit/s, and "
                                       "1080p30 needs 6.7. The next recording checks again."});
    EXPECT_TRUE(log.contains("Network source: measured 4.2 Mbit/s; 720p30 of 1080p30, 720p30, 480p30"));
    EXPECT_TRUE(log.contains("Network source: playing 720p30 (available: 1080p30, 720p30, 480p30)"));
}

TEST(NetworkCaptureDevice, OtherVideoCodecsPlayThroughThePlayer) {
    Harness h;
    h.ladder({{6'000'000, 1080, "hvc1.1.6.L120.90,mp4a.40.2"}});
    h.make(h.master());
    h.start();
    ASSERT_TRUE(h.opened(Path::player));
    EXPECT_EQ(h.device->playing()->height, 1080);
}

TEST(NetworkCaptureDevice, AFailedPlaylistEndsInThePlayer) {
    Harness h;
    h.make(h.server.url("/missing.m3u8"));
    h.start();
    ASSERT_TRUE(h.opened(Path::player));
    EXPECT_FALSE(h.device->playing());
}

// MARK: - Delivery

TEST(NetworkCaptureDevice, TheFirstPictureFixesTheSize) {
    Harness h;
    h.make(h.server.url("/missing.m3u8"));
    h.start();
    ASSERT_TRUE(h.opened(Path::player));
    const uint32_t white = 0xFFFFFFFF, black = 0xFF000000;
    h.device->deliverForTest(test::solidPicture(1280, 720, white), 0, std::nullopt);
    h.device->deliverForTest(test::solidPicture(1920, 1080, white), 0.033, 0.033);
    h.device->deliverForTest(test::solidPicture(960, 720, white), 0.066, std::nullopt);  // 4:3
    h.device->drain();
    const auto frames = h.delegate->frames();
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& f : frames) {
        EXPECT_EQ(f.width, 1280);
        EXPECT_EQ(f.height, 720);
        EXPECT_EQ(f.format, NetworkCaptureDevice::pictureFormat(1280, 720, FrameRate(1, 30)));
    }
    // The same aspect fills the picture; 4:3 into 16:9 gets opaque black bands at the sides.
    EXPECT_EQ(test::pixelAt(*frames[1].picture, 0, 360), white);
    EXPECT_EQ(test::pixelAt(*frames[2].picture, 2, 360), black);
    EXPECT_EQ(test::pixelAt(*frames[2].picture, 640, 360), white);
    EXPECT_EQ(frames[1].mediaTime, 0.033);
    EXPECT_FALSE(frames[0].mediaTime);
    // The first format is announced only by the signal.
    EXPECT_TRUE(h.delegate->detected().empty());
    EXPECT_EQ(h.delegate->signals().back(), SignalStatus::locked(frames[0].format));

    // The next recording takes the size of its own first picture.
    h.device->stop();
    h.start();
    ASSERT_TRUE(h.opened(Path::player));
    h.device->deliverForTest(test::solidPicture(1920, 1080, white), 0, std::nullopt);
    h.device->drain();
    ASSERT_EQ(h.delegate->frames().size(), 4u);
    EXPECT_EQ(h.delegate->frames().back().width, 1920);
    EXPECT_EQ(h.delegate->frames().back().height, 1080);
}

TEST(NetworkCaptureDevice, PlayerPicturesAreReleasedWhenTheyFallDue) {
    // Not on the next pull: each picture leaves at its own time, so the release keeps the
    // pictures' spacing at rates that do not divide the pull's.
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        SCOPED_TRACE(rate.fps());
        Harness h;
        h.server.route("/show.mp4", {200, test::makeMP4(rate, 48000, 1.5), {}});
        h.make(h.server.url("/show.mp4"));
        h.start();
        ASSERT_TRUE(h.opened(Path::player));
        for (int i = 0; i < 120; ++i) h.scheduler->advance(1.0 / 120);
        h.device->drain();
        const auto frames = h.delegate->frames();
        ASSERT_GT(frames.size(), size_t(0.9 * rate.fps()));
        const double firstHost = frames[0].hostTime.seconds(), firstItem = *frames[0].mediaTime;
        for (size_t i = 1; i < frames.size(); ++i) {
            const double late = (frames[i].hostTime.seconds() - firstHost) - (*frames[i].mediaTime - firstItem);
            EXPECT_NEAR(late, 0, 0.001) << "picture " << i;
        }
    }
}

TEST(NetworkCaptureDevice, ALaterChangeOfRateIsAnnouncedAsAFormat) {
    Harness h;
    h.make(h.server.url("/missing.m3u8"));
    h.start();
    ASSERT_TRUE(h.opened(Path::player));
    const auto picture = test::solidPicture(640, 360, 0xFF808080);
    h.device->deliverForTest(picture, 0, std::nullopt, FrameRate(1001, 30000));
    h.device->deliverForTest(picture, 0.033, std::nullopt);
    h.device->deliverForTest(picture, 0.05, std::nullopt, FrameRate(1001, 60000));
    h.device->drain();
    const auto detected = h.delegate->detected();
    ASSERT_EQ(detected.size(), 1u);
    EXPECT_EQ(detected[0], NetworkCaptureDevice::pictureFormat(640, 360, FrameRate(1001, 60000)));
    EXPECT_EQ(h.device->activeFormat(), detected[0]);
    // Stream times are on the picture rate's timescale.
    const auto frames = h.delegate->frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].streamTime, MediaTime::make(990, 30000));
    EXPECT_EQ(frames[1].streamTime.timescale, 30000);
    EXPECT_EQ(frames[2].streamTime, MediaTime::make(3000, 60000));
}

TEST(NetworkCaptureDevice, PictureFormatsFollowTheHeight) {
    struct Case {
        int width, height;
        VideoColorspace space;
    };
    for (const auto& c : {Case{3840, 2160, VideoColorspace::rec2020}, Case{1920, 1080, VideoColorspace::rec709},
                          Case{1280, 720, VideoColorspace::rec709}, Case{2560, 1440, VideoColorspace::rec2020}}) {
        const CaptureFormat f = NetworkCaptureDevice::pictureFormat(c.width, c.height, FrameRate(1001, 60000));
        EXPECT_EQ(f.colorspace, c.space) << c.height;
        EXPECT_EQ(f.pixelFormat, CapturePixelFormat::bgra8);
        EXPECT_EQ(f.scanMode, ScanMode::progressive);
        EXPECT_EQ(f.frameRate, FrameRate(1001, 60000));
    }
}

// MARK: - Sound

TEST(NetworkCaptureDevice, PlayerSoundBecomesClampedStereoAt48kHz) {
    // Mono on both sides; the conversion to integers clamps, and a sample that is not a number
    // is silence rather than full scale.
    const std::vector<float> mono = {0.5f, 1.5f, -1.5f, std::numeric_limits<float>::quiet_NaN(), -0.25f};
    const float* planes[] = {mono.data()};
    NetworkCaptureDevice::PlayerSound sound(48000, nullptr);
    const std::vector<float> stereo = sound.process(planes, 1, int(mono.size()));
    ASSERT_EQ(stereo.size(), 2 * mono.size());
    const CaptureAudioPacket packet = MediaPlayer::stereoPacket(stereo, MediaTime::zero(), MediaTime::zero());
    ASSERT_EQ(packet.frameCount, 5);
    const auto* samples = reinterpret_cast<const int32_t*>(packet.data->data());
    const std::vector<int32_t> expected = {1073741824, 2147483647, -2147483647, 0, -536870912};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(samples[2 * i], expected[i]) << i;
        EXPECT_EQ(samples[2 * i + 1], expected[i]) << i;
    }
}

TEST(NetworkCaptureDevice, PlayerSoundAtOtherRatesIsConvertedTo48kHz) {
    for (const double rate : {44100.0, 32000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        NetworkCaptureDevice::PlayerSound sound(rate, nullptr);
        std::vector<float> left(size_t(rate / 10), 0.25f), right(size_t(rate / 10), -0.25f);
        const float* planes[] = {left.data(), right.data()};
        size_t frames = 0;
        for (int i = 0; i < 10; ++i) frames += sound.process(planes, 2, int(left.size())).size() / 2;
        EXPECT_NEAR(double(frames), 48000.0, 2.0);  // one second of sound is 48,000 frames
    }
}

// MARK: - Stalls and reconnection

TEST(NetworkCaptureDevice, ReportsAStallOncePerOpeningAndReconnects) {
    Harness h;
    h.ladder({{3'000'000, 720, "avc1.64001f"}});
    h.make(h.master());
    LogCapture log;
    h.start();
    ASSERT_TRUE(h.opened(Path::reader));
    auto stalls = [&] {
        int n = 0;
        for (const auto& m : log.messages()) n += m == "Network source stalled";
        return n;
    };
    h.scheduler->advance(19.9);
    EXPECT_EQ(stalls(), 0);
    h.scheduler->advance(0.5);
    EXPECT_EQ(stalls(), 1);
    EXPECT_EQ(h.delegate->signals().back(), SignalStatus::noSignal());
    h.scheduler->advance(4.0);
    EXPECT_EQ(stalls(), 1);
    EXPECT_EQ(h.fetchCount(h.master()), 1);
    h.scheduler->advance(1.0);  // 5 s after the stall
    EXPECT_TRUE(log.contains("Network source: reconnecting"));
    ASSERT_TRUE(test::waitFor([&] { return h.fetchCount(h.master()) == 2; }));
    ASSERT_TRUE(h.opened(Path::reader));

    // After a picture, 4 s without one is a stall.
    h.device->deliverForTest(test::solidPicture(64, 36, 0xFF808080), 0, std::nullopt);
    h.device->drain();
    h.scheduler->advance(3.9);
    EXPECT_EQ(stalls(), 1);
    h.scheduler->advance(0.5);
    EXPECT_EQ(stalls(), 2);
}

TEST(NetworkCaptureDevice, ReaderRestartsReconnectByTheirKind) {
    Harness h;
    h.ladder({{3'000'000, 720, "avc1.64001f"}});
    h.make(h.master());
    h.start();
    ASSERT_TRUE(h.opened(Path::reader));
    const std::string master = h.master();

    // The stream restarted its timestamps: back in half a second.
    h.device->readerEventForTest(Event::restart("the stream restarted", false));
    h.device->drain();
    EXPECT_EQ(h.device->path(), Path::none);
    EXPECT_EQ(h.delegate->signals().back(), SignalStatus::noSignal());
    h.scheduler->advance(0.49);
    EXPECT_EQ(h.fetchCount(master), 1);
    h.scheduler->advance(0.02);
    ASSERT_TRUE(test::waitFor([&] { return h.fetchCount(master) == 2; }));
    ASSERT_TRUE(h.opened(Path::reader));

    // Trouble: five seconds.
    h.device->readerEventForTest(Event::restart("a segment is missing", true));
    h.device->drain();
    h.scheduler->advance(4.9);
    EXPECT_EQ(h.fetchCount(master), 2);
    h.scheduler->advance(0.2);
    ASSERT_TRUE(test::waitFor([&] { return h.fetchCount(master) == 3; }));
    ASSERT_TRUE(h.opened(Path::reader));

    // A stream the reader cannot play goes to the player at once, on the variant's address.
    LogCapture log;
    h.device->readerEventForTest(Event::unsupported("encrypted segments"));
    h.device->drain();
    EXPECT_EQ(h.device->path(), Path::player);
    EXPECT_TRUE(log.contains("Network source: encrypted segments; playing it with the media player"));
}

// MARK: - Stepping down

struct StepDown : Harness {
    /// Starts on the best of three variants and opens its reader.
    void begin(std::optional<double> rate = 100e6) {
        ladder({{6'000'000, 1080, "avc1.640028"}, {3'000'000, 720, "avc1.64001f"}, {1'500'000, 480, "avc1.4d401e"}});
        measuredRate = rate;
        make(master());
        start();
        ASSERT_TRUE(opened(Path::reader));
    }
    /// Trouble from the reader; then the reconnection five seconds later, and `gap` seconds more
    /// of clock time before the next trouble (no timer runs in that gap).
    void trouble(double gap) {
        const int before = fetchCount(master());
        device->readerEventForTest(Event::restart("a segment is missing", true));
        device->drain();
        scheduler->advance(5.0);
        ASSERT_TRUE(test::waitFor([&] { return fetchCount(master()) == before + 1; }));
        ASSERT_TRUE(opened(Path::reader));
        clock.advance(HostTime::fromSeconds(gap - 5.0));
    }
};

TEST(NetworkCaptureDevice, TwoTroublesWithinTwoMinutesStepDown) {
    StepDown h;
    h.begin();
    EXPECT_EQ(h.device->playing()->height, 1080);
    LogCapture log;
    h.trouble(100);
    h.trouble(100);
    ASSERT_TRUE(h.device->qualityLimit());
    EXPECT_EQ(h.device->qualityLimit()->height, 720);
    EXPECT_EQ(h.delegate->warnings(),
              std::vector<std::string>{"127.0.0.1 can't keep up at 1080p30 on this connection, so it now plays "
                                       "720p30. The next recording checks again."});
    EXPECT_TRUE(log.contains("Network source: 1080p30 keeps stalling; stepping down to 720p30"));
    // The reconnection after the second trouble already plays the lower variant.
    EXPECT_EQ(h.device->playing()->height, 720);

    // A new start measures again from the top.
    h.device->stop();
    h.start();
    ASSERT_TRUE(h.opened(Path::reader));
    EXPECT_EQ(h.measurements, 2);
    EXPECT_EQ(h.device->playing()->height, 1080);
}

TEST(NetworkCaptureDevice, TroublesFurtherApartOrOnTheLowestVariantDoNotStepDown) {
    {
        StepDown h;
        h.begin();
        h.trouble(130);
        h.trouble(130);
        EXPECT_EQ(h.device->qualityLimit()->height, 1080);
        EXPECT_TRUE(h.delegate->warnings().empty());
    }
    {
        StepDown h;
        h.begin(1e6);  // the measurement chooses the lowest
        EXPECT_EQ(h.device->playing()->height, 480);
        h.trouble(10);
        h.trouble(10);
        h.trouble(10);
        EXPECT_EQ(h.device->qualityLimit()->height, 480);
        EXPECT_EQ(h.delegate->warnings().size(), 1u);  // the measurement's warning only
    }
    {
        // A new recording forgets the trouble of the last one.
        StepDown h;
        h.begin();
        h.trouble(10);
        h.device->stop();
        h.start();
        ASSERT_TRUE(h.opened(Path::reader));
        h.trouble(10);
        EXPECT_EQ(h.device->qualityLimit()->height, 1080);
        EXPECT_TRUE(h.delegate->warnings().empty());
    }
}

// MARK: - Generations

TEST(NetworkCaptureDevice, LateResultsAfterStopDoNothing) {
    {
        Harness h;
        h.ladder({{3'000'000, 720, "avc1.64001f"}});
        h.make(h.master());
        h.holdFetches = true;
        h.start();
        ASSERT_TRUE(test::waitFor([&] { return h.fetchCount(h.master()) == 1; }));
        h.device->stop();
        {
            std::lock_guard lock(h.mutex);
            h.holdFetches = false;
        }
        h.changed.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        h.device->drain();
        EXPECT_EQ(h.device->path(), Path::none);
        EXPECT_FALSE(h.device->playing());
    }
    {
        Harness h;
        h.ladder({{6'000'000, 1080, "avc1.640028"}, {3'000'000, 720, "avc1.64001f"}});
        h.holdMeasurement = true;
        h.make(h.master());
        h.start();
        ASSERT_TRUE(test::waitFor([&] {
            std::lock_guard lock(h.mutex);
            return bool(h.heldMeasurement);
        }));
        h.device->stop();
        h.heldMeasurement(1e6);
        h.device->drain();
        EXPECT_EQ(h.device->path(), Path::none);
        EXPECT_FALSE(h.device->qualityLimit());
    }
}

TEST(NetworkCaptureDevice, StopFromItsOwnQueueDoesNotWait) {
    Harness h;
    h.make(h.server.url("/missing.m3u8"));
    std::atomic<bool> stopped{false};
    h.delegate->onSignal = [&](const SignalStatus& status) {
        if (status.kind() == SignalStatus::Kind::locked) {
            h.device->stop();  // on the device's queue
            stopped = true;
        }
    };
    h.start();
    ASSERT_TRUE(h.opened(Path::player));
    h.device->deliverForTest(test::solidPicture(64, 36, 0xFF808080), 0, std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return stopped.load(); }));
    EXPECT_FALSE(h.device->isCapturing());
    EXPECT_EQ(h.device->signalStatus(), SignalStatus::unknown());
}

}  // namespace
}  // namespace velmorant
