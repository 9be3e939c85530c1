/*
 * Checks what the decoder draws and how long it keeps a decoding session. Some tests run real
 * codecs on generated pictures whose luma carries the frame number modulo 25, so a decoded picture
 * tells which frame it is. Others inject a session factory that answers from a script, which makes
 * failures and refusals happen at an exact picture. Session counts come from the captured log or
 * from the factory's own counter. The later tests also take samples through the frame locator,
 * from the ring and from segment files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "base/V210.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"
#include "replay/support/ReplayFixtures.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavutil/error.h>
}

using namespace velmorant;

namespace {

// `rfind` with position 0 tries a match at the start of the string alone, so this is a prefix
// test. The comparison adds 0 or 1.
int count(const test::LogCapture& log, const std::string& prefix) {
    int n = 0;
    for (const auto& m : log.messages()) n += m.rfind(prefix, 0) == 0;
    return n;
}

// UYVY uses two bytes for a pixel with chroma first, so the luma of x = 3 is byte 7 of its row.
uint8_t lumaAt(const PixelBuffer& uyvy, int x, int y) { return uyvy.data(0)[size_t(y) * uyvy.stride(0) + size_t(x) * 2 + 1]; }

// A session that answers from a script; an exhausted script answers with a picture.
struct ScriptedSessions {
    // Shared by the test, the factory and the sessions made by it. Answers added after the decoder
    // is built still arrive, and a replacement session carries on where the discarded one stopped.
    std::shared_ptr<std::deque<FrameDecoder::Session::Answer>> script =
        std::make_shared<std::deque<FrameDecoder::Session::Answer>>();
    std::shared_ptr<int> made = std::make_shared<int>(0);

    // The lambda copies both shared pointers, so it stays valid independently of this object.
    FrameDecoder::SessionFactory factory() const {
        return [script = script, made = made](const CodecDescription&, PixelFormat, int& status) {
            struct Session final : FrameDecoder::Session {
                std::shared_ptr<std::deque<Answer>> script;
                Answer decode(std::span<const EncodedSample>) override {
                    // The first number reports a refusal and the second a failed decode, with 0
                    // meaning neither.
                    if (script->empty()) return Answer{0, 0, PixelBuffer::create(PixelFormat::uyvy422, 2, 2)};
                    auto a = script->front();
                    script->pop_front();
                    return a;
                }
            };
            ++*made;
            status = 0;
            auto s = std::make_unique<Session>();
            s->script = script;
            return s;
        };
    }
    // Queues failures of the decode itself, not refusals. Once these are used up the session
    // answers with pictures again.
    void fail(int status, int times = 1) const {
        for (int i = 0; i < times; ++i) script->push_back({0, status, nullptr});
    }
};

EncodedSample someSample() {
    // Static, so the generator is set up on the first call and reused by the later ones.
    static test::ProResFrames frames(FrameRate(1, 25));
    return frames.frame(3);
}

}  // namespace

TEST(FrameDecoder, DecodesProResIntoEachSeriesLayout) {
    test::ProResFrames frames(FrameRate(1, 25), 96, 32);
    auto sample = frames.frame(7);  // luma 16 + 8 × 7 = 72, chroma neutral
    // Expands video range 16…235 to 0…255: 56 × 255 / 219 is 65.2, so 65 is expected in the RGB
    // layouts.
    const int gray = int(std::lround((72 - 16) * 255.0 / 219.0));
    struct Case {
        PixelFormat output;
        std::function<void(const PixelBuffer&)> check;
    } cases[] = {
        {PixelFormat::uyvy422,
         [](const PixelBuffer& p) {
             const uint8_t* row = p.data(0) + 5 * p.stride(0);
             EXPECT_NEAR(row[0], 128, 2);
             EXPECT_NEAR(row[1], 72, 2);
             EXPECT_NEAR(row[2], 128, 2);
             EXPECT_NEAR(row[3], 72, 2);
         }},
        {PixelFormat::v210,
         [](const PixelBuffer& p) {
             // First and last row of the 32, so a conversion that stops early is noticed. In 10
             // bits the expected values are four times the 8-bit ones: 72 becomes 288 and 128
             // becomes 512.
             for (int row : {0, 31}) {
                 const auto* words = reinterpret_cast<const uint32_t*>(p.data(0) + size_t(row) * p.stride(0));
                 // Cb Y Cr, then Y Cb Y: 10 bits each.
                 EXPECT_NEAR(words[0] & 0x3FF, 512, 8);
                 EXPECT_NEAR((words[0] >> 10) & 0x3FF, 288, 8);
                 EXPECT_NEAR((words[0] >> 20) & 0x3FF, 512, 8);
                 EXPECT_NEAR(words[1] & 0x3FF, 288, 8);
                 // 96 pixels: the last group of the row is filled too.
                 EXPECT_NEAR((words[31] >> 20) & 0x3FF, 288, 8);
             }
         }},
        {PixelFormat::bgra,
         [gray](const PixelBuffer& p) {
             // Pixel 10 of row 5, at four bytes a pixel. Neutral chroma makes blue, green and red
             // equal, and alpha is the last byte.
             const uint8_t* px = p.data(0) + 5 * p.stride(0) + 4 * 10;
             EXPECT_NEAR(px[0], gray, 3);
             EXPECT_NEAR(px[1], gray, 3);
             EXPECT_NEAR(px[2], gray, 3);
             EXPECT_EQ(px[3], 255);
         }},
        {PixelFormat::argb,
         [gray](const PixelBuffer& p) {
             // Here alpha comes first, so a picture left in BGRA order would fail on this byte.
             const uint8_t* px = p.data(0) + 5 * p.stride(0) + 4 * 10;
             EXPECT_EQ(px[0], 255);
             EXPECT_NEAR(px[1], gray, 3);
             EXPECT_NEAR(px[3], gray, 3);
         }},
    };
    for (const auto& c : cases) {
        FrameDecoder decoder(c.output);
        auto picture = decoder.decode(sample);
        ASSERT_TRUE(picture) << FrameDecoder::fourCCText(uint32_t(c.output));
        EXPECT_EQ(picture->format(), c.output);
        EXPECT_EQ(picture->width(), 96);
        EXPECT_EQ(picture->height(), 32);
        c.check(*picture);
        EXPECT_FALSE(decoder.isHardwareAccelerated());
        EXPECT_GE(decoder.lastDecodeMilliseconds(), 0.0);
    }
}

namespace {

// One textured ProRes 422 picture (ramps and noise in every plane) and the 4:2:2 10-bit
// planes libavcodec decodes it to.
struct TexturedProRes {
    // The sample is what the decoder under test receives, and `planes` is the reference for the
    // very same packet.
    EncodedSample sample;
    ffmpeg::Frame planes;

    TexturedProRes(int width, int height) {
        const AVCodec* encoder = avcodec_find_encoder_by_name("prores");
        ffmpeg::CodecContext c(avcodec_alloc_context3(encoder));
        c->width = width, c->height = height, c->pix_fmt = AV_PIX_FMT_YUV422P10LE, c->time_base = {1, 25};
        EXPECT_GE(avcodec_open2(c.get(), encoder, nullptr), 0);
        auto frame = ffmpeg::makeFrame();
        frame->format = c->pix_fmt, frame->width = width, frame->height = height;
        // The format and size must already be set, because the buffer is laid out from them.
        EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        // A fixed seed makes the picture the same in every run. Unsigned arithmetic wraps, as the
        // generator needs.
        uint32_t noise = 12345;
        // Plane 0 has the full width and the two chroma planes half of it, rounded up: 361 samples
        // for a width of 722.
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < (p ? (width + 1) / 2 : width); ++x) {
                    // The top four bits add 0…15 to a ramp that wraps at 1024. At x = 100, y = 10
                    // the value lies between 320 and 335.
                    noise = noise * 1103515245 + 12345;
                    reinterpret_cast<uint16_t*>(frame->data[p] + y * frame->linesize[p])[x] =
                        uint16_t((x * 3 + y * 2 + int(noise >> 28)) % 1024);
                }
        auto packet = ffmpeg::makePacket();
        EXPECT_GE(avcodec_send_frame(c.get(), frame.get()), 0);
        EXPECT_GE(avcodec_receive_packet(c.get(), packet.get()), 0);
        auto description = std::make_shared<CodecDescription>();
        description->fourcc = fourCC("apcn"), description->codecName = "prores";
        description->width = width, description->height = height;
        // Copies the bytes, so the sample outlives the packet, which is released when the
        // constructor ends.
        sample.data = std::make_shared<const std::vector<uint8_t>>(packet->data, packet->data + packet->size);
        sample.keyFrame = true;
        sample.description = description;

        // ProRes is lossy, so the samples written above can't serve as the reference. libavcodec
        // decodes the packet directly, and the decoder's output is compared with that.
        const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PRORES);
        ffmpeg::CodecContext d(avcodec_alloc_context3(decoder));
        EXPECT_GE(avcodec_open2(d.get(), decoder, nullptr), 0);
        planes = ffmpeg::makeFrame();
        EXPECT_GE(avcodec_send_packet(d.get(), packet.get()), 0);
        EXPECT_GE(avcodec_receive_frame(d.get(), planes.get()), 0);
        // `row()` reads the planes as 16-bit samples, which is right for this pixel format.
        EXPECT_EQ(planes->format, AV_PIX_FMT_YUV422P10LE);
    }
    const uint16_t* row(int plane, int y) const {
        // `linesize` is in bytes, so the offset is added before the cast to 16-bit samples.
        return reinterpret_cast<const uint16_t*>(planes->data[plane] + y * planes->linesize[plane]);
    }
};

}  // namespace

TEST(FrameDecoder, ProResPicturesKeepEverySampleIn2vuyAndV210) {
    // Every sample of the decoded planes, in bands of a large picture and in a small one: '2vuy'
    // rounded to 8 bits, v210 as it is.
    for (auto [width, height] : {std::pair{1280, 480}, std::pair{722, 86}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        TexturedProRes picture(width, height);
        FrameDecoder uyvyDecoder(PixelFormat::uyvy422), v210Decoder(PixelFormat::v210);
        auto uyvy = uyvyDecoder.decode(picture.sample);
        auto v210 = v210Decoder.decode(picture.sample);
        ASSERT_TRUE(uyvy && v210);
        // Rounds to nearest: 285 gives 71 and 286 gives 72. Without the limit 1023 would give 256,
        // which doesn't fit a byte.
        auto to8 = [](int v) { return std::min((v + 2) >> 2, 255); };
        // Misses are counted and checked once for each picture, since an expectation on every
        // sample could print hundreds of thousands of failures.
        int uyvyMisses = 0, v210Misses = 0;
        std::vector<uint16_t> y(static_cast<size_t>(width)), cb(static_cast<size_t>(width + 1) / 2), cr(cb.size());
        for (int r = 0; r < height; ++r) {
            const uint8_t* row = uyvy->data() + uyvy->stride() * size_t(r);
            v210::unpackRow(v210->data() + v210->stride() * size_t(r), width, y.data(), cb.data(), cr.data());
            for (int x = 0; x < width; ++x) {
                uyvyMisses += row[2 * x + 1] != to8(picture.row(0, r)[x]);
                v210Misses += y[size_t(x)] != picture.row(0, r)[x];
            }
            // One Cb and Cr pair serves two pixels, so it sits at bytes 0 and 2 of a four-byte
            // group, and planes 1 and 2 supply the references. A pair counts as one miss even if
            // both halves differ.
            for (int c = 0; c < width / 2; ++c) {
                uyvyMisses += row[4 * c] != to8(picture.row(1, r)[c]) || row[4 * c + 2] != to8(picture.row(2, r)[c]);
                v210Misses += cb[size_t(c)] != picture.row(1, r)[c] || cr[size_t(c)] != picture.row(2, r)[c];
            }
        }
        EXPECT_EQ(uyvyMisses, 0);
        EXPECT_EQ(v210Misses, 0);
    }
}

TEST(FrameDecoder, OneSessionPerStreamFormat) {
    test::LogCapture log;
    // The two generators differ in picture size alone, which is enough to call for a new session.
    test::ProResFrames small(FrameRate(1, 25)), smaller(FrameRate(1, 25), 32, 32);
    FrameDecoder decoder(PixelFormat::uyvy422);
    for (int64_t n : {1, 2, 3}) {
        auto picture = decoder.decode(small.frame(n));
        ASSERT_TRUE(picture);
        EXPECT_EQ(test::lumaToFrameMod25(lumaAt(*picture, 4, 4)), n);
    }
    EXPECT_EQ(count(log, "Decoder session: "), 1);
    EXPECT_TRUE(log.contains("Decoder session: apcn \u2192 2vuy, hardware=false"));

    auto other = decoder.decode(smaller.frame(4));  // another size: a new session
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 32);
    EXPECT_EQ(count(log, "Decoder session: "), 2);
    EXPECT_EQ(decoder.rebuildCount(), 0);  // a change of format is not a failure
    // This format code is a plain number and not four characters, so its text is the decimal
    // value.
    EXPECT_EQ(FrameDecoder::fourCCText(uint32_t(PixelFormat::argb)), "32");
}

TEST(FrameDecoder, PicturesFromTheRingAndFromTheFileShareTheSession) {
    test::TemporaryFolder folder;
    test::ProResFrames frames(FrameRate(1, 25));
    auto format = test::fixtureFormat();
    auto source = std::make_shared<test::FakeFrameSource>();
    source->setIndex(test::fixtureIndex({test::writeSegment(folder.path(), 1, 0, 9, frames, format)}, format));
    // The segment file ends at frame 9, so frame 10 can come from the ring alone.
    source->putInRing(10, frames.frame(10));
    SegmentAssetCache assets;
    FrameLocator locator(source, assets);
    test::LogCapture log;
    FrameDecoder decoder(PixelFormat::uyvy422);
    // Alternates between ring and file. If the two sources described the format differently, the
    // switches would show up as extra sessions in the log.
    for (int64_t n : {10, 9, 10, 8}) {
        auto sample = locator.sample(n);
        ASSERT_TRUE(sample);
        auto picture = decoder.decode(*sample);
        ASSERT_TRUE(picture);
        EXPECT_EQ(test::lumaToFrameMod25(lumaAt(*picture, 1, 1)), n);
    }
    EXPECT_EQ(count(log, "Decoder session: "), 1);
}

TEST(FrameDecoder, FailuresKeepTheSessionUntilTheThirdInARow) {
    ScriptedSessions sessions;
    FrameDecoder decoder(PixelFormat::uyvy422, sessions.factory());
    test::LogCapture log;
    auto sample = someSample();
    // Two failures, after which the script is empty and the third call gets a picture.
    sessions.fail(AVERROR_INVALIDDATA, 2);
    EXPECT_FALSE(decoder.decode(sample));
    EXPECT_FALSE(decoder.decode(sample));
    EXPECT_TRUE(decoder.hasSession());
    EXPECT_EQ(decoder.consecutiveFailures(), 2);
    EXPECT_TRUE(decoder.decode(sample));  // a good picture ends the run
    EXPECT_EQ(decoder.consecutiveFailures(), 0);

    // Three more failures after the reset. If the good picture hadn't cleared the run, the first
    // of these would already be the third in a row, and a replacement session would still be there
    // at the end of the loop.
    sessions.fail(AVERROR(EAGAIN), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(decoder.decode(sample));
    EXPECT_FALSE(decoder.hasSession());
    EXPECT_EQ(decoder.rebuildCount(), 1);
    EXPECT_EQ(decoder.consecutiveFailures(), 0);
    // The total is 2 + 3 and, unlike the run of consecutive failures, isn't cleared by a good
    // picture or a rebuild.
    EXPECT_EQ(decoder.failureCount(), 5);
    EXPECT_TRUE(log.contains(fmt::format(
        "Decoder session failed 3 picture(s) (error {}): a new one is made for the next picture", AVERROR(EAGAIN))));
    EXPECT_TRUE(decoder.decode(sample));
    // The replacement is made when the next picture arrives: one session for the first five
    // failures and one for this picture.
    EXPECT_EQ(*sessions.made, 2);
}

TEST(FrameDecoder, FatalErrorsAndRefusalsDiscardTheSessionAtOnce) {
    // For these codes a single failure is enough, without waiting for three. Script and decoder
    // are new for each code, so the counts start from zero.
    for (int fatal : {AVERROR_BUG, AVERROR_BUG2, AVERROR(ENOMEM), AVERROR_EXTERNAL}) {
        ScriptedSessions sessions;
        FrameDecoder decoder(PixelFormat::uyvy422, sessions.factory());
        test::LogCapture log;
        sessions.fail(fatal);
        EXPECT_FALSE(decoder.decode(someSample()));
        EXPECT_FALSE(decoder.hasSession()) << fatal;
        EXPECT_EQ(decoder.rebuildCount(), 1);
        EXPECT_TRUE(log.contains(fmt::format(
            "Decoder session failed 1 picture(s) (error {}): a new one is made for the next picture", fatal)));
    }
    ScriptedSessions sessions;
    FrameDecoder decoder(PixelFormat::uyvy422, sessions.factory());
    test::LogCapture log;
    // The error is in the first field, so the session turned the picture away before decoding it.
    // That discards the session but doesn't count as a failed decode.
    sessions.script->push_back({AVERROR(EINVAL), 0, nullptr});
    EXPECT_FALSE(decoder.decode(someSample()));
    EXPECT_FALSE(decoder.hasSession());
    EXPECT_EQ(decoder.failureCount(), 0);  // refused, not failed
    EXPECT_TRUE(log.contains(fmt::format(
        "Decoder session refused a picture (error {}): a new one is made for the next picture", AVERROR(EINVAL))));
    EXPECT_TRUE(decoder.decode(someSample()));
    EXPECT_EQ(*sessions.made, 2);
}

TEST(FrameDecoder, LogsFailuresAtTheFirstAndEveryHundredth) {
    ScriptedSessions sessions;
    FrameDecoder decoder(PixelFormat::uyvy422, sessions.factory());
    test::LogCapture log;
    // Sessions are replaced after every third failure, 83 times in 250, so the failure count and
    // the spacing of the log lines must carry over from one session to the next.
    sessions.fail(AVERROR_INVALIDDATA, 250);
    auto sample = someSample();
    for (int i = 0; i < 250; ++i) EXPECT_FALSE(decoder.decode(sample));
    EXPECT_EQ(decoder.failureCount(), 250);
    EXPECT_EQ(count(log, "Decode failed: "), 3);
    // Status, size and codec number are computed here, because the encoded size depends on the
    // encoder.
    EXPECT_TRUE(log.contains(fmt::format("Decode failed: status {}, flags 0/0, sample {} bytes, fd {} 64x64, "
                                         "dataReady true, numSamples 1",
                                         AVERROR_INVALIDDATA, sample.size(), fourCC("apcn"))));
}

TEST(FrameDecoder, CorruptPicturesFailWithTheRealDecoder) {
    FrameDecoder decoder(PixelFormat::uyvy422);
    auto good = someSample();
    auto corrupt = good;
    // Gives this copy a new buffer and leaves `good` intact. The format description stays the
    // same, so the bad data goes to the existing session and not to a new one.
    corrupt.data = std::make_shared<const std::vector<uint8_t>>(200, uint8_t(0x5A));
    ASSERT_TRUE(decoder.decode(good));
    EXPECT_FALSE(decoder.decode(corrupt));
    EXPECT_FALSE(decoder.decode(corrupt));
    // Two failures are tolerated and the third discards the session, the same limit as with
    // scripted answers.
    EXPECT_TRUE(decoder.hasSession());
    EXPECT_FALSE(decoder.decode(corrupt));
    EXPECT_FALSE(decoder.hasSession());
    EXPECT_TRUE(decoder.decode(good));  // a fresh session
}

TEST(FrameDecoder, SamplesItCannotDecode) {
    test::LogCapture log;
    FrameDecoder decoder(PixelFormat::uyvy422);
    auto bare = someSample();
    // Clears the pointer in this copy of the sample, so later calls to `someSample()` aren't
    // affected.
    bare.description.reset();
    EXPECT_FALSE(decoder.decode(bare));
    EXPECT_TRUE(log.contains("Decode: sample has no format description"));

    auto unknown = someSample();
    // The change is made on a copy of the description, since other samples may point to the same
    // one.
    auto d = std::make_shared<CodecDescription>(*unknown.description);
    d->codecName = "no-such-codec";
    unknown.description = d;
    EXPECT_FALSE(decoder.decode(unknown));
    EXPECT_TRUE(log.contains(fmt::format("Decoder session create failed: {}", AVERROR_DECODER_NOT_FOUND)));
    // Neither sample reached a session, so neither counts as a failed decode.
    EXPECT_EQ(decoder.failureCount(), 0);
    // An empty run gives no picture and must not read a last element.
    EXPECT_FALSE(decoder.decode(std::span<const EncodedSample>()));
}

TEST(FrameDecoder, PredictedPicturesDecodeFromTheirKeyFrame) {
    test::LongGopFrames gop(FrameRate(1, 25), 5);
    auto samples = gop.encode(0, 14);  // key frames 0, 5, 10
    ASSERT_EQ(samples.size(), 15u);
    ASSERT_TRUE(samples[5].keyFrame);
    ASSERT_FALSE(samples[7].keyFrame);

    FrameDecoder decoder(PixelFormat::uyvy422);
    // A new decoder has no reference pictures, so a predicted sample needs its run from the key
    // frame.
    EXPECT_TRUE(decoder.needsPrecedingSamples(samples[7]));
    EXPECT_FALSE(decoder.needsPrecedingSamples(samples[5]));
    // Samples 5, 6 and 7 go in together, and the picture that comes back is the last one.
    auto picture = decoder.decode(std::span<const EncodedSample>(&samples[5], 3));
    ASSERT_TRUE(picture);
    EXPECT_EQ(test::lumaToFrameMod25(lumaAt(*picture, 8, 8)), 7);

    EXPECT_FALSE(decoder.needsPrecedingSamples(samples[8]));  // follows the picture decoded last
    picture = decoder.decode(samples[8]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(test::lumaToFrameMod25(lumaAt(*picture, 8, 8)), 8);
    EXPECT_TRUE(decoder.needsPrecedingSamples(samples[3]));  // going back needs its key frame again
    // 9 and 10 haven't been decoded, and 11 builds on the key frame 10.
    EXPECT_TRUE(decoder.needsPrecedingSamples(samples[11]));  // so does a jump ahead

    // Through a segment file: the locator supplies the run from the key frame.
    test::TemporaryFolder folder;
    auto format = test::fixtureFormat();
    auto source = std::make_shared<test::FakeFrameSource>();
    // The segment starts at frame 100, so sample n becomes frame 100 + n and the key frames are
    // 100, 105 and 110.
    source->setIndex(test::fixtureIndex({test::writeSegment(folder.path(), 1, 100, samples, format)}, format));
    SegmentAssetCache assets;
    FrameLocator locator(source, assets);
    auto run = locator.decodingRun(113);  // frames 110…113
    ASSERT_EQ(run.size(), 4u);
    EXPECT_TRUE(run.front().keyFrame);
    // Times follow the frame's place in the recording, not its number when encoded: sample 10 is
    // at 110/25.
    EXPECT_EQ(run.front().pts, MediaTime::make(110, 25));
    // A new decoder, so the picture can come only from the run itself. Its luma still carries the
    // encoded number, 13 for frame 113.
    FrameDecoder fileDecoder(PixelFormat::uyvy422);
    picture = fileDecoder.decode(std::span<const EncodedSample>(run));
    ASSERT_TRUE(picture);
    EXPECT_EQ(test::lumaToFrameMod25(lumaAt(*picture, 8, 8)), 13);
}
