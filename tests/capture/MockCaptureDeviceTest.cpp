#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "capture/CaptureError.h"
#include "capture/MockCaptureDevice.h"
#include "capture/MockCaptureProvider.h"
#include "capture/TestPatternGenerator.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

// Records what a device delivers. Pictures are copied on arrival (the device recycles its
// buffers) unless `hold` keeps the device's own buffers, as a slow consumer would.
class RecordingDelegate final : public CaptureDeviceDelegate {
public:
    mutable std::mutex mutex;
    std::vector<CaptureFrame> frames;
    std::vector<CaptureAudioPacket> packets;
    std::vector<std::pair<SignalStatus, std::thread::id>> signals;
    int64_t lostFrames = 0;
    bool hold = false;

    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        std::lock_guard g(mutex);
        CaptureFrame kept = frame;
        if (!hold && frame.pixelBuffer) {
            kept.pixelBuffer = PixelBuffer::create(frame.pixelBuffer->format(), frame.pixelBuffer->width(),
                                                   frame.pixelBuffer->height());
            kept.pixelBuffer->copyFrom(*frame.pixelBuffer);
        }
        frames.push_back(std::move(kept));
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override {
        std::lock_guard g(mutex);
        packets.push_back(packet);
    }
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::lock_guard g(mutex);
        signals.emplace_back(status, std::this_thread::get_id());
    }
    void didLoseFrames(CaptureDevice&, int64_t count) override {
        std::lock_guard g(mutex);
        lostFrames += count;
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}

    size_t frameCount() const {
        std::lock_guard g(mutex);
        return frames.size();
    }
    size_t packetCount() const {
        std::lock_guard g(mutex);
        return packets.size();
    }
    CaptureFrame frame(size_t i) const {
        std::lock_guard g(mutex);
        return frames.at(i);
    }
};

CaptureFormat pattern(int64_t w, int64_t h, FrameRate rate = FrameRate(1, 25),
                      CapturePixelFormat pixels = CapturePixelFormat::yuv422_8bit) {
    return {w, h, rate, ScanMode::progressive, pixels, VideoColorspace::rec709};
}

CaptureConfiguration mockConfiguration(const CaptureFormat& format, int64_t channels = 2) {
    CaptureConfiguration c;
    c.connection = CaptureConnection::virtual_;
    c.format = format;
    c.audioChannels = channels;
    c.audioBitDepth = 32;
    return c;
}

int64_t indexOf(const CaptureFrame& f) { return f.streamTime.value / f.format.frameRate.duration; }

// A device on a hand-driven clock, with a recording delegate.
struct Rig {
    TestHostClock clock;
    MockCaptureDevice device;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    int64_t started = 0;
    FrameRate rate;

    explicit Rig(MockCaptureDevice::Source source = MockCaptureDevice::Source::testPattern(), int variant = 1)
        : device(std::move(source), pattern(64, 36), variant, clock) {
        device.setDelegate(delegate);
    }
    void start(const CaptureConfiguration& c) {
        started = clock.now();
        device.start(c);
        rate = device.activeFormat()->frameRate;
    }
    // Moves the clock to the moment frame n is due.
    void advanceToFrame(int64_t n) {
        __int128 nanos = __int128(n) * rate.duration * 1'000'000'000;
        clock.set(started + int64_t((nanos + rate.timescale - 1) / rate.timescale));
    }
    int64_t at(int64_t n) const {
        __int128 nanos = __int128(n) * rate.duration * 1'000'000'000;
        return started + int64_t((nanos + rate.timescale - 1) / rate.timescale);
    }
    bool waitForFrames(size_t n) { return test::waitFor([&] { return delegate->frameCount() >= n; }); }
    // Runs frames up to `last` one tick each. A tick may still be delivering when this returns;
    // stop() waits for it.
    void runTo(int64_t last) {
        for (int64_t n = int64_t(device.frameCount()); n <= last; ++n) {
            advanceToFrame(n);
            // Generous: the first picture of a sample file waits for its decoder to open, which
            // under a sanitizer on a loaded machine can take seconds.
            ASSERT_TRUE(test::waitFor([&] { return device.frameCount() > n; }, 60000));
        }
    }
};

uint8_t lumaAt(const PixelBuffer& b, int x, int y) { return b.data()[b.stride() * size_t(y) + 2 * size_t(x) + 1]; }

}  // namespace

TEST(MockCaptureDevice, LateTicksCatchUpTwoFramesAtATime) {
    Rig rig;
    rig.start(mockConfiguration(pattern(64, 36)));
    ASSERT_TRUE(rig.waitForFrames(1));  // frame 0 at once
    EXPECT_EQ(rig.delegate->frame(0).hostTime, HostTime::toMediaTime(rig.started));

    rig.advanceToFrame(3);  // one tick finds frames 1, 2 and 3 due
    ASSERT_TRUE(rig.waitForFrames(3));
    rig.advanceToFrame(4);  // the next tick brings frame 3 with its own frame 4
    ASSERT_TRUE(rig.waitForFrames(5));
    rig.device.stop();
    ASSERT_EQ(rig.delegate->frameCount(), 5u);
    const int64_t expectedHost[] = {rig.at(0), rig.at(3), rig.at(3), rig.at(4), rig.at(4)};
    for (size_t i = 0; i < 5; ++i) {
        auto f = rig.delegate->frame(i);
        EXPECT_EQ(indexOf(f), int64_t(i));
        EXPECT_EQ(f.hostTime, HostTime::toMediaTime(expectedHost[i])) << i;
        EXPECT_EQ(f.streamTime, MediaTime::make(int64_t(i), 25));
        EXPECT_EQ(f.duration, MediaTime::make(1, 25));
        EXPECT_TRUE(f.hasValidSignal);
        EXPECT_FALSE(f.hardwareTime);
    }
    EXPECT_EQ(rig.delegate->frame(4).timecode, "00:00:00:04");
}

TEST(MockCaptureDevice, PicturesHeldDownstreamCostFrameSlotsNotMemory) {
    constexpr int64_t pool = int64_t(MockCaptureDevice::allocationThreshold);
    Rig rig;
    rig.delegate->hold = true;
    rig.start(mockConfiguration(pattern(64, 36)));
    ASSERT_TRUE(rig.waitForFrames(1));
    for (int64_t n = 1; n < pool; ++n) {
        rig.advanceToFrame(n);
        ASSERT_TRUE(rig.waitForFrames(size_t(n) + 1));
    }
    for (int64_t n = pool; n <= pool + 1; ++n) {  // the whole pool out: these slots find no buffer
        rig.advanceToFrame(n);
        ASSERT_TRUE(test::waitFor([&] { return rig.device.frameCount() > n; }));
    }
    {
        std::lock_guard g(rig.delegate->mutex);
        EXPECT_EQ(rig.delegate->frames.size(), size_t(pool));
        EXPECT_EQ(rig.delegate->lostFrames, 2);  // told, so the recording lists them missing
        rig.delegate->frames.clear();  // the consumer lets go
        rig.delegate->hold = false;
    }
    rig.advanceToFrame(pool + 2);
    ASSERT_TRUE(rig.waitForFrames(1));
    rig.device.stop();
    EXPECT_EQ(rig.delegate->frameCount(), 1u);
    EXPECT_EQ(indexOf(rig.delegate->frame(0)), pool + 2);
    // The lost slots' sound still went out: the sound runs on unbroken beside the missing pictures.
    std::lock_guard g(rig.delegate->mutex);
    ASSERT_EQ(rig.delegate->packets.size(), size_t(pool + 3));
    for (int64_t n = 0; n < pool + 3; ++n)
        EXPECT_EQ(rig.delegate->packets[size_t(n)].streamTime, MediaTime::make(n, 25)) << n;
}

TEST(MockCaptureDevice, PicturesAndSoundCarryTheirStreamTimeAsMediaTime) {
    // Two frames of one late tick reach the switcher together; their media times still tell
    // which sound each picture belongs to.
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        Rig rig;
        rig.start(mockConfiguration(pattern(64, 36, rate)));
        ASSERT_TRUE(rig.waitForFrames(1));
        rig.advanceToFrame(2);  // frames 1 and 2 in one tick
        ASSERT_TRUE(rig.waitForFrames(3));
        rig.device.stop();
        std::lock_guard g(rig.delegate->mutex);
        ASSERT_EQ(rig.delegate->packets.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const double expected = double(i) * rate.duration / rate.timescale;
            ASSERT_TRUE(rig.delegate->frames[i].mediaTime && rig.delegate->packets[i].mediaTime) << i;
            EXPECT_DOUBLE_EQ(*rig.delegate->frames[i].mediaTime, expected) << i;
            EXPECT_DOUBLE_EQ(*rig.delegate->packets[i].mediaTime, expected) << i;
        }
    }
}

TEST(MockCaptureDevice, AudioPacketsCarryTheSampleFramesOfEachVideoFrame) {
    struct Case {
        FrameRate rate;
        int64_t channels;
        std::vector<int64_t> sizes;  // sample frames per packet; empty: no packets
    };
    for (const Case& c : {Case{FrameRate(1, 25), 2, {1920, 1920, 1920, 1920, 1920}},
                          Case{FrameRate(1001, 30000), 2, {1601, 1602, 1601, 1602, 1602, 1601, 1602, 1601, 1602, 1602}},
                          Case{FrameRate(1, 50), 0, {}}}) {
        Rig rig;
        const int64_t frames = c.sizes.empty() ? 4 : int64_t(c.sizes.size());
        rig.start(mockConfiguration(pattern(64, 36, c.rate), c.channels));
        rig.runTo(frames - 1);
        rig.device.stop();
        std::lock_guard g(rig.delegate->mutex);
        ASSERT_EQ(rig.delegate->packets.size(), c.sizes.size());
        int64_t sum = 0;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const auto& p = rig.delegate->packets[i];
            EXPECT_EQ(p.frameCount, c.sizes[i]) << i;
            EXPECT_EQ(p.data->size(), size_t(p.frameCount) * 2 * 4);
            EXPECT_EQ(p.format, (AudioFormat{48000, 2, 32}));
            EXPECT_EQ(p.streamTime, rig.delegate->frames[i].streamTime);
            EXPECT_EQ(p.hostTime, rig.delegate->frames[i].hostTime);
            sum += p.frameCount;
            if (i % 5 == 4) {
                EXPECT_EQ(sum, int64_t(c.rate.duration) * 48000 * 5 / c.rate.timescale);
                sum = 0;
            }
        }
    }
}

TEST(MockCaptureDevice, PatternFormatsAreTheCommonOnesPlusTenBit1080) {
    auto formats = MockCaptureDevice(MockCaptureDevice::Source::testPattern(), pattern(64, 36)).supportedFormats(CaptureConnection::sdi);
    const auto& common = CaptureFormat::commonFormats();
    ASSERT_EQ(common.size(), 21u);
    ASSERT_EQ(formats.size(), 31u);
    EXPECT_TRUE(std::equal(common.begin(), common.end(), formats.begin()));
    std::vector<CaptureFormat> tenBit;
    for (auto f : common)
        if (f.height == 1080) {
            f.pixelFormat = CapturePixelFormat::yuv422_10bit;
            tenBit.push_back(f);
        }
    EXPECT_TRUE(std::equal(tenBit.begin(), tenBit.end(), formats.begin() + 21));

    test::TemporaryFolder dir;
    auto good = dir.path() / "good.mov";
    test::writeMovieFixture(good, {});
    MockCaptureDevice file(MockCaptureDevice::Source::sampleFile(good), pattern(1920, 1080));
    EXPECT_EQ(file.supportedFormats(CaptureConnection::virtual_),
              std::vector<CaptureFormat>{SampleFileSource(good).format()});
    MockCaptureDevice bad(MockCaptureDevice::Source::sampleFile(dir.path() / "missing.mov"), pattern(1920, 1080));
    EXPECT_EQ(bad.supportedFormats(CaptureConnection::virtual_), formats);
}

TEST(MockCaptureDevice, StartReportsLockAndStopLogsOnlyWhenRunning) {
    test::LogCapture log;
    Rig rig;
    rig.device.stop();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(rig.device.signalStatus(), SignalStatus::unknown());
    EXPECT_FALSE(rig.device.activeFormat());

    const auto format = pattern(64, 36);
    rig.start(mockConfiguration(format));
    EXPECT_TRUE(rig.device.isCapturing());
    EXPECT_EQ(rig.device.signalStatus(), SignalStatus::locked(format));
    {
        std::lock_guard g(rig.delegate->mutex);
        ASSERT_EQ(rig.delegate->signals.size(), 1u);
        EXPECT_EQ(rig.delegate->signals[0].first, SignalStatus::locked(format));
        EXPECT_EQ(rig.delegate->signals[0].second, std::this_thread::get_id());  // on the caller's thread
    }
    rig.device.stop();
    rig.device.stop();
    EXPECT_FALSE(rig.device.isCapturing());
    EXPECT_EQ(rig.device.signalStatus(), SignalStatus::unknown());
    EXPECT_EQ(rig.device.activeFormat(), format);  // kept after the stop
    EXPECT_EQ(rig.delegate->signals.size(), 1u);   // the stop is not reported
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Mock start: Test Pattern Generator 64 \u00d7 36 p25 YCbCr 4:2:2 8-bit",
                                                        "Mock stop: Test Pattern Generator"}));
}

TEST(MockCaptureDevice, RestartBeginsAgainAtFrameZero) {
    Rig rig;
    rig.start(mockConfiguration(pattern(64, 36)));
    rig.runTo(3);
    rig.device.stop();
    {
        std::lock_guard g(rig.delegate->mutex);
        rig.delegate->frames.clear();
    }
    rig.clock.advance(5'000'000'000);
    rig.start(mockConfiguration(pattern(64, 36, FrameRate(1, 50))));
    ASSERT_TRUE(rig.waitForFrames(1));
    rig.device.stop();
    auto first = rig.delegate->frame(0);
    EXPECT_EQ(indexOf(first), 0);
    EXPECT_EQ(first.format.frameRate, FrameRate(1, 50));
    EXPECT_EQ(first.hostTime, HostTime::toMediaTime(rig.started));
}

TEST(MockCaptureDevice, UnusableFormatsFailToStartWithThePoolMessage) {
    Rig rig;
    auto zero = pattern(0, 36);
    try {
        rig.device.start(mockConfiguration(zero));
        FAIL() << "started";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e, CaptureError::startFailed("Could not allocate frame pool for " + zero.description()));
    }
    EXPECT_FALSE(rig.device.isCapturing());
    EXPECT_EQ(rig.device.signalStatus(), SignalStatus::unknown());
}

TEST(MockCaptureDevice, PatternDrawsIntoEveryBufferLayout) {
    // 8-bit in place on recycled buffers: only the changing rows are restored, so the moving
    // block must never leave a trail.
    {
        Rig rig;
        rig.start(mockConfiguration(pattern(256, 180)));
        rig.runTo(20);
        rig.device.stop();
        for (size_t i = 0; i <= 20; ++i) {
            auto f = rig.delegate->frame(i);
            const int x0 = int(4 * i % 248);
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(lumaAt(*f.pixelBuffer, x, 140), x >= x0 && x < x0 + 8 ? 235 : 16) << "frame " << i << " x " << x;
        }
    }
    // 10-bit: v210 words of the white bar, and the second pattern starts with the blue bar.
    for (int variant : {1, 2}) {
        Rig rig(MockCaptureDevice::Source::testPattern(), variant);
        rig.start(mockConfiguration(pattern(256, 180, FrameRate(1, 25), CapturePixelFormat::yuv422_10bit)));
        ASSERT_TRUE(rig.waitForFrames(1));
        rig.device.stop();
        auto f = rig.delegate->frame(0);
        ASSERT_EQ(f.pixelBuffer->format(), PixelFormat::v210);
        uint32_t word;
        std::memcpy(&word, f.pixelBuffer->data(), 4);
        const uint32_t y = variant == 1 ? 180 : 28, cb = variant == 1 ? 128 : 212, cr = variant == 1 ? 128 : 120;
        EXPECT_EQ(word, cb << 2 | (y << 2) << 10 | (cr << 2) << 20);
    }
    // BGRA: the 75 % white bar in RGB.
    {
        Rig rig;
        rig.start(mockConfiguration(pattern(256, 180, FrameRate(1, 25), CapturePixelFormat::bgra8)));
        ASSERT_TRUE(rig.waitForFrames(1));
        rig.device.stop();
        auto f = rig.delegate->frame(0);
        ASSERT_EQ(f.pixelBuffer->format(), PixelFormat::bgra);
        const uint8_t* px = f.pixelBuffer->data();
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], 191, 2);
        EXPECT_EQ(px[3], 255);
    }
}

namespace {
// The luma of pixel x of row y of a picture in any of the pattern's layouts, as 8 bits.
int lumaOf(const PixelBuffer& b, int x, int y) {
    const uint8_t* row = b.data() + b.stride() * size_t(y);
    switch (b.format()) {
        case PixelFormat::uyvy422: return row[2 * size_t(x) + 1];
        case PixelFormat::v210: {
            // Six pixels in four words: Y0 in word 0, Y1 Y2 in word 1, Y3 in word 2, Y4 Y5 in word 3.
            static constexpr int word[6] = {0, 1, 1, 2, 3, 3}, shift[6] = {10, 0, 20, 10, 0, 20};
            uint32_t w;
            std::memcpy(&w, row + 16 * size_t(x / 6) + 4 * size_t(word[x % 6]), 4);
            return int((w >> shift[x % 6]) & 0x3FF) >> 2;
        }
        default: return row[4 * size_t(x) + 1];  // green of BGRA: follows the luma of a grey
    }
}
}  // namespace

TEST(MockCaptureDevice, RecycledPicturesOfEveryLayoutMatchAWholeDrawing) {
    // At 59.94 in each layout, the buffers come back from the delegate and are drawn again: only
    // the changing rows are redrawn, so every other row must stay as the first, whole, picture
    // had it, the moving block must leave no trail, and the text rows must change with the
    // timecode.
    const TestPatternGenerator geometry(pattern(256, 180), false);
    const auto changing = geometry.changingRows();
    const auto isChanging = [&](int y) {
        return std::any_of(changing.begin(), changing.end(), [y](const auto& r) { return y >= r.first && y < r.second; });
    };
    const int blockRow = (changing[1].first + changing[1].second) / 2;
    for (CapturePixelFormat pixels : {CapturePixelFormat::yuv422_8bit, CapturePixelFormat::yuv422_10bit,
                                      CapturePixelFormat::bgra8}) {
        SCOPED_TRACE(toString(pixels));
        Rig rig;
        rig.start(mockConfiguration(pattern(256, 180, FrameRate(1001, 60000), pixels)));
        rig.runTo(40);  // more frames than the pool holds: most pictures are drawn again over old ones
        rig.device.stop();
        const auto first = rig.delegate->frame(0).pixelBuffer;
        const size_t rowBytes = first->rowBytes();
        for (size_t i = 0; i <= 40; ++i) {
            const auto f = rig.delegate->frame(i).pixelBuffer;
            for (int y = 0; y < 180; ++y) {
                if (isChanging(y)) continue;
                ASSERT_EQ(std::memcmp(f->data() + f->stride() * size_t(y), first->data() + first->stride() * size_t(y),
                                      rowBytes),
                          0)
                    << "frame " << i << " row " << y;
            }
            const int x0 = int(4 * i % 248);
            for (int x = 0; x < 256; ++x) {
                const bool inBlock = x >= x0 && x < x0 + 8;
                const int luma = lumaOf(*f, x, blockRow);
                ASSERT_TRUE(inBlock ? luma > 200 : luma < 30) << "frame " << i << " x " << x << " luma " << luma;
            }
        }
        // The timecode's frame digits differ from one frame to the next.
        const auto one = rig.delegate->frame(1).pixelBuffer, two = rig.delegate->frame(2).pixelBuffer;
        bool differs = false;
        for (int y = changing[0].first; y < changing[0].second && !differs; ++y)
            differs = std::memcmp(one->data() + one->stride() * size_t(y), two->data() + two->stride() * size_t(y), rowBytes) != 0;
        EXPECT_TRUE(differs);
    }
}

TEST(MockCaptureDevice, SampleFileDeviceLoopsTheFileUprightWithItsSound) {
    test::TemporaryFolder dir;
    test::MovieFixtureOptions o;
    o.frames = 10;
    o.rotationDegrees = 90;
    o.cornerMark = true;
    o.audio = test::MovieFixtureOptions::Audio::pcm;
    auto path = dir.path() / "portrait.mov";
    test::writeMovieFixture(path, o);
    Rig rig(MockCaptureDevice::Source::sampleFile(path));
    rig.start(mockConfiguration(pattern(1920, 1080), 8));  // the configuration's format is ignored
    EXPECT_EQ(rig.device.activeFormat()->width, 36);
    EXPECT_EQ(rig.device.activeFormat()->height, 64);
    rig.runTo(12);
    rig.device.stop();
    for (size_t i = 0; i <= 12; ++i) {
        auto f = rig.delegate->frame(i);
        ASSERT_EQ(f.pixelBuffer->width(), 36);
        EXPECT_NEAR(lumaAt(*f.pixelBuffer, 20, 40), 16 + 8 * (i % 10), 2) << i;
        EXPECT_NEAR(lumaAt(*f.pixelBuffer, 33, 2), 235, 3) << i;  // the mark, turned to the top right
    }
    std::lock_guard g(rig.delegate->mutex);
    ASSERT_EQ(rig.delegate->packets.size(), 13u);
    EXPECT_EQ(rig.delegate->packets[0].format, (AudioFormat{48000, 2, 32}));
    EXPECT_EQ(rig.delegate->packets[0].frameCount, 1920);
}

TEST(MockCaptureDevice, FileWithoutSoundSendsNoPackets) {
    test::TemporaryFolder dir;
    auto path = dir.path() / "silent.mov";
    test::writeMovieFixture(path, {});
    Rig rig(MockCaptureDevice::Source::sampleFile(path));
    rig.start(mockConfiguration(pattern(64, 36), 2));
    rig.runTo(3);
    rig.device.stop();
    EXPECT_EQ(rig.delegate->frameCount(), 4u);
    EXPECT_EQ(rig.delegate->packetCount(), 0u);
}

TEST(MockCaptureDevice, AFileThatBecameUnreadableFailsTheStartAfterStoppingTheRun) {
    test::TemporaryFolder dir;
    auto path = dir.path() / "sample.mov";
    test::writeMovieFixture(path, {});
    Rig rig(MockCaptureDevice::Source::sampleFile(path));
    rig.start(mockConfiguration(pattern(64, 36)));
    ASSERT_TRUE(rig.device.isCapturing());

    test::MovieFixtureOptions soundOnly;
    soundOnly.frames = 0;
    soundOnly.audio = test::MovieFixtureOptions::Audio::pcm;
    test::writeMovieFixture(path, soundOnly);
    test::LogCapture log;
    try {
        rig.device.start(mockConfiguration(pattern(64, 36)));
        FAIL() << "started";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e, CaptureError::unsupportedFormat("No video track in sample.mov"));
    }
    EXPECT_FALSE(rig.device.isCapturing());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Mock stop: Sample Video File"});
}

TEST(MockCaptureDevice, RunsOnTheRealClock) {
    MockCaptureDevice device(MockCaptureDevice::Source::testPattern(), pattern(64, 36));
    auto delegate = std::make_shared<RecordingDelegate>();
    device.setDelegate(delegate);
    device.start(mockConfiguration(pattern(64, 36, FrameRate(1, 100))));
    ASSERT_TRUE(test::waitFor([&] { return delegate->frameCount() >= 5; }));
    device.stop();
    for (size_t i = 0; i < delegate->frameCount(); ++i) EXPECT_EQ(indexOf(delegate->frame(i)), int64_t(i));
}

TEST(MockCaptureProvider, ListsTwoPatternsAndTheFileDevice) {
    test::TemporaryFolder dir;
    MockCaptureProvider provider(pattern(1920, 1080), dir.path() / "a.mov");
    EXPECT_EQ(provider.manufacturer(), CaptureManufacturer::mock);
    EXPECT_TRUE(provider.availability().isAvailable());
    auto devices = provider.devices();
    ASSERT_EQ(devices.size(), 3u);
    struct Expect { const char* id; const char* name; bool detection; };
    const Expect expected[] = {{"test-pattern", "Test Pattern Generator", false},
                               {"test-pattern-2", "Test Pattern 2", false},
                               {"sample-file", "Sample Video File", true}};
    for (size_t i = 0; i < 3; ++i) {
        auto info = devices[i]->info();
        EXPECT_EQ(info.id, (CaptureDeviceID{CaptureManufacturer::mock, expected[i].id}));
        EXPECT_EQ(info.name, expected[i].name);
        EXPECT_EQ(info.supportsFormatDetection, expected[i].detection);
        EXPECT_EQ(info.busName, "Software");
        EXPECT_EQ(info.inputs, std::vector<CaptureConnection>{CaptureConnection::virtual_});
        EXPECT_EQ(info.maxAudioChannels, 16);
    }
    EXPECT_EQ(devices[0]->info().modelName, "Signal Generator");
    EXPECT_EQ(provider.secondPatternDevice()->variant(), 2);
    EXPECT_EQ(provider.patternDevice()->defaultFormat(), pattern(1920, 1080));
    EXPECT_EQ(MockCaptureProvider(pattern(64, 36)).devices().size(), 2u);
}

TEST(MockCaptureProvider, ReplacingTheSampleFileReportsOnlyRealChanges) {
    test::TemporaryFolder dir;
    auto first = dir.path() / "first.mov", second = dir.path() / "second.mov";
    test::writeMovieFixture(first, {});
    MockCaptureProvider provider(pattern(64, 36));
    int changes = 0;
    auto listening = provider.connectDevicesDidChange([&] { ++changes; });

    provider.setSampleFile(std::nullopt, pattern(64, 36));  // nothing to remove, still reported
    EXPECT_EQ(changes, 1);
    provider.setSampleFile(first, pattern(64, 36));
    EXPECT_EQ(changes, 2);
    auto device = provider.fileDevice();
    ASSERT_TRUE(device);
    device->start(mockConfiguration(pattern(64, 36)));

    provider.setSampleFile(first, pattern(1920, 1080));  // the same file: nothing happens
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(provider.fileDevice(), device);
    EXPECT_TRUE(device->isCapturing());

    provider.setSampleFile(second, pattern(1920, 1080));
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(device->isCapturing());  // the replaced device was stopped
    EXPECT_EQ(provider.fileDevice()->source(), MockCaptureDevice::Source::sampleFile(second));
    EXPECT_EQ(provider.fileDevice()->defaultFormat(), pattern(1920, 1080));

    provider.setSampleFile(std::nullopt, pattern(64, 36));
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(provider.fileDevice());
    EXPECT_EQ(provider.devices().size(), 2u);
}
