// Program played out through the simulated DeckLink output, with ticks made here: pictures due
// between rates, the buffer rule, embedded sound, fitting pictures, status and start; and a
// playout that blocks, behind which the output's queue falls behind the clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <set>

#include "capture/CaptureError.h"
#include "devices/decklink/DeckLinkPlayout.h"
#include "devices/decklink/SimulatedDeckLink.h"
#include "devices/outputs/HardwareProgramOutput.h"
#include "program/ProgramClock.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace decklink;

// The array reference accepts just literals of four characters plus the terminator, so a code of
// the wrong length does not compile; PAL is therefore written with a trailing space. Duration over
// scale is the length of a picture in seconds: 1 and 50 for 50 pictures a second, 1001 and 60000
// for 59.94.
SimulatedMode outputMode(const char (&code)[5], const char* name, int64_t w, int64_t h, int64_t duration, int64_t scale) {
    return {decklink::fourCC(code), name, w, h, duration, scale};
}

// Builds the whole chain from a simulated card to the output under test, but leaves the output
// stopped: a test calls start itself, and preroll is queued then.
struct OutputRig {
    explicit OutputRig(SimulatedMode mode, bool tenBit = false, int64_t channels = 2) : mode(mode) {
        api = std::make_shared<SimulatedDeckLinkApi>();
        card = SimulatedDeckLink::makeOutput("Monitor", 0xabc, {mode});
        api->plug(card);
        // The card is made with the number 0xabc and looked up by the text "abc", its hexadecimal
        // form. It has a single mode, so at(0) below takes that one, and throws if nothing is
        // listed.
        auto listed = DeckLinkPlayout::modes(*api, "abc", HardwareOutputConnection::automatic);
        output = HardwareProgramOutput::create(DeckLinkPlayout::open(*api, "abc"), listed.at(0), tenBit, channels,
                                               "Monitor");
    }
    SimulatedOutput& hardware() { return *card->simulatedOutput; }
    /// Lets the hardware show pictures until `left` wait.
    void drainTo(size_t left) {
        // Does nothing when no more than `left` are waiting; it never fills the queue up.
        size_t queued = hardware().queued();
        if (queued > left) hardware().advance(int(queued - left));
    }
    // Counts the pictures scheduled since the start, preroll and those already shown included, so
    // draining does not lower it. Tests compare it before and after a tick.
    size_t scheduledCount() { return hardware().scheduledFrames().size(); }

    SimulatedMode mode;
    std::shared_ptr<SimulatedDeckLinkApi> api;
    std::shared_ptr<SimulatedDeckLink> card;
    std::shared_ptr<HardwareProgramOutput> output;
};

// Makes a tick whose time follows from its number and rate. Without a picture the tick carries no
// frame at all, and an empty `audio` stands for the default sound, so a tick without sound cannot
// be made here.
ProgramTick tick(int64_t number, FrameRate rate, PixelBufferRef picture = nullptr, std::vector<float> audio = {}) {
    ProgramTick t;
    t.number = number;
    t.frameRate = rate;
    t.time = rate.time(number);
    if (picture) {
        ProgramFrame frame;
        frame.pixelBuffer = std::move(picture);
        t.frame = frame;
    }
    // The default is a constant 0.25 in interleaved stereo at 48 kHz, which can be told from
    // silence. At 1/25 it has 3840 samples, 1920 stereo frames. At 1001/60000 the division gives
    // 1601.6, cut to 1601: 800 whole frames and one odd sample.
    t.audio = audio.empty() ? std::vector<float>(size_t(2 * 48000 * rate.duration / rate.timescale), 0.25f) : audio;
    return t;
}

PixelBufferRef solid(PixelFormat format, int w, int h, uint8_t value) {
    auto p = PixelBuffer::create(format, w, h);
    // Sets every byte, row padding and colour bytes included, so a test can look at any byte of
    // the picture and expect the same value.
    std::memset(p->data(), value, p->stride() * size_t(h));
    return p;
}

// Counts the pictures each tick adds when Program and output run at different rates. An output
// picture goes out with the tick in whose time span it falls due, measured from an origin, the
// time of the first tick handled.
TEST(HardwareProgramOutput, PicturesDueFollowTheOutputRate) {
    struct Case {
        const char* name;
        FrameRate program;
        SimulatedMode mode;
        std::vector<int64_t> expected;
        bool originSet;
    };
    // For 60 on 25, output pictures are due every 60/25 = 2.4 ticks: at 0, 2.4, 4.8, 7.2 and 9.6.
    // They go out at ticks 0, 2, 4, 7 and 9, five pictures in twelve ticks. For 59.94 on 60 the
    // rates are so close that a tick gives one picture and no origin is set.
    const Case cases[] = {
        {"25 on 50", FrameRate(1, 25), outputMode("Hp50", "1080p50", 1920, 1080, 1, 50), {2, 2, 2, 2, 2, 2}, true},
        {"60 on 25", FrameRate(1, 60), outputMode("Hp25", "1080p25", 1920, 1080, 1, 25),
         {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0}, true},
        {"59.94 on 60", FrameRate(1001, 60000), outputMode("Hp60", "1080p60", 1920, 1080, 1, 60), {1, 1, 1, 1}, false},
        {"29.97 on 59.94", FrameRate(1001, 30000), outputMode("Hp59", "1080p59.94", 1920, 1080, 1001, 60000),
         {2, 2, 2, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputRig r(c.mode);
        r.output->start(HardwareOutputConnection::automatic);
        std::vector<int64_t> counts;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Four waiting is neither nearly empty nor full, so the buffer rule leaves the counts
            // alone and they show the rate conversion by itself. Without this, 25 on 50 would fill
            // the queue within a few ticks.
            r.drainTo(4);
            const size_t before = r.scheduledCount();
            r.output->handleTickForTesting(tick(int64_t(i) + 1000, c.program));
            counts.push_back(int64_t(r.scheduledCount() - before));
        }
        EXPECT_EQ(counts, c.expected);
        auto origin = r.output->origin();
        EXPECT_EQ(origin.has_value(), c.originSet);
        // The ticks start at 1000, so this also shows that the origin comes from the first tick
        // and not from time zero.
        if (origin) EXPECT_EQ(*origin, c.program.time(1000));
        EXPECT_EQ(r.output->status().driftCorrections, 0);
    }
}

// Follows the queue through both ends of the buffer rule. With 25 on 50 a tick is worth two
// pictures, so the queue goes from 5 to 7 to 9, refuses a tick, and later gets three pictures from
// one tick when it has nearly run out.
TEST(HardwareProgramOutput, AFullQueueTakesNothingAndAnEmptyOneGetsAnExtraPicture) {
    OutputRig r(outputMode("Hp50", "1080p50", 1920, 1080, 1, 50));
    r.output->start(HardwareOutputConnection::automatic);
    const FrameRate program(1, 25);
    // 5 black pictures of preroll wait; fill to 9.
    r.output->handleTickForTesting(tick(0, program));
    r.output->handleTickForTesting(tick(1, program));
    ASSERT_EQ(r.hardware().queued(), 9u);
    const size_t audioBefore = r.hardware().scheduledAudio().size();
    r.output->handleTickForTesting(tick(2, program));
    EXPECT_EQ(r.hardware().queued(), 9u);
    // The sound of the refused tick is left out together with its pictures; sound alone would run
    // ahead of the picture.
    EXPECT_EQ(r.hardware().scheduledAudio().size(), audioBefore);
    EXPECT_EQ(r.output->status().driftCorrections, 1);
    // The skipped tick's pictures are accounted for: the next tick adds its own two only.
    r.drainTo(4);
    r.output->handleTickForTesting(tick(3, program));
    // 4 + 2 = 6. Had the refused tick's pictures stayed due, this tick would have added four and
    // the queue would hold 8.
    EXPECT_EQ(r.hardware().queued(), 6u);

    // At most one waiting: the tick's pictures, one more, and a tick of silence.
    r.drainTo(1);
    const size_t framesBefore = r.scheduledCount();
    const auto audioCount = r.hardware().scheduledAudio().size();
    r.output->handleTickForTesting(tick(4, program));
    // Two pictures due plus the extra one. The extra picture makes the queued video longer, which
    // is why a block of silence goes with it.
    EXPECT_EQ(r.scheduledCount() - framesBefore, 3u);
    auto audio = r.hardware().scheduledAudio();
    ASSERT_EQ(audio.size(), audioCount + 2);
    // One tick of 1/25 second at 48 kHz is 48000 / 25 = 1920 frames.
    EXPECT_EQ(audio.back().frames, 1920u);
    EXPECT_TRUE(std::all_of(audio.back().samples.begin(), audio.back().samples.end(), [](int32_t s) { return s == 0; }));
    // The silence begins exactly where the tick's own 1920 frames end, leaving neither a hole nor
    // an overlap in the sound's time line.
    EXPECT_EQ(audio.back().streamTime, audio[audio.size() - 2].streamTime + 1920);
    // Both kinds of correction add to the same counter: one for the refused tick, one for the
    // extra picture.
    EXPECT_EQ(r.output->status().driftCorrections, 2);
}

// Covers the conversion of float stereo to 32-bit integers and its spread over the channels of the
// output. A sample outside the range, or one that is no number, must still give a defined integer.
TEST(HardwareProgramOutput, SoundGoesToTheFirstTwoChannels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Five samples: two whole stereo frames; the odd one is left out.
    const std::vector<float> sound{0.5f, -0.5f, 2.0f, nan, -3.0f};
    struct Case {
        int64_t channels;
        std::vector<int32_t> expected;
    };
    // 0.5 times 2147483647 is 1073741823.5, cut towards zero to 1073741823. 2.0 is limited to the
    // largest value and NaN becomes 0. With 8 channels the other six are zero; with 1 channel only
    // the left sample of each frame is kept.
    const Case cases[] = {
        {8, {1073741823, -1073741823, 0, 0, 0, 0, 0, 0, 2147483647, 0, 0, 0, 0, 0, 0, 0}},
        {2, {1073741823, -1073741823, 2147483647, 0}},
        {1, {1073741823, 2147483647}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        OutputRig r(outputMode("Hp50", "1080p50", 1920, 1080, 1, 50), false, c.channels);
        r.output->start(HardwareOutputConnection::automatic);
        r.drainTo(4);
        r.output->handleTickForTesting(tick(0, FrameRate(1, 50), nullptr, sound));
        auto audio = r.hardware().scheduledAudio();
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(audio.back().frames, 2u);
        EXPECT_EQ(audio.back().samples, c.expected);
    }
    // With no audio channels nothing is scheduled as sound, yet pictures go on: 5 of preroll and 1
    // for the tick make 6.
    OutputRig quiet(outputMode("Hp50", "1080p50", 1920, 1080, 1, 50), false, 0);
    quiet.output->start(HardwareOutputConnection::automatic);
    quiet.drainTo(4);
    quiet.output->handleTickForTesting(tick(0, FrameRate(1, 50)));
    EXPECT_TRUE(quiet.hardware().scheduledAudio().empty());
    EXPECT_EQ(quiet.scheduledCount(), 6u);
}

// Conversion is avoided where it can be: a picture that already fits is scheduled as the same
// object, and a picture that comes again reuses the earlier result.
TEST(HardwareProgramOutput, PicturesAreFittedOnceAndPassedWhenTheyFit) {
    OutputRig r(outputMode("Hp50", "1080p50", 1920, 1080, 1, 50));
    r.output->start(HardwareOutputConnection::automatic);
    const FrameRate program(1, 25);
    // Already the output's size and layout: aired as it is.
    auto fits = solid(PixelFormat::uyvy422, 1920, 1080, 0x55);
    r.drainTo(4);
    r.output->handleTickForTesting(tick(0, program, fits));
    auto frames = r.hardware().scheduledFrames();
    // The record refers to the picture weakly, so lock() gives it back only while something else
    // owns it; here the test still holds `fits`.
    EXPECT_EQ(frames.back().frame.lock(), fits);
    EXPECT_EQ(r.output->conversions(), 0);

    // 25 on 50 and a repeated Program picture: one conversion for four pictures.
    auto small = solid(PixelFormat::uyvy422, 1280, 720, 0x77);
    r.drainTo(4);
    r.output->handleTickForTesting(tick(1, program, small));
    r.drainTo(4);
    r.output->handleTickForTesting(tick(2, program, small));
    // Two ticks with two pictures each put four on the output, but the second tick brings the same
    // buffer as the first, so the converted picture serves again.
    EXPECT_EQ(r.output->conversions(), 1);
    frames = r.hardware().scheduledFrames();
    auto filled = frames.back().frame.lock();
    ASSERT_TRUE(filled);
    // 1280 by 720 and 1920 by 1080 have the same shape, so scaling by 1.5 fills the output without
    // bars.
    EXPECT_EQ(filled->width(), 1920);
    // Scaled to fill: corners and middle carry the picture.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1918, 1079}, std::pair{960, 540}})
        EXPECT_EQ(filled->data()[size_t(y) * filled->stride() + size_t(x) * 2], 0x77) << x << "," << y;

    // A 4:3 picture: full height, black bars left and right.
    auto square = PixelBuffer::create(PixelFormat::bgra, 1440, 1080);
    // At full height the picture keeps its 1440 columns, which leaves (1920 - 1440) / 2 = 240
    // black ones on either side. Columns 10 and 1910 lie in the bars, column 960 in the picture.
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1440; ++x) {
            uint8_t* p = square->data() + size_t(y) * square->stride() + size_t(x) * 4;
            p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 255;
        }
    r.drainTo(4);
    r.output->handleTickForTesting(tick(3, program, square));
    auto boxed = r.hardware().scheduledFrames().back().frame.lock();
    ASSERT_TRUE(boxed);
    // A UYVY pixel takes two bytes, colour first and luma second, hence the + 1.
    auto luma = [&](int x, int y) { return boxed->data()[size_t(y) * boxed->stride() + size_t(x) * 2 + 1]; };
    EXPECT_EQ(luma(10, 540), 16);
    EXPECT_EQ(luma(1910, 540), 16);
    // Full-range white, 255, becomes 235 in video range, where black is 16; a difference of 1 is
    // left for rounding.
    EXPECT_NEAR(luma(960, 540), 235, 1);
    // The top row already carries the picture, so there is no bar above it.
    EXPECT_NEAR(luma(960, 0), 235, 1);
}

// The source has the output's size but another pixel layout, so size alone does not let a picture
// pass: one conversion is still needed.
TEST(HardwareProgramOutput, TenBitOutputsConvertIntoV210) {
    OutputRig r(outputMode("Hp59", "1080p59.94", 1920, 1080, 1001, 60000), true);
    EXPECT_EQ(r.output->pixelFormat(), pixelFormat10BitYUV);
    r.output->start(HardwareOutputConnection::sdi);
    r.drainTo(4);
    r.output->handleTickForTesting(tick(0, FrameRate(1001, 60000), solid(PixelFormat::bgra, 1920, 1080, 0x80)));
    auto frame = r.hardware().scheduledFrames().back();
    EXPECT_EQ(frame.format, PixelFormat::v210);
    EXPECT_EQ(r.output->conversions(), 1);
    // The connection given to start has reached the card's configuration, where SDI is the value
    // 1.
    EXPECT_EQ(r.card->configured(configVideoOutputConnection), 1);
}

// Red tells the two colour matrices apart, because its share of luma differs between them, while
// white gives 235 with either.
TEST(HardwareProgramOutput, FullRangeRGBBecomesVideoRangeWithTheMatrixOfTheOutputHeight) {
    struct Case {
        SimulatedMode mode;
        int width, height;
        int redLuma;
    };
    // Pure red has luma 16 + 219 * 0.2126 = 62.6 with BT.709 and 16 + 219 * 0.299 = 81.5 with
    // BT.601. The second case has a 1080-line source on a 720-line output, the third 576 lines on
    // both sides.
    const Case cases[] = {
        {outputMode("Hp50", "1080p50", 1920, 1080, 1, 50), 1920, 1080, 63},  // BT.709
        {outputMode("hp50", "720p50", 1280, 720, 1, 50), 1920, 1080, 63},    // letterboxed, BT.709
        {outputMode("pal ", "PAL", 720, 576, 1, 25), 720, 576, 82},          // BT.601
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.name);
        OutputRig r(c.mode);
        r.output->start(HardwareOutputConnection::automatic);
        auto picture = PixelBuffer::create(PixelFormat::bgra, c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint8_t* p = picture->data() + size_t(y) * picture->stride() + size_t(x) * 4;
                // Left half red, right half white.
                const bool red = x < c.width / 2;
                // BGRA order: blue and green are zero in the red half, and the red byte stays 255
                // in both halves.
                p[0] = red ? 0 : 255, p[1] = red ? 0 : 255, p[2] = 255, p[3] = 255;
            }
        r.drainTo(4);
        // Program runs at the output's own rate, so a single tick puts out a single picture.
        r.output->handleTickForTesting(tick(0, c.mode.frameDuration == 1 ? FrameRate(1, int32_t(c.mode.timeScale))
                                                                          : FrameRate(1001, 60000),
                                            picture));
        auto out = r.hardware().scheduledFrames().back().frame.lock();
        ASSERT_TRUE(out);
        const uint8_t* row = out->data() + size_t(out->height() / 2) * out->stride();
        // Reads the middle of each half, columns 480 and 1440 at a width of 1920, well away from
        // the edge where scaling can mix red and white.
        EXPECT_NEAR(row[size_t(out->width() / 4) * 2 + 1], c.redLuma, 1);
        EXPECT_NEAR(row[size_t(out->width() * 3 / 4) * 2 + 1], 235, 1);
    }
}

// A tick airs something even when its picture cannot be used; only when the output can make no
// pictures of its own does the video stop, and then the sound goes on.
TEST(HardwareProgramOutput, WithoutAUsablePictureBlackAirsAndWithoutAPoolOnlySound) {
    OutputRig r(outputMode("Hp50", "1080p50", 1920, 1080, 1, 50));
    r.output->start(HardwareOutputConnection::automatic);
    r.drainTo(4);
    // No picture yet, then one whose layout nothing converts.
    r.output->handleTickForTesting(tick(0, FrameRate(1, 50)));
    auto unreadable = PixelBuffer::create(PixelFormat(0x41424344), 64, 64);
    ASSERT_TRUE(unreadable);
    r.drainTo(4);
    r.output->handleTickForTesting(tick(1, FrameRate(1, 50), unreadable));
    auto frames = r.hardware().scheduledFrames();
    auto black = frames.back().frame.lock();
    ASSERT_TRUE(black);
    // Both ticks air the same black buffer, not two equal ones.
    EXPECT_EQ(frames[frames.size() - 2].frame.lock(), black);
    // Black in video-range UYVY: luma 0x10, and 0x80 for colour, which means none.
    EXPECT_EQ(black->data()[1], 0x10);
    EXPECT_EQ(black->data()[0], 0x80);

    // A mode of 0 by 0 leaves the output without buffers to convert into, so the tick adds no
    // picture.
    OutputRig broken(outputMode("zero", "broken", 0, 0, 1, 50));
    broken.output->start(HardwareOutputConnection::automatic);
    const size_t before = broken.scheduledCount();
    broken.drainTo(4);
    broken.output->handleTickForTesting(tick(0, FrameRate(1, 50), solid(PixelFormat::bgra, 64, 64, 1)));
    EXPECT_EQ(broken.scheduledCount(), before);
    // The tick's sound still goes out whole: 48000 / 50 = 960 frames.
    EXPECT_EQ(broken.hardware().scheduledAudio().back().frames, 960u);
}

// Only refusals in a row count. A single picture taken starts the count again, and also brings a
// failed output back to running without a new start.
TEST(HardwareProgramOutput, ThirtyRefusedPicturesInARowFailTheOutputUntilOneIsTaken) {
    OutputRig r(outputMode("Hp50", "1080p50", 1920, 1080, 1, 50));
    r.output->start(HardwareOutputConnection::automatic);
    r.hardware().scheduleVideoFailure = Result::fail;
    // One refusal short of the limit. If the picture taken next did not clear the count, the first
    // refusal after it would be the thirtieth.
    for (int i = 0; i < 29; ++i) r.output->handleTickForTesting(tick(i, FrameRate(1, 50)));
    EXPECT_EQ(r.output->status().state, HardwareProgramOutputStatus::State::running);
    r.hardware().scheduleVideoFailure.reset();
    r.output->handleTickForTesting(tick(29, FrameRate(1, 50)));
    EXPECT_EQ(r.output->status().state, HardwareProgramOutputStatus::State::running);
    r.hardware().scheduleVideoFailure = Result::fail;
    for (int i = 0; i < 30; ++i) r.output->handleTickForTesting(tick(30 + i, FrameRate(1, 50)));
    auto status = r.output->status();
    EXPECT_EQ(status.state, HardwareProgramOutputStatus::State::failed);
    EXPECT_EQ(status.failure, "Monitor stopped taking pictures. Is it still connected?");
    r.hardware().scheduleVideoFailure.reset();
    r.output->handleTickForTesting(tick(60, FrameRate(1, 50)));
    status = r.output->status();
    EXPECT_EQ(status.state, HardwareProgramOutputStatus::State::running);
    // The two ticks whose pictures were taken, 29 and 60; neither the refused ones nor the preroll
    // count.
    EXPECT_EQ(status.framesScheduled, 2);
    EXPECT_EQ(status.deviceName, "Monitor");
    EXPECT_EQ(status.modeName, "1080p50");
    EXPECT_EQ(status.reference, "Locked");
    // 5 of preroll and the 2 pictures taken; nothing is drained in this test.
    EXPECT_EQ(status.buffered, 7);
}

// Covers the state around start: before it, after a start the card refuses, and after a good start
// followed by stop.
TEST(HardwareProgramOutput, StartsWithPrerollOrThrowsTheOutputsText) {
    OutputRig idle(outputMode("Hp25", "1080p25", 1920, 1080, 1, 25));
    // Not running: ticks change nothing.
    idle.output->handleTickForTesting(tick(0, FrameRate(1, 60)));
    // 60 on 25 is a pair of rates for which a running output does set an origin, so its absence
    // shows that the tick was ignored.
    EXPECT_FALSE(idle.output->origin());
    EXPECT_EQ(idle.output->status(), (HardwareProgramOutputStatus{HardwareProgramOutputStatus::State::off, "",
                                                                   "Monitor", "1080p25", 0, 0, 0, 0, 0, "Locked"}));

    // Makes the card refuse to enable video, as it does when another program holds the output.
    idle.hardware().enableVideoResults = {Result::accessDenied};
    try {
        idle.output->start(HardwareOutputConnection::hdmi);
        // Reached only if start returns, which would mean the refusal had been swallowed.
        ADD_FAILURE();
    } catch (const CaptureError& e) {
        EXPECT_EQ(e, CaptureError::hardware("The output is in use by another application."));
    }

    OutputRig r(outputMode("Hp25", "1080p25", 1920, 1080, 1, 25), false, 8);
    // Has to exist before start, since the line it looks for is logged there.
    test::LogCapture log;
    r.output->start(HardwareOutputConnection::hdmi);
    EXPECT_EQ(r.scheduledCount(), 5u);
    EXPECT_TRUE(log.contains("Hardware output: Monitor, 1080p25, 8 audio channels"));
    r.output->stop();
    EXPECT_FALSE(r.hardware().state().playing);
    EXPECT_EQ(r.output->status().state, HardwareProgramOutputStatus::State::off);
}

// The other tests call the handler directly; this one goes through didTick, which hands the tick
// to the output's queue. The results can therefore be read only after drain. The clock is never
// started and serves just as the sender.
TEST(HardwareProgramOutput, TicksFromTheClockAreHandledInOrderOnTheOutputsQueue) {
    OutputRig r(outputMode("Hp50", "1080p50", 1920, 1080, 1, 50));
    r.output->start(HardwareOutputConnection::automatic);
    auto clock = ProgramClock::create(FrameRate(1, 25), nullptr);
    r.drainTo(4);
    r.output->didTick(*clock, tick(0, FrameRate(1, 25)));
    r.output->didTick(*clock, tick(1, FrameRate(1, 25)));
    r.output->drain();
    auto frames = r.hardware().scheduledFrames();
    // 5 of preroll, which stay in the record after being shown, plus two pictures for each of the
    // two ticks.
    ASSERT_EQ(frames.size(), 9u);
    // A picture lasts one unit of the 1/50 time scale, so steps of exactly 1 show that the ticks
    // were handled in order, without a gap or a repeat, and follow on from the preroll.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].displayTime, frames[i - 1].displayTime + 1);
    r.output->shutdown();
    // A tick that arrives after shutdown must be ignored, and drain must still return.
    r.output->didTick(*clock, tick(2, FrameRate(1, 25)));
    r.output->drain();
    EXPECT_EQ(r.scheduledCount(), 9u);
    clock->shutdown();
}

/// A playout that keeps a few pictures waiting and whose first picture waits for the test to
/// let it through: the output's queue falls behind the clock meanwhile. Its records are read once
/// the output's queue has drained.
class BlockingPlayout final : public ProgramPlayout {
public:
    void start(uint32_t, uint32_t, HardwareOutputConnection, int64_t, int64_t) override { running = true; }
    bool schedule(PixelBufferRef picture) override {
        // The promises can be used only once, and a second set_value or get_future would throw, so
        // the flag lets just the first call through here.
        if (!blocked) {
            blocked = true;
            entered.set_value();
            release.get_future().wait();
        }
        // Only the address is kept. A counted reference would raise use_count, and the test uses
        // that to find the pictures the output still holds.
        pictures.push_back(picture.get());
        return true;
    }
    bool scheduleAudio(const int32_t* samples, int64_t frames) override {
        sound.push_back({frames, frames > 0 ? samples[0] : 0});
        return true;
    }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    int64_t framesLate() const override { return 0; }
    int64_t framesDropped() const override { return 0; }
    // A constant level between nearly empty and full keeps the buffer rule from adding or refusing
    // anything, so the counts depend on the ticks alone.
    int64_t bufferedFrames() const override { return 4; }
    std::string referenceStatus() const override { return ""; }

    // Atomic because it can be set and read from the test's thread and from the output's queue.
    std::atomic<bool> running{false};
    bool blocked = false;
    std::promise<void> entered, release;
    std::vector<const PixelBuffer*> pictures;
    struct Block {
        int64_t frames;
        int32_t first;
    };
    std::vector<Block> sound;
};

// Pictures are told apart by their address, so they already have the output's size and layout and
// are aired without conversion.
TEST(HardwareProgramOutput, AQueueBehindTheClockHoldsAFewPicturesAndKeepsEverySoundAndPictureSlot) {
    // While the playout blocks, 120 ticks come from the clock, each with a picture of its own:
    // only a few wait with theirs; every tick still airs its sound and its pictures due, a tick
    // without its own picture repeats the last one handled (never black), and those left out
    // count as dropped.
    struct Case {
        const char* name;
        FrameRate program;
        int64_t picturesPerTick;
    };
    const FrameRate output(1001, 60000);
    for (const Case c : {Case{"59.94 on 59.94", FrameRate(1001, 60000), 1}, Case{"29.97 on 59.94", FrameRate(1001, 30000), 2}}) {
        SCOPED_TRACE(c.name);
        auto playout = std::make_shared<BlockingPlayout>();
        const HardwareOutputMode mode{decklink::fourCC("Hp59"), "1080p59.94", 1920, 1080, output, false, false};
        auto out = HardwareProgramOutput::create(playout, mode, false, 2, "Monitor");
        out->start(HardwareOutputConnection::automatic);
        auto clock = ProgramClock::create(c.program, nullptr);
        constexpr int ticks = 120;
        std::vector<PixelBufferRef> pictures;
        // One separate buffer per tick, about 4 MB each and some 500 MB for the 120. They stay
        // alive to the end of the case, so no address is used twice.
        for (int n = 0; n < ticks; ++n) pictures.push_back(solid(PixelFormat::uyvy422, 1920, 1080, uint8_t(n)));
        // didTick returns without waiting for the playout; otherwise this loop would hang, as the
        // release comes later.
        for (int n = 0; n < ticks; ++n) out->didTick(*clock, tick(n, c.program, pictures[size_t(n)]));
        // Makes sure the first picture is inside the blocked call before anything is counted.
        ASSERT_EQ(playout->entered.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        // The one being scheduled and those waiting with theirs.
        const auto held = std::count_if(pictures.begin(), pictures.end(), [](const PixelBufferRef& p) { return p.use_count() > 1; });
        EXPECT_LE(held, 1 + HardwareProgramOutput::maximumWaitingPictures);
        playout->release.set_value();
        // From here on the queue is idle, so the playout's plain vectors can be read without a
        // lock.
        out->drain();

        ASSERT_EQ(int64_t(playout->pictures.size()), ticks * c.picturesPerTick);
        std::set<const PixelBuffer*> own;
        for (const PixelBufferRef& p : pictures) own.insert(p.get());
        int64_t ownAired = 0;
        // Steps from tick to tick: at 29.97 on 59.94, entries 0 and 1 belong to tick 0, entries 2
        // and 3 to tick 1.
        for (size_t i = 0; i < playout->pictures.size(); i += size_t(c.picturesPerTick)) {
            const size_t n = i / size_t(c.picturesPerTick);
            const PixelBuffer* aired = playout->pictures[i];
            ASSERT_TRUE(own.count(aired)) << "tick " << n << " aired a picture not from Program";
            if (aired == pictures[n].get()) ++ownAired;
            else ASSERT_EQ(aired, playout->pictures[i - 1]) << "tick " << n << " repeats the last picture handled";
            for (int64_t k = 1; k < c.picturesPerTick; ++k) EXPECT_EQ(playout->pictures[i + size_t(k)], aired);
        }
        EXPECT_LE(ownAired, 1 + HardwareProgramOutput::maximumWaitingPictures);
        // Counts ticks whose picture was left out, not output pictures: one left out at 29.97 on
        // 59.94 counts once, although two repeats fill its place.
        EXPECT_EQ(out->status().framesDropped, ticks - ownAired);
        EXPECT_EQ(out->status().framesScheduled, ticks * c.picturesPerTick);

        // Whole stereo frames in a default tick: 1601 samples give 800 at 59.94, and 3203 give
        // 1601 at 29.97.
        const int64_t tickFrames = int64_t(tick(0, c.program).audio.size() / 2);
        ASSERT_EQ(playout->sound.size(), size_t(ticks));
        for (const auto& block : playout->sound) {
            EXPECT_EQ(block.frames, tickFrames);
            // The default sound is a constant 0.25, so a first sample of zero could only come from
            // inserted silence.
            EXPECT_NE(block.first, 0) << "the tick's own sound, not silence";
        }
        out->shutdown();
        clock->shutdown();
    }
}

}  // namespace
}  // namespace velmorant
