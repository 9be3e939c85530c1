#include "support/MovieFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "base/FFmpeg.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libavutil/display.h>
}

namespace velmorant::test {

namespace {
void check(int rc, const char* what) {
    if (rc < 0) throw std::runtime_error(std::string(what) + ": " + ffmpeg::errorText(rc));
}

struct Output {
    AVFormatContext* ctx = nullptr;
    ~Output() {
        if (ctx) {
            if (ctx->pb) avio_closep(&ctx->pb);
            avformat_free_context(ctx);
        }
    }
};

void drain(AVCodecContext* enc, AVStream* st, AVFormatContext* ctx, AVFrame* frame) {
    check(avcodec_send_frame(enc, frame), "send frame");
    auto pkt = ffmpeg::makePacket();
    while (avcodec_receive_packet(enc, pkt.get()) >= 0) {
        av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        check(av_interleaved_write_frame(ctx, pkt.get()), "write packet");
    }
}
}  // namespace

void writeMovieFixture(const std::filesystem::path& path, const MovieFixtureOptions& o) {
    ffmpeg::quietLogging();
    Output out;
    check(avformat_alloc_output_context2(&out.ctx, nullptr, o.container.c_str(), path.c_str()), "output");

    ffmpeg::CodecContext venc, aenc;
    AVStream *vst = nullptr, *ast = nullptr;
    if (o.frames > 0) {
        const AVCodec* codec = avcodec_find_encoder_by_name(o.videoCodec.c_str());
        if (!codec) throw std::runtime_error("no encoder " + o.videoCodec);
        venc.reset(avcodec_alloc_context3(codec));
        venc->width = o.width;
        venc->height = o.height;
        venc->time_base = AVRational{o.frameDuration, o.frameTimescale};
        venc->framerate = AVRational{o.frameTimescale, o.frameDuration};
        venc->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        venc->gop_size = 1;
        if (out.ctx->oformat->flags & AVFMT_GLOBALHEADER) venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(venc.get(), codec, nullptr), "open video encoder");
        vst = avformat_new_stream(out.ctx, nullptr);
        check(avcodec_parameters_from_context(vst->codecpar, venc.get()), "video parameters");
        vst->time_base = venc->time_base;
        vst->avg_frame_rate = venc->framerate;
        if (o.rotationDegrees != 0) {
            auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(vst, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            av_display_rotation_set(matrix, o.rotationDegrees);
        }
    }
    if (o.audio != MovieFixtureOptions::Audio::none) {
        const AVCodec* codec = avcodec_find_encoder(o.audio == MovieFixtureOptions::Audio::aac ? AV_CODEC_ID_AAC
                                                                                            : AV_CODEC_ID_PCM_S16LE);
        aenc.reset(avcodec_alloc_context3(codec));
        aenc->sample_rate = o.sampleRate;
        av_channel_layout_default(&aenc->ch_layout, o.channels);
        aenc->sample_fmt = codec->sample_fmts[0];
        aenc->time_base = AVRational{1, o.sampleRate};
        aenc->bit_rate = 128000;
        if (out.ctx->oformat->flags & AVFMT_GLOBALHEADER) aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(aenc.get(), codec, nullptr), "open audio encoder");
        ast = avformat_new_stream(out.ctx, nullptr);
        check(avcodec_parameters_from_context(ast->codecpar, aenc.get()), "audio parameters");
        ast->time_base = aenc->time_base;
    }
    check(avio_open(&out.ctx->pb, path.c_str(), AVIO_FLAG_WRITE), "open file");
    check(avformat_write_header(out.ctx, nullptr), "header");

    if (venc) {
        auto frame = ffmpeg::makeFrame();
        frame->format = venc->pix_fmt;
        frame->width = o.width;
        frame->height = o.height;
        check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(venc->pix_fmt);
        bool wide = desc->comp[0].depth > 8;
        for (int n = 0; n < o.frames; ++n) {
            check(av_frame_make_writable(frame.get()), "writable");
            int y = 16 + 8 * (n % 25);
            for (int plane = 0; plane < 3 && frame->data[plane]; ++plane) {
                int h = plane == 0 ? o.height : AV_CEIL_RSHIFT(o.height, desc->log2_chroma_h);
                int w = plane == 0 ? o.width : AV_CEIL_RSHIFT(o.width, desc->log2_chroma_w);
                int value = plane == 0 ? y : 128;
                for (int row = 0; row < h; ++row) {
                    uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
                    if (wide) {
                        for (int x = 0; x < w; ++x) reinterpret_cast<uint16_t*>(line)[x] = uint16_t(value << 2);
                    } else {
                        std::memset(line, value, size_t(w));
                    }
                    if (o.cornerMark && plane == 0 && row < 8) {
                        for (int x = 0; x < std::min(8, w); ++x) {
                            if (wide) reinterpret_cast<uint16_t*>(line)[x] = uint16_t(235 << 2);
                            else line[x] = 235;
                        }
                    }
                }
            }
            frame->pts = n;
            drain(venc.get(), vst, out.ctx, frame.get());
        }
        drain(venc.get(), vst, out.ctx, nullptr);
    }
    if (aenc) {
        int total = o.audioSeconds >= 0 ? int(o.audioSeconds * o.sampleRate)
                    : o.frames > 0   ? int(int64_t(o.frames) * o.frameDuration * o.sampleRate / o.frameTimescale)
                                     : o.sampleRate;
        int chunk = aenc->frame_size > 0 ? aenc->frame_size : 1024;
        auto frame = ffmpeg::makeFrame();
        for (int at = 0; at < total; at += chunk) {
            frame->nb_samples = std::min(chunk, total - at);
            if (aenc->frame_size > 0) frame->nb_samples = chunk;
            frame->format = aenc->sample_fmt;
            frame->sample_rate = o.sampleRate;
            av_channel_layout_copy(&frame->ch_layout, &aenc->ch_layout);
            check(av_frame_get_buffer(frame.get(), 0), "audio buffer");
            // A 1 kHz tone; silence is just as good for the readers, but a tone shows up in meters.
            for (int c = 0; c < (av_sample_fmt_is_planar(aenc->sample_fmt) ? o.channels : 1); ++c) {
                for (int i = 0; i < frame->nb_samples * (av_sample_fmt_is_planar(aenc->sample_fmt) ? 1 : o.channels); ++i) {
                    double v = 0.25 * std::sin(2 * M_PI * 1000 * double(at + i / (av_sample_fmt_is_planar(aenc->sample_fmt) ? 1 : o.channels)) / o.sampleRate);
                    if (aenc->sample_fmt == AV_SAMPLE_FMT_FLTP) reinterpret_cast<float*>(frame->data[c])[i] = float(v);
                    else reinterpret_cast<int16_t*>(frame->data[c])[i] = int16_t(v * 32767);
                }
            }
            frame->pts = at;
            drain(aenc.get(), ast, out.ctx, frame.get());
            av_frame_unref(frame.get());
        }
        drain(aenc.get(), ast, out.ctx, nullptr);
    }
    check(av_write_trailer(out.ctx), "trailer");
}

}  // namespace velmorant::test
