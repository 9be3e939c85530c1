// Program as an NDI source over the simulated runtime: what each tick sends, the limits of the
// send queue, and the whole loop back into a capture session.
#include <gtest/gtest.h>

#include <cstring>

#include "capture/CaptureSession.h"
#include "capture/CaptureSink.h"
#include "capture/TestPatternGenerator.h"
#include "devices/ndi/NDICaptureProvider.h"
#include "devices/ndi/NDIProgramOutput.h"
#include "devices/outputs/NDIOutputSettings.h"
#include "ndi/support/NDITestSupport.h"
#include "program/ProgramClock.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

constexpr uint32_t outputUYVY = ndiFourCC('U', 'Y', 'V', 'Y');
constexpr uint32_t BGRX = ndiFourCC('B', 'G', 'R', 'X');
const std::string programSource = "MACHINE (Program)";

ProgramTick tick(int64_t number, FrameRate rate, PixelBufferRef picture, size_t soundFloats) {
    ProgramTick t;
    t.number = number;
    t.frameRate = rate;
    t.time = rate.time(number);
    if (picture) {
        t.frame = ProgramFrame{};
        t.frame->pixelBuffer = std::move(picture);
        t.isNewFrame = true;
    }
    t.audio.assign(soundFloats, 0.0f);
    for (size_t i = 0; i < soundFloats; ++i) t.audio[i] = (i % 2 ? -1.0f : 1.0f) * float(i / 2) / 4096.0f;
    return t;
}

class NDIProgramOutputTest : public test::NDISimulation {
protected:
    std::shared_ptr<ProgramClock> idleClock = ProgramClock::create(FrameRate(1001, 60000), nullptr);
    ProgramClock& clock = *idleClock;

    /// One tick, waiting until the send queue has handled its picture.
    void sendAndWait(NDIProgramOutput& output, const ProgramTick& t) {
        const int64_t sent = output.status().framesSent;
        output.didTick(clock, t);
        ASSERT_TRUE(test::waitFor([&] { return output.status().framesSent > sent; }));
    }
};

TEST(NDIOutputSettings, MissingKeysTakeTheirDefaults) {
    const std::pair<const char*, NDIOutputSettings> cases[] = {
        {"{}", {false, "Velmorant Vazaro"}},
        {R"({"enabled": true})", {true, "Velmorant Vazaro"}},
        {R"({"name": "Desk"})", {false, "Desk"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ndiOutputSettingsFromJson(nlohmann::json::parse(text)), expected) << text;
    EXPECT_EQ(toJson(NDIOutputSettings{true, "Desk"}).dump(), R"({"enabled":true,"name":"Desk"})");
    EXPECT_ANY_THROW(ndiOutputSettingsFromJson(nlohmann::json::parse(R"({"enabled": "yes"})")));
}

TEST_F(NDIProgramOutputTest, TheStatusNamesTheRuntimesFullSourceName) {
    test::LogCapture log;
    auto output = NDIProgramOutput::create("Program");
    ASSERT_TRUE(output);
    auto status = output->status();
    EXPECT_EQ(status.state, NDIProgramOutput::Status::State::running);
    EXPECT_EQ(status.sourceName, programSource);
    EXPECT_EQ(status.receivers, 0);
    EXPECT_TRUE(log.contains("NDI output: Program is the source MACHINE (Program)"));

    void* receiver = VVNDIReceiverCreate(programSource.c_str(), "Velmorant Vazaro");
    EXPECT_EQ(output->status().receivers, 1);
    VVNDIReceiverDestroy(receiver);

    sim().setRefuseSenders(true);
    EXPECT_EQ(NDIProgramOutput::create("Program"), nullptr);
}

TEST_F(NDIProgramOutputTest, EachTickSendsItsPictureAndSoundWithItsTimecode) {
    struct Case {
        FrameRate rate;
        int64_t number;
        int32_t n, d;
        int64_t timecode;
    };
    const Case cases[] = {
        {FrameRate(1001, 30000), 75, 30000, 1001, 25'025'000},
        {FrameRate(1, 50), 125, 50, 1, 25'000'000},
        {FrameRate(1001, 60000), 3, 60000, 1001, 500'500},
    };
    auto output = NDIProgramOutput::create("Program");
    auto picture = PixelBuffer::create(PixelFormat::uyvy422, 64, 36);
    for (const auto& c : cases) sendAndWait(*output, tick(c.number, c.rate, picture, 1601));
    output->stop();
    const auto video = sim().sentVideo(programSource);
    const auto audio = sim().sentAudio(programSource);
    ASSERT_EQ(video.size(), 3u);
    ASSERT_EQ(audio.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(video[i].video.frameRateN, cases[i].n);
        EXPECT_EQ(video[i].video.frameRateD, cases[i].d);
        EXPECT_EQ(video[i].video.timecode, cases[i].timecode);
        EXPECT_EQ(audio[i].audio.timecode, cases[i].timecode);
        EXPECT_EQ(audio[i].audio.samples, 800);  // 1601 floats: 800 frames, the odd one left out
        EXPECT_EQ(audio[i].audio.channels, 2);
        EXPECT_EQ(audio[i].audio.sampleRate, 48000);
    }
    // Planes: left first, then right.
    const auto expected = tick(0, FrameRate(1, 50), nullptr, 1601).audio;
    EXPECT_EQ(audio[0].samples[1], expected[2]);
    EXPECT_EQ(audio[0].samples[800 + 1], expected[3]);
    EXPECT_EQ(output->status().framesSent, 3);
}

TEST_F(NDIProgramOutputTest, BGRAAndUYVYGoAsTheyAreAndOtherLayoutsAreConverted) {
    auto output = NDIProgramOutput::create("Program");
    auto bgra = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
    auto uyvy = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    auto v210 = PixelBuffer::create(PixelFormat::v210, 1920, 1080);
    std::memset(v210->data(), 0, v210->allocationSize());
    const FrameRate rate(1001, 60000);
    sendAndWait(*output, tick(0, rate, bgra, 0));
    sendAndWait(*output, tick(1, rate, uyvy, 0));
    sendAndWait(*output, tick(2, rate, v210, 0));
    output->didTick(clock, tick(3, rate, nullptr, 2));
    output->stop();

    const auto video = sim().sentVideo(programSource);
    ASSERT_EQ(video.size(), 3u);
    EXPECT_EQ(video[0].data, bgra->data());
    EXPECT_EQ(video[0].video.fourCC, BGRX);
    EXPECT_EQ(video[0].video.lineStride, int32_t(bgra->stride()));
    EXPECT_EQ(video[1].data, uyvy->data());
    EXPECT_EQ(video[1].video.fourCC, outputUYVY);
    EXPECT_NE(video[2].data, v210->data());
    EXPECT_EQ(video[2].video.fourCC, outputUYVY);
    EXPECT_EQ(video[2].video.width, 1920);
    EXPECT_EQ(output->conversions(), 1);
    EXPECT_EQ(sim().sentAudio(programSource).size(), 1u);  // ticks without sound send none
    EXPECT_EQ(output->status().framesSent, 3);
}

TEST_F(NDIProgramOutputTest, ABlockedSendSkipsPicturesButQueuesEveryTicksSound) {
    auto output = NDIProgramOutput::create("Program");
    auto picture = PixelBuffer::create(PixelFormat::bgra, 64, 36);
    const FrameRate rate(1001, 60000);
    sim().setSendBlocked(true);
    output->didTick(clock, tick(0, rate, picture, 1602));
    ASSERT_TRUE(test::waitFor([&] { return sim().sendsWaiting() == 1; }));
    for (int i = 1; i < 6; ++i) output->didTick(clock, tick(i, rate, picture, 1602));
    auto status = output->status();
    EXPECT_EQ(status.framesSkipped, 4);  // ticks 2 to 5: two pictures are in flight
    EXPECT_EQ(status.framesSent, 0);

    sim().setSendBlocked(false);
    output->stop();
    status = output->status();
    EXPECT_EQ(status.framesSent, 2);
    EXPECT_EQ(status.framesSkipped, 4);
    EXPECT_EQ(status.state, NDIProgramOutput::Status::State::off);
    EXPECT_EQ(sim().sentVideo(programSource).size(), 2u);
    EXPECT_EQ(sim().sentAudio(programSource).size(), 6u);
}

TEST_F(NDIProgramOutputTest, TheBacklogIsBoundedAndAStalledStopGivesUpAtItsDeadline) {
    test::LogCapture log;
    auto output = NDIProgramOutput::create("Program", 50'000'000);
    const FrameRate rate(1, 50);  // a backlog of 2 s is 100 ticks
    sim().setSendBlocked(true);
    output->didTick(clock, tick(0, rate, nullptr, 1920));
    ASSERT_TRUE(test::waitFor([&] { return sim().sendsWaiting() == 1; }));
    for (int i = 1; i < 150; ++i) output->didTick(clock, tick(i, rate, nullptr, 1920));
    EXPECT_EQ(output->status().ticksDropped, 49);

    output->stop();  // the runtime never takes the tick it holds
    EXPECT_EQ(output->status().ticksDropped, 149);
    EXPECT_EQ(output->status().state, NDIProgramOutput::Status::State::off);
    EXPECT_TRUE(log.contains("NDI output: the network did not take Program in time; 100 queued ticks dropped"));
    EXPECT_TRUE(log.contains("NDI output stopped"));
    sim().setSendBlocked(false);
    output.reset();
    EXPECT_EQ(sim().sentAudio(programSource).size(), 1u);
}

/// Keeps the pictures a capture session places.
class FrameSink final : public CaptureSink {
public:
    void didStart(CaptureSession&, const RecordingSeries&, const std::shared_ptr<FrameTimeline>&) override {}
    void didReceiveFrame(CaptureSession&, const TimedFrame& frame) override {
        std::lock_guard g(mutex);
        frames.push_back(frame);
    }
    void didReceiveAudio(CaptureSession&, const TimedAudioPacket&) override {
        std::lock_guard g(mutex);
        ++packets;
    }
    void didEnd(CaptureSession&, const Uuid&) override {}
    size_t frameCount() {
        std::lock_guard g(mutex);
        return frames.size();
    }
    std::mutex mutex;
    std::vector<TimedFrame> frames;
    int packets = 0;
};

TEST_F(NDIProgramOutputTest, ProgramComesBackThroughDiscoveryIntoACaptureSession) {
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        SCOPED_TRACE(rate.displayName());
        sim().reset();
        auto output = NDIProgramOutput::create("Program");
        NDICaptureProvider provider(HostClock::system(), 20);
        provider.startMonitoring();
        provider.beginDiscovery();
        ASSERT_TRUE(test::waitFor([&] { return provider.device(programSource) != nullptr; }));

        auto session = CaptureSession::create();
        auto sink = std::make_shared<FrameSink>();
        Connection connection = session->connect(sink);
        CaptureConfiguration configuration;
        configuration.audioChannels = 2;
        session->start(provider.device(programSource), configuration, RecordingCodec::proRes422);
        ASSERT_TRUE(test::waitFor([&] { return sim().receivers(programSource) == 1; }));

        CaptureFormat format;
        format.width = 320;
        format.height = 180;
        format.frameRate = rate;
        TestPatternGenerator pattern(format, false);
        for (int64_t k = 0; k < 8; ++k) {
            auto picture = PixelBuffer::create(PixelFormat::uyvy422, 320, 180);
            pattern.draw(picture->data(), picture->stride(), k, "", "", "NDI", false);
            sendAndWait(*output, tick(k, rate, picture, size_t(2 * 1602)));
        }
        ASSERT_TRUE(test::waitFor([&] { return sink->frameCount() >= 8; }));
        for (int64_t k = 0; k < 8; ++k) {
            const auto& frame = sink->frames[size_t(k)];
            EXPECT_EQ(frame.frameIndex, k);
            const auto& expected = pattern.drawIntoScratch(k, "", "", "NDI");
            const auto& buffer = *frame.frame.pixelBuffer;
            bool same = true;
            for (int y = 0; y < 180 && same; ++y)
                same = std::memcmp(buffer.data() + y * buffer.stride(), expected.data() + y * pattern.rowBytes(),
                                   pattern.rowBytes()) == 0;
            EXPECT_TRUE(same) << "picture " << k;
        }
        session->shutdown();
        output->stop();
    }
}

}  // namespace
}  // namespace velmorant
