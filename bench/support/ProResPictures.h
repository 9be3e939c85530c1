/*
 * Encodes eight synthetic ProRes pictures once, then serves them as endless 1080p footage. The
 * Pictures constructor draws and encodes each picture and keeps the compressed bytes with one
 * format description. sample() pairs a stored packet with the time of the frame asked for, so
 * nothing is encoded after construction. The first call of shared() pays for all the encoding, so
 * it belongs outside a timed loop.
 */
#pragma once
// 1080p59.94 ProRes 422 pictures for the benchmarks that read or copy recorded footage.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "base/EncodedSample.h"
#include "base/FFmpeg.h"
#include "base/FormatDescription.h"
#include "capture/CaptureFormat.h"
#include "diagnostics/AppLog.h"

namespace velmorant::bench {

inline const FrameRate rate59(1001, 60000);
constexpr int width = 1920, height = 1080;
constexpr int distinctPictures = 8;

inline CaptureFormat format1080(CapturePixelFormat pixelFormat = CapturePixelFormat::yuv422_8bit) {
    CaptureFormat f;
    f.width = width;
    f.height = height;
    f.frameRate = rate59;
    f.pixelFormat = pixelFormat;
    return f;
}

// Textured pictures (gradients plus noise) so that ProRes spends about the bytes it spends on
// camera pictures; a flat picture would compress to almost nothing.
struct Pictures {
    VideoFormatDescription format;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> packets;

    Pictures() {
        ffmpeg::quietLogging();
        AppLog::shared().setMirrorEnabled(false);
        const AVCodec* codec = avcodec_find_encoder_by_name("prores");
        ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
        c->width = width;
        c->height = height;
        c->pix_fmt = AV_PIX_FMT_YUV422P10LE;
        c->time_base = AVRational{rate59.duration, rate59.timescale};
        c->profile = FF_PROFILE_PRORES_STANDARD;
        if (avcodec_open2(c.get(), codec, nullptr) < 0) std::abort();
        std::mt19937 random(7);
        auto frame = ffmpeg::makeFrame();
        frame->format = c->pix_fmt;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame.get(), 0);
        auto packet = ffmpeg::makePacket();
        for (int n = 0; n < distinctPictures; ++n) {
            for (int plane = 0; plane < 3; ++plane) {
                int w = plane == 0 ? width : width / 2;
                for (int y = 0; y < height; ++y) {
                    // linesize counts bytes, so the row offset is added before the cast to 16-bit
                    // samples.
                    auto* line = reinterpret_cast<uint16_t*>(frame->data[plane] + y * frame->linesize[plane]);
                    for (int x = 0; x < w; ++x) {
                        // Luma spans 64 to 863 and chroma 412 to 611, before noise of -6 to 5. 37
                        // * n shifts the luma gradient: pixel (0, 0) has base 64 in picture 0 and
                        // 101 in picture 1.
                        int base = plane == 0 ? 64 + (x + y + 37 * n) % 800 : 512 + ((x * 3 + y) % 200) - 100;
                        line[x] = uint16_t(std::clamp(base + int(random() % 12) - 6, 4, 1019));
                    }
                }
            }
            frame->pts = n;
            if (avcodec_send_frame(c.get(), frame.get()) < 0 || avcodec_receive_packet(c.get(), packet.get()) < 0)
                std::abort();
            // The bytes are copied because the packet is unreferenced next and reused for the
            // following picture.
            packets.push_back(std::make_shared<const std::vector<uint8_t>>(packet->data, packet->data + packet->size));
            av_packet_unref(packet.get());
        }
        auto d = std::make_shared<CodecDescription>();
        d->fourcc = fourCC("apcn");
        d->codecName = "prores";
        d->width = width;
        d->height = height;
        format = d;
    }

    // frame must not be negative, as it indexes the packets. Frame 10 gets the bytes of picture 2
    // but the time of frame 10.
    EncodedSample sample(int64_t frame) const {
        EncodedSample s;
        s.data = packets[size_t(frame % distinctPictures)];
        s.pts = rate59.time(frame);
        s.dts = s.pts;
        s.duration = rate59.frameDurationTime();
        s.description = format;
        return s;
    }

    static const Pictures& shared() {
        static Pictures p;
        return p;
    }
};

}  // namespace velmorant::bench
