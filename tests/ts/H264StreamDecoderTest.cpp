/*
 * Tests H264StreamDecoder from start codes to converted pictures. nalUnits is checked on bytes
 * written by hand; the other tests encode a test pattern with FFmpeg, cut it into access units and
 * pass them through a Feeder, which records every picture with its timestamp and the call that
 * delivered it. The pattern carries a frame counter, so litSegment can tell which source frame a
 * picture shows, apart from what its timestamp says. Sessions follow the parameter sets in the
 * stream, and pictures start at an IDR picture, which is why many tests feed chosen ranges of
 * units.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "capture/TestPatternGenerator.h"
#include "ingest/ts/H264StreamDecoder.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Kind = MPEGTransportStream::Kind;
using Bytes = std::vector<uint8_t>;

std::vector<Bytes> unitsOfBytes(const Bytes& bytes) {
    std::vector<Bytes> out;
    for (const auto& u : H264StreamDecoder::nalUnits(bytes)) out.emplace_back(u.begin(), u.end());
    return out;
}

// The parameter sets of an access unit, in Annex B form.
Bytes parameterSetsOf(const Bytes& accessUnit) {
    Bytes out;
    for (const auto& u : H264StreamDecoder::nalUnits(accessUnit)) {
        // The low five bits of the first byte are the unit's type: 0x67 gives 7, a sequence
        // parameter set, and 0x68 gives 8, a picture parameter set. Reading u[0] relies on
        // nalUnits leaving out empty units.
        const int type = u[0] & 0x1F;
        if (type != 7 && type != 8) continue;
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

TEST(H264StreamDecoder, SplitsNalUnits) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<Bytes> units;
    };
    // A unit ends at the next start code, and one zero directly before 0, 0, 1 counts as part of
    // that code. After 5, the bytes 0, 0, 0, 1 therefore leave {0x65, 5}, while 0, 0, 0, 0, 1
    // leave one zero with the unit. The 3 in 0, 0, 3, 1 breaks up what would be a start code, and
    // it is not removed at this stage.
    const Case cases[] = {
        {"four-byte start code", {0, 0, 0, 1, 0x65, 1, 2}, {{0x65, 1, 2}}},
        {"three-byte start code", {0, 0, 1, 0x65, 1, 2}, {{0x65, 1, 2}}},
        {"extra zero before a four-byte start code", {0, 0, 0, 0, 1, 0x65, 1, 2}, {{0x65, 1, 2}}},
        {"bytes before the first start code ignored", {7, 7, 0, 0, 1, 0x65}, {{0x65}}},
        {"no start code", {0x65, 1, 2, 3, 0, 0}, {}},
        {"empty", {}, {}},
        {"start code alone", {0, 0, 0, 1}, {}},
        {"empty units left out", {0, 0, 1, 0, 0, 1, 0x09, 0xF0}, {{0x09, 0xF0}}},
        {"several units, mixed start codes",
         {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88},
         {{0x09, 0xF0}, {0x67, 0x42}, {0x68, 0xCE}, {0x65, 0x88}}},
        {"trailing zeros stay with the unit", {0, 0, 1, 0x65, 5, 0, 0}, {{0x65, 5, 0, 0}}},
        {"only the zero of a four-byte code leaves the unit", {0, 0, 1, 0x65, 5, 0, 0, 0, 0, 1, 0x41},
         {{0x65, 5, 0}, {0x41}}},
        {"a zero before a three-byte code leaves the unit", {0, 0, 1, 0x65, 5, 0, 0, 0, 1, 0x41}, {{0x65, 5}, {0x41}}},
        {"emulation prevention is no start code", {0, 0, 1, 0x65, 0, 0, 3, 1, 2}, {{0x65, 0, 0, 3, 1, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(unitsOfBytes(c.bytes), c.units) << c.name;
}

struct Decoded {
    PixelBufferRef picture;
    // In ticks of 90 kHz, as in the transport stream.
    int64_t pts;
    size_t call;  // index of the access unit whose decode call handed it out
};

struct Feeder {
    explicit Feeder(int frameThreads = 1) : decoder(1, frameThreads) {}
    H264StreamDecoder decoder;
    std::vector<Decoded> pictures;
    size_t calls = 0;

    // The callback stores the number of the running call, so calls is raised only after decode
    // returns: pictures from the first call get 0. The number counts feeds to this Feeder and
    // equals the unit's index only when feeding started at unit 0 without gaps.
    void feed(std::span<const uint8_t> unit, int64_t pts) {
        decoder.decode(unit, pts, std::nullopt, [&](const PixelBufferRef& p, int64_t t) {
            pictures.push_back({p, t, calls});
        });
        ++calls;
    }
    // Feeds the units from `from` up to but not including `to`, which is cut to the size of the
    // list.
    void feed(const std::vector<test::Unit>& units, size_t from = 0, size_t to = SIZE_MAX) {
        for (size_t i = from; i < std::min(to, units.size()); ++i) feed(units[i].data, units[i].pts);
    }
};

// Which segment of the test picture's frame counter is lit (the frame number modulo the rate).
int litSegment(const PixelBuffer& p, const FrameRate& rate) {
    const auto layout = TestPatternGenerator::Layout::forHeight(p.height());
    const int y = (layout.counterBegin + layout.counterEnd) / 2;
    // 30000 / 1001 is 29.97 pictures a second, rounded to 30 segments.
    const int n = int(std::lround(rate.fps()));
    int best = -1, brightest = -1;
    for (int j = 0; j < n; ++j) {
        // Samples the middle of the segment: at 320 wide with 30 segments, the first is read at x
        // = 5. The + 1 below picks green from the blue, green, red, alpha bytes.
        const int x = int((j + 0.5) * p.width() / n);
        const int green = p.data(0)[size_t(y) * p.stride(0) + 4 * size_t(x) + 1];
        if (green > brightest) {
            brightest = green;
            best = j;
        }
    }
    // The brightest segment counts only above 200, so a picture without a lit counter gives -1
    // instead of a chance maximum.
    return brightest > 200 ? best : -1;
}

int countLines(const test::LogCapture& log, const std::string& prefix) {
    int n = 0;
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the prefix.
    for (const auto& m : log.messages()) n += m.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

TEST(H264StreamDecoder, DecodesFixturesInPresentationOrder) {
    REQUIRE_FFMPEG();
    struct Case {
        const char* name;
        test::VideoFixture fixture;
        int frameThreads = 1;
    };
    const Case cases[] = {
        {"no B-frames, 29.97", {.frames = 60}},
        {"B-frames, 59.94", {.width = 640, .height = 360, .rate = FrameRate(1001, 60000), .frames = 90, .gop = 60,
                             .bFrames = true}},
        {"no B-frames, 59.94, four frame threads", {.rate = FrameRate(1001, 60000), .frames = 60}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto units = test::unitsOf(test::makeVideo(c.fixture), Kind::h264());
        // One access unit per frame, which lets the checks below use the same index for units and
        // pictures.
        ASSERT_EQ(units.size(), size_t(c.fixture.frames));
        test::LogCapture log;
        Feeder f(c.frameThreads);
        f.feed(units);
        // Pictures come out in presentation order with their own timestamps; a stream with
        // B-frames, or frame threads, hold their last few back until more access units come.
        const size_t held = c.fixture.bFrames ? 4 : size_t(c.frameThreads - 1);
        ASSERT_GE(f.pictures.size(), size_t(c.fixture.frames) - held);
        const int64_t first = units.front().pts;
        // At 29.97 this is 90000 × 1001 / 30000 = 3003 ticks; at 59.94 it is 1501.5, which whole
        // timestamps cannot hold, hence the tolerance of 1.
        const double period = 90000.0 * c.fixture.rate.duration / c.fixture.rate.timescale;
        const int segments = int(std::lround(c.fixture.rate.fps()));
        for (size_t i = 0; i < f.pictures.size(); ++i) {
            const auto& d = f.pictures[i];
            ASSERT_EQ(d.picture->format(), PixelFormat::bgra);
            ASSERT_EQ(d.picture->width(), c.fixture.width);
            ASSERT_EQ(d.picture->height(), c.fixture.height);
            EXPECT_NEAR(double(d.pts - first), double(i) * period, 1) << "picture " << i;
            // The counter wraps at the rounded rate: picture 60 at 59.94 lights segment 0 again.
            // Together with the timestamps this shows that no picture is lost, repeated or
            // swapped.
            EXPECT_EQ(litSegment(*d.picture, c.fixture.rate), int(i) % segments) << "picture " << i;
            if (i > 0) {
                EXPECT_GT(d.pts, f.pictures[i - 1].pts);
            }
        }
        if (!c.fixture.bFrames) {
            // Without reordering each picture comes out of the call that fed its access unit,
            // or with frame threads of the call frameThreads − 1 units later, never later still.
            for (size_t i = 0; i < f.pictures.size(); ++i) {
                EXPECT_LE(f.pictures[i].call, i + size_t(c.frameThreads - 1));
                if (c.frameThreads == 1) EXPECT_EQ(f.pictures[i].call, i);
                EXPECT_EQ(f.pictures[i].pts, units[i].pts);
            }
        }
        // Parameter sets repeated at every IDR picture build no new session.
        EXPECT_EQ(countLines(log, "Network source picture: H.264 "), 1);
        EXPECT_TRUE(log.contains(fmt::format("Network source picture: H.264 {} × {}", c.fixture.width,
                                             c.fixture.height)));
    }
}

TEST(H264StreamDecoder, WaitsForTheFirstIDRPicture) {
    REQUIRE_FFMPEG();
    const auto units = test::unitsOf(test::makeVideo({.frames = 40, .gop = 20}), Kind::h264());
    ASSERT_EQ(units.size(), 40u);
    // Without parameter sets nothing decodes.
    Feeder f;
    // Starts at unit 1, so the parameter sets in unit 0 are missing.
    f.feed(units, 1, 20);
    EXPECT_TRUE(f.pictures.empty());
    EXPECT_FALSE(f.decoder.hasSession());
    // The parameter sets of the first IDR access unit before a non-IDR slice: a session, but no
    // picture before the next IDR.
    Bytes withSlice = parameterSetsOf(units[0].data);
    withSlice.insert(withSlice.end(), units[1].data.begin(), units[1].data.end());
    f.feed(withSlice, units[1].pts);
    EXPECT_TRUE(f.decoder.hasSession());
    EXPECT_TRUE(f.decoder.waitingForKeyFrame);
    // These slices refer back to pictures that were not decoded, so showing them would give
    // damaged images; they are dropped although a session exists.
    f.feed(units, 2, 20);
    EXPECT_TRUE(f.pictures.empty());
    f.feed(units, 20);
    ASSERT_EQ(f.pictures.size(), 20u);
    EXPECT_EQ(f.pictures.front().pts, units[20].pts);
    // The first picture out shows frame 20, the IDR picture itself.
    EXPECT_EQ(litSegment(*f.pictures.front().picture, FrameRate(1001, 30000)), 20);
}

TEST(H264StreamDecoder, OwnerCanMakeItWaitForTheNextIDRPicture) {
    REQUIRE_FFMPEG();
    const auto units = test::unitsOf(test::makeVideo({.frames = 40, .gop = 20}), Kind::h264());
    test::LogCapture log;
    Feeder f;
    f.feed(units, 0, 10);
    ASSERT_EQ(f.pictures.size(), 10u);
    // Set from outside while the session is running. Units 10 to 19 are then dropped, and decoding
    // resumes at the IDR picture of unit 20, giving 10 + 20 = 30 pictures.
    f.decoder.waitingForKeyFrame = true;
    f.feed(units, 10, 20);
    EXPECT_EQ(f.pictures.size(), 10u);
    f.feed(units, 20);
    ASSERT_EQ(f.pictures.size(), 30u);
    EXPECT_EQ(f.pictures[10].pts, units[20].pts);
    EXPECT_EQ(countLines(log, "Network source picture: H.264 "), 1);  // the same session
}

TEST(H264StreamDecoder, RefusesPicturesLargerThanAnyLevelAllows) {
    REQUIRE_FFMPEG();
    // 8192 × 4368 is 139,776 macroblocks, past the 139,264 of H.264's largest level: a stream
    // from the network cannot make the reader allocate pictures of any size it names.
    const auto oversized =
        test::unitsOf(test::makeVideo({.width = 8192, .height = 4368, .frames = 1, .gop = 1}), Kind::h264());
    ASSERT_EQ(oversized.size(), 1u);
    const auto normal = test::unitsOf(test::makeVideo({.frames = 10, .gop = 10}), Kind::h264());
    // The same Feeder takes both streams, so the refusal must leave the decoder able to build a
    // session for the next one.
    Feeder f;
    f.feed(oversized);
    EXPECT_TRUE(f.pictures.empty());
    // A stream within the limits that follows decodes as usual.
    f.feed(normal);
    ASSERT_EQ(f.pictures.size(), normal.size());
    EXPECT_EQ(f.pictures.front().picture->width(), 320);
}

TEST(H264StreamDecoder, ChangedParameterSetsBuildANewSession) {
    REQUIRE_FFMPEG();
    const auto small = test::unitsOf(test::makeVideo({.frames = 40, .gop = 20}), Kind::h264());
    const auto large = test::unitsOf(test::makeVideo({.width = 384, .height = 216, .frames = 40, .gop = 20}), Kind::h264());
    ASSERT_EQ(small.size(), 40u);
    ASSERT_EQ(large.size(), 40u);

    // The new parameter sets come with an IDR slice: that access unit decodes.
    {
        test::LogCapture log;
        Feeder f;
        f.feed(small, 0, 20);
        // Unit 20 starts a group of 20 and so brings parameter sets and an IDR slice together. The
        // 20 small pictures are followed by 20 large ones with none missing.
        f.feed(large, 20);
        ASSERT_EQ(f.pictures.size(), 40u);
        EXPECT_EQ(f.pictures[19].picture->width(), 320);
        EXPECT_EQ(f.pictures[20].picture->width(), 384);
        EXPECT_EQ(f.pictures[20].pts, large[20].pts);
        EXPECT_EQ(log.messages(), (std::vector<std::string>{"Network source picture: H.264 320 × 180",
                                                            "Network source picture: H.264 384 × 216"}));
    }
    // With B-frames the old session hands out the pictures it still holds before it goes.
    {
        const auto reordered =
            test::unitsOf(test::makeVideo({.frames = 20, .gop = 20, .bFrames = true}), Kind::h264());
        ASSERT_EQ(reordered.size(), 20u);
        Feeder f;
        f.feed(reordered);
        // Computed, not fixed, because the test needs only that some pictures are held. Otherwise
        // it would not show that they are handed out at the change.
        const size_t held = 20 - f.pictures.size();
        EXPECT_GT(held, 0u);
        f.feed(large, 20);
        ASSERT_EQ(f.pictures.size(), 40u);
        for (size_t i = 0; i < 20; ++i) {
            EXPECT_EQ(f.pictures[i].picture->width(), 320);
            // Frames 0 to 19 stay below the 30 segments, so the segment is the frame number and
            // the held pictures are seen to keep their order.
            EXPECT_EQ(litSegment(*f.pictures[i].picture, FrameRate(1001, 30000)), int(i));
        }
        EXPECT_EQ(f.pictures[20].pts, large[20].pts);
    }
    // The new parameter sets come before a non-IDR slice: nothing until the next IDR picture.
    {
        Feeder f;
        f.feed(small, 0, 10);
        // Joins the parameter sets of the large stream to its unit 10, which is no IDR picture.
        // Units 10 to 19 then give nothing, so the count stays at the 10 small pictures until unit
        // 20.
        Bytes changed = parameterSetsOf(large[0].data);
        changed.insert(changed.end(), large[10].data.begin(), large[10].data.end());
        f.feed(changed, large[10].pts);
        f.feed(large, 11, 20);
        EXPECT_EQ(f.pictures.size(), 10u);
        f.feed(large, 20);
        ASSERT_EQ(f.pictures.size(), 30u);
        EXPECT_EQ(f.pictures[10].pts, large[20].pts);
        EXPECT_EQ(f.pictures[10].picture->width(), 384);
    }
}

TEST(H264StreamDecoder, ConvertsWithTheMatrixTheStreamNames) {
    REQUIRE_FFMPEG();
    // The bars of the test picture (BT.709 75 % bars in video range) read through each matrix.
    struct YCbCr {
        double y, cb, cr;
    };
    // One entry per bar from left to right. The stored values are the same for every case; only
    // the matrix that turns them into RGB differs.
    const YCbCr bars[7] = {{180, 128, 128}, {168, 44, 136}, {145, 147, 44}, {133, 63, 52},
                           {63, 193, 204},  {51, 109, 212}, {28, 212, 120}};
    struct Matrix {
        double kr, kb;
    };
    struct Case {
        const char* colorspace;
        Matrix m;
    };
    const Case cases[] = {{"bt709", {0.2126, 0.0722}}, {"smpte170m", {0.299, 0.114}}, {"", {0.299, 0.114}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorspace);
        const auto units = test::unitsOf(test::makeVideo({.frames = 1, .colorspace = c.colorspace}), Kind::h264());
        Feeder f;
        f.feed(units);
        ASSERT_EQ(f.pictures.size(), 1u);
        const PixelBuffer& p = *f.pictures[0].picture;
        // A quarter of the way down the bars and, below, the middle of each bar, so that
        // neighbouring colours do not bleed into the sample.
        const int y = TestPatternGenerator::Layout::forHeight(p.height()).barsEnd / 4;
        for (int bar = 0; bar < 7; ++bar) {
            const int x = int((bar + 0.5) * p.width() / 7);
            const uint8_t* px = p.data(0) + size_t(y) * p.stride(0) + 4 * size_t(x);
            // Video range puts luma on 16 to 235 and centres chroma on 128: a luma of 180 is (180
            // - 16) / 219 = 0.749, so the grey bar must come out near 191.
            const double yy = (bars[bar].y - 16) / 219, pb = (bars[bar].cb - 128) / 224, pr = (bars[bar].cr - 128) / 224;
            const double kg = 1 - c.m.kr - c.m.kb;
            const double r = yy + 2 * (1 - c.m.kr) * pr;
            const double b = yy + 2 * (1 - c.m.kb) * pb;
            // Luma is kr × r + kg × g + kb × b with weights that sum to 1, so green follows once
            // red and blue are known.
            const double g = (yy - c.m.kr * r - c.m.kb * b) / kg;
            // A matrix other than the one the bars were made with can leave the range: the bar 51,
            // 109, 212 read with 0.299 and 0.114 gives green of about -0.08, which a picture can
            // only store as 0.
            auto level = [](double v) { return std::clamp(v, 0.0, 1.0) * 255; };
            EXPECT_NEAR(px[2], level(r), 6) << "bar " << bar;
            EXPECT_NEAR(px[1], level(g), 6) << "bar " << bar;
            EXPECT_NEAR(px[0], level(b), 6) << "bar " << bar;
        }
    }
}

}  // namespace
}  // namespace velmorant
