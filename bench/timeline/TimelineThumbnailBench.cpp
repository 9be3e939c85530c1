// The timeline's thumbnails at 1080p59.94: one produce (locate, decode, scale to 48 px) per
// recording codec, beside libavcodec's decode and libswscale's scale of the same samples in the
// same run; and the nearest lookup with 2000 thumbnails cached.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>

#include "base/FFmpeg.h"
#include "capture/RecordingCodec.h"
#include "diagnostics/AppLog.h"
#include "timeline/TimelineThumbnailService.h"

extern "C" {
#include <libavutil/opt.h>
}

using namespace velmorant;

namespace {

constexpr int width = 1920, height = 1080, distinctPictures = 8;
// 48 lines at 16:9 give 85.3 pixels, cut to 85.
constexpr int thumbWidth = 85, thumbHeight = 48;

struct Encoder {
    const char* name;
    int profile;
    const char* options;  // key=value pairs for the encoder's private options
};

// The libavcodec encoders and profiles of the recording codecs, every picture a key frame.
Encoder encoderOf(RecordingCodec codec) {
    switch (codec) {
        case RecordingCodec::proRes422HQ: return {"prores", FF_PROFILE_PRORES_HQ, ""};
        case RecordingCodec::proRes422: return {"prores", FF_PROFILE_PRORES_STANDARD, ""};
        case RecordingCodec::proRes422LT: return {"prores", FF_PROFILE_PRORES_LT, ""};
        case RecordingCodec::proRes422Proxy: return {"prores", FF_PROFILE_PRORES_PROXY, ""};
        // The whole x265 parameter list is the value of one option; keyint=1 makes every picture a
        // key frame.
        case RecordingCodec::hevcIntra: return {"libx265", FF_PROFILE_UNKNOWN, "x265-params=keyint=1:log-level=none"};
        case RecordingCodec::h264Intra: return {"libx264", FF_PROFILE_UNKNOWN, "x264-params=keyint=1"};
    }
    // Reached only by a value outside the enumerators, which the cast from a benchmark argument
    // would allow.
    return {"prores", FF_PROFILE_PRORES_STANDARD, ""};
}

// Textured pictures (gradients plus noise), so the encoders spend what camera pictures cost.
struct Samples {
    std::vector<EncodedSample> samples;
    // Stays false on every early return of the constructor; the benchmarks check it before they
    // touch samples.
    bool ok = false;

    explicit Samples(RecordingCodec codec) {
        ffmpeg::quietLogging();
        AppLog::shared().setMirrorEnabled(false);
        const Encoder encoder = encoderOf(codec);
        const AVCodec* found = avcodec_find_encoder_by_name(encoder.name);
        // An FFmpeg build may lack libx264 or libx265; the benchmark is then skipped, not failed.
        if (!found) return;
        ffmpeg::CodecContext c(avcodec_alloc_context3(found));
        const bool prores = std::string_view(encoder.name) == "prores";
        c->width = width;
        c->height = height;
        c->pix_fmt = prores ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV420P;
        c->time_base = AVRational{1001, 60000};
        c->gop_size = 1;
        c->max_b_frames = 0;
        // Must be set before the encoder opens: it puts the stream headers in extradata instead of
        // in the packets, so a decoder needs the copy kept in the description.
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (encoder.profile != FF_PROFILE_UNKNOWN) c->profile = encoder.profile;
        AVDictionary* options = nullptr;
        // Each pair splits at its first "=", so "x264-params=keyint=1" gives the key x264-params
        // and the value keyint=1.
        if (*encoder.options) av_dict_parse_string(&options, encoder.options, "=", ",", 0);
        const int opened = avcodec_open2(c.get(), found, &options);
        // avcodec_open2 leaves the entries it did not use in the dictionary, so it is freed
        // whether or not the open succeeded.
        av_dict_free(&options);
        if (opened < 0) return;
        auto description = std::make_shared<CodecDescription>();
        description->codecName = prores ? "prores" : (codec == RecordingCodec::hevcIntra ? "hevc" : "h264");
        description->fourcc = prores ? fourCC("apcn") : (codec == RecordingCodec::hevcIntra ? fourCC("hvc1") : fourCC("avc1"));
        description->width = width;
        description->height = height;
        description->colorMatrix = 1;
        if (c->extradata_size > 0) description->extradata.assign(c->extradata, c->extradata + c->extradata_size);
        auto frame = ffmpeg::makeFrame();
        frame->format = c->pix_fmt;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame.get(), 0);
        std::mt19937 random(7);
        auto packet = ffmpeg::makePacket();
        // Takes every packet that is ready, which may be none: an encoder can hold pictures back
        // and deliver them after later sends.
        const auto receive = [&] {
            while (avcodec_receive_packet(c.get(), packet.get()) == 0) {
                EncodedSample sample;
                sample.data = std::make_shared<const std::vector<uint8_t>>(packet->data, packet->data + packet->size);
                sample.keyFrame = (packet->flags & AV_PKT_FLAG_KEY) != 0;
                sample.description = description;
                samples.push_back(std::move(sample));
                av_packet_unref(packet.get());
            }
        };
        for (int n = 0; n < distinctPictures; ++n) {
            // The encoder may still hold a reference to the previous picture's buffer. This gives
            // the frame its own copy in that case, so drawing the next picture cannot change one
            // still waiting to be encoded.
            av_frame_make_writable(frame.get());
            for (int plane = 0; plane < 3; ++plane) {
                const int w = plane == 0 ? width : width / 2;
                // 4:2:2 keeps the full chroma height, 4:2:0 halves it: 1080 lines against 540.
                const int h = plane == 0 || prores ? height : height / 2;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Luma spans 16 to 215 and chroma 98 to 157. With noise of -4 to 4 the
                        // extremes are 12 and 219, so the value fits 8 bits without clamping.
                        const int base = plane == 0 ? (x + y + 37 * n) % 200 + 16 : 128 + ((x * 3 + y) % 60) - 30;
                        const int value = base + int(random() % 9) - 4;
                        // ProRes takes 10-bit samples, so the 8-bit value is multiplied by 4: 219
                        // becomes 876.
                        if (prores)
                            reinterpret_cast<uint16_t*>(frame->data[plane] + y * frame->linesize[plane])[x] =
                                uint16_t(value * 4);
                        else
                            (frame->data[plane] + y * frame->linesize[plane])[x] = uint8_t(value);
                    }
            }
            frame->pts = n;
            frame->pict_type = AV_PICTURE_TYPE_I;
            if (avcodec_send_frame(c.get(), frame.get()) < 0) return;
            receive();
        }
        // A null frame tells the encoder that no more pictures follow; the last receive() then
        // collects those it held back. Without this the count below could fall short of eight.
        avcodec_send_frame(c.get(), nullptr);
        receive();
        // MemorySource and the peer index modulo eight, so fewer packets would be read past the
        // end.
        ok = samples.size() == size_t(distinctPictures);
    }
};

// Stands in for recorded footage: the eight samples repeat without end, straight from memory, so
// no disk read enters the timing.
class MemorySource final : public TimelineThumbnailService::SampleSource {
public:
    // Keeps a reference, so the Samples must outlive the source and the service that owns it.
    explicit MemorySource(const Samples& samples) : samples_(samples) {}
    std::optional<EncodedSample> sample(int64_t frame) override {
        return samples_.samples[size_t(frame % distinctPictures)];
    }

private:
    const Samples& samples_;
};

// Thumbnails of the service, one at a time: request a frame, wait for it, forget it.
void BM_TimelineThumbnailService_produce1080p(benchmark::State& state) {
    const auto codec = RecordingCodec(state.range(0));
    const Samples samples(codec);
    if (!samples.ok) {
        state.SkipWithError("the encoder is not available");
        return;
    }
    // The callback captures these three by reference. They and the samples are declared before the
    // service, so they are destroyed after it.
    std::mutex mutex;
    std::condition_variable arrived;
    // -1 matches no requested frame, so the first wait cannot end early.
    int64_t last = -1;
    auto service = TimelineThumbnailService::create(std::make_unique<MemorySource>(samples),
                                                    TimelineThumbnailService::libavDecoder(PixelFormat::uyvy422),
                                                    VideoColorspace::rec709, thumbHeight, 32 << 20);
    service->setOnThumbnail([&](int64_t frame) {
        std::lock_guard lock(mutex);
        last = frame;
        arrived.notify_all();
    });
    int64_t n = 0;
    for (auto _ : state) {
        // Requested before the mutex is taken. If the thumbnail arrives before the wait starts,
        // the predicate already holds and the wait returns at once.
        service->request({n});
        std::unique_lock lock(mutex);
        // The time limit turns a lost thumbnail into a reported error instead of a hang.
        if (!arrived.wait_for(lock, std::chrono::seconds(5), [&] { return last == n; })) {
            state.SkipWithError("no thumbnail");
            break;
        }
        // The callback needs this mutex, so it is not held during the call into the service.
        lock.unlock();
        service->clear();
        ++n;
    }
    state.SetLabel(std::string(encoderOf(codec).name));
    state.counters["thumbnails_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Peer: libavcodec's decode into its native layout and libswscale's bilinear scale to the same
// BGRA size, on the same samples, on this thread.
void BM_TimelineThumbnailService_produce1080p_Peer(benchmark::State& state) {
    const auto codec = RecordingCodec(state.range(0));
    const Samples samples(codec);
    if (!samples.ok) {
        state.SkipWithError("the encoder is not available");
        return;
    }
    const AVCodec* decoder = avcodec_find_decoder_by_name(samples.samples.front().description->codecName.c_str());
    ffmpeg::CodecContext c(avcodec_alloc_context3(decoder));
    const auto& extradata = samples.samples.front().description->extradata;
    if (!extradata.empty()) {
        // libavcodec frees extradata with the context, so it must come from its own allocator. Its
        // readers may run past the end, hence the zeroed padding.
        c->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(extradata.begin(), extradata.end(), c->extradata);
        c->extradata_size = int(extradata.size());
    }
    // Slice threads share the work within one picture. Frame threads would delay the output, and
    // the loop expects a picture for each packet it sends.
    c->thread_type = FF_THREAD_SLICE;
    c->thread_count = 0;
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(c.get(), decoder, nullptr) < 0) {
        state.SkipWithError("no decoder");
        return;
    }
    auto frame = ffmpeg::makeFrame();
    PixelBufferRef out = PixelBuffer::create(PixelFormat::bgra, thumbWidth, thumbHeight);
    SwsContext* sws = nullptr;
    int64_t n = 0;
    for (auto _ : state) {
        const auto& bytes = *samples.samples[size_t(n++ % distinctPictures)].data;
        auto packet = ffmpeg::makePacket();
        av_new_packet(packet.get(), int(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), packet->data);
        packet->flags |= AV_PKT_FLAG_KEY;
        if (avcodec_send_packet(c.get(), packet.get()) < 0 || avcodec_receive_frame(c.get(), frame.get()) < 0) {
            state.SkipWithError("decode failed");
            break;
        }
        // Made on the first pass, when the decoded format is known, and returned unchanged while
        // size and format stay the same.
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), thumbWidth,
                                   thumbHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {out->data()};
        const int dstStride[4] = {int(out->stride())};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        av_frame_unref(frame.get());
    }
    // Accepts null, which sws still is if the first decode failed.
    sws_freeContext(sws);
    state.counters["thumbnails_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Registers one run per recording codec; the benchmarks cast the integer back.
void codecs(benchmark::internal::Benchmark* b) {
    for (const RecordingCodec codec : RecordingCodecs::allCases) b->Arg(int(codec));
}
// Real time, because the benchmark thread sleeps while it waits and its CPU time would leave out
// work done on other threads.
BENCHMARK(BM_TimelineThumbnailService_produce1080p)->Apply(codecs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimelineThumbnailService_produce1080p_Peer)->Apply(codecs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The nearest cached thumbnail among 2000, every other frame cached.
void BM_TimelineThumbnailService_imageNear(benchmark::State& state) {
    // Needs no source or decoder: the cache is filled through store() and nothing is requested.
    auto service = TimelineThumbnailService::create(nullptr, nullptr, VideoColorspace::rec709, thumbHeight, 1LL << 40);
    const TimelineThumbnailService::Image image = PixelBuffer::create(PixelFormat::bgra, thumbWidth, thumbHeight);
    // Frames 0, 2, up to 3998 make 2000 entries, all given the same image.
    for (int64_t frame = 0; frame < 4000; frame += 2) service->store(image, frame);
    std::mt19937_64 random(3);
    std::vector<int64_t> frames(4096);
    // Drawn before the loop so that the generator is not timed. Odd numbers have no entry of their
    // own and must find a neighbour.
    for (int64_t& frame : frames) frame = int64_t(random() % 4000);
    size_t i = 0;
    // 4096 is a power of two, so the mask wraps the index: 4096 reads entry 0 again.
    for (auto _ : state) benchmark::DoNotOptimize(service->imageNear(frames[i++ & 4095], 1));
}
BENCHMARK(BM_TimelineThumbnailService_imageNear);

}  // namespace
