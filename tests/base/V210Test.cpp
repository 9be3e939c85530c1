#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/FFmpeg.h"
#include "base/V210.h"

using namespace velmorant;

namespace {

struct Planar {
    int width, height;
    std::vector<uint16_t> y, cb, cr;
    Planar(int w, int h) : width(w), height(h), y(size_t(w) * h), cb(size_t((w + 1) / 2) * h), cr(cb.size()) {}
    uint16_t* yRow(int r) { return y.data() + size_t(r) * width; }
    uint16_t* cbRow(int r) { return cb.data() + size_t(r) * ((width + 1) / 2); }
    uint16_t* crRow(int r) { return cr.data() + size_t(r) * ((width + 1) / 2); }
};

// Values the FFmpeg encoder keeps as they are (it clips to 4 … 1019).
Planar pattern(int width, int height) {
    Planar p(width, height);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(4, 1019);
    for (auto* v : {&p.y, &p.cb, &p.cr})
        for (auto& s : *v) s = uint16_t(value(random));
    return p;
}

ffmpeg::Frame frameOf(Planar& p) {
    auto frame = ffmpeg::makeFrame();
    frame->format = AV_PIX_FMT_YUV422P10LE;
    frame->width = p.width;
    frame->height = p.height;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int r = 0; r < p.height; ++r) {
        std::memcpy(frame->data[0] + frame->linesize[0] * r, p.yRow(r), size_t(p.width) * 2);
        std::memcpy(frame->data[1] + frame->linesize[1] * r, p.cbRow(r), size_t((p.width + 1) / 2) * 2);
        std::memcpy(frame->data[2] + frame->linesize[2] * r, p.crRow(r), size_t((p.width + 1) / 2) * 2);
    }
    return frame;
}

// FFmpeg's own v210 encoder: the reference packing, rows of v210::rowBytes(width).
std::vector<uint8_t> ffmpegEncode(Planar& p) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_V210);
    EXPECT_NE(codec, nullptr);
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    context->width = p.width;
    context->height = p.height;
    context->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    context->time_base = {1, 25};
    EXPECT_EQ(avcodec_open2(context.get(), codec, nullptr), 0);
    auto frame = frameOf(p);
    EXPECT_EQ(avcodec_send_frame(context.get(), frame.get()), 0);
    auto packet = ffmpeg::makePacket();
    EXPECT_EQ(avcodec_receive_packet(context.get(), packet.get()), 0);
    return std::vector<uint8_t>(packet->data, packet->data + packet->size);
}

// FFmpeg's own v210 decoder.
ffmpeg::Frame ffmpegDecode(const std::vector<uint8_t>& bytes, int width, int height) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_V210);
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    context->width = width;
    context->height = height;
    EXPECT_EQ(avcodec_open2(context.get(), codec, nullptr), 0);
    auto packet = ffmpeg::makePacket();
    EXPECT_EQ(av_new_packet(packet.get(), int(bytes.size())), 0);
    std::memcpy(packet->data, bytes.data(), bytes.size());
    EXPECT_EQ(avcodec_send_packet(context.get(), packet.get()), 0);
    auto frame = ffmpeg::makeFrame();
    EXPECT_EQ(avcodec_receive_frame(context.get(), frame.get()), 0);
    return frame;
}

}  // namespace

TEST(V210, GroupAndRowSizes) {
    EXPECT_EQ(v210::groupCount(1920), 320);
    EXPECT_EQ(v210::groupCount(1280), 214);
    EXPECT_EQ(v210::groupCount(6), 1);
    EXPECT_EQ(v210::groupCount(7), 2);
    EXPECT_EQ(v210::rowBytes(1920), 5120u);
    EXPECT_EQ(v210::rowBytes(1280), 3456u);
}

TEST(V210, UnpacksWhatFFmpegDecodes) {
    // 1280 and 722 leave a partial last group; 1920 fills every group.
    for (int width : {1920, 1280, 722}) {
        SCOPED_TRACE(width);
        const int height = 4;
        Planar source = pattern(width, height);
        auto bytes = ffmpegEncode(source);
        ASSERT_EQ(bytes.size(), v210::rowBytes(width) * height);
        auto reference = ffmpegDecode(bytes, width, height);
        Planar ours(width, height);
        for (int r = 0; r < height; ++r) {
            v210::unpackRow(bytes.data() + v210::rowBytes(width) * r, width, ours.yRow(r), ours.cbRow(r), ours.crRow(r));
            EXPECT_EQ(std::memcmp(ours.yRow(r), reference->data[0] + reference->linesize[0] * r, size_t(width) * 2), 0);
            EXPECT_EQ(std::memcmp(ours.cbRow(r), reference->data[1] + reference->linesize[1] * r, size_t(width / 2) * 2), 0);
            EXPECT_EQ(std::memcmp(ours.crRow(r), reference->data[2] + reference->linesize[2] * r, size_t(width / 2) * 2), 0);
            // And FFmpeg's decoder agrees with the picture it encoded.
            EXPECT_EQ(std::memcmp(ours.yRow(r), source.yRow(r), size_t(width) * 2), 0);
        }
    }
}

TEST(V210, PacksAsFFmpegEncodesAndRoundTrips) {
    const int width = 1920, height = 3;
    Planar source = pattern(width, height);
    auto reference = ffmpegEncode(source);
    std::vector<uint8_t> ours(v210::rowBytes(width) * height, 0);
    for (int r = 0; r < height; ++r)
        v210::packRow(source.yRow(r), source.cbRow(r), source.crRow(r), width, ours.data() + v210::rowBytes(width) * r);
    EXPECT_EQ(ours, reference);

    // An odd width: the padding of the last group repeats the last pixel and unpacking
    // gives back exactly the row.
    const int odd = 721;
    Planar row = pattern(odd, 1);
    std::vector<uint8_t> packed(v210::rowBytes(odd), 0);
    v210::packRow(row.yRow(0), row.cbRow(0), row.crRow(0), odd, packed.data());
    Planar back(odd, 1);
    v210::unpackRow(packed.data(), odd, back.yRow(0), back.cbRow(0), back.crRow(0));
    EXPECT_EQ(back.y, row.y);
    EXPECT_EQ(back.cb, row.cb);
    EXPECT_EQ(back.cr, row.cr);
}

TEST(V210, PackingClipsTenBitValues) {
    uint16_t y[6] = {2000, 1023, 0, 5, 6, 7}, cb[3] = {4096, 1, 2}, cr[3] = {3, 4, 65535};
    uint8_t packed[16];
    v210::packRow(y, cb, cr, 6, packed);
    uint16_t y2[6], cb2[3], cr2[3];
    v210::unpackRow(packed, 6, y2, cb2, cr2);
    EXPECT_EQ(y2[0], 1023);
    EXPECT_EQ(y2[1], 1023);
    EXPECT_EQ(cb2[0], 1023);
    EXPECT_EQ(cr2[2], 1023);
    EXPECT_EQ(y2[5], 7);
}

/// Every width unpacks each group's words as the layout defines, whatever the two bits above
/// the components hold, and writes nothing past the row's samples.
TEST(V210, UnpacksEveryWidthComponentByComponent) {
    std::mt19937 random(11);
    for (int width : {1, 2, 5, 6, 7, 8, 12, 13, 14, 19, 47, 48, 100, 721, 722, 1920}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> row(v210::rowBytes(width));
        for (auto& b : row) b = uint8_t(random());
        const int chroma = (width + 1) / 2;
        std::vector<uint16_t> y(size_t(width) + 16, 0xBEEF), cb(size_t(chroma) + 16, 0xBEEF), cr = cb;
        v210::unpackRow(row.data(), width, y.data(), cb.data(), cr.data());
        auto component = [&](int group, int word, int slot) {
            uint32_t w;
            std::memcpy(&w, row.data() + 16 * size_t(group) + 4 * size_t(word), 4);
            return uint16_t((w >> (10 * slot)) & 0x3FF);
        };
        // Where each of a group's six luma and three chroma samples sit: word, component.
        const int lumaAt[6][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {3, 0}, {3, 2}};
        const int blueAt[3][2] = {{0, 0}, {1, 1}, {2, 2}}, redAt[3][2] = {{0, 2}, {2, 0}, {3, 1}};
        for (int i = 0; i < width; ++i)
            ASSERT_EQ(y[size_t(i)], component(i / 6, lumaAt[i % 6][0], lumaAt[i % 6][1])) << "luma " << i;
        for (int i = 0; i < chroma; ++i) {
            ASSERT_EQ(cb[size_t(i)], component(i / 3, blueAt[i % 3][0], blueAt[i % 3][1])) << "Cb " << i;
            ASSERT_EQ(cr[size_t(i)], component(i / 3, redAt[i % 3][0], redAt[i % 3][1])) << "Cr " << i;
        }
        for (size_t i = size_t(width); i < y.size(); ++i) ASSERT_EQ(y[i], 0xBEEF) << "past the luma " << i;
        for (size_t i = size_t(chroma); i < cb.size(); ++i) {
            ASSERT_EQ(cb[i], 0xBEEF) << "past the Cb " << i;
            ASSERT_EQ(cr[i], 0xBEEF) << "past the Cr " << i;
        }
    }
}
