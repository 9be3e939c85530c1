// Turning received records into capture pictures and sound, including records no runtime
// should send.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/Int32Samples.h"
#include "devices/ndi/NDIReceiveRun.h"
#include "ndi/support/NDITestSupport.h"

namespace velmorant {
namespace {

using test::second;
constexpr uint32_t runUYVY = ndiFourCC('U', 'Y', 'V', 'Y');
constexpr uint32_t runBGRX = ndiFourCC('B', 'G', 'R', 'X');
constexpr uint32_t BGRA = ndiFourCC('B', 'G', 'R', 'A');
constexpr int64_t undefined = std::numeric_limits<int64_t>::max();

TEST(NDIReceiveRun, PicturesGiveTheirFormat) {
    struct Case {
        int32_t width, height;
        uint32_t fourCC;
        int32_t n, d;
        CapturePixelFormat pixelFormat;
        FrameRate rate;
        VideoColorspace colorspace;
    };
    const Case cases[] = {
        {1920, 1080, runUYVY, 30000, 1001, CapturePixelFormat::yuv422_8bit, FrameRate(1001, 30000), VideoColorspace::rec709},
        {3840, 2160, runBGRX, 50, 1, CapturePixelFormat::bgra8, FrameRate(1, 50), VideoColorspace::rec2020},
        {1280, 720, BGRA, 60000, 1001, CapturePixelFormat::bgra8, FrameRate(1001, 60000), VideoColorspace::rec709},
        {720, 576, runUYVY, 25, 1, CapturePixelFormat::yuv422_8bit, FrameRate(1, 25), VideoColorspace::rec601},
        {640, 360, runUYVY, 0, 0, CapturePixelFormat::yuv422_8bit, FrameRate(1001, 30000), VideoColorspace::rec601},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TestHostClock clock;
        NDIReceiveRun run(clock);
        auto f = test::videoFixture(c.width, c.height, c.fourCC, c.n, c.d, 0);
        const auto frame = run.picture(f.video);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->format.pixelFormat, c.pixelFormat);
        EXPECT_EQ(frame->format.frameRate, c.rate);
        EXPECT_EQ(frame->format.colorspace, c.colorspace);
        EXPECT_EQ(frame->format.scanMode, ScanMode::progressive);
        EXPECT_EQ(frame->format.width, c.width);
        EXPECT_EQ(frame->duration, c.rate.frameDurationTime());
        EXPECT_EQ(frame->pixelBuffer->format(), pixelBufferFormat(c.pixelFormat));
        EXPECT_EQ(frame->hostTime, HostTime::toMediaTime(clock.now()));
    }
}

TEST(NDIReceiveRun, RowsAreCopiedWithTheSourcesLineStep) {
    NDIReceiveRun run;
    // 4 × 3 UYVY with 4 bytes of padding per line: each row holds its row number.
    VVNDIVideo video{};
    video.width = 4;
    video.height = 3;
    video.fourCC = runUYVY;
    video.lineStride = 12;
    std::vector<uint8_t> bytes(36, 0xEE);
    for (int y = 0; y < 3; ++y) std::memset(bytes.data() + y * 12, y + 1, 8);
    video.data = bytes.data();
    const auto frame = run.picture(video);
    ASSERT_TRUE(frame);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(frame->pixelBuffer->data()[y * frame->pixelBuffer->stride() + x], y + 1);
}

TEST(NDIReceiveRun, PicturesThatCannotBeTakenAreDropped) {
    struct Case {
        const char* what;
        void (*spoil)(VVNDIVideo&);
    };
    const Case cases[] = {
        {"zero width", [](VVNDIVideo& v) { v.width = 0; }},
        {"negative height", [](VVNDIVideo& v) { v.height = -4; }},
        {"no data", [](VVNDIVideo& v) { v.data = nullptr; }},
        {"another FourCC", [](VVNDIVideo& v) { v.fourCC = ndiFourCC('N', 'V', '1', '2'); }},
        {"rows overflowing", [](VVNDIVideo& v) { v.width = std::numeric_limits<int32_t>::max() / 2; }},
        {"line stride shorter than a row", [](VVNDIVideo& v) { v.lineStride = v.width * 2 - 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NDIReceiveRun run;
        auto f = test::videoFixture(16, 4, runUYVY, 30000, 1001, 0);
        c.spoil(f.video);
        EXPECT_FALSE(run.picture(f.video));
        EXPECT_FALSE(run.lastVideoHost());
    }
}

TEST(NDIReceiveRun, PicturesAreDroppedWhenThePoolIsExhausted) {
    NDIReceiveRun run;
    auto f = test::videoFixture(16, 4, runUYVY, 30000, 1001, 0);
    std::vector<CaptureFrame> held;
    for (size_t i = 0; i < NDIReceiveRun::poolLimit; ++i) {
        auto frame = run.picture(f.video);
        ASSERT_TRUE(frame);
        held.push_back(*frame);
    }
    EXPECT_FALSE(run.picture(f.video));
    held.pop_back();
    EXPECT_TRUE(run.picture(f.video));
}

TEST(NDIReceiveRun, PicturesAndSoundShareTheRunsTimeBases) {
    TestHostClock clock;
    NDIReceiveRun run(clock);
    const int64_t base = 987'654'321'000;  // 100 ns units
    auto first = test::videoFixture(16, 4, runUYVY, 60000, 1001, base);
    auto later = test::videoFixture(16, 4, runUYVY, 60000, 1001, base + 1'001'000 / 6 * 10);  // 10 frames at 59.94
    EXPECT_EQ(run.picture(first.video)->streamTime, MediaTime::make(0, 60000));
    EXPECT_EQ(run.picture(later.video)->streamTime, MediaTime::make(10010, 60000));

    // Sound at 48 kHz from the same base: 0.5 s after the first picture.
    auto sound = test::audioFixture(48000, 2, 480, base + 5'000'000, [](int, int) { return 0.0f; });
    const auto packet = run.sound(sound.audio);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->streamTime, MediaTime::make(24000, 48000));

    // Before the first timestamp of the run: no place on the time line.
    auto early = test::videoFixture(16, 4, runUYVY, 60000, 1001, base - 1);
    EXPECT_FALSE(run.picture(early.video));
}

TEST(NDIReceiveRun, UndefinedTimestampsFollowTheHostClockFromTheFirstFrame) {
    TestHostClock clock;
    NDIReceiveRun run(clock);
    auto picture = test::videoFixture(16, 4, runUYVY, 30000, 1001, undefined);
    EXPECT_EQ(run.picture(picture.video)->streamTime, MediaTime::make(0, 30000));
    clock.advance(second / 2);
    EXPECT_EQ(run.picture(picture.video)->streamTime, MediaTime::make(15000, 30000));
    auto sound = test::audioFixture(48000, 1, 48, undefined, [](int, int) { return 0.0f; });
    EXPECT_EQ(run.sound(sound.audio)->streamTime, MediaTime::make(24000, 48000));
}

std::vector<int32_t> samplesOf(const CaptureAudioPacket& packet) {
    std::vector<int32_t> out(size_t(packet.frameCount) * 2);
    std::memcpy(out.data(), packet.data->data(), out.size() * 4);
    return out;
}

TEST(NDIReceiveRun, SoundBecomesInterleavedStereo) {
    const auto value = [](int channel, int index) { return float(channel + 1) / 16.0f + float(index) / 1024.0f; };
    struct Case {
        int channels;
        int rightChannel;
    };
    for (const auto& c : {Case{1, 0}, Case{2, 1}, Case{8, 1}}) {
        SCOPED_TRACE(c.channels);
        NDIReceiveRun run;
        auto sound = test::audioFixture(48000, c.channels, 64, 0, value);
        const auto packet = run.sound(sound.audio);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->frameCount, 64);
        EXPECT_EQ(packet->format, (AudioFormat{48000, 2, 32}));
        const auto samples = samplesOf(*packet);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(samples[2 * i], int32Sample(value(0, i)));
            EXPECT_EQ(samples[2 * i + 1], int32Sample(value(c.rightChannel, i)));
        }
    }
}

TEST(NDIReceiveRun, ChannelsFollowTheirStrideAndOverlappingPlanesAreRefused) {
    NDIReceiveRun run;
    auto sound = test::audioFixture(48000, 2, 4, 0, [](int channel, int) { return channel ? -0.5f : 0.5f; });
    // Planes 8 samples apart: the right channel starts at sample 8.
    std::vector<float> spaced(16, 0.0f);
    for (int i = 0; i < 4; ++i) spaced[i] = 0.25f, spaced[8 + i] = -0.25f;
    sound.audio.data = spaced.data();
    sound.audio.channelStride = 32;
    const auto samples = samplesOf(*run.sound(sound.audio));
    EXPECT_EQ(samples[0], int32Sample(0.25f));
    EXPECT_EQ(samples[1], int32Sample(-0.25f));

    sound.audio.channelStride = 8;  // shorter than a plane of 4 samples
    EXPECT_FALSE(run.sound(sound.audio));
}

TEST(NDIReceiveRun, SoundThatCannotBeTakenIsDropped) {
    struct Case {
        const char* what;
        void (*spoil)(VVNDIAudio&);
    };
    const Case cases[] = {
        {"no data", [](VVNDIAudio& a) { a.data = nullptr; }},
        {"rate 0", [](VVNDIAudio& a) { a.sampleRate = 0; }},
        {"no samples", [](VVNDIAudio& a) { a.samples = 0; }},
        {"negative samples", [](VVNDIAudio& a) { a.samples = -8; }},
        {"no channels", [](VVNDIAudio& a) { a.channels = 0; }},
        {"samples overflowing a plane", [](VVNDIAudio& a) { a.samples = std::numeric_limits<int32_t>::max(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NDIReceiveRun run;
        auto sound = test::audioFixture(48000, 2, 16, 0, [](int, int) { return 0.1f; });
        c.spoil(sound.audio);
        EXPECT_FALSE(run.sound(sound.audio));
    }
}

TEST(NDIReceiveRun, SoundAtAnotherRateIsResampledTo48kHzAcrossPackets) {
    NDIReceiveRun run;
    int64_t frames = 0;
    for (int packet = 0; packet < 10; ++packet) {
        auto sound = test::audioFixture(44100, 2, 441, 0, [](int, int) { return 0.5f; });
        const auto out = run.sound(sound.audio);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->format.sampleRate, 48000);
        for (int32_t s : samplesOf(*out)) EXPECT_NEAR(s, int32Sample(0.5f), 1);
        frames += out->frameCount;
    }
    // 0.1 s of sound at 44.1 kHz gives 0.1 s at 48 kHz, within a frame.
    EXPECT_NEAR(double(frames), 4800.0, 1.0);
}

TEST(NDIReceiveRun, SilenceWarnsOncePerOutage) {
    TestHostClock clock;
    NDIReceiveRun run(clock);
    const std::string notYet = "The NDI source Cam · HOST is not sending yet.";
    const std::string stopped =
        "The NDI source Cam · HOST stopped sending. It is picked up again by itself when it comes back.";
    EXPECT_FALSE(run.takeWarning("Cam · HOST", clock.now()));
    clock.advance(second * 3 / 2 + 1);
    EXPECT_EQ(run.takeWarning("Cam · HOST", clock.now()), notYet);
    EXPECT_FALSE(run.takeWarning("Cam · HOST", clock.now()));

    auto f = test::videoFixture(16, 4, runUYVY, 30000, 1001, 0);
    ASSERT_TRUE(run.picture(f.video));
    EXPECT_FALSE(run.isSilent(clock.now()));
    clock.advance(second * 3 / 2 + 1);
    EXPECT_EQ(run.takeWarning("Cam · HOST", clock.now()), stopped);
    EXPECT_FALSE(run.takeWarning("Cam · HOST", clock.now()));
    ASSERT_TRUE(run.picture(f.video));
    clock.advance(second * 2);
    EXPECT_EQ(run.takeWarning("Cam · HOST", clock.now()), stopped);  // a new outage
}

}  // namespace
}  // namespace velmorant
