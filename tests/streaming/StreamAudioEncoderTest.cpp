// AAC stream encoding: the packet timeline, the AudioSpecificConfig, and the sound that comes
// back out of libavcodec's decoder.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "base/FFmpeg.h"
#include "capture/CaptureError.h"
#include "streaming/StreamAudioEncoder.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

constexpr double chunkMs = 1024.0 / 48.0;

std::vector<float> sine(int64_t firstFrame, int frames, double hz = 1000, float amplitude = 0.5f) {
    std::vector<float> out(2 * size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const float v = amplitude * float(std::sin(2 * std::numbers::pi * hz * double(firstFrame + i) / 48'000.0));
        out[2 * size_t(i)] = v;
        out[2 * size_t(i) + 1] = v;
    }
    return out;
}

struct Collector {
    std::vector<EncodedAudioPacket> packets;
    Connection connection;
    explicit Collector(StreamAudioEncoder& encoder)
        : connection(encoder.connectPacket([this](const EncodedAudioPacket& p) { packets.push_back(p); })) {}
};

TEST(StreamAudioEncoder, StampsPacketsWithTheTimeOfTheChunkThatMadeThem) {
    StreamAudioEncoder encoder(160'000);
    Collector out(encoder);
    for (int64_t at = 0; at < 48'000; at += 800) encoder.encode(sine(at, 800), at);
    // 46 whole chunks; the first only primes the encoder and yields nothing.
    ASSERT_EQ(out.packets.size(), 45u);
    EXPECT_EQ(encoder.packetsEncoded(), 45);
    for (size_t i = 0; i < out.packets.size(); ++i) {
        EXPECT_NEAR(out.packets[i].ptsMs, double(i + 1) * chunkMs, 1e-9);
        EXPECT_FALSE(out.packets[i].data.empty());
    }
    EXPECT_NEAR(out.packets[0].ptsMs, 21.333, 0.001);
    EXPECT_NEAR(out.packets[1].ptsMs, 42.667, 0.001);

    // A jump drops the queued frames and starts the time line at the new position.
    encoder.encode(sine(96'000, 1024), 96'000);
    ASSERT_EQ(out.packets.size(), 46u);
    EXPECT_DOUBLE_EQ(out.packets.back().ptsMs, 2000.0);

    // A single sample is ignored, wherever it claims to be; the next block continues the line.
    encoder.encode(std::vector<float>{0.1f}, 5);
    encoder.encode(sine(97'024, 1024), 97'024);
    ASSERT_EQ(out.packets.size(), 47u);
    EXPECT_NEAR(out.packets.back().ptsMs, 2000.0 + chunkMs, 1e-9);
}

TEST(StreamAudioEncoder, FindsTheAudioSpecificConfigInsideTheCookie) {
    const std::vector<uint8_t> cookie = {0x03, 0x19, 0x00, 0x00, 0x00, 0x04, 0x11, 0x40, 0x15, 0x00, 0x00, 0x00, 0x00, 0x01,
                                         0xF4, 0x00, 0x00, 0x01, 0xF4, 0x00, 0x05, 0x02, 0x11, 0x90, 0x06, 0x01, 0x02};
    EXPECT_EQ(StreamAudioEncoder::audioSpecificConfig(cookie), (std::vector<uint8_t>{0x11, 0x90}));
    const std::vector<uint8_t> tiny = {0x12, 0x10};
    EXPECT_EQ(StreamAudioEncoder::audioSpecificConfig(tiny), tiny);
    // No decoder specific info, or one cut short: the whole cookie, or what there is of it.
    const std::vector<uint8_t> noInfo = {0x06, 0x01, 0x02, 0x07, 0x00};
    EXPECT_EQ(StreamAudioEncoder::audioSpecificConfig(noInfo), noInfo);
    const std::vector<uint8_t> cut = {0x06, 0x00, 0x05, 0x04, 0x11, 0x90};
    EXPECT_EQ(StreamAudioEncoder::audioSpecificConfig(cut), (std::vector<uint8_t>{0x11, 0x90}));
    // Lengths pointing far past the end never read outside the cookie.
    const std::vector<uint8_t> hostile = {0x07, 0xFF, 0xFF, 0xFF, 0x7F, 0x03, 0x80};
    EXPECT_EQ(StreamAudioEncoder::audioSpecificConfig(hostile), hostile);

    StreamAudioEncoder encoder(128'000);
    EXPECT_EQ(encoder.audioSpecificConfig(), (std::vector<uint8_t>{0x11, 0x90}));
}

TEST(StreamAudioEncoder, LogsItsRateAndRefusesUnusableRates) {
    for (auto [rate, shown] : {std::pair<int64_t, const char*>{128'000, "128"}, {96'500, "96"}}) {
        test::LogCapture log;
        StreamAudioEncoder encoder(rate);
        EXPECT_TRUE(log.contains(std::string("Stream audio encoder: AAC-LC 48 kHz stereo ") + shown + " kbps"));
    }
    for (int64_t rate : {int64_t(0), int64_t(-160'000), int64_t(5'000'000'000)}) {
        try {
            StreamAudioEncoder encoder(rate);
            ADD_FAILURE() << "accepted " << rate;
        } catch (const CaptureError& e) {
            EXPECT_EQ(e.kind(), CaptureError::Kind::startFailed);
            EXPECT_NE(e.detail().find(std::to_string(rate)), std::string::npos) << e.detail();
        }
    }
}

/// Decodes the packets with libavcodec's AAC decoder; the left channel.
std::vector<float> decode(const std::vector<EncodedAudioPacket>& packets, const std::vector<uint8_t>& asc) {
    const AVCodec* aac = avcodec_find_decoder(AV_CODEC_ID_AAC);
    ffmpeg::CodecContext c(avcodec_alloc_context3(aac));
    c->extradata = static_cast<uint8_t*>(av_mallocz(asc.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(asc.begin(), asc.end(), c->extradata);
    c->extradata_size = int(asc.size());
    EXPECT_EQ(avcodec_open2(c.get(), aac, nullptr), 0);
    auto packet = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    std::vector<float> left;
    for (const auto& p : packets) {
        EXPECT_EQ(av_new_packet(packet.get(), int(p.data.size())), 0);
        std::copy(p.data.begin(), p.data.end(), packet->data);
        EXPECT_EQ(avcodec_send_packet(c.get(), packet.get()), 0);
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(c.get(), frame.get()) == 0) {
            EXPECT_EQ(frame->ch_layout.nb_channels, 2);
            EXPECT_EQ(frame->sample_rate, 48'000);
            EXPECT_EQ(frame->format, AV_SAMPLE_FMT_FLTP);
            const auto* l = reinterpret_cast<const float*>(frame->data[0]);
            left.insert(left.end(), l, l + frame->nb_samples);
        }
    }
    return left;
}

TEST(StreamAudioEncoder, PacketsDecodeBackToTheSine) {
    StreamAudioEncoder encoder(160'000);
    Collector out(encoder);
    // Program ticks at 29.97 and 59.94 deliver 1601/1602 and 800/801 frames per picture.
    int64_t at = 0;
    for (int tick = 0; tick < 60; ++tick) {
        const int frames = tick % 5 == 0 ? 1602 : 1601;
        encoder.encode(sine(at, frames), at);
        at += frames;
    }
    for (int tick = 0; tick < 60; ++tick) {
        const int frames = tick % 5 == 0 ? 801 : 800;
        encoder.encode(sine(at, frames), at);
        at += frames;
    }
    ASSERT_GT(out.packets.size(), 100u);
    const auto left = decode(out.packets, encoder.audioSpecificConfig());
    ASSERT_GT(left.size(), 100'000u);
    // Least-squares fit of a 1 kHz sine of any phase; what remains is noise.
    const size_t from = 4096;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < left.size(); ++i) {
        const double w = 2 * std::numbers::pi * 1000 * double(i) / 48'000.0;
        const double s = std::sin(w), co = std::cos(w);
        ss += s * s, sc += s * co, cc += co * co, ys += left[i] * s, yc += left[i] * co;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double signal = 0, noise = 0;
    for (size_t i = from; i < left.size(); ++i) {
        const double w = 2 * std::numbers::pi * 1000 * double(i) / 48'000.0;
        const double fit = a * std::sin(w) + b * std::cos(w);
        signal += fit * fit;
        noise += (left[i] - fit) * (left[i] - fit);
    }
    EXPECT_NEAR(std::hypot(a, b), 0.5, 0.05);
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
}

}  // namespace
}  // namespace velmorant
