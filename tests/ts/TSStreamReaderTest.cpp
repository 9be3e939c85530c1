// The transport stream reader on streams the ffmpeg command line made, fed in chunks of any
// size: chunking, times from the first picture, presentation order with B-frames, the 33-bit
// wrap, a jump of the sender's clock, the frame rate's estimate, sound timing and the one-time
// reports of content that cannot be shown.
#include <gtest/gtest.h>

#include <random>

#include "ingest/ts/TSStreamReader.h"
#include "support/MediaFixtures.h"
#include "support/TSPackets.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::Bytes;
using Kind = MPEGTransportStream::Kind;

struct Picture {
    int64_t time;
    FrameRate rate;
    int width;
};
struct Sound {
    int64_t time;
    size_t samples;
};

class TSStreamReaderTest : public ::testing::Test {
protected:
    TSStreamReader reader{2};
    std::vector<Picture> pictures;
    std::vector<Sound> sounds;
    std::vector<std::string> events;
    Connection v = reader.connectVideo([this](const PixelBufferRef& p, MediaTime t, FrameRate r) {
        ASSERT_EQ(t.timescale, 90'000);
        pictures.push_back({t.value, r, p->width()});
    });
    Connection a = reader.connectAudio([this](const std::vector<float>& s, MediaTime t) {
        sounds.push_back({t.value, s.size()});
    });
    Connection e = reader.connectUnsupported([this](const std::string& text) { events.push_back(text); });

    /// Feeds `bytes` in chunks of random sizes, as SRT payloads arrive.
    void feedInChunks(const Bytes& bytes, uint32_t seed = 1) {
        std::mt19937 random(seed);
        for (size_t offset = 0; offset < bytes.size();) {
            const size_t n = std::min<size_t>(bytes.size() - offset, 1 + random() % 4000);
            reader.process(std::span(bytes.data() + offset, n));
            offset += n;
        }
    }
    /// The ADTS frames of `adts` one by one, as raw bytes (header included).
    static std::vector<Bytes> frameBytes(const Bytes& adts) {
        std::vector<Bytes> out;
        size_t offset = 0;
        for (const auto& frame : ADTS::frames(adts, 0)) {
            const size_t length = size_t(frame.header.frameLength);
            out.emplace_back(adts.begin() + ptrdiff_t(offset), adts.begin() + ptrdiff_t(offset + length));
            offset += length;
        }
        return out;
    }
    /// The video units of a fixture as a new stream, each PES stamped by `pts(index)`.
    static Bytes restamped(const std::vector<test::Unit>& units, const std::function<int64_t(size_t)>& pts) {
        Bytes out = test::programTables({{0x1B, 0x100}});
        for (size_t k = 0; k < units.size(); ++k) {
            const Bytes unit = test::packetize(0x100, test::pes(0xE0, 0x80, pts(k), 0, units[k].data, 0), int(k));
            out.insert(out.end(), unit.begin(), unit.end());
        }
        return out;
    }
};

TEST_F(TSStreamReaderTest, ChunksAreCutAtSyncBytesAndWholePackets) {
    Bytes first(100, 0);
    first[0] = 0x47;
    reader.process(first);
    EXPECT_EQ(reader.remainderSize(), 100u);
    EXPECT_EQ(reader.demuxedPackets(), 0u);
    reader.resetNow();

    Bytes chunk(400, 0x11);
    chunk[5] = 0x47;
    chunk[193] = 0x47;
    reader.process(chunk);
    EXPECT_EQ(reader.demuxedPackets(), 2u);
    EXPECT_EQ(reader.remainderSize(), 19u);
    reader.resetNow();

    reader.process(Bytes(1000, 0x11));
    EXPECT_EQ(reader.remainderSize(), 0u) << "a chunk without a sync byte is discarded";
    EXPECT_EQ(reader.demuxedPackets(), 2u);
}

TEST_F(TSStreamReaderTest, BFramesLeaveInPresentationOrderFromTimeZeroWithTheRate) {
    REQUIRE_FFMPEG();
    struct Case {
        FrameRate rate;
        int64_t step;  // ticks between pictures
    };
    for (const Case c : {Case{{1001, 30000}, 3003}, Case{{1001, 60000}, 1501}}) {
        SCOPED_TRACE(c.rate.fps());
        pictures.clear();
        sounds.clear();
        reader.resetNow();
        const Bytes ts = test::makeVideo({.rate = c.rate, .frames = 40, .gop = 20, .bFrames = true, .audioRate = 48000});
        feedInChunks(ts);
        // The decoder's own delay and the three held for reordering stay inside; the last unit
        // waits for the next one to start.
        ASSERT_GE(pictures.size(), 30u);
        EXPECT_EQ(pictures[0].time, 0);
        EXPECT_EQ(pictures[0].rate, FrameRate(1, 30)) << "one time known: the provisional 30 fps";
        for (size_t k = 1; k < pictures.size(); ++k) {
            EXPECT_NEAR(double(pictures[k].time - pictures[k - 1].time), double(c.step), 1.0) << k;
        }
        EXPECT_EQ(pictures[11].rate, c.rate);
        EXPECT_EQ(pictures.back().rate, c.rate);
        ASSERT_GE(sounds.size(), 3u);
        for (size_t k = 1; k < sounds.size(); ++k) {
            EXPECT_EQ(sounds[k].time - sounds[k - 1].time, int64_t(sounds[k - 1].samples / 2) * 90'000 / 48'000);
        }
        EXPECT_GE(sounds[0].time, -1'800);
    }
}

TEST_F(TSStreamReaderTest, TheWrapOfTheClockKeepsTimesRising) {
    REQUIRE_FFMPEG();
    const auto units = test::unitsOf(test::makeVideo({.frames = 20, .gop = 20}), Kind::h264());
    constexpr int64_t wrap = int64_t(1) << 33;
    feedInChunks(restamped(units, [&](size_t k) { return (wrap - 3'000 + int64_t(k) * 3'003) % wrap; }));
    // The last unit waits for the next one to start (a live stream has no end).
    ASSERT_EQ(pictures.size(), units.size() - 1);
    for (size_t k = 0; k < pictures.size(); ++k) EXPECT_EQ(pictures[k].time, int64_t(k) * 3'003);
}

TEST_F(TSStreamReaderTest, AJumpOfTheSendersClockStartsTheTimesAgainInsteadOfFreezing) {
    REQUIRE_FFMPEG();
    test::LogCapture logs;
    const auto units = test::unitsOf(test::makeVideo({.frames = 40, .gop = 20}), Kind::h264());
    // An encoder restarted an hour earlier on its clock, without a new connection.
    const int64_t hour = 3600 * 90'000;
    feedInChunks(restamped(units, [&](size_t k) {
        return k < 20 ? hour + int64_t(k) * 3'003 : 90'000 + int64_t(k - 20) * 3'003;
    }));
    ASSERT_EQ(pictures.size(), units.size() - 1) << "every picture after the jump is shown";
    EXPECT_EQ(pictures[19].time, 19 * 3'003);
    EXPECT_EQ(pictures[20].time, 0);
    EXPECT_EQ(pictures[38].time, 18 * 3'003);
    EXPECT_TRUE(logs.contains("Network source: the sender's clock jumped; its times start again"));
}

TEST_F(TSStreamReaderTest, SoundIsTimedFromTheFirstPictureWithTwentyMillisecondsOfSlack) {
    REQUIRE_FFMPEG();
    const auto units = test::unitsOf(test::makeVideo({.frames = 2, .gop = 2}), Kind::h264());
    const Bytes adts = test::makeAudio({.rate = 48000, .seconds = 0.1});
    const auto frames = ADTS::frames(adts, 0);
    ASSERT_GE(frames.size(), 2u);
    // One ADTS frame per PES: the raw frame bytes back to back.
    auto frameBytes = [&](size_t index) {
        size_t offset = 0;
        for (size_t k = 0; k < index; ++k) offset += size_t(frames[k].header.frameLength);
        return Bytes(adts.begin() + ptrdiff_t(offset), adts.begin() + ptrdiff_t(offset + size_t(frames[index].header.frameLength)));
    };
    for (const int64_t early : {1'800, 1'801}) {
        SCOPED_TRACE(early);
        sounds.clear();
        pictures.clear();
        reader.resetNow();
        const int64_t base = 900'000;
        Bytes ts = test::programTables({{0x1B, 0x100}, {0x0F, 0x101}});
        auto add = [&](const Bytes& part) { ts.insert(ts.end(), part.begin(), part.end()); };
        add(test::packetize(0x100, test::pes(0xE0, 0x80, base, 0, units[0].data, 0)));
        add(test::packetize(0x100, test::pes(0xE0, 0x80, base + 3003, 0, units[1].data, 0), 8));
        // Two PES 1,920 ticks apart by their length, whatever their stamps say (within 0.1 s).
        add(test::packetize(0x101, test::pes(0xC0, 0x80, base - early, 0, frameBytes(0))));
        add(test::packetize(0x101, test::pes(0xC0, 0x80, base - early + 5'000, 0, frameBytes(1)), 1));
        add(test::packetize(0x101, test::pes(0xC0, 0x80, base - early + 5'000, 0, frameBytes(2)), 2));
        feedInChunks(ts);
        ASSERT_FALSE(pictures.empty());
        if (early == 1'800) {
            ASSERT_EQ(sounds.size(), 3u);
            EXPECT_EQ(sounds[0].time, -1'800);
            EXPECT_EQ(sounds[1].time, -1'800 + 1'920);
            EXPECT_EQ(sounds[2].time, -1'800 + 3'840);
        } else {
            // The first block starts one tick too early: it loses its first sample only.
            ASSERT_EQ(sounds.size(), 3u);
            EXPECT_EQ(sounds[0].time, -1'800);
            EXPECT_EQ(sounds[0].samples, sounds[1].samples - 2);
            EXPECT_EQ(sounds[1].time, -1'801 + 1'920);
        }
    }
}

TEST_F(TSStreamReaderTest, SoundThatArrivesBeforeTheFirstPictureIsKeptFromThatPictureOn) {
    // A sender whose sound leads its pictures in the stream: the sound is decoded while the
    // first picture is not out yet, and its blocks start before that picture's time.
    REQUIRE_FFMPEG();
    const auto units = test::unitsOf(test::makeVideo({.frames = 2, .gop = 2}), Kind::h264());
    const auto frames = frameBytes(test::makeAudio({.rate = 48000, .seconds = 0.15}));
    ASSERT_GE(frames.size(), 4u);
    const int64_t base = 900'000;
    Bytes ts = test::programTables({{0x1B, 0x100}, {0x0F, 0x101}});
    auto add = [&](const Bytes& part) { ts.insert(ts.end(), part.begin(), part.end()); };
    for (int k = 0; k < 4; ++k)
        add(test::packetize(0x101, test::pes(0xC0, 0x80, base - 3'840 + k * 1'920, 0, frames[size_t(k)]), k));
    add(test::packetize(0x100, test::pes(0xE0, 0x80, base, 0, units[0].data, 0)));
    add(test::packetize(0x100, test::pes(0xE0, 0x80, base + 3003, 0, units[1].data, 0), 8));
    feedInChunks(ts);
    ASSERT_FALSE(pictures.empty());
    // The first block ends before the picture and stays out; the second is cut 20 ms before it.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].time, -1'800);
    EXPECT_EQ(sounds[0].samples, 2 * (1'024 - 64));
    EXPECT_EQ(sounds[1].time, 0);
    EXPECT_EQ(sounds[2].time, 1'920);
}

TEST_F(TSStreamReaderTest, SoundHeldForTheFirstPictureIsBoundedWhateverItsTimesSay) {
    // Five seconds of sound before any picture, each block stamped 0.2 s before the last.
    REQUIRE_FFMPEG();
    const auto units = test::unitsOf(test::makeVideo({.frames = 2, .gop = 2}), Kind::h264());
    const auto frames = frameBytes(test::makeAudio({.rate = 48000, .seconds = 5}));
    ASSERT_GE(frames.size(), 230u);
    const int64_t base = 900'000;
    Bytes ts = test::programTables({{0x1B, 0x100}, {0x0F, 0x101}});
    auto add = [&](const Bytes& part) { ts.insert(ts.end(), part.begin(), part.end()); };
    for (size_t k = 0; k < 230; ++k)
        add(test::packetize(0x101, test::pes(0xC0, 0x80, base + int64_t(230 - k) * 18'000, 0, frames[k]), int(k)));
    add(test::packetize(0x100, test::pes(0xE0, 0x80, base, 0, units[0].data, 0)));
    add(test::packetize(0x100, test::pes(0xE0, 0x80, base + 3003, 0, units[1].data, 0), 8));
    feedInChunks(ts);
    ASSERT_FALSE(pictures.empty());
    size_t held = 0;
    for (const Sound& sound : sounds) held += sound.samples;
    EXPECT_LE(held, TSStreamReader::heldSoundLimit);
    EXPECT_GT(held, 0u);
}

TEST_F(TSStreamReaderTest, ContentThatCannotBeShownIsReportedOncePerReset) {
    const Bytes hevc = test::concat({test::programTables({{0x24, 0x100}}),
                                     test::packetize(0x100, test::pes(0xE0, 0x80, 9000, 0, Bytes(300, 0x01), 0)),
                                     test::packetize(0x100, test::pes(0xE0, 0x80, 12003, 0, Bytes(300, 0x01), 0), 3)});
    reader.process(hevc);
    reader.process(hevc);
    EXPECT_EQ(events, std::vector<std::string>{"HEVC pictures: set the sender to H.264"});
    EXPECT_TRUE(pictures.empty());

    events.clear();
    reader.resetNow();
    reader.process(test::programTables({{0x0F, 0x101}}));
    EXPECT_EQ(events, std::vector<std::string>{"no H.264 pictures"});
    reader.process(test::programTables({{0x0F, 0x101}}));
    EXPECT_EQ(events.size(), 1u);
    reader.resetNow();
    reader.process(test::programTables({{0x0F, 0x101}}));
    EXPECT_EQ(events.size(), 2u) << "a reset allows one more";
}

TEST_F(TSStreamReaderTest, FedBytesAreProcessedOnTheQueueInOrder) {
    REQUIRE_FFMPEG();
    const Bytes ts = test::makeVideo({.frames = 20, .gop = 10});
    for (size_t offset = 0; offset < ts.size(); offset += 1316) {
        reader.feed(std::span(ts.data() + offset, std::min<size_t>(1316, ts.size() - offset)));
    }
    reader.drain();
    EXPECT_EQ(pictures.size(), 19u) << "all but the last, which waits for the next unit";
}

}  // namespace
}  // namespace velmorant
