/*
 * Turns encoded samples into pictures of one output pixel format. `FrameDecoder` keeps one session
 * for the current stream, replaces it when the stream changes or the session fails, and hands it
 * runs of samples of which only the last one's picture is wanted. The libavcodec session numbers
 * each packet so that it can recognise that picture among those the decoder returns, then converts
 * it with the project's kernels or libswscale. Callers ask `needsPrecedingSamples` first, and pass
 * the whole decoding run when it says so.
 */
#include "replay/FrameDecoder.h"
#include "base/LetterboxTransfer.h"

#include <chrono>
#include <cstring>
#include <tuple>

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "base/RowWorkers.h"
#include "capture/AVSync.h"
#include "diagnostics/AppLog.h"
#include "program/PictureKernels.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace velmorant {

namespace {

// Streams that one session decodes alike. Sound fields and the like do not matter to a
// picture decoder, so descriptions of one stream from the encoder and from a file match.
bool sameStream(const CodecDescription& a, const CodecDescription& b) {
    // The extradata has to match as well, because a libavcodec session receives it only once, when
    // it is opened.
    return a.kind == b.kind && a.fourcc == b.fourcc && a.codecName == b.codecName && a.width == b.width &&
           a.height == b.height && a.extradata == b.extradata;
}

bool isIntraOnlyCodec(const std::string& codecName) {
    const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(codecName.c_str());
    // An unknown codec name gives false, so its samples are treated as depending on others.
    return d && (d->props & AV_CODEC_PROP_INTRA_ONLY);
}

bool isRGB(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

struct BufferPoolDeleter {
    // Buffers still in use outlive this call: libavutil frees the pool once the last of them is
    // returned.
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};

// A libavcodec decoder with slice threads only (one picture in, one picture out) and low
// delay, converting its pictures into the output layout.
class LibavSession final : public FrameDecoder::Session {
public:
    LibavSession(ffmpeg::CodecContext context, PixelFormat output)
        : context_(std::move(context)), output_(output), frame_(ffmpeg::makeFrame()) {}
    ~LibavSession() override { sws_freeContext(sws_); }
    LibavSession(const LibavSession&) = delete;
    LibavSession& operator=(const LibavSession&) = delete;

    // Submits the run in order and returns the picture of its last sample; the earlier samples
    // only build up the references it needs. `submitStatus` reports that the decoder refused a
    // packet, `status` that the wanted picture failed to decode or convert.
    Answer decode(std::span<const EncodedSample> run) override {
        Answer answer;
        ffmpeg::Frame target;
        int64_t targetSerial = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            const bool last = i + 1 == run.size();
            auto packet = makePacket(run[i]);
            if (!packet) {
                answer.status = AVERROR(ENOMEM);
                return answer;
            }
            if (last) {
                targetSerial = packet->pts;
                answer.submitFlags = uint32_t(packet->flags);
            }
            int rc = avcodec_send_packet(context_.get(), packet.get());
            // These codes mean that the decoder is not in a state to take the packet, unlike
            // damaged data, so the run ends here and `FrameDecoder` replaces the session.
            if (rc == AVERROR(EINVAL) || rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                answer.submitStatus = rc;
                return answer;
            }
            if (rc < 0) {
                if (last) answer.status = rc;
                continue;  // a reference picture that failed: the rest may still decode
            }
            // Called after every packet, since a decoder whose finished pictures are not collected
            // stops accepting input.
            receive(targetSerial, last, target, answer);
        }
        if (!target && answer.status == 0) {
            // The decoder holds the picture back: drain it, then start afresh.
            avcodec_send_packet(context_.get(), nullptr);
            // The null packet put the decoder into draining, where it gives out what it holds and
            // then reports the end. It accepts no further packets until it is flushed, so the
            // flush below has to follow.
            receive(targetSerial, true, target, answer);
            avcodec_flush_buffers(context_.get());
            answer.forgotReferences = true;
        }
        if (answer.status != 0) return answer;
        if (!target) {
            answer.status = AVERROR(EAGAIN);
            return answer;
        }
        answer.handlerFlags = uint32_t(target->flags);
        // libavcodec can return a picture despite errors in its data; such a picture counts as
        // failed and is not shown.
        if (target->decode_error_flags) {
            answer.status = AVERROR_INVALIDDATA;
            return answer;
        }
        answer.picture = convert(*target, answer.status);
        return answer;
    }

    bool isHardwareAccelerated() const override { return AVSync::usesHardware(context_.get()); }

private:
    // Receives every picture that is ready; keeps the one of the wanted packet.
    void receive(int64_t targetSerial, bool wanted, ffmpeg::Frame& target, Answer& answer) {
        while (true) {
            int rc = avcodec_receive_frame(context_.get(), frame_.get());
            // EAGAIN means that more input is needed and EOF that draining is complete; neither is
            // a failure.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) {
                // An error while an earlier sample is handled is dropped, as the wanted picture
                // may still come out.
                if (wanted) answer.status = rc;
                return;
            }
            int64_t serial = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
            // The clone holds its own reference to the picture's data, so `frame_` can be emptied
            // and reused for the next one. Pictures with another number, such as one held back
            // from an earlier run, are discarded.
            if (wanted && serial == targetSerial) target.reset(av_frame_clone(frame_.get()));
            av_frame_unref(frame_.get());
        }
    }

    // The sample's bytes in a padded, pooled buffer, numbered so that its picture is known.
    ffmpeg::Packet makePacket(const EncodedSample& sample) {
        size_t size = sample.size();
        if (!pool_ || poolBufferSize_ < size + AV_INPUT_BUFFER_PADDING_SIZE) {
            // The spare quarter avoids a new pool for each slightly larger sample: after one of
            // 1000 bytes, samples up to 1250 fit the same buffers.
            poolBufferSize_ = size + size / 4 + AV_INPUT_BUFFER_PADDING_SIZE;
            pool_.reset(av_buffer_pool_init(poolBufferSize_, nullptr));
            if (!pool_) return nullptr;
        }
        auto packet = ffmpeg::makePacket();
        if (!packet) return nullptr;
        packet->buf = av_buffer_pool_get(pool_.get());
        if (!packet->buf) return nullptr;
        packet->data = packet->buf->data;
        packet->size = int(size);
        if (size) std::memcpy(packet->data, sample.data->data(), size);
        // libavcodec's bitstream readers may read past the end of the data, and a pooled buffer
        // can still hold bytes of an earlier sample there.
        std::memset(packet->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        // Numbers run on across runs and start at 1, so no two packets of a session share one and
        // the initial target of 0 matches none.
        packet->pts = packet->dts = ++serial_;
        packet->duration = 1;
        if (sample.keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
        return packet;
    }

    PixelBufferRef convert(const AVFrame& frame, int& status) {
        // The pool serves one picture size, so a change of size within the stream needs a new one.
        if (!pixelPool_ || pixelPool_->width() != frame.width || pixelPool_->height() != frame.height)
            pixelPool_ = PixelBufferPool::create(output_, frame.width, frame.height);
        PixelBufferRef out = pixelPool_ ? pixelPool_->acquire() : nullptr;
        if (!out) {
            status = AVERROR(ENOMEM);
            return nullptr;
        }
        // Planar 4:2:2 10-bit goes straight to the kernels for both '2vuy' and v210; other sources
        // reach '2vuy' through libswscale, and v210 by way of an intermediate frame.
        if (frame.format == AV_PIX_FMT_YUV422P10LE && output_ == PixelFormat::uyvy422)
            status = fromPlanar10(frame, *out);
        else
            status = output_ == PixelFormat::v210 ? packV210(frame, *out) : scale(frame, avPixelFormat(output_), *out);
        return status == 0 ? out : nullptr;
    }

    int scale(const AVFrame& frame, AVPixelFormat to, PixelBuffer& out) {
        if (to == AV_PIX_FMT_NONE) return AVERROR(EINVAL);
        // The destination frame uses the picture's memory; the buffer reference only satisfies
        // libswscale and frees nothing.
        auto dst = ffmpeg::makeFrame();
        if (!dst) return AVERROR(ENOMEM);
        dst->format = to;
        dst->width = frame.width;
        dst->height = frame.height;
        for (int p = 0; p < out.planeCount(); ++p) {
            dst->data[p] = out.data(p);
            dst->linesize[p] = int(out.stride(p));
        }
        // Without a buffer reference libswscale would allocate memory of its own for the frame,
        // and the picture in `out` would stay unwritten.
        dst->buf[0] = av_buffer_create(out.data(0), out.allocationSize(), [](void*, uint8_t*) {}, nullptr, 0);
        if (!dst->buf[0]) return AVERROR(ENOMEM);
        return convert(frame, *dst);
    }

    // Converts between same-sized pictures with libswscale's slice threads.
    int convert(const AVFrame& from, AVFrame& to) {
        auto source = AVPixelFormat(from.format), target = AVPixelFormat(to.format);
        // Setting up a context is costly, so it is kept while size and both formats stay the same.
        if (!sws_ || swsKey_ != std::tuple(from.width, from.height, source, target)) {
            sws_freeContext(sws_);
            sws_ = sws_alloc_context();
            if (!sws_) return AVERROR(ENOMEM);
            av_opt_set_int(sws_, "srcw", from.width, 0);
            av_opt_set_int(sws_, "srch", from.height, 0);
            av_opt_set_int(sws_, "src_format", source, 0);
            av_opt_set_int(sws_, "dstw", from.width, 0);
            av_opt_set_int(sws_, "dsth", from.height, 0);
            av_opt_set_int(sws_, "dst_format", target, 0);
            av_opt_set_int(sws_, "sws_flags", SWS_BILINEAR, 0);
            av_opt_set_int(sws_, "threads", 0, 0);  // one per core
            if (sws_init_context(sws_, nullptr, nullptr) < 0) {
                sws_freeContext(sws_);
                // Cleared so that the next call builds a context again and the destructor does not
                // free this one twice.
                sws_ = nullptr;
                return AVERROR(EINVAL);
            }
            swsKey_ = std::tuple(from.width, from.height, source, target);
            // Only a step from YUV to RGB needs a colour matrix. An untagged source is judged by
            // its height: 1280x720 is taken as BT.709, 720x576 as SMPTE 170M.
            if (isRGB(target) && !isRGB(source)) {
                int space = from.colorspace != AVCOL_SPC_UNSPECIFIED ? from.colorspace
                            : from.height >= 720                    ? AVCOL_SPC_BT709
                                                                    : AVCOL_SPC_SMPTE170M;
                int fullRange = from.color_range == AVCOL_RANGE_JPEG;
                // The RGB side is full range; brightness is left at 0, and contrast and saturation
                // at 1.0, which is 1 << 16 in 16.16 fixed point.
                sws_setColorspaceDetails(sws_, sws_getCoefficients(space), fullRange, sws_getCoefficients(space), 1,
                                         0, 1 << 16, 1 << 16);
            }
        }
        // libswscale reports success with any value that is not negative, while the callers here
        // test for exactly 0.
        return sws_scale_frame(sws_, &to, &from) < 0 ? AVERROR(EINVAL) : 0;
    }

    // v210 has no libswscale output: pictures are brought to 4:2:2 10-bit planes first.
    int packV210(const AVFrame& frame, PixelBuffer& out) {
        if (frame.format == AV_PIX_FMT_YUV422P10LE) return fromPlanar10(frame, out);
        // The intermediate frame is kept between pictures and allocated again only when the size
        // changes.
        if (!planar10_ || planar10_->width != frame.width || planar10_->height != frame.height) {
            planar10_ = ffmpeg::makeFrame();
            planar10_->format = AV_PIX_FMT_YUV422P10LE;
            planar10_->width = frame.width;
            planar10_->height = frame.height;
            if (av_frame_get_buffer(planar10_.get(), 0) < 0) {
                // Dropped so that the next picture does not find a frame of the right size without
                // memory behind it.
                planar10_.reset();
                return AVERROR(ENOMEM);
            }
        }
        if (int rc = convert(frame, *planar10_); rc != 0) return rc;
        return fromPlanar10(*planar10_, out);
    }

    // 4:2:2 10-bit planes (what ProRes 422 decodes to) into '2vuy' or v210 with our own
    // kernels, in bands on the shared row workers.
    static int fromPlanar10(const AVFrame& planar, PixelBuffer& out) {
        auto& workers = RowWorkers::shared();
        workers.run(planar.height, kernels::bandsFor(planar.width, planar.height, workers), [&](int, int begin, int end) {
            auto plane = [&](int p) {
                // 4:2:2 halves the chroma only horizontally, so a band starts at the same row in
                // all three planes. Line sizes are in bytes, which is why the offset is added
                // before the cast to 16-bit samples.
                return reinterpret_cast<const uint16_t*>(planar.data[p] + size_t(begin) * size_t(planar.linesize[p]));
            };
            const kernels::Planar10Rows in{plane(0),
                                           plane(1),
                                           plane(2),
                                           size_t(planar.linesize[0]),
                                           size_t(planar.linesize[1]),
                                           size_t(planar.linesize[2])};
            const kernels::MutableRows rows{out.data(0) + size_t(begin) * out.stride(0), out.stride(0)};
            // Every format but v210 is written as '2vuy', so `out` must have one of these two;
            // `convert` sees to that.
            if (out.format() == PixelFormat::v210)
                kernels::planar10ToV210(in, rows, planar.width, end - begin);
            else
                kernels::planar10ToUyvy(in, rows, planar.width, end - begin);
        });
        return 0;
    }

    ffmpeg::CodecContext context_;
    PixelFormat output_;
    ffmpeg::Frame frame_;
    std::unique_ptr<AVBufferPool, BufferPoolDeleter> pool_;
    size_t poolBufferSize_ = 0;
    int64_t serial_ = 0;
    std::shared_ptr<PixelBufferPool> pixelPool_;
    SwsContext* sws_ = nullptr;
    std::tuple<int, int, AVPixelFormat, AVPixelFormat> swsKey_{};
    ffmpeg::Frame planar10_;
};

}  // namespace

// The default session factory. It sets `status` to 0 with a session and to an FFmpeg error code
// with null.
std::unique_ptr<FrameDecoder::Session> FrameDecoder::makeLibavSession(const CodecDescription& format,
                                                                      PixelFormat output, int& status) {
    ffmpeg::quietLogging();
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(format.codecName.c_str());
    const AVCodec* codec = descriptor ? avcodec_find_decoder(descriptor->id) : nullptr;
    if (!codec) {
        status = AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    if (!context) {
        status = AVERROR(ENOMEM);
        return nullptr;
    }
    context->width = format.width;
    context->height = format.height;
    // 'avc1' is 0x61766331 here, first character in the highest byte, and becomes 0x31637661.
    context->codec_tag = __builtin_bswap32(format.fourcc);  // FFmpeg keeps tags little-endian
    if (!format.extradata.empty()) {
        // libavcodec requires extradata from its own allocator, with zeroed padding behind it,
        // because it frees the memory itself and may read beyond the end.
        context->extradata = static_cast<uint8_t*>(av_mallocz(format.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata) {
            status = AVERROR(ENOMEM);
            return nullptr;
        }
        std::memcpy(context->extradata, format.extradata.data(), format.extradata.size());
        context->extradata_size = int(format.extradata.size());
    }
    // Frame threads would hold back a picture for each additional thread, whereas `decode` needs
    // the picture of the packet it has just sent.
    context->thread_type = FF_THREAD_SLICE;
    context->thread_count = 0;  // one per core
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    int rc = avcodec_open2(context.get(), codec, nullptr);
    if (rc < 0) {
        status = rc;
        return nullptr;
    }
    status = 0;
    return std::make_unique<LibavSession>(std::move(context), output);
}

FrameDecoder::FrameDecoder(PixelFormat outputPixelFormat, SessionFactory sessions)
    : outputPixelFormat_(outputPixelFormat),
      sessions_(sessions ? std::move(sessions) : SessionFactory(&FrameDecoder::makeLibavSession)) {}

FrameDecoder::~FrameDecoder() = default;

// After one of these errors the session is replaced at once; with others it gets three failures in
// a row.
bool FrameDecoder::isSessionFatal(int status) {
    return status == AVERROR_BUG || status == AVERROR_BUG2 || status == AVERROR(ENOMEM) ||
           status == AVERROR_EXTERNAL;
}

std::string FrameDecoder::fourCCText(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((code >> shift) & 0xFF);
        // One unprintable byte turns the whole code into a decimal number: 0x61766331 gives
        // "avc1", while 0x00000020 gives "32". Bytes from 0x80 up are caught whether `char` is
        // signed or not.
        if (c < 0x20 || c > 0x7E) return fmt::format("{}", code);
        text += c;
    }
    return text;
}

// Makes a session unless the current one fits the stream. Comparing the pointers first spares the
// field comparison for samples that share a description. If creation fails nothing is kept, so the
// next picture tries again.
bool FrameDecoder::ensureSession(const std::shared_ptr<const CodecDescription>& format) {
    if (session_ && formatDescription_ &&
        (formatDescription_ == format || sameStream(*formatDescription_, *format)))
        return true;
    session_.reset();
    formatDescription_.reset();
    lastDecodedTime_.reset();
    int status = 0;
    auto made = sessions_(*format, outputPixelFormat_, status);
    if (!made) {
        AppLog::shared().error(LogCategory::replay,
                               [&] { return fmt::format("Decoder session create failed: {}", status); });
        return false;
    }
    isHardwareAccelerated_ = made->isHardwareAccelerated();
    AppLog::shared().info(LogCategory::replay, [&] {
        std::string subtype = format->fourcc ? fourCCText(format->fourcc) : format->codecName;
        return fmt::format("Decoder session: {} \u2192 {}, hardware={}", subtype,
                           fourCCText(uint32_t(outputPixelFormat_)), isHardwareAccelerated_);
    });
    session_ = std::move(made);
    formatDescription_ = format;
    return true;
}

void FrameDecoder::discardSession(const std::string& why) {
    ++rebuildCount_;
    // The next session starts with a full allowance of failures; `failureCount_` goes on counting
    // across sessions.
    consecutiveFailures_ = 0;
    AppLog::shared().warning(LogCategory::replay,
                             [&] { return fmt::format("Decoder session {}: a new one is made for the next picture", why); });
    session_.reset();
    formatDescription_.reset();
    lastDecodedTime_.reset();
}

bool FrameDecoder::needsPrecedingSamples(const EncodedSample& sample) const {
    // A sample without a description needs no run either, since `decode` refuses it anyway.
    if (sample.keyFrame || !sample.description || isIntraOnlyCodec(sample.description->codecName)) return false;
    // A dependent sample can go in alone only if it directly continues the last decoded picture in
    // the same stream. After a picture at 100, a sample of duration 4 at 104 follows, but one at
    // 108 needs its run.
    bool follows = session_ && formatDescription_ && sameStream(*formatDescription_, *sample.description) &&
                   lastDecodedTime_ && sample.duration.isNumeric() && *lastDecodedTime_ + sample.duration == sample.pts;
    return !follows;
}

PixelBufferRef FrameDecoder::decode(const EncodedSample& sample) { return decode(std::span(&sample, 1)); }

PixelBufferRef FrameDecoder::decode(std::span<const EncodedSample> run) {
    if (run.empty()) return nullptr;
    // The last sample stands for the run: its description chooses the session and its time is the
    // one remembered.
    const EncodedSample& sample = run.back();
    if (!sample.description) {
        AppLog::shared().warning(LogCategory::replay, [] { return "Decode: sample has no format description"; });
        return nullptr;
    }
    if (!ensureSession(sample.description)) return nullptr;

    const auto start = std::chrono::steady_clock::now();
    auto answer = session_->decode(run);
    // A refusal costs the session at once, and this picture is not tried again. It does not count
    // in `failureCount_`.
    if (answer.submitStatus != 0) {
        discardSession(fmt::format("refused a picture (error {})", answer.submitStatus));
        return nullptr;
    }
    if (answer.forgotReferences) lastDecodedTime_.reset();
    if (answer.status != 0 || !answer.picture) {
        ++failureCount_;
        ++consecutiveFailures_;
        const int64_t failures = consecutiveFailures_;
        // With no last time, the next dependent sample asks for its whole run instead of building
        // on a failed picture.
        lastDecodedTime_.reset();
        if (isSessionFatal(answer.status) || failures >= 3)
            discardSession(fmt::format("failed {} picture(s) (error {})", failures, answer.status));
        // Logs the first failure and then every hundredth, so that a broken recording does not
        // flood the log at picture rate.
        if (failureCount_ == 1 || failureCount_ % 100 == 0) {
            AppLog::shared().warning(LogCategory::replay, [&] {
                const auto& d = *sample.description;
                return fmt::format(
                    "Decode failed: status {}, flags {}/{}, sample {} bytes, fd {} {}x{}, dataReady {}, numSamples 1",
                    answer.status, answer.handlerFlags, answer.submitFlags, sample.size(), d.fourcc, d.width,
                    d.height, sample.size() > 0);
            });
        }
        answer.picture.reset();
    } else {
        consecutiveFailures_ = 0;
        lastDecodedTime_ = sample.pts;
    }
    // Covers decoding and conversion but not the making of a session, and failed pictures count
    // too. Returns further up leave the previous value in place.
    lastDecodeMilliseconds_.store(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        std::memory_order_relaxed);
    return answer.picture;
}

}  // namespace velmorant
