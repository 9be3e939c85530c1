// H.264 stream encoding: the packets and records of the real encoder decoded back with
// libavcodec, keyframe placement, letterboxing, the bit rate, and on a simulated backend driven
// by a virtual clock: which pictures go straight into NV12 and which are letterboxed, the
// in-flight cap and the restart policy.
#include <algorithm>
#include <deque>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "base/FFmpeg.h"
#include "capture/CaptureError.h"
#include "streaming/FfmpegStreamEncoderBackend.h"
#include "streaming/Nv12Transfer.h"
#include "streaming/StreamVideoEncoder.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// ---- pictures -------------------------------------------------------------------------------

/// An opaque BGRA picture of one colour.
PixelBufferRef solid(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    auto p = PixelBuffer::create(PixelFormat::bgra, width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p->data(0) + p->stride(0) * size_t(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 255;
        }
    }
    return p;
}

/// A moving picture with fine detail, so that the encoder has to spend its bit rate.
PixelBufferRef busy(int width, int height, int frame) {
    auto p = PixelBuffer::create(PixelFormat::bgra, width, height);
    std::minstd_rand random(uint32_t(frame) * 7919u + 1);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p->data(0) + p->stride(0) * size_t(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t noise = uint8_t(random() & 0x3F);
            row[4 * x] = uint8_t((x + 3 * frame) * 2 + noise);
            row[4 * x + 1] = uint8_t((y + frame) * 3 + noise);
            row[4 * x + 2] = uint8_t((x ^ y) + noise);
            row[4 * x + 3] = 255;
        }
    }
    return p;
}

// ---- reading the output -------------------------------------------------------------------------

struct Packets {
    std::vector<EncodedVideoPacket> all;
    Connection connection;
    explicit Packets(StreamVideoEncoder& e)
        : connection(e.connectPacket([this](const EncodedVideoPacket& p) { all.push_back(p); })) {}
};

/// NAL unit types of length-prefixed data; empty when the lengths do not cover it exactly.
std::vector<int> nalTypes(const std::vector<uint8_t>& data) {
    std::vector<int> types;
    size_t at = 0;
    while (at + 4 <= data.size()) {
        const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
        if (length == 0 || at + 4 + length > data.size()) return {};
        types.push_back(data[at + 4] & 0x1F);
        at += 4 + length;
    }
    if (at != data.size()) return {};
    return types;
}

/// Whether a start code (00 00 01) sits inside any NAL unit of length-prefixed data.
bool hasStartCode(const std::vector<uint8_t>& data) {
    size_t at = 0;
    while (at + 4 <= data.size()) {
        const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
        const size_t end = std::min(data.size(), at + 4 + length);
        for (size_t i = at + 4; i + 3 <= end; ++i)
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return true;
        at = end;
    }
    return false;
}

/// Decodes the packets with libavcodec's H.264 decoder from the first record; the luma planes.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> luma;
    AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    int profile = 0;
    uint8_t at(size_t picture, int x, int y) const { return luma[picture][size_t(y) * size_t(width) + size_t(x)]; }
};

Decoded decode(const std::vector<EncodedVideoPacket>& packets) {
    Decoded out;
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    ffmpeg::CodecContext c(avcodec_alloc_context3(h264));
    const auto& avcC = *packets.front().avcC;
    c->extradata = static_cast<uint8_t*>(av_mallocz(avcC.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(avcC.begin(), avcC.end(), c->extradata);
    c->extradata_size = int(avcC.size());
    c->thread_count = 1;
    EXPECT_EQ(avcodec_open2(c.get(), h264, nullptr), 0);
    auto packet = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    auto receive = [&] {
        while (avcodec_receive_frame(c.get(), frame.get()) == 0) {
            out.width = frame->width, out.height = frame->height;
            out.colorspace = frame->colorspace, out.range = frame->color_range;
            std::vector<uint8_t> y(size_t(frame->width) * size_t(frame->height));
            for (int row = 0; row < frame->height; ++row)
                std::copy_n(frame->data[0] + frame->linesize[0] * row, frame->width, y.data() + size_t(row) * size_t(frame->width));
            out.luma.push_back(std::move(y));
        }
    };
    for (const auto& p : packets) {
        EXPECT_EQ(av_new_packet(packet.get(), int(p.data.size())), 0);
        std::copy(p.data.begin(), p.data.end(), packet->data);
        packet->pts = int64_t(p.ptsMs * 1000);
        EXPECT_EQ(avcodec_send_packet(c.get(), packet.get()), 0);
        av_packet_unref(packet.get());
        receive();
    }
    avcodec_send_packet(c.get(), nullptr);
    receive();
    out.profile = c->profile;
    return out;
}

void expectValidRecord(const std::vector<uint8_t>& avcC) {
    ASSERT_GE(avcC.size(), 11u);
    EXPECT_EQ(avcC[0], 1);          // version
    EXPECT_EQ(avcC[1], 100);        // High
    EXPECT_EQ(avcC[4] & 0x03, 3);   // 4-byte lengths
    EXPECT_EQ(avcC[5] & 0x1F, 1);   // one SPS
    const size_t spsLength = size_t(avcC[6]) << 8 | avcC[7];
    ASSERT_GT(avcC.size(), 8 + spsLength);
    EXPECT_EQ(avcC[8] & 0x1F, 7);
    EXPECT_EQ(avcC[8 + spsLength], 1);  // one PPS
    EXPECT_EQ(avcC[8 + spsLength + 3] & 0x1F, 8);
}

// ---- the real encoder ---------------------------------------------------------------------------

// One x264 thread: each picture's output comes out of its own call.
StreamVideoEncoder::Dependencies software(int threads = 1) {
    return {std::make_shared<FfmpegStreamEncoderBackend>(FfmpegStreamEncoderBackend::Options{threads, false}), {}, {}};
}

TEST(StreamVideoEncoder, KeyframesCarryTheRecordAndComeAtTheInterval) {
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        SCOPED_TRACE(rate.displayName());
        test::LogCapture log;
        auto encoder = StreamVideoEncoder::create(320, 180, rate, 800'000, 1.0, true, software());
        EXPECT_FALSE(encoder->isHardwareAccelerated());
        Packets out(*encoder);
        const int interval = int(rate.fps());  // ⌊fps × 1.0⌋
        for (int i = 0; i < 3 * interval + 5; ++i) encoder->encode(busy(320, 180, i), rate.seconds(i) * 1000.0);
        ASSERT_EQ(out.all.size(), size_t(3 * interval + 5));
        EXPECT_EQ(encoder->encodedCount(), int64_t(out.all.size()));
        EXPECT_EQ(encoder->droppedCount(), 0);
        EXPECT_EQ(encoder->pending(), 0);
        ASSERT_TRUE(out.all[0].isKeyframe);
        ASSERT_TRUE(out.all[0].avcC);
        expectValidRecord(*out.all[0].avcC);
        int sinceKey = 0;
        for (size_t i = 0; i < out.all.size(); ++i) {
            const auto& p = out.all[i];
            EXPECT_EQ(p.avcC.has_value(), p.isKeyframe) << i;
            EXPECT_FALSE(hasStartCode(p.data)) << i;
            const auto types = nalTypes(p.data);
            ASSERT_FALSE(types.empty()) << i;
            EXPECT_EQ(std::count(types.begin(), types.end(), 5) > 0, p.isKeyframe) << i;
            EXPECT_EQ(std::count(types.begin(), types.end(), 7), 0);  // parameter sets live in the record
            EXPECT_EQ(p.dtsMs, p.ptsMs);
            EXPECT_NEAR(p.ptsMs, rate.seconds(int64_t(i)) * 1000.0, 0.001);
            sinceKey = p.isKeyframe ? 0 : sinceKey + 1;
            EXPECT_LT(sinceKey, interval) << i;
        }
        const auto decoded = decode(out.all);
        EXPECT_EQ(decoded.luma.size(), out.all.size());
        EXPECT_EQ(decoded.width, 320);
        EXPECT_EQ(decoded.height, 180);
        EXPECT_EQ(decoded.profile, FF_PROFILE_H264_HIGH);
        EXPECT_EQ(decoded.colorspace, AVCOL_SPC_BT709);
        EXPECT_EQ(decoded.range, AVCOL_RANGE_MPEG);
        EXPECT_TRUE(log.contains("Stream encoder: H.264 320x180 @ " + rate.displayName() + ", 800 kbps, hardware=false"));
    }
}

TEST(StreamVideoEncoder, FrameThreadsHandEveryPictureBackInOrderAFewPicturesLater) {
    // The threads the application streams with: x264 holds a few pictures, which count as
    // pending rather than dropped, and every one comes back in order, a forced key among them.
    const int threads = FfmpegStreamEncoderBackend::Options{}.threads;
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        SCOPED_TRACE(rate.displayName());
        auto encoder = StreamVideoEncoder::create(320, 180, rate, 800'000, 10.0, false, software(threads));
        Packets out(*encoder);
        const int pictures = 40, forced = 25;
        for (int i = 0; i < pictures; ++i) {
            if (i == forced) encoder->requestKeyframe();
            encoder->encode(busy(320, 180, i), rate.seconds(i) * 1000.0);
        }
        EXPECT_EQ(encoder->droppedCount(), 0);
        EXPECT_LT(encoder->pending(), threads);
        ASSERT_EQ(out.all.size() + size_t(encoder->pending()), size_t(pictures));
        ASSERT_GT(out.all.size(), size_t(forced));
        for (size_t i = 0; i < out.all.size(); ++i) {
            EXPECT_NEAR(out.all[i].ptsMs, rate.seconds(int64_t(i)) * 1000.0, 0.001) << i;
            EXPECT_EQ(out.all[i].isKeyframe, i == 0 || i == size_t(forced)) << i;
        }
        EXPECT_EQ(decode(out.all).luma.size(), out.all.size());
    }
}

TEST(StreamVideoEncoder, ASessionCodesAForcedPictureAsIDR) {
    FfmpegStreamEncoderBackend backend({1, false});
    int32_t status = 0;
    StreamVideoSettings settings{320, 180, FrameRate(1001, 30000), 500'000, 10.0};
    auto session = backend.makeSession(settings, false, status);
    ASSERT_TRUE(session);
    std::vector<EncoderSample> samples;
    for (int i = 0; i < 12; ++i) {
        auto nv12 = PixelBuffer::create(PixelFormat::nv12, 320, 180);
        std::fill_n(nv12->data(0), nv12->stride(0) * 180, uint8_t(40 + i));
        std::fill_n(nv12->data(1), nv12->stride(1) * 90, uint8_t(128));
        ASSERT_EQ(session->submit(nv12, i * 33'367, i == 9, [&](const EncoderOutput& o) {
            ASSERT_TRUE(o.sample);
            samples.push_back(*o.sample);
        }), 0);
    }
    ASSERT_EQ(samples.size(), 12u);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto types = nalTypes(samples[i].data);
        const bool idr = std::count(types.begin(), types.end(), 5) > 0;
        EXPECT_EQ(idr, i == 0 || i == 9) << i;
        EXPECT_EQ(samples[i].notSync, !idr);
    }
    session->invalidate();
    EXPECT_EQ(session->submit(PixelBuffer::create(PixelFormat::nv12, 320, 180), 0, false, [](const EncoderOutput&) {}),
              EncoderSession::invalidSessionStatus);
}

TEST(StreamVideoEncoder, LetterboxesOtherPicturesInBT709) {
    // A 4:3 picture of pure red into a 16:9 stream: black bars left and right, and red at the
    // luma BT.709 gives it (63 in video range; BT.601 would give 81).
    auto encoder = StreamVideoEncoder::create(640, 360, FrameRate(1001, 60000), 2'000'000, 2.0, false, software());
    Packets out(*encoder);
    for (int i = 0; i < 4; ++i) encoder->encode(solid(480, 360, 0, 0, 255), i * 16.683);
    ASSERT_EQ(out.all.size(), 4u);
    const auto decoded = decode(out.all);
    ASSERT_EQ(decoded.luma.size(), 4u);
    for (int y : {10, 180, 350}) {
        EXPECT_NEAR(decoded.at(3, 20, y), 16, 3);
        EXPECT_NEAR(decoded.at(3, 620, y), 16, 3);
        EXPECT_NEAR(decoded.at(3, 320, y), 63, 3);
        EXPECT_NEAR(decoded.at(3, 100, y), 63, 3);
    }
}

TEST(StreamVideoEncoder, HoldsTheAverageBitRate) {
    const int64_t bitrate = 1'000'000;
    const FrameRate rate(1001, 30000);
    auto encoder = StreamVideoEncoder::create(480, 270, rate, bitrate, 2.0, false, software());
    Packets out(*encoder);
    const int pictures = 300;  // 10 s
    for (int i = 0; i < pictures; ++i) encoder->encode(busy(480, 270, i), rate.seconds(i) * 1000.0);
    ASSERT_EQ(out.all.size(), size_t(pictures));
    double bits = 0;
    for (const auto& p : out.all) bits += 8.0 * double(p.data.size());
    const double seconds = rate.seconds(pictures);
    EXPECT_NEAR(bits / seconds, double(bitrate), 0.1 * double(bitrate));
    // Any one second: the 110 % cap, plus what the rate buffer (1.1 s at the cap) may release.
    const int perSecond = int(rate.fps());
    for (size_t from = 0; from + size_t(perSecond) <= out.all.size(); ++from) {
        double window = 0;
        for (size_t i = from; i < from + size_t(perSecond); ++i) window += 8.0 * double(out.all[i].data.size());
        EXPECT_LT(window, 1.1 * double(bitrate) * 1.5) << "second from picture " << from;
    }
}

// ---- unusable settings and start failures ---------------------------------------------------------------

class SimulatedBackend;

class SimulatedSession final : public EncoderSession {
public:
    SimulatedSession(SimulatedBackend& backend, bool hardware) : backend_(backend), hardware_(hardware) {}
    bool isHardwareAccelerated() const override { return hardware_; }
    int32_t submit(const PixelBufferRef& picture, int64_t pts, bool forceKeyframe, OutputHandler handler) override;
    void invalidate() override { invalidated = true; }
    bool invalidated = false;

private:
    SimulatedBackend& backend_;
    bool hardware_;
    bool first_ = true;
};

/// Makes sessions that code every picture at once, or hold the outputs, or fail, on command.
class SimulatedBackend final : public EncoderBackend {
public:
    struct Held {
        EncoderSession::OutputHandler handler;
        EncoderOutput output;
    };
    std::unique_ptr<EncoderSession> makeSession(const StreamVideoSettings&, bool hardware, int32_t& status) override {
        askedHardware.push_back(hardware);
        if (makeStatus != 0) {
            status = makeStatus;
            return nullptr;
        }
        return std::make_unique<SimulatedSession>(*this, hardware);
    }
    void releaseHeld() {
        auto held = std::move(this->held);
        for (auto& h : held) h.handler(h.output);
    }

    int32_t makeStatus = 0;
    int32_t submitStatus = 0;
    bool hold = false;
    std::vector<bool> askedHardware;
    std::vector<bool> forced;  // per submitted picture
    std::vector<PixelFormat> formats;
    std::vector<PixelBufferRef> pictures;  // as submitted
    std::deque<Held> held;
};

int32_t SimulatedSession::submit(const PixelBufferRef& picture, int64_t pts, bool forceKeyframe, OutputHandler handler) {
    if (backend_.submitStatus != 0) return backend_.submitStatus;
    backend_.forced.push_back(forceKeyframe);
    backend_.formats.push_back(picture->format());
    backend_.pictures.push_back(picture);
    EncoderOutput output;
    const bool key = first_ || forceKeyframe;
    first_ = false;
    output.sample = EncoderSample{{0, 0, 0, 2, key ? uint8_t(0x65) : uint8_t(0x41), 0x88}, double(pts) / 1e6, !key,
                                  {1, 100, 0, 40, 0xFF, 0xE1}};
    if (backend_.hold)
        backend_.held.push_back({std::move(handler), output});
    else
        handler(output);
    return 0;
}

struct Rig {
    std::shared_ptr<SimulatedBackend> backend = std::make_shared<SimulatedBackend>();
    double now = 100.0;
    std::shared_ptr<StreamVideoEncoder> encoder;
    std::vector<std::pair<std::string, bool>> troubles;
    std::unique_ptr<Packets> packets;
    Connection troubleConnection;

    explicit Rig(bool hardware = true, bool withTransfer = true) {
        StreamVideoEncoder::Dependencies d{backend, [this] { return now; }, {}};
        if (!withTransfer) d.makeTransfer = [](int, int) { return std::unique_ptr<LetterboxTransfer>(); };
        encoder = StreamVideoEncoder::create(64, 36, FrameRate(1001, 30000), 1'000'000, 2.0, hardware, d);
        packets = std::make_unique<Packets>(*encoder);
        troubleConnection = encoder->connectTrouble([this](const std::string& m, bool dead) { troubles.emplace_back(m, dead); });
    }
    PixelBufferRef picture() const {
        auto p = PixelBuffer::create(PixelFormat::nv12, 64, 36);
        std::fill_n(p->data(0), p->stride(0) * 36, uint8_t(16));
        std::fill_n(p->data(1), p->stride(1) * 18, uint8_t(128));
        return p;
    }
    void encode(double at) {
        now = at;
        encoder->encode(picture(), at * 1000.0);
    }
};

TEST(StreamVideoEncoder, RefusesUnusableSettingsNamingTheValue) {
    const struct {
        int64_t width, height;
        FrameRate rate;
        int64_t bitrate;
        double interval;
        const char* named;
    } cases[] = {
        {1921, 1080, {1001, 30000}, 6'000'000, 2.0, "width 1921"},
        {0, 1080, {1001, 30000}, 6'000'000, 2.0, "width 0"},
        {1920, -2, {1001, 30000}, 6'000'000, 2.0, "height -2"},
        {1920, 1080, {1001, 30000}, 0, 2.0, "bit rate 0"},
        {1920, 1080, {1001, 30000}, 5'000'000'000, 2.0, "bit rate 5000000000"},
        {1920, 1080, {1001, 30000}, 6'000'000, 0.0, "interval 0"},
        {1920, 1080, {1001, 30000}, 6'000'000, std::nan(""), "interval nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        auto backend = std::make_shared<SimulatedBackend>();
        try {
            StreamVideoEncoder::create(c.width, c.height, c.rate, c.bitrate, c.interval, false, {backend, {}, {}});
            ADD_FAILURE() << "accepted";
        } catch (const CaptureError& e) {
            EXPECT_EQ(e.kind(), CaptureError::Kind::startFailed);
            EXPECT_NE(e.detail().find(c.named), std::string::npos) << e.detail();
        }
        EXPECT_TRUE(backend->askedHardware.empty());
    }
    // A rate with a zero member (the members are public) is refused before anything divides.
    FrameRate zero;
    zero.duration = 0;
    EXPECT_THROW(StreamVideoEncoder::create(1920, 1080, zero, 6'000'000, 2.0, false, {std::make_shared<SimulatedBackend>(), {}, {}}),
                 CaptureError);

    auto failing = std::make_shared<SimulatedBackend>();
    failing->makeStatus = -22;
    try {
        StreamVideoEncoder::create(1920, 1080, FrameRate(1001, 30000), 6'000'000, 2.0, true, {failing, {}, {}});
        ADD_FAILURE() << "accepted";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.detail(), "H.264 encoder unavailable (-22)");
    }
}

// ---- in flight, conversion, restarts ---------------------------------------------------------------

TEST(StreamVideoEncoder, DropsThePictureBeyondThoseInFlightAndNeverCountsPendingBelowZero) {
    constexpr int most = StreamVideoEncoder::maximumInFlight;
    Rig rig;
    rig.backend->hold = true;
    for (int i = 0; i <= most; ++i) rig.encode(100.0 + i * 0.033);
    EXPECT_EQ(rig.encoder->pending(), most);
    EXPECT_EQ(rig.encoder->droppedCount(), 1);
    EXPECT_EQ(rig.backend->held.size(), size_t(most));
    rig.backend->releaseHeld();
    EXPECT_EQ(rig.encoder->pending(), 0);
    EXPECT_EQ(rig.encoder->encodedCount(), most);
    // A handler called twice (a misbehaving session) leaves pending at 0.
    rig.encode(100.2);
    auto extra = rig.backend->held.front();
    rig.backend->releaseHeld();
    extra.handler(extra.output);
    EXPECT_EQ(rig.encoder->pending(), 0);
}

TEST(StreamVideoEncoder, ConvertsOtherPicturesAndCountsThoseItCannot) {
    Rig rig;
    rig.encoder->encode(solid(48, 36, 0, 0, 255), 0);
    ASSERT_EQ(rig.backend->formats.size(), 1u);
    EXPECT_EQ(rig.backend->formats[0], PixelFormat::nv12);

    Rig without(true, false);
    test::LogCapture log;
    for (int i = 0; i < 3; ++i) without.encoder->encode(solid(48, 36, 0, 0, 255), i * 33.4);
    EXPECT_EQ(without.encoder->droppedCount(), 3);
    EXPECT_TRUE(without.backend->formats.empty());
    EXPECT_EQ(without.encoder->pending(), 0);
    int warnings = 0;
    for (const auto& e : log.entries()) warnings += e.level == LogLevel::warning && e.message.find("Stream encoder cannot convert") == 0;
    EXPECT_EQ(warnings, 1);
    // Pictures of its own size and layout still go straight through.
    without.encode(1.0);
    EXPECT_EQ(without.backend->formats.size(), 1u);
}

/// A picture of random bytes, which is a valid picture in every layout.
PixelBufferRef noise(PixelFormat format, int width, int height, uint32_t seed) {
    auto p = PixelBuffer::create(format, width, height);
    std::minstd_rand random(seed);
    std::generate_n(p->data(0), p->allocationSize(), [&] { return uint8_t(random()); });
    return p;
}

bool sameContent(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.format() != b.format() || a.width() != b.width() || a.height() != b.height()) return false;
    for (int plane = 0; plane < a.planeCount(); ++plane)
        for (int row = 0; row < a.planeHeight(plane); ++row)
            if (!std::equal(a.data(plane) + a.stride(plane) * size_t(row),
                            a.data(plane) + a.stride(plane) * size_t(row) + a.rowBytes(plane),
                            b.data(plane) + b.stride(plane) * size_t(row)))
                return false;
    return true;
}

TEST(StreamVideoEncoder, ConvertsPicturesOfItsOwnSizeStraightIntoNV12) {
    // Without a letterbox converter only the direct conversion can bring a picture to the session.
    Rig without(true, false);
    Nv12Transfer reference(64, 36);
    const PixelFormat direct[] = {PixelFormat::v210, PixelFormat::uyvy422, PixelFormat::bgra};
    for (size_t i = 0; i < std::size(direct); ++i) {
        auto picture = noise(direct[i], 64, 36, uint32_t(i + 1));
        without.encoder->encode(picture, double(i) * 33.367);
        ASSERT_EQ(without.backend->pictures.size(), i + 1);
        EXPECT_TRUE(sameContent(*without.backend->pictures[i], *reference.transfer(*picture))) << i;
    }
    EXPECT_EQ(without.encoder->droppedCount(), 0);
    EXPECT_EQ(without.encoder->encodedCount(), 3);
    // Another size, or a layout the direct conversion does not read, needs the letterbox.
    const PixelBufferRef others[] = {noise(PixelFormat::v210, 48, 36, 4), noise(PixelFormat::uyvy422, 64, 34, 5),
                                     noise(PixelFormat::argb, 64, 36, 6), noise(PixelFormat::yuv420p, 64, 36, 7)};
    for (const auto& picture : others) without.encoder->encode(picture, 200);
    EXPECT_EQ(without.backend->pictures.size(), 3u);
    EXPECT_EQ(without.encoder->droppedCount(), 4);

    Rig with;
    for (const auto& picture : others) with.encoder->encode(picture, 200);
    ASSERT_EQ(with.backend->pictures.size(), std::size(others));
    for (const auto& picture : with.backend->pictures) {
        EXPECT_EQ(picture->format(), PixelFormat::nv12);
        EXPECT_EQ(picture->width(), 64);
        EXPECT_EQ(picture->height(), 36);
    }
    // The narrower picture sits between black bands.
    EXPECT_EQ(with.backend->pictures[0]->data(0)[0], 16);
}

TEST(StreamVideoEncoder, RestartsAfterFifteenFailuresOverThreeQuartersOfASecond) {
    Rig rig(true);
    rig.backend->submitStatus = -5;
    for (int i = 0; i < 14; ++i) rig.encode(100.0 + i * 0.01);
    rig.encode(101.0);  // no restart after 14 failures, however long ago the first
    EXPECT_EQ(rig.encoder->restartCount(), 0);
    EXPECT_EQ(rig.encoder->droppedCount(), 15);

    Rig quick(true);
    quick.backend->submitStatus = -5;
    for (int i = 0; i < 15; ++i) quick.encode(100.0 + i * 0.01);
    quick.encode(100.5);  // 15 failures, but within 0.75 s of the first
    EXPECT_EQ(quick.encoder->restartCount(), 0);
    quick.backend->submitStatus = 0;
    test::LogCapture log;
    quick.encode(100.8);
    EXPECT_EQ(quick.encoder->restartCount(), 1);
    ASSERT_EQ(quick.troubles.size(), 1u);
    EXPECT_EQ(quick.troubles[0].first, "The stream's video encoder stopped working (error -5) and was started again.");
    EXPECT_FALSE(quick.troubles[0].second);
    EXPECT_TRUE(log.contains("Stream encoder stopped working (error -5) after 16 failed pictures; started again (hardware=true)"));
    // The first picture of the new session is forced to be a keyframe and carries the record.
    EXPECT_TRUE(quick.backend->forced.back());
    ASSERT_FALSE(quick.packets->all.empty());
    EXPECT_TRUE(quick.packets->all.back().isKeyframe);
    EXPECT_TRUE(quick.packets->all.back().avcC);
    quick.encode(100.85);
    EXPECT_FALSE(quick.backend->forced.back());
    EXPECT_FALSE(quick.packets->all.back().avcC);
}

TEST(StreamVideoEncoder, AnInvalidSessionRestartsAtOnceButNeverTwiceWithinTwoSeconds) {
    Rig rig(true);
    rig.backend->submitStatus = EncoderSession::invalidSessionStatus;
    rig.encode(100.0);
    rig.backend->submitStatus = 0;
    rig.encode(100.1);
    EXPECT_EQ(rig.encoder->restartCount(), 1);

    rig.backend->submitStatus = EncoderSession::invalidSessionStatus;
    rig.encode(100.2);
    rig.backend->submitStatus = 0;
    rig.encode(101.5);
    EXPECT_EQ(rig.encoder->restartCount(), 1);  // within 2 s of the first restart
    rig.encode(102.2);
    EXPECT_EQ(rig.encoder->restartCount(), 2);
    // The first session and the first restart keep the wish for hardware; later ones ask for software.
    EXPECT_EQ(rig.backend->askedHardware, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(rig.troubles.back().first, "The stream's video encoder stopped working (error -12903) and was started again.");
}

TEST(StreamVideoEncoder, ASessionThatStopsAnsweringIsReplacedAndItsLateOutputIgnored) {
    Rig rig(false);
    rig.backend->hold = true;
    for (int i = 0; i < StreamVideoEncoder::maximumInFlight; ++i) rig.encode(100.0 + i * 0.033);
    rig.encode(101.5);  // in flight for 1.5 s: not yet stalled
    EXPECT_EQ(rig.encoder->restartCount(), 0);
    auto late = std::move(rig.backend->held);
    rig.backend->held.clear();
    rig.backend->hold = false;
    rig.encode(102.2);
    EXPECT_EQ(rig.encoder->restartCount(), 1);
    ASSERT_EQ(rig.troubles.size(), 1u);
    EXPECT_EQ(rig.troubles[0].first, "The stream's video encoder stopped answering and was started again.");
    const auto encoded = rig.encoder->encodedCount(), dropped = rig.encoder->droppedCount();
    EXPECT_EQ(rig.encoder->pending(), 0);
    // Output of the replaced session changes nothing.
    for (auto& h : late) h.handler(h.output);
    for (auto& h : late) h.handler(EncoderOutput{-7, false, std::nullopt});
    EXPECT_EQ(rig.encoder->encodedCount(), encoded);
    EXPECT_EQ(rig.encoder->droppedCount(), dropped);
    EXPECT_EQ(rig.encoder->pending(), 0);
    EXPECT_EQ(rig.packets->all.size(), 1u);
}

TEST(StreamVideoEncoder, AFailedRestartLeavesAnEncoderThatDoesNothing) {
    Rig rig(true);
    rig.backend->submitStatus = EncoderSession::invalidSessionStatus;
    rig.encode(100.0);
    rig.backend->makeStatus = -3;
    test::LogCapture log;
    rig.encode(100.1);
    ASSERT_EQ(rig.troubles.size(), 1u);
    EXPECT_EQ(rig.troubles[0].first,
              "The stream's video encoder stopped working (error -12903) and could not be started again: "
              "H.264 encoder unavailable (-3)");
    EXPECT_TRUE(rig.troubles[0].second);
    EXPECT_TRUE(log.contains("Stream encoder stopped working (error -12903) and could not be started again: "
                             "H.264 encoder unavailable (-3)"));
    rig.backend->makeStatus = 0;
    rig.backend->submitStatus = 0;
    const auto asked = rig.backend->askedHardware.size();
    for (int i = 0; i < 5; ++i) rig.encode(103.0 + i);
    EXPECT_EQ(rig.troubles.size(), 1u);
    EXPECT_EQ(rig.backend->askedHardware.size(), asked);
    EXPECT_TRUE(rig.backend->forced.empty());
    EXPECT_EQ(rig.encoder->restartCount(), 0);
}

}  // namespace
}  // namespace velmorant
