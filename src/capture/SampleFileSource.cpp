#include "capture/SampleFileSource.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "base/SwsConverter.h"
#include "base/ThreadPriority.h"
#include "capture/CaptureError.h"
#include "capture/ColorMatrix.h"
#include "diagnostics/AppLog.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

namespace velmorant {

namespace {

static_assert(std::endian::native == std::endian::little, "2vuy words are packed little-endian");

constexpr int outputSampleRate = 48000;
constexpr int outputChannels = 2;
constexpr size_t outputBytesPerFrame = outputChannels * 4;
// Reading sound stops for now once this many pictures wait, so sound that ends before the
// pictures does not pull the rest of the file into memory.
constexpr size_t maxVideoReadAhead = 256;
// Sound read ahead while only pictures are taken; beyond this the oldest packets go.
constexpr size_t maxAudioReadAhead = 1024;
// Pictures decoded ahead of the caller: enough to cover starting the file over (the decoder
// refills its pipeline and decodes a key picture), which takes a few frame periods.
constexpr size_t picturesAhead = 6;
constexpr int decoderThreads = 4;

/// An axis-aligned display transform as integers: x' = a·x + c·y, y' = b·x + d·y (plus the
/// offset that keeps the picture at the origin). Absent for any other transform.
struct Orientation {
    int a = 1, b = 0, c = 0, d = 1;
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    bool swapsAxes() const { return a == 0; }
};

std::optional<Orientation> orientationOf(const std::array<double, 6>& t) {
    int v[4];
    for (int i = 0; i < 4; ++i) {
        double r = std::round(t[size_t(i)]);
        if (std::fabs(t[size_t(i)] - r) > 1e-3 || std::fabs(r) > 1) return std::nullopt;
        v[i] = int(r);
    }
    Orientation o{v[0], v[1], v[2], v[3]};
    bool straight = o.a != 0 && o.d != 0 && o.b == 0 && o.c == 0;
    bool turned = o.a == 0 && o.d == 0 && o.b != 0 && o.c != 0;
    if (!straight && !turned) return std::nullopt;
    return o;
}

VideoColorspace colorspaceForHeight(int64_t height) {
    if (height < 720) return VideoColorspace::rec601;
    if (height <= 1080) return VideoColorspace::rec709;
    return VideoColorspace::rec2020;
}

// The matrix a decoded picture was made with: what it says, else what its height suggests.
int sourceCoefficients(const AVFrame* f) {
    switch (f->colorspace) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
        case AVCOL_SPC_FCC: return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
        default: return swsColorspace(colorspaceForHeight(f->height));
    }
}

bool isFullRange(const AVFrame* f) {
    switch (AVPixelFormat(f->format)) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P: return true;
        default: return f->color_range == AVCOL_RANGE_JPEG;
    }
}

// (3·near + far + 2) / 4 of two chroma rows, byte by byte.
void mixChroma(const uint8_t* near, const uint8_t* far, uint8_t* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    const auto mix = [&](__m128i n, __m128i f) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(n, _mm_slli_epi16(n, 1)), f), two), 2);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(near + i));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(far + i));
        const __m128i low = mix(_mm_unpacklo_epi8(n, zero), _mm_unpacklo_epi8(f, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(n, zero), _mm_unpackhi_epi8(f, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) out[i] = uint8_t((3 * near[i] + far[i] + 2) >> 2);
}

// Packs whole groups of 16 luma pairs into 2vuy (Cb Y0 Cr Y1) and returns the pairs done;
// the caller packs the rest one by one.
int packPairs(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* row, int pairs) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= pairs; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + i));
        const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + 2 * i));
        const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + 2 * i + 16));
        const __m128i br0 = _mm_unpacklo_epi8(b, r), br1 = _mm_unpackhi_epi8(b, r);
        auto* to = reinterpret_cast<__m128i*>(row + 4 * size_t(i));
        _mm_storeu_si128(to, _mm_unpacklo_epi8(br0, y0));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(br0, y0));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi8(br1, y1));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi8(br1, y1));
    }
#endif
    return i;
}

// 4:2:0 or 4:2:2 planes of video range into 2vuy rows of the same size, without libswscale,
// whose general path costs several times more. 4:2:0 chroma sits between two rows; each row
// takes 3/4 of its nearest chroma row and 1/4 of the next nearest (the edge rows repeat).
bool packPlanarTo2vuy(const AVFrame* f, PixelBuffer& out, std::vector<uint8_t>& chromaRows) {
    const auto format = AVPixelFormat(f->format);
    if ((format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUV422P) || isFullRange(f) ||
        f->width != out.width() || f->height != out.height())
        return false;
    const bool subsampled = format == AV_PIX_FMT_YUV420P;
    const int chromaWidth = (f->width + 1) / 2;
    const int chromaHeight = subsampled ? (f->height + 1) / 2 : f->height;
    chromaRows.resize(2 * size_t(chromaWidth));
    const int pairs = f->width / 2;
    for (int y = 0; y < f->height; ++y) {
        const uint8_t* luma = f->data[0] + ptrdiff_t(y) * f->linesize[0];
        const uint8_t *cb, *cr;
        if (subsampled) {
            const int near = y / 2;
            const int far = std::clamp(y % 2 ? near + 1 : near - 1, 0, chromaHeight - 1);
            const uint8_t* nearCb = f->data[1] + ptrdiff_t(near) * f->linesize[1];
            const uint8_t* farCb = f->data[1] + ptrdiff_t(far) * f->linesize[1];
            const uint8_t* nearCr = f->data[2] + ptrdiff_t(near) * f->linesize[2];
            const uint8_t* farCr = f->data[2] + ptrdiff_t(far) * f->linesize[2];
            uint8_t* mixedCb = chromaRows.data();
            uint8_t* mixedCr = chromaRows.data() + chromaWidth;
            mixChroma(nearCb, farCb, mixedCb, chromaWidth);
            mixChroma(nearCr, farCr, mixedCr, chromaWidth);
            cb = mixedCb;
            cr = mixedCr;
        } else {
            cb = f->data[1] + ptrdiff_t(y) * f->linesize[1];
            cr = f->data[2] + ptrdiff_t(y) * f->linesize[2];
        }
        uint8_t* row = out.data() + size_t(y) * out.stride();
        for (int i = packPairs(luma, cb, cr, row, pairs); i < pairs; ++i) {
            const uint32_t word = uint32_t(cb[i]) | uint32_t(luma[2 * i]) << 8 | uint32_t(cr[i]) << 16 |
                                  uint32_t(luma[2 * i + 1]) << 24;
            std::memcpy(row + 4 * size_t(i), &word, 4);  // bytes Cb Y0 Cr Y1 on a little-endian machine
        }
        if (f->width & 1) {
            uint8_t* last = row + 4 * size_t(pairs);
            last[0] = cb[pairs];
            last[1] = luma[2 * pairs];
            last[2] = cr[pairs];
            last[3] = luma[2 * pairs];
        }
    }
    return true;
}

struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

}  // namespace

// One pass over the file: a demuxer whose packets go to a video and an audio queue, so that
// pictures and sound can be taken independently, as two outputs of one reader. Without a video
// stream it reads sound only and the demuxer skips the pictures.
class SampleFileSource::Reader {
public:
    Reader(const std::filesystem::path& url, std::optional<int> videoStream, std::optional<int> audioStream,
           Orientation orientation, const CaptureFormat& format)
        : orientation_(orientation), format_(format) {
        std::string error;
        ctx_ = ffmpeg::openInput(url.string(), &error);
        if (!ctx_) throw CaptureError::startFailed(error.empty() ? "reader failed" : error);
        if (videoStream) {
            if (*videoStream < 0 || unsigned(*videoStream) >= ctx_->nb_streams ||
                ctx_->streams[*videoStream]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
                throw CaptureError::startFailed("reader failed");
            int rc = openDecoder(ctx_->streams[*videoStream]->codecpar, video_);
            if (rc < 0) throw CaptureError::startFailed(ffmpeg::errorText(rc));
            videoStream_ = *videoStream;
        }
        if (audioStream && unsigned(*audioStream) < ctx_->nb_streams) {
            if (openDecoder(ctx_->streams[*audioStream]->codecpar, audio_) >= 0) {
                audioStream_ = *audioStream;
            } else if (!videoStream) {
                AppLog::shared().warning(LogCategory::capture, [&] {
                    return fmt::format("The sound of {} cannot be decoded; it plays silent", url.filename().string());
                });
            }
        }
        for (unsigned i = 0; i < ctx_->nb_streams; ++i)
            if (int(i) != videoStream_ && int(i) != audioStream_) ctx_->streams[i]->discard = AVDISCARD_ALL;
        if (video_) pool_ = PixelBufferPool::create(PixelFormat::uyvy422, int(format.width), int(format.height), poolSize);
        packet_ = ffmpeg::makePacket();
        videoFrame_ = ffmpeg::makeFrame();
        audioFrame_ = ffmpeg::makeFrame();
    }

    /// Pictures a reader's pool keeps for reuse: those read ahead and the one being copied out.
    static constexpr size_t poolSize = picturesAhead + 2;

    bool hasAudio() const { return audioStream_ >= 0; }

    /// Back to the start of the file; false when the file cannot seek.
    bool rewind() {
        int64_t start = ctx_->start_time != AV_NOPTS_VALUE ? ctx_->start_time : 0;
        if (avformat_seek_file(ctx_.get(), -1, INT64_MIN, start, start, 0) < 0) return false;
        if (video_) avcodec_flush_buffers(video_.get());
        if (audio_) avcodec_flush_buffers(audio_.get());
        videoQueue_.clear();
        audioQueue_.clear();
        demuxEnded_ = videoDrained_ = audioDrained_ = swrFlushed_ = false;
        swr_.reset();
        return true;
    }

    PixelBufferRef nextPicture() {
        if (!video_ || !decodeVideo()) return nullptr;
        auto picture = convert(videoFrame_.get());
        av_frame_unref(videoFrame_.get());
        return picture;
    }

    /// Appends the next decoded piece of sound to `fifo`; false once the sound has ended.
    bool decodeAudio(std::vector<uint8_t>& fifo) {
        if (!audio_) return false;
        for (;;) {
            int rc = avcodec_receive_frame(audio_.get(), audioFrame_.get());
            if (rc == 0) {
                resample(audioFrame_.get(), fifo);
                av_frame_unref(audioFrame_.get());
                return true;
            }
            if (rc == AVERROR_EOF) {
                if (swrFlushed_) return false;
                swrFlushed_ = true;
                resample(nullptr, fifo);  // what the resampler still holds
                return true;
            }
            if (rc != AVERROR(EAGAIN)) return false;
            if (audioQueue_.empty() && videoQueue_.size() >= maxVideoReadAhead) return false;
            if (!feed(audio_.get(), audioQueue_, audioDrained_)) return false;
        }
    }

private:
    static int openDecoder(const AVCodecParameters* par, ffmpeg::CodecContext& out) {
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return AVERROR_DECODER_NOT_FOUND;
        ffmpeg::CodecContext ctx(avcodec_alloc_context3(codec));
        if (!ctx) return AVERROR(ENOMEM);
        int rc = avcodec_parameters_to_context(ctx.get(), par);
        if (rc < 0) return rc;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            // A few threads are many times the file's own rate; each more deepens the pipeline
            // the decoder refills where the file starts over (16 of them took over 100 ms).
            ctx->thread_count = decoderThreads;
            ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        }
        rc = avcodec_open2(ctx.get(), codec, nullptr);
        if (rc < 0) return rc;
        out = std::move(ctx);
        return 0;
    }

    /// Reads one packet into the queue of its stream; false at the end of the file.
    bool readPacket() {
        if (demuxEnded_) return false;
        if (av_read_frame(ctx_.get(), packet_.get()) < 0) {
            demuxEnded_ = true;
            return false;
        }
        std::deque<ffmpeg::Packet>* queue = packet_->stream_index == videoStream_   ? &videoQueue_
                                            : packet_->stream_index == audioStream_ ? &audioQueue_
                                                                                    : nullptr;
        if (queue) {
            auto owned = ffmpeg::makePacket();
            av_packet_move_ref(owned.get(), packet_.get());
            if (queue == &audioQueue_ && queue->size() >= maxAudioReadAhead) queue->pop_front();
            queue->push_back(std::move(owned));
        }
        av_packet_unref(packet_.get());
        return true;
    }

    /// Gives the decoder its next packet (the end-of-stream marker after the last); false when
    /// there is nothing left to give.
    bool feed(AVCodecContext* decoder, std::deque<ffmpeg::Packet>& queue, bool& drained) {
        for (;;) {
            if (!queue.empty()) {
                auto pkt = std::move(queue.front());
                queue.pop_front();
                avcodec_send_packet(decoder, pkt.get());  // a damaged packet is skipped
                return true;
            }
            if (readPacket()) continue;
            if (drained) return false;
            drained = true;
            avcodec_send_packet(decoder, nullptr);
            return true;
        }
    }

    bool decodeVideo() {
        for (;;) {
            int rc = avcodec_receive_frame(video_.get(), videoFrame_.get());
            if (rc == 0) return true;
            if (rc != AVERROR(EAGAIN)) return false;
            if (!feed(video_.get(), videoQueue_, videoDrained_)) return false;
        }
    }

    PixelBufferRef convert(const AVFrame* f) {
        if (!pool_) return nullptr;
        auto out = pool_->acquire();
        uint8_t* dst[4] = {out->data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {int(out->stride()), 0, 0, 0};
        const int dstCoefficients = swsColorspace(format_.colorspace);
        const int srcCoefficients = sourceCoefficients(f);
        const bool srcFull = isFullRange(f);
        if (orientation_.isIdentity()) {
            if (packPlanarTo2vuy(f, *out, chromaRows_)) return out;
            if (!direct_.convert(f->data, f->linesize, f->width, f->height, AVPixelFormat(f->format), srcCoefficients,
                                 srcFull, dst, dstStride, out->width(), out->height(), AV_PIX_FMT_UYVY422,
                                 dstCoefficients))
                return nullptr;
            return out;
        }
        // Turned or mirrored: full-resolution planes are turned, then packed to 4:2:2.
        const int w = f->width, h = f->height;
        const int tw = orientation_.swapsAxes() ? h : w, th = orientation_.swapsAxes() ? w : h;
        upright_.resize(size_t(w) * size_t(h) * 3);
        turned_.resize(upright_.size());
        uint8_t* planes[4] = {upright_.data(), upright_.data() + size_t(w) * h, upright_.data() + 2 * size_t(w) * h, nullptr};
        int strides[4] = {w, w, w, 0};
        if (!toPlanar_.convert(f->data, f->linesize, w, h, AVPixelFormat(f->format), srcCoefficients, srcFull, planes,
                               strides, w, h, AV_PIX_FMT_YUV444P, dstCoefficients))
            return nullptr;
        uint8_t* turnedPlanes[4] = {turned_.data(), turned_.data() + size_t(w) * h, turned_.data() + 2 * size_t(w) * h,
                                    nullptr};
        int turnedStrides[4] = {tw, tw, tw, 0};
        for (int p = 0; p < 3; ++p) turn(planes[p], w, h, turnedPlanes[p], tw, th);
        if (!toPacked_.convert(turnedPlanes, turnedStrides, tw, th, AV_PIX_FMT_YUV444P, dstCoefficients, false, dst,
                               dstStride, out->width(), out->height(), AV_PIX_FMT_UYVY422, dstCoefficients))
            return nullptr;
        return out;
    }

    // Destination pixel (x', y') shows source pixel (x, y) with x' = a·x + c·y + ox and
    // y' = b·x + d·y + oy; the matrix is orthogonal, so its transpose maps back.
    void turn(const uint8_t* src, int w, int h, uint8_t* dst, int tw, int th) const {
        const Orientation& o = orientation_;
        const int ox = (o.a < 0 ? w - 1 : 0) + (o.c < 0 ? h - 1 : 0);
        const int oy = (o.b < 0 ? w - 1 : 0) + (o.d < 0 ? h - 1 : 0);
        const ptrdiff_t step = ptrdiff_t(o.a) + ptrdiff_t(o.c) * w;  // source move per x' step
        for (int yp = 0; yp < th; ++yp) {
            const int x = o.a * (0 - ox) + o.b * (yp - oy);
            const int y = o.c * (0 - ox) + o.d * (yp - oy);
            ptrdiff_t at = ptrdiff_t(y) * w + x;
            uint8_t* d = dst + size_t(yp) * size_t(tw);
            for (int xp = 0; xp < tw; ++xp, at += step) d[xp] = src[at];
        }
    }

    void resample(const AVFrame* f, std::vector<uint8_t>& fifo) {
        if (f && !swr_) {
            AVChannelLayout in{};
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, f->ch_layout.nb_channels);
            else av_channel_layout_copy(&in, &f->ch_layout);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            SwrContext* raw = nullptr;
            int rc = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S32, outputSampleRate, &in,
                                         AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            swr_.reset(raw);
            if (rc < 0 || swr_init(swr_.get()) < 0) swr_.reset();
        }
        if (!swr_) return;
        const int inSamples = f ? f->nb_samples : 0;
        const int capacity = swr_get_out_samples(swr_.get(), inSamples);
        if (capacity <= 0) return;
        const size_t old = fifo.size();
        fifo.resize(old + size_t(capacity) * outputBytesPerFrame);
        uint8_t* out = fifo.data() + old;
        int got = swr_convert(swr_.get(), &out, capacity, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                              inSamples);
        fifo.resize(old + size_t(std::max(got, 0)) * outputBytesPerFrame);
    }

    ffmpeg::InputContext ctx_;
    int videoStream_ = -1, audioStream_ = -1;
    Orientation orientation_;
    CaptureFormat format_;
    ffmpeg::CodecContext video_, audio_;
    std::unique_ptr<SwrContext, SwrDeleter> swr_;
    std::shared_ptr<PixelBufferPool> pool_;
    ffmpeg::Packet packet_;
    ffmpeg::Frame videoFrame_, audioFrame_;
    std::deque<ffmpeg::Packet> videoQueue_, audioQueue_;
    bool demuxEnded_ = false, videoDrained_ = false, audioDrained_ = false, swrFlushed_ = false;
    SwsConverter direct_, toPlanar_, toPacked_;
    std::vector<uint8_t> upright_, turned_, chromaRows_;
};

CaptureFormat SampleFileSource::formatFor(const AVSync::VideoTrackInfo& info) {
    double w = info.naturalWidth, h = info.naturalHeight;
    // A transform that is not a quarter turn or mirror is not applied, so the size stays.
    if (auto o = orientationOf(info.preferredTransform); o && o->swapsAxes()) std::swap(w, h);
    CaptureFormat format;
    format.width = int64_t(std::fabs(w));
    format.height = int64_t(std::fabs(h));
    format.frameRate = FrameRate::fromFps(info.nominalFrameRate > 0 ? double(info.nominalFrameRate) : 30.0);
    format.scanMode = ScanMode::progressive;
    format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    format.colorspace = colorspaceForHeight(format.height);
    return format;
}

SampleFileSource::SampleFileSource(std::filesystem::path url) : url_(std::move(url)) {
    const auto noVideo = [&] {
        return CaptureError::unsupportedFormat("No video track in " + url_.filename().string());
    };
    auto videoTracks = AVSync::tracks(url_, AVSync::MediaType::video);
    if (videoTracks.empty()) throw noVideo();
    videoTrack_ = videoTracks.front();
    auto info = AVSync::videoInfo(videoTrack_);
    if (!info) throw noVideo();
    videoInfo_ = *info;
    auto audioTracks = AVSync::tracks(url_, AVSync::MediaType::audio);
    if (!audioTracks.empty()) audioTrack_ = audioTracks.front();
    format_ = formatFor(videoInfo_);
    if (audioTrack_) audioFormat_ = AudioFormat{outputSampleRate, outputChannels, 32};
    pictures_ = openReader(true);
    if (audioTrack_) sound_ = openReader(false);
}

SampleFileSource::~SampleFileSource() {
    {
        std::lock_guard lock(aheadMutex_);
        stopping_ = true;
    }
    aheadChanged_.notify_all();
    if (reader_.joinable()) reader_.join();
}

std::unique_ptr<SampleFileSource::Reader> SampleFileSource::openReader(bool pictures) const {
    auto orientation = orientationOf(videoInfo_.preferredTransform).value_or(Orientation{});
    std::optional<int> videoStream, audioStream;
    if (pictures) videoStream = videoTrack_.streamIndex;
    else if (audioTrack_) audioStream = audioTrack_->streamIndex;
    return std::make_unique<Reader>(url_, videoStream, audioStream, orientation, format_);
}

PixelBufferRef SampleFileSource::readPicture(uint64_t& pass) {
    const auto startOver = [&] {
        ++pass;
        if (pictures_ && pictures_->rewind()) return true;
        try {
            pictures_ = openReader(true);
            return true;
        } catch (const std::exception&) {
            pictures_.reset();
            return false;
        }
    };
    if (pictures_)
        if (auto picture = pictures_->nextPicture()) return picture;
    if (!startOver()) return nullptr;
    if (auto picture = pictures_->nextPicture()) return picture;
    startOver();
    return nullptr;
}

void SampleFileSource::readAhead() {
    pthread_setname_np(pthread_self(), "sample-file");
    // The file stands in for a capture card: its pictures are due at the card's pace.
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
    // The decoder's own threads start with it and take this thread's priority: the reader the
    // constructor opened to check the file is opened again here.
    try {
        pictures_ = openReader(true);
    } catch (const std::exception&) {
        pictures_.reset();  // tried again below, as at the end of the file
    }
    uint64_t pass = 0;
    std::unique_lock lock(aheadMutex_);
    for (;;) {
        aheadChanged_.wait(lock, [&] { return stopping_ || retry_ || (!unreadable_ && ahead_.size() < picturesAhead); });
        if (stopping_) return;
        retry_ = false;
        lock.unlock();
        PixelBufferRef picture = readPicture(pass);
        lock.lock();
        unreadable_ = !picture;
        if (picture) ahead_.push_back({std::move(picture), pass});
        aheadChanged_.notify_all();
    }
}

void SampleFileSource::restartSound() {
    audioFIFO_.clear();
    if (!audioTrack_) return;
    if (sound_ && sound_->rewind()) return;
    try {
        sound_ = openReader(false);
    } catch (const std::exception&) {
        sound_.reset();
    }
}

PixelBufferRef SampleFileSource::nextPixelBuffer() {
    std::unique_lock lock(aheadMutex_);
    if (!reader_.joinable()) reader_ = std::thread([this] { readAhead(); });
    if (ahead_.empty() && unreadable_) {
        // Nothing could be read last time: one more try, as a caller that asks again expects.
        unreadable_ = false;
        retry_ = true;
        aheadChanged_.notify_all();
    }
    aheadChanged_.wait(lock, [&] { return !ahead_.empty() || unreadable_; });
    if (ahead_.empty()) return nullptr;
    Ahead next = std::move(ahead_.front());
    ahead_.pop_front();
    lock.unlock();
    aheadChanged_.notify_all();
    if (next.pass != pass_) {
        pass_ = next.pass;
        restartSound();
    }
    return std::move(next.picture);
}

size_t SampleFileSource::picturesReady() {
    std::lock_guard lock(aheadMutex_);
    return ahead_.size();
}

std::optional<std::vector<uint8_t>> SampleFileSource::nextAudio(int64_t frames) {
    if (!audioFormat_ || !sound_ || !sound_->hasAudio()) return std::nullopt;
    const size_t needed = size_t(std::max<int64_t>(frames, 0)) * outputBytesPerFrame;
    while (audioFIFO_.size() < needed)
        if (!sound_->decodeAudio(audioFIFO_)) break;
    if (audioFIFO_.size() < needed) audioFIFO_.resize(needed, 0);
    std::vector<uint8_t> out(audioFIFO_.begin(), audioFIFO_.begin() + ptrdiff_t(needed));
    audioFIFO_.erase(audioFIFO_.begin(), audioFIFO_.begin() + ptrdiff_t(needed));
    return out;
}

}  // namespace velmorant
