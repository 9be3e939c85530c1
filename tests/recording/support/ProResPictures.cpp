#include "recording/support/ProResPictures.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "base/V210.h"
#include "support/TestSupport.h"

namespace velmorant::test {

Planes planesOf(const PixelBuffer& picture) {
    Planes p;
    p.width = picture.width();
    p.height = picture.height();
    const size_t w = size_t(p.width), cw = w / 2;
    p.y.resize(w * size_t(p.height));
    p.cb.resize(cw * size_t(p.height));
    p.cr.resize(cw * size_t(p.height));
    for (int r = 0; r < p.height; ++r) {
        const uint8_t* src = picture.data() + picture.stride() * size_t(r);
        uint16_t* y = p.y.data() + w * size_t(r);
        uint16_t* cb = p.cb.data() + cw * size_t(r);
        uint16_t* cr = p.cr.data() + cw * size_t(r);
        if (picture.format() == PixelFormat::v210) {
            v210::unpackRow(src, p.width, y, cb, cr);
        } else {
            for (size_t x = 0; x < cw; ++x) {
                cb[x] = uint16_t(src[4 * x] << 2);
                y[2 * x] = uint16_t(src[4 * x + 1] << 2);
                cr[x] = uint16_t(src[4 * x + 2] << 2);
                y[2 * x + 1] = uint16_t(src[4 * x + 3] << 2);
            }
        }
    }
    return p;
}

PixelBufferRef pictureOf(const Planes& p, PixelFormat format) {
    auto picture = PixelBuffer::create(format, p.width, p.height);
    const size_t w = size_t(p.width), cw = w / 2;
    for (int r = 0; r < p.height; ++r) {
        uint8_t* dst = picture->data() + picture->stride() * size_t(r);
        const uint16_t* y = p.y.data() + w * size_t(r);
        const uint16_t* cb = p.cb.data() + cw * size_t(r);
        const uint16_t* cr = p.cr.data() + cw * size_t(r);
        if (format == PixelFormat::v210) {
            v210::packRow(y, cb, cr, p.width, dst);
        } else {
            for (size_t x = 0; x < cw; ++x) {
                dst[4 * x] = uint8_t(cb[x] >> 2);
                dst[4 * x + 1] = uint8_t(y[2 * x] >> 2);
                dst[4 * x + 2] = uint8_t(cr[x] >> 2);
                dst[4 * x + 3] = uint8_t(y[2 * x + 1] >> 2);
            }
        }
    }
    return picture;
}

std::vector<PixelBufferRef> ffmpegSource(const std::string& source, PixelFormat format, int width, int height,
                                         int frames) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return {};
    TemporaryFolder folder;
    const auto path = folder.path() / "source.raw";
    const bool v210 = format == PixelFormat::v210;
    const std::string command = fmt::format(
        "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i {}=size={}x{}:rate=30000/1001 -frames:v {} {} "
        "-f rawvideo '{}'",
        source, width, height, frames, v210 ? "-c:v v210" : "-pix_fmt uyvy422", path.string());
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<PixelBufferRef> out;
    for (int i = 0; i < frames; ++i) {
        auto p = PixelBuffer::create(format, width, height);
        const size_t rowBytes = v210 ? v210::rowBytes(width) : size_t(width) * 2;
        for (int r = 0; r < height; ++r)
            if (!in.read(reinterpret_cast<char*>(p->data() + p->stride() * size_t(r)), std::streamsize(rowBytes)))
                return {};
        out.push_back(p);
    }
    return out;
}

std::vector<int> sliceQuantisers(const std::vector<uint8_t>& frame, size_t* end) {
    const size_t picture = 8 + 148;  // container, frame header with both matrices
    const size_t slices = size_t(frame[picture + 5]) << 8 | frame[picture + 6];
    size_t at = picture + 8 + 2 * slices;
    std::vector<int> quantisers;
    for (size_t i = 0; i < slices && at + 1 < frame.size(); ++i) {
        quantisers.push_back(frame[at + 1]);
        at += size_t(frame[picture + 8 + 2 * i]) << 8 | frame[picture + 8 + 2 * i + 1];
    }
    if (end) *end = at;
    return quantisers;
}

std::optional<std::vector<Planes>> decodeProRes(const std::vector<std::vector<uint8_t>>& frames, int width,
                                                int height) {
    ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PRORES);
    if (!codec) return std::nullopt;
    ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
    c->thread_count = 1;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return std::nullopt;
    auto packet = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    std::vector<Planes> out;
    for (const auto& bytes : frames) {
        av_packet_unref(packet.get());
        if (av_new_packet(packet.get(), int(bytes.size())) < 0) return std::nullopt;
        std::memcpy(packet->data, bytes.data(), bytes.size());
        packet->flags |= AV_PKT_FLAG_KEY;
        if (avcodec_send_packet(c.get(), packet.get()) < 0) return std::nullopt;
        if (avcodec_receive_frame(c.get(), frame.get()) < 0) return std::nullopt;
        if (frame->width != width || frame->height != height || frame->format != AV_PIX_FMT_YUV422P10LE)
            return std::nullopt;
        if (frame->decode_error_flags != 0) return std::nullopt;
        Planes p;
        p.width = width;
        p.height = height;
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? width : width / 2;
            auto& dst = plane == 0 ? p.y : plane == 1 ? p.cb : p.cr;
            dst.resize(size_t(w) * size_t(height));
            for (int r = 0; r < height; ++r)
                std::memcpy(dst.data() + size_t(w) * size_t(r), frame->data[plane] + size_t(frame->linesize[plane]) * size_t(r),
                            size_t(w) * 2);
        }
        out.push_back(std::move(p));
        av_frame_unref(frame.get());
    }
    return out;
}

std::vector<std::vector<uint8_t>> libavcodecProRes(const std::vector<Planes>& pictures, RecordingCodec codec) {
    ffmpeg::quietLogging();
    std::vector<std::vector<uint8_t>> out;
    if (pictures.empty()) return out;
    const AVCodec* encoder = avcodec_find_encoder_by_name("prores");
    if (!encoder) return out;
    ffmpeg::CodecContext c(avcodec_alloc_context3(encoder));
    c->width = pictures.front().width;
    c->height = pictures.front().height;
    c->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    c->time_base = AVRational{1001, 30000};
    c->thread_count = 1;
    switch (codec) {
        case RecordingCodec::proRes422HQ: c->profile = FF_PROFILE_PRORES_HQ; break;
        case RecordingCodec::proRes422LT: c->profile = FF_PROFILE_PRORES_LT; break;
        case RecordingCodec::proRes422Proxy: c->profile = FF_PROFILE_PRORES_PROXY; break;
        default: c->profile = FF_PROFILE_PRORES_STANDARD; break;
    }
    if (avcodec_open2(c.get(), encoder, nullptr) < 0) return out;
    auto frame = ffmpeg::makeFrame();
    frame->format = AV_PIX_FMT_YUV422P10LE;
    frame->width = c->width;
    frame->height = c->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return out;
    auto packet = ffmpeg::makePacket();
    int64_t pts = 0;
    for (const auto& p : pictures) {
        if (av_frame_make_writable(frame.get()) < 0) return {};
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? p.width : p.width / 2;
            const auto& src = plane == 0 ? p.y : plane == 1 ? p.cb : p.cr;
            for (int r = 0; r < p.height; ++r)
                std::memcpy(frame->data[plane] + size_t(frame->linesize[plane]) * size_t(r), src.data() + size_t(w) * size_t(r),
                            size_t(w) * 2);
        }
        frame->pts = pts++;
        if (avcodec_send_frame(c.get(), frame.get()) < 0) return {};
        while (avcodec_receive_packet(c.get(), packet.get()) >= 0) {
            out.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    }
    avcodec_send_frame(c.get(), nullptr);
    while (avcodec_receive_packet(c.get(), packet.get()) >= 0) {
        out.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
    }
    return out;
}

namespace {

/// Adds up the squared differences of samples `begin` up to `end` of two planes.
struct SquaredError {
    double sum = 0;
    size_t n = 0;
    void add(const std::vector<uint16_t>& x, const std::vector<uint16_t>& y, size_t begin, size_t end) {
        end = std::min({end, x.size(), y.size()});
        for (size_t i = begin; i < end; ++i) {
            const double d = double(x[i]) - double(y[i]);
            sum += d * d;
        }
        n += end > begin ? end - begin : 0;
    }
    double psnr() const { return sum == 0 || n == 0 ? 100 : 10 * std::log10(1023.0 * 1023.0 * double(n) / sum); }
};

}  // namespace

double psnr(const Planes& a, const Planes& b) {
    SquaredError e;
    e.add(a.y, b.y, 0, a.y.size());
    e.add(a.cb, b.cb, 0, a.cb.size());
    e.add(a.cr, b.cr, 0, a.cr.size());
    return e.psnr();
}

double lumaPsnr(const Planes& a, const Planes& b, int firstRow, int endRow) {
    SquaredError e;
    e.add(a.y, b.y, size_t(firstRow) * size_t(a.width), size_t(endRow) * size_t(a.width));
    return e.psnr();
}

}  // namespace velmorant::test
