// The Program recorder's hot paths: the clock thread's work per tick, ISO pass-through into
// "Program.mov" (no decode or encode), and letterboxing a 720p picture into 1080p. Peer: the
// same libswscale scale without the letterbox (what the CLI's scale filter does).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <future>

#include "base/FFmpeg.h"
#include "capture/VideoFrameStore.h"
#include "program/ProgramClock.h"
#include "base/LetterboxTransfer.h"
#include "replay/ProgramRecorder.h"

using namespace velmorant;

namespace {

// Named apart from the replay benchmark's 59.94 format: the unity build puts both files'
// anonymous namespaces into one, where this one would hide that one.
CaptureFormat recorderFormat1080() {
    CaptureFormat f;
    f.width = 1920;
    f.height = 1080;
    f.frameRate = FrameRate(1, 25);
    f.pixelFormat = CapturePixelFormat::yuv422_8bit;
    return f;
}

/// A recording whose ring holds every frame: the same 1080p-sized compressed picture.
class RingSource final : public FrameSource {
public:
    RingSource() {
        auto d = std::make_shared<CodecDescription>();
        d->fourcc = fourCC("apcn");
        d->codecName = "prores";
        d->width = 1920;
        d->height = 1080;
        sample_.data = std::make_shared<const std::vector<uint8_t>>(600'000, 0x5A);
        sample_.description = d;
    }
    std::shared_ptr<const SegmentIndex> index() const override { return nullptr; }
    std::optional<FrameRange> ringRange() const override { return FrameRange{0, INT64_MAX / 4}; }
    std::optional<EncodedSample> ringSample(int64_t) const override { return sample_; }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return 2; }
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}

private:
    EncodedSample sample_;
};

std::filesystem::path freshFolder(const char* name) {
    auto p = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

ProgramTick makeTick(int64_t n, std::optional<ProgramFrame> frame) {
    ProgramTick t;
    t.number = n;
    t.time = MediaTime::make(n, 25);
    t.frameRate = FrameRate(1, 25);
    t.frame = std::move(frame);
    t.isNewFrame = true;
    t.audio.assign(3840, 0.1f);
    return t;
}

void finishAndWait(ProgramRecorder& recorder) {
    std::promise<void> done;
    recorder.finish([&] { done.set_value(); });
    done.get_future().wait();
}

void BM_ProgramRecorder_tick(benchmark::State& state) {
    auto folder = freshFolder("velmorant-bench-programrec-tick");
    auto programClock = ProgramClock::create(FrameRate(1, 25), std::make_shared<VideoFrameStore>());
    ProgramClock& clock = *programClock;
    auto recorder = ProgramRecorder::make(std::make_shared<RingSource>(), folder, recorderFormat1080(),
                                          RecordingCodec::proRes422);
    // A tick without a picture before any picture: the recorder queue only looks at it, so this
    // is the clock thread's cost (copying the tick and enqueueing it).
    const ProgramTick tick = makeTick(0, std::nullopt);
    for (auto _ : state) recorder->didTick(clock, tick);
    state.counters["items_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    finishAndWait(*recorder);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProgramRecorder_tick);

void BM_ProgramRecorder_isoPassThrough(benchmark::State& state) {
    auto folder = freshFolder("velmorant-bench-programrec-iso");
    auto programClock = ProgramClock::create(FrameRate(1, 25), std::make_shared<VideoFrameStore>());
    ProgramClock& clock = *programClock;
    auto recorder = ProgramRecorder::make(std::make_shared<RingSource>(), folder, recorderFormat1080(),
                                          RecordingCodec::proRes422);
    ProgramFrame frame;
    frame.pixelBuffer = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    frame.format = recorderFormat1080();
    frame.source = ProgramSource::editedDelay;
    int64_t n = 0;
    for (auto _ : state) {
        frame.frameIndex = n;
        recorder->didTick(clock, makeTick(n, frame));
        n += 1;
        // Keep within the backlog so no tick is refused: the figure is the whole road's.
        if (n % 40 == 0) recorder->drainForTesting();
    }
    recorder->drainForTesting();
    state.counters["fps"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    state.counters["dropped"] = double(recorder->statistics().dropped);
    finishAndWait(*recorder);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProgramRecorder_isoPassThrough)->Unit(benchmark::kMicrosecond)->UseRealTime();

PixelBufferRef picture720() {
    auto b = PixelBuffer::create(PixelFormat::bgra, 1280, 720);
    std::memset(b->data(), 0x40, b->stride() * size_t(b->height()));
    return b;
}

void BM_ProgramRecorder_letterbox1080p(benchmark::State& state) {
    LetterboxTransfer transfer(PixelFormat::uyvy422, 1920, 1080);
    auto source = picture720();
    for (auto _ : state) benchmark::DoNotOptimize(transfer.transfer(*source));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramRecorder_letterbox1080p)->Unit(benchmark::kMillisecond);

void BM_ProgramRecorder_swscalePeer1080p(benchmark::State& state) {
    auto source = picture720();
    auto out = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    ffmpeg::Sws sws(sws_getContext(1280, 720, AV_PIX_FMT_BGRA, 1920, 1080, AV_PIX_FMT_UYVY422, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr));
    const uint8_t* src[4] = {source->data()};
    int srcStride[4] = {int(source->stride())};
    uint8_t* dst[4] = {out->data()};
    int dstStride[4] = {int(out->stride())};
    for (auto _ : state) benchmark::DoNotOptimize(sws_scale(sws.get(), src, srcStride, 0, 720, dst, dstStride));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramRecorder_swscalePeer1080p)->Unit(benchmark::kMillisecond);

}  // namespace
