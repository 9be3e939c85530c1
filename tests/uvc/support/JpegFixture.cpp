/*
 * Encodes one synthetic picture with libavcodec: it opens the encoder, draws a gradient with a
 * grey box into a planar frame and returns the packet's bytes. Failures of the encoder are thrown
 * as std::runtime_error.
 */
#include "JpegFixture.h"

#include <stdexcept>

#include "base/FFmpeg.h"

namespace velmorant::test {

std::vector<uint8_t> makeJpeg(int width, int height, int quality) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) throw std::runtime_error("no MJPEG encoder");
    ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUVJ422P;
    c->time_base = {1, 30};
    // Selects a fixed quantiser, so global_quality decides the quality instead of a bit rate;
    // FF_QP2LAMBDA scales it to the units libavcodec expects.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * quality;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) throw std::runtime_error("cannot open the MJPEG encoder");
    auto frame = ffmpeg::makeFrame();
    frame->format = c->pix_fmt;
    frame->width = width;
    frame->height = height;
    frame->quality = c->global_quality;
    av_frame_get_buffer(frame.get(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool box = x < width / 2 && y < height / 2;
            frame->data[0][y * frame->linesize[0] + x] = box ? 128 : uint8_t((x + y) & 0xff);
        }
        // 4:2:2 halves the chroma width but keeps the height, so the same box ends at width / 4
        // here: for 640×480, luma column 320 is chroma column 160.
        for (int x = 0; x < width / 2; ++x) {
            const bool box = x < width / 4 && y < height / 2;
            frame->data[1][y * frame->linesize[1] + x] = box ? 128 : uint8_t(x & 0xff);
            frame->data[2][y * frame->linesize[2] + x] = box ? 128 : uint8_t((255 - x) & 0xff);
        }
    }
    if (avcodec_send_frame(c.get(), frame.get()) < 0) throw std::runtime_error("encoding failed");
    // A null frame marks the end of input, so the encoder releases any picture it still holds.
    avcodec_send_frame(c.get(), nullptr);
    auto packet = ffmpeg::makePacket();
    if (avcodec_receive_packet(c.get(), packet.get()) < 0) throw std::runtime_error("no JPEG came out");
    return std::vector<uint8_t>(packet->data, packet->data + packet->size);
}

}  // namespace velmorant::test
