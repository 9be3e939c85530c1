// Replay's hot paths at 1080p59.94 ProRes 422: reading segment files, decoding into the series
// layouts, and the engine's tick. Peers in the same run: libavformat's own packet reading and
// libavcodec decoding into its native layout (what `ffmpeg -f null` measures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "base/RowWorkers.h"
#include "base/Snapshot.h"
#include "capture/TimedAudioPacket.h"
#include "diagnostics/AppLog.h"
#include "program/PictureKernels.h"
#include "recording/SegmentWriter.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"
#include "replay/ReplayEngine.h"
#include "replay/SegmentAssetCache.h"
#include "replay/SegmentAudioReader.h"
#include "replay/SegmentFrameReader.h"
#include "support/ProResPictures.h"

extern "C" {
#include <libavutil/opt.h>
}

using namespace velmorant;
using namespace velmorant::bench;

namespace {

constexpr int64_t segmentFrames = 120;  // one 2 s segment

std::filesystem::path benchFolderPath() {
    return std::filesystem::temp_directory_path() / fmt::format("replay-bench-{}", ::getpid());
}

// The run's temporary folder, made once and removed when the run ends (by its path: the handler
// runs after this function's static is gone).
const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        auto made = benchFolderPath();
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(benchFolderPath(), ec);
        });
        return made;
    }();
    return folder;
}

// A 2 s segment file of frames 0…119 in the run's folder; with `sound`, a frame's worth of
// silence beside each picture, as a recording has.
RecordingSegment writeSegment(const char* name, bool sound) {
    const auto& pictures = Pictures::shared();
    const std::filesystem::path& folder = benchFolder();
    RecordingSegment s;
    s.id = Uuid::random();
    s.index = 1;
    s.url = folder / name;
    s.format = format1080();
    s.audio = AudioFormat{48000, 2, 32};
    s.firstFrame = 0;
    s.lastFrame = segmentFrames - 1;
    s.state = RecordingSegment::State::complete;
    SegmentWriter writer(s.url, rate59, pictures.format, s.audio);
    writer.start(0);
    for (int64_t n = 0; n < segmentFrames; ++n) {
        writer.append(pictures.sample(n), n);
        if (!sound) continue;
        // Frame n's sound: samples ⌊n × 48000 × 1001 / 60000⌋ up to the next frame's.
        const int64_t from = n * 48048 / 60, to = (n + 1) * 48048 / 60;
        TimedAudioPacket packet;
        packet.packet.data = std::make_shared<const std::vector<uint8_t>>(size_t(to - from) * 8);
        packet.packet.frameCount = to - from;
        packet.packet.format = *s.audio;
        packet.timelineTime = MediaTime::make(from, 48000);
        writer.append(packet);
    }
    writer.finish();
    s.byteSize = int64_t(std::filesystem::file_size(s.url));
    return s;
}

// The pictures-only segment and one with sound, each written once per run.
const RecordingSegment& segmentFile() {
    static const RecordingSegment segment = writeSegment("segment_000001.mov", false);
    return segment;
}

const RecordingSegment& segmentWithSound() {
    static const RecordingSegment segment = writeSegment("segment_000002.mov", true);
    return segment;
}

void BM_SegmentFrameReader_Sequential_1080p(benchmark::State& state) {
    SegmentAssetCache assets;
    SegmentFrameReader reader(segmentFile(), assets);
    int64_t n = 0, bytes = 0;
    for (auto _ : state) {
        auto sample = reader.sample(n);
        if (!sample) {
            state.SkipWithError("no sample");
            break;
        }
        bytes += int64_t(sample->size());
        n = (n + 1) % segmentFrames;
        if (n == 0) {
            state.PauseTiming();
            reader.close();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
    state.counters["bytes_per_frame"] = double(bytes) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SegmentFrameReader_Sequential_1080p)->Unit(benchmark::kMicrosecond);

// Reverse play: every request lies 16 frames before the last, so each one starts a new read of 16 pictures.
void BM_SegmentFrameReader_ReverseReposition_1080p(benchmark::State& state) {
    SegmentAssetCache assets;
    SegmentFrameReader reader(segmentFile(), assets);
    reader.sample(segmentFrames - 1);
    int64_t n = segmentFrames - 1;
    for (auto _ : state) {
        n -= SegmentFrameReader::chunk;
        if (n < SegmentFrameReader::chunk) {
            state.PauseTiming();
            reader.close();
            n = segmentFrames - 1;
            reader.sample(n);
            n -= SegmentFrameReader::chunk;
            state.ResumeTiming();
        }
        if (!reader.sample(n)) state.SkipWithError("no sample");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentFrameReader_ReverseReposition_1080p)->Unit(benchmark::kMillisecond);

// What the delayed Program's sound costs at each segment it reaches, on the thread that feeds it
// with the pictures shown: opening the segment's sound and reading its first packet. Beside it,
// the asset cache's probe of the file's sound tracks, which the reader used to take its track
// from (the probe decodes pictures).
void BM_SegmentAudioReader_OpenAndFirstPacket_1080p(benchmark::State& state) {
    const RecordingSegment& segment = segmentWithSound();
    for (auto _ : state) {
        auto reader = SegmentAudioReader::open(segment, MediaTime::make(0, 1));
        if (!reader || !reader->next()) state.SkipWithError("the segment's sound cannot be read");
    }
}
BENCHMARK(BM_SegmentAudioReader_OpenAndFirstPacket_1080p)->Unit(benchmark::kMillisecond);

void BM_SegmentAssetCache_ProbeSoundTracks_1080p(benchmark::State& state) {
    const RecordingSegment& segment = segmentWithSound();
    for (auto _ : state) {
        if (SegmentAssetCache::probeTracks(segment.url, AVSync::MediaType::audio).empty())
            state.SkipWithError("the probe found no sound track");
    }
}
BENCHMARK(BM_SegmentAssetCache_ProbeSoundTracks_1080p)->Unit(benchmark::kMillisecond);

// Peer: libavformat's own packet reading of the same file (pictures and sound).
void BM_LibavformatReadFrame_Peer_1080p(benchmark::State& state) {
    auto context = ffmpeg::openInput(segmentFile().url.string());
    auto packet = ffmpeg::makePacket();
    int64_t videoPackets = 0;
    for (auto _ : state) {
        if (av_read_frame(context.get(), packet.get()) < 0) {
            state.PauseTiming();
            av_seek_frame(context.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
            state.ResumeTiming();
            continue;
        }
        videoPackets += context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        av_packet_unref(packet.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["video_packets"] = double(videoPackets);
}
BENCHMARK(BM_LibavformatReadFrame_Peer_1080p)->Unit(benchmark::kMicrosecond);

void decodeInto(benchmark::State& state, PixelFormat output) {
    const auto& pictures = Pictures::shared();
    FrameDecoder decoder(output);
    int64_t n = 0;
    for (auto _ : state) {
        auto picture = decoder.decode(pictures.sample(n++));
        if (!picture) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(picture);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ms_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_FrameDecoder_ProRes422_1080p_2vuy(benchmark::State& state) { decodeInto(state, PixelFormat::uyvy422); }
void BM_FrameDecoder_ProRes422_1080p_v210(benchmark::State& state) { decodeInto(state, PixelFormat::v210); }
void BM_FrameDecoder_ProRes422_1080p_BGRA(benchmark::State& state) { decodeInto(state, PixelFormat::bgra); }
BENCHMARK(BM_FrameDecoder_ProRes422_1080p_2vuy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameDecoder_ProRes422_1080p_v210)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameDecoder_ProRes422_1080p_BGRA)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: libavcodec alone, same threads, into its native 4:2:2 10-bit planes (no conversion).
void BM_LibavcodecDecode_Peer_ProRes422_1080p(benchmark::State& state) {
    const auto& pictures = Pictures::shared();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PRORES);
    ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
    c->thread_type = FF_THREAD_SLICE;
    c->thread_count = 0;
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(c.get(), codec, nullptr);
    auto frame = ffmpeg::makeFrame();
    int64_t n = 0;
    for (auto _ : state) {
        const auto& bytes = *pictures.packets[size_t(n++ % distinctPictures)];
        auto packet = ffmpeg::makePacket();
        av_new_packet(packet.get(), int(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), packet->data);
        if (avcodec_send_packet(c.get(), packet.get()) < 0 || avcodec_receive_frame(c.get(), frame.get()) < 0)
            state.SkipWithError("decode failed");
        av_frame_unref(frame.get());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibavcodecDecode_Peer_ProRes422_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoder's output conversion alone: one decoded 1080p ProRes picture (4:2:2 10-bit
// planes) into '2vuy' or v210 with our kernels, on one core and on the shared row workers;
// beside it libswscale's conversion into '2vuy' as the decoder made it before (bilinear, one
// slice thread per core) and a plain copy of the '2vuy' picture.
struct DecodedPicture {
    ffmpeg::Frame frame;
    DecodedPicture() {
        const auto& pictures = Pictures::shared();
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PRORES);
        ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
        avcodec_open2(c.get(), codec, nullptr);
        frame = ffmpeg::makeFrame();
        auto packet = ffmpeg::makePacket();
        av_new_packet(packet.get(), int(pictures.packets[0]->size()));
        std::copy(pictures.packets[0]->begin(), pictures.packets[0]->end(), packet->data);
        if (avcodec_send_packet(c.get(), packet.get()) < 0 || avcodec_receive_frame(c.get(), frame.get()) < 0 ||
            frame->format != AV_PIX_FMT_YUV422P10LE)
            std::abort();
    }
    kernels::Planar10Rows rows(int begin = 0) const {
        auto plane = [&](int p) {
            return reinterpret_cast<const uint16_t*>(frame->data[p] + size_t(begin) * size_t(frame->linesize[p]));
        };
        return {plane(0), plane(1), plane(2), size_t(frame->linesize[0]), size_t(frame->linesize[1]),
                size_t(frame->linesize[2])};
    }
    static const DecodedPicture& shared() {
        static DecodedPicture p;
        return p;
    }
};

// args: output pixel format code, bands (0: as the decoder splits them on the shared workers).
void BM_PictureKernels_ProResPlanesTo_1080p(benchmark::State& state) {
    const auto& decoded = DecodedPicture::shared();
    const auto format = PixelFormat(state.range(0));
    auto out = PixelBuffer::create(format, width, height);
    auto& workers = RowWorkers::shared();
    const int bands = state.range(1) ? int(state.range(1)) : kernels::bandsFor(width, height, workers);
    for (auto _ : state) {
        workers.run(height, bands, [&](int, int begin, int end) {
            const kernels::MutableRows rows{out->data() + out->stride() * size_t(begin), out->stride()};
            if (format == PixelFormat::v210) kernels::planar10ToV210(decoded.rows(begin), rows, width, end - begin);
            else kernels::planar10ToUyvy(decoded.rows(begin), rows, width, end - begin);
        });
        benchmark::DoNotOptimize(out->data());
    }
    state.SetLabel(format == PixelFormat::v210 ? "v210" : "2vuy");
    state.counters["bands"] = bands;
}
BENCHMARK(BM_PictureKernels_ProResPlanesTo_1080p)
    ->Args({int64_t(PixelFormat::uyvy422), 1})
    ->Args({int64_t(PixelFormat::uyvy422), 0})
    ->Args({int64_t(PixelFormat::v210), 1})
    ->Args({int64_t(PixelFormat::v210), 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Swscale_ProResPlanesToUYVY_Peer_1080p(benchmark::State& state) {
    const auto& decoded = DecodedPicture::shared();
    auto out = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    SwsContext* sws = sws_alloc_context();
    av_opt_set_int(sws, "srcw", width, 0);
    av_opt_set_int(sws, "srch", height, 0);
    av_opt_set_int(sws, "src_format", AV_PIX_FMT_YUV422P10LE, 0);
    av_opt_set_int(sws, "dstw", width, 0);
    av_opt_set_int(sws, "dsth", height, 0);
    av_opt_set_int(sws, "dst_format", AV_PIX_FMT_UYVY422, 0);
    av_opt_set_int(sws, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(sws, "threads", 0, 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        sws_freeContext(sws);
        return state.SkipWithError("no libswscale context");
    }
    const uint8_t* src[4] = {decoded.frame->data[0], decoded.frame->data[1], decoded.frame->data[2]};
    uint8_t* dst[4] = {out->data()};
    int dstStride[4] = {int(out->stride())};
    for (auto _ : state) {
        sws_scale(sws, src, decoded.frame->linesize, 0, height, dst, dstStride);
        benchmark::DoNotOptimize(out->data());
    }
    sws_freeContext(sws);
}
BENCHMARK(BM_Swscale_ProResPlanesToUYVY_Peer_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy_UYVY_Peer_1080p(benchmark::State& state) {
    auto a = PixelBuffer::create(PixelFormat::uyvy422, width, height), b = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    std::memset(a->data(), 0x80, a->allocationSize());
    std::memset(b->data(), 0, b->allocationSize());
    for (auto _ : state) {
        std::memcpy(b->data(), a->data(), a->allocationSize());
        benchmark::DoNotOptimize(b->data());
    }
}
BENCHMARK(BM_Memcpy_UYVY_Peer_1080p)->Unit(benchmark::kMillisecond);

// Any frame of a long recording, cycling over the distinct pictures, held in the RAM ring.
class CyclingSource final : public FrameSource {
public:
    std::shared_ptr<const SegmentIndex> index() const override { return nullptr; }
    std::optional<FrameRange> ringRange() const override { return FrameRange{0, 10'000'000}; }
    std::optional<EncodedSample> ringSample(int64_t frame) const override {
        if (frame < 0 || frame > 10'000'000) return std::nullopt;
        return Pictures::shared().sample(frame);
    }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return 2; }
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}
};

ReplayEngine::Options manualTicks(HostClock& clock) {
    ReplayEngine::Options options;
    options.clock = &clock;
    options.runsTimer = false;
    return options;
}

void BM_ReplayEngine_PausedTick(benchmark::State& state) {
    TestHostClock clock;
    auto engine = ReplayEngine::create(std::make_shared<FrameLocator>(std::make_shared<CyclingSource>()),
                                       std::make_shared<VideoFrameStore>(), format1080(), manualTicks(clock));
    engine->enter(1000, true);
    engine->queue().sync([&] {
        for (auto _ : state) engine->tick();
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayEngine_PausedTick)->UseRealTime();

// A rolling buffer of `segments` two-second segments held the way the recording engine holds
// its index, with the newest second of pictures in the RAM ring. A paused tick reads the index
// once (the readable range) and shows nothing new: what is measured is the index access.
class LongIndexSource final : public FrameSource {
public:
    explicit LongIndexSource(int64_t segments) {
        RecordingSeries series;
        series.format = format1080();
        SegmentIndex index(series);
        for (int64_t n = 0; n < segments; ++n) {
            RecordingSegment s;
            s.id = Uuid::random();
            s.index = n + 1;
            s.url = fmt::format("/recordings/session/segment_{:06}.mov", n + 1);
            s.format = series.format;
            s.audio = AudioFormat{48000, 2, 32};
            s.firstFrame = n * segmentFrames;
            s.lastFrame = s.firstFrame + segmentFrames - 1;
            s.byteSize = 220'000'000;
            s.state = RecordingSegment::State::complete;
            index.segments.push_back(std::move(s));
        }
        newest_ = segments * segmentFrames - 1;
        index_.publish(std::make_shared<const SegmentIndex>(std::move(index)));
    }
    std::shared_ptr<const SegmentIndex> index() const override { return index_.load(); }
    std::optional<FrameRange> ringRange() const override { return FrameRange{newest_ - 59, newest_}; }
    std::optional<EncodedSample> ringSample(int64_t frame) const override {
        if (frame < newest_ - 59 || frame > newest_) return std::nullopt;
        return Pictures::shared().sample(frame);
    }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return 2; }
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}
    int64_t newest() const { return newest_; }

private:
    Snapshot<SegmentIndex> index_;
    int64_t newest_ = 0;
};

// A paused tick over an index of 150 (5 minutes) and 1800 (1 hour) segments.
void BM_ReplayEngine_PausedTick_SegmentIndex(benchmark::State& state) {
    TestHostClock clock;
    auto source = std::make_shared<LongIndexSource>(state.range(0));
    auto engine = ReplayEngine::create(std::make_shared<FrameLocator>(source), std::make_shared<VideoFrameStore>(),
                                       format1080(), manualTicks(clock));
    engine->enter(source->newest() - 10, true);
    engine->queue().sync([&] {
        for (auto _ : state) engine->tick();
    });
    if (engine->status().missingFrames != 0) state.SkipWithError("the paused frame did not show");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayEngine_PausedTick_SegmentIndex)->Arg(150)->Arg(1800)->UseRealTime();

// One new picture per tick at 1× from the segment file (read, decode, publish), p50/p99 reported.
void BM_ReplayEngine_TickToPublish_1080p59_94(benchmark::State& state) {
    TestHostClock clock;
    // The segment file as the whole recording, looped as a play range.
    class FileOnly final : public FrameSource {
    public:
        std::shared_ptr<const SegmentIndex> index() const override { return index_; }
        std::optional<FrameRange> ringRange() const override { return std::nullopt; }
        std::optional<EncodedSample> ringSample(int64_t) const override { return std::nullopt; }
        std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
        double segmentSeconds() const override { return 2; }
        void protect(const std::unordered_set<Uuid>&) override {}
        void unprotect(const std::unordered_set<Uuid>&) override {}

    private:
        std::shared_ptr<const SegmentIndex> index_ = [] {
            RecordingSeries series;
            series.format = format1080();
            return std::make_shared<const SegmentIndex>(series, std::vector<RecordingSegment>{segmentFile()});
        }();
    };
    SegmentAssetCache assets;
    auto locator = std::make_shared<FrameLocator>(std::make_shared<FileOnly>(), assets);
    auto engine = ReplayEngine::create(locator, std::make_shared<VideoFrameStore>(), format1080(), manualTicks(clock));
    engine->enter(0, true);
    engine->play(0, segmentFrames - 1, true);
    engine->queue().drain();
    const int64_t period = 1'000'000'000LL * rate59.duration / rate59.timescale + 1;
    std::vector<double> micros, warmUp;
    engine->queue().sync([&] {
        // One pass over the recording first: it fills the reader's cache and the picture pools,
        // whose fresh memory costs page faults once.
        for (int64_t i = 0; i < segmentFrames; ++i) {
            clock.advance(period);
            auto start = std::chrono::steady_clock::now();
            engine->tick();
            warmUp.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        for (auto _ : state) {
            clock.advance(period);
            auto start = std::chrono::steady_clock::now();
            engine->tick();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    });
    state.counters["first_us"] = warmUp.front();  // opens the file, makes the decoder
    std::sort(warmUp.begin(), warmUp.end());
    state.counters["warmup_p99_us"] = warmUp[warmUp.size() * 99 / 100];
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
    state.counters["missing"] = double(engine->status().missingFrames);
}
BENCHMARK(BM_ReplayEngine_TickToPublish_1080p59_94)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);

// The real timer and clock at 1×, 2× and −1× for VELMORANT_REPLAY_RUN_SECONDS (default 5) each:
// pictures shown more than 1.5 frames from the clock.
void BM_ReplayEngine_LateFramesRun_1080p59_94(benchmark::State& state) {
    const double speed = double(state.range(0)) / 2;
    const char* env = std::getenv("VELMORANT_REPLAY_RUN_SECONDS");
    const double seconds = env ? std::atof(env) : 5.0;
    Pictures::shared();  // encoded before the clock starts
    for (auto _ : state) {
        auto engine = ReplayEngine::create(std::make_shared<FrameLocator>(std::make_shared<CyclingSource>()),
                                           std::make_shared<VideoFrameStore>(), format1080());
        engine->enter(5'000'000, true);
        engine->setSpeed(speed);
        engine->play();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        engine->exitToLive();
        engine->queue().drain();
        auto status = engine->status();
        state.counters["late_frames"] = double(status.lateFrames);
        state.counters["shows"] = double(status.shows);
        state.counters["missing"] = double(status.missingFrames);
        state.counters["decode_ms"] = status.decodeMilliseconds;
    }
}
BENCHMARK(BM_ReplayEngine_LateFramesRun_1080p59_94)
    ->Arg(2)->Arg(4)->Arg(-2)
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
