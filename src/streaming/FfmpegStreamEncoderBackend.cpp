/*
 * Opens libavcodec H.264 encoders and turns their packets into length-prefixed samples with an
 * avcC record. `makeSession` tries the configured encoders in turn and wraps the first that opens
 * in a session. Each `submit` sends one picture, queues its handler, then collects whatever
 * packets are ready and gives each to the oldest waiting handler. That pairing holds only while
 * packets leave in the order pictures entered. The session has no lock of its own.
 */
#include "streaming/FfmpegStreamEncoderBackend.h"

#include <cmath>
#include <deque>

#include "base/FFmpeg.h"
#include "ingest/ts/H264StreamDecoder.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

namespace velmorant {

namespace {

// Writes the low `bytes` bytes of `length`, most significant first: 300 in two bytes is 01 2C.
// Higher bits are lost, so callers check the range.
void appendLength(std::vector<uint8_t>& out, size_t length, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(length >> (8 * i)));
}

/// A frame whose planes are the picture's own, holding the picture until the encoder lets go.
ffmpeg::Frame wrap(const PixelBufferRef& picture) {
    auto frame = ffmpeg::makeFrame();
    if (!frame) return nullptr;
    auto* holder = new PixelBufferRef(picture);
    // The buffer has no data of its own; it exists so that its free callback deletes the holder,
    // and with it the picture reference, when the last frame reference goes.
    frame->buf[0] = av_buffer_create(
        nullptr, 0, [](void* opaque, uint8_t*) { delete static_cast<PixelBufferRef*>(opaque); }, holder, 0);
    // The callback never runs for a buffer that was not created, so the holder is deleted by hand.
    if (!frame->buf[0]) {
        delete holder;
        return nullptr;
    }
    frame->format = AV_PIX_FMT_NV12;
    frame->width = picture->width();
    frame->height = picture->height();
    for (int p = 0; p < picture->planeCount(); ++p) {
        frame->data[p] = picture->data(p);
        frame->linesize[p] = int(picture->stride(p));
    }
    return frame;
}

class Session final : public EncoderSession {
public:
    Session(ffmpeg::CodecContext codec, bool hardware) : codec_(std::move(codec)), hardware_(hardware) {
        packet_ = ffmpeg::makePacket();
    }

    bool isHardwareAccelerated() const override { return hardware_; }

    // A nonzero return means the picture was not accepted and its handler was dropped uncalled.
    // Once the encoder takes the picture the result is 0, and later errors reach a handler through
    // `output.status`.
    int32_t submit(const PixelBufferRef& picture, int64_t pts, bool forceKeyframe, OutputHandler handler) override {
        if (!codec_) return invalidSessionStatus;
        ffmpeg::Frame frame = wrap(picture);
        if (!frame) return AVERROR(ENOMEM);
        // VAAPI encodes from its own surfaces, so the pixels are uploaded first. The surface then
        // replaces the wrapper, which is why time, picture type and colour are set only
        // afterwards.
        if (hardware_) {
            auto surface = ffmpeg::makeFrame();
            int rc = av_hwframe_get_buffer(codec_->hw_frames_ctx, surface.get(), 0);
            if (rc == 0) rc = av_hwframe_transfer_data(surface.get(), frame.get(), 0);
            if (rc < 0) return rc;
            frame = std::move(surface);
        }
        frame->pts = pts;
        frame->pict_type = forceKeyframe ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        frame->color_primaries = AVCOL_PRI_BT709;
        frame->color_trc = AVCOL_TRC_BT709;
        frame->colorspace = AVCOL_SPC_BT709;
        frame->color_range = AVCOL_RANGE_MPEG;
        int rc = avcodec_send_frame(codec_.get(), frame.get());
        if (rc == AVERROR_EOF) return invalidSessionStatus;
        if (rc < 0) return rc;
        // Queued only after the encoder has accepted the picture, so a refused one leaves no
        // handler behind to shift the pairing.
        handlers_.push_back(std::move(handler));
        while (!handlers_.empty()) {
            rc = avcodec_receive_packet(codec_.get(), packet_.get());
            // The encoder wants more input before it gives another packet; the remaining handlers
            // wait for a later `submit`.
            if (rc == AVERROR(EAGAIN)) break;
            OutputHandler next = std::move(handlers_.front());
            handlers_.pop_front();
            EncoderOutput output;
            if (rc < 0) {
                output.status = rc == AVERROR_EOF ? invalidSessionStatus : rc;
            } else {
                output.sample = sample(*packet_);
                av_packet_unref(packet_.get());
            }
            next(output);
            if (rc < 0) break;
        }
        return 0;
    }

    // Waiting handlers are discarded without being called, and any later `submit` returns
    // `invalidSessionStatus` because the codec is gone.
    void invalidate() override {
        codec_.reset();
        handlers_.clear();
    }

private:
    // Parameter sets are taken out of the picture data and remembered, since they travel in the
    // avcC record. Once both are known, every sample carries the record, not just keyframes.
    EncoderSample sample(const AVPacket& packet) {
        EncoderSample s;
        s.ptsSeconds = double(packet.pts) / 1'000'000.0;
        s.notSync = !(packet.flags & AV_PKT_FLAG_KEY);
        // The spare bytes cover three-byte start codes that grow into four-byte lengths.
        s.data.reserve(size_t(packet.size) + 16);
        for (auto unit : H264StreamDecoder::nalUnits({packet.data, size_t(packet.size)})) {
            switch (unit[0] & 0x1F) {
                case 7: sps_.assign(unit.begin(), unit.end()); break;
                case 8: pps_.assign(unit.begin(), unit.end()); break;
                case 9: break;  // access unit delimiter
                default:
                    appendLength(s.data, unit.size(), 4);
                    s.data.insert(s.data.end(), unit.begin(), unit.end());
            }
        }
        if (!sps_.empty() && !pps_.empty()) {
            // The record is rebuilt only when a set differs from the one it was made from.
            if (sps_ != avcCsps_ || pps_ != avcCpps_) {
                avcC_ = avcDecoderConfiguration(sps_, pps_);
                avcCsps_ = sps_;
                avcCpps_ = pps_;
            }
            s.avcC = avcC_;
        }
        return s;
    }

    ffmpeg::CodecContext codec_;
    ffmpeg::Packet packet_;
    bool hardware_;
    std::deque<OutputHandler> handlers_;
    std::vector<uint8_t> sps_, pps_, avcCsps_, avcCpps_, avcC_;
};

int configure(AVCodecContext* c, const StreamVideoSettings& s, bool hardware, int threads) {
    c->width = s.width;
    c->height = s.height;
    c->time_base = AVRational{1, 1'000'000};
    c->framerate = AVRational{s.frameRate.timescale, s.frameRate.duration};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->bit_rate = s.bitrate;
    // The peak is 110 % of the average and the buffer holds one second of it: 6,000,000 bit/s
    // gives 6,600,000 for both. The buffer size is an int, hence the clamp.
    c->rc_max_rate = s.bitrate * 11 / 10;
    c->rc_buffer_size = int(std::min<int64_t>(s.bitrate * 11 / 10, INT32_MAX));
    c->gop_size = s.keyframeIntervalFrames();
    // Without B-frames packets come out in input order, which the session's handler queue depends
    // on.
    c->max_b_frames = 0;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    c->thread_count = threads;
    if (hardware) {
        c->profile = FF_PROFILE_H264_HIGH;
        return ffmpeg::attachVaapiFrames(c);
    }
    c->pix_fmt = AV_PIX_FMT_NV12;
    int rc = av_opt_set(c->priv_data, "preset", FfmpegStreamEncoderBackend::x264Preset, 0);
    if (rc == 0) rc = av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    if (rc == 0) rc = av_opt_set(c->priv_data, "profile", "high", 0);
    if (rc == 0) rc = av_opt_set(c->priv_data, "forced-idr", "1", 0);
    // zerolatency's sliced threads off: frame threads (see Options::threads).
    if (rc == 0 && threads > 1) rc = av_opt_set(c->priv_data, "x264-params", "sliced-threads=0", 0);
    return rc;
}

}  // namespace

std::shared_ptr<FfmpegStreamEncoderBackend> FfmpegStreamEncoderBackend::shared() {
    static auto backend = std::make_shared<FfmpegStreamEncoderBackend>();
    return backend;
}

// If VAAPI fails to configure or open, libx264 is tried next. On a null result `status` holds the
// error of the last attempt; on success it is 0.
std::unique_ptr<EncoderSession> FfmpegStreamEncoderBackend::makeSession(const StreamVideoSettings& settings,
                                                                        bool hardware, int32_t& status) {
    ffmpeg::quietLogging();
    const bool useHardware = hardware && options_.tryHardware && ffmpeg::vaapiDevice();
    const std::vector<bool> attempts = useHardware ? std::vector<bool>{true, false} : std::vector<bool>{false};
    for (bool tryHardware : attempts) {
        const AVCodec* codec = avcodec_find_encoder_by_name(tryHardware ? "h264_vaapi" : "libx264");
        if (!codec) {
            status = AVERROR_ENCODER_NOT_FOUND;
            continue;
        }
        ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
        if (!c) {
            status = AVERROR(ENOMEM);
            continue;
        }
        status = configure(c.get(), settings, tryHardware, options_.threads);
        if (status == 0) status = avcodec_open2(c.get(), codec, nullptr);
        if (status == 0) return std::make_unique<Session>(std::move(c), tryHardware);
    }
    return nullptr;
}

std::vector<uint8_t> avcDecoderConfiguration(std::span<const uint8_t> sps, std::span<const uint8_t> pps) {
    // An empty PPS, or a set too long for its 16-bit length field, also gives an empty record.
    if (sps.size() < 4 || pps.empty() || sps.size() > 0xFFFF || pps.size() > 0xFFFF) return {};
    // Version 1, then profile, compatibility flags and level copied from the SPS. The low two bits
    // of 0xFF mean four-byte NAL lengths; the low five of 0xE1 count one SPS.
    std::vector<uint8_t> out = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1};
    appendLength(out, sps.size(), 2);
    out.insert(out.end(), sps.begin(), sps.end());
    out.push_back(1);
    appendLength(out, pps.size(), 2);
    out.insert(out.end(), pps.begin(), pps.end());
    // High profiles add the chroma format and bit depths: 4:2:0, 8 bits, no SPS extensions.
    const uint8_t profile = sps[1];
    if (profile == 100 || profile == 110 || profile == 122 || profile == 144)
        out.insert(out.end(), {0xFD, 0xF8, 0xF8, 0x00});
    return out;
}

}  // namespace velmorant
