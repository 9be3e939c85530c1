// The recording engine's encoded path on the writer queue, the capture thread's cost while the
// writer is stalled, and segments of large pictures to disk.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "diagnostics/AppLog.h"
#include "EngineBenchSupport.h"
#include "recording/RecordingEngine.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

using bench::format1080;
using bench::rate5994;

// A session that hands back the same ~300 KB picture at once, on the feeding thread.
class InstantSession final : public CompressionSession {
public:
    explicit InstantSession(EncodedSample sample) : sample_(std::move(sample)) {}
    int32_t setProperty(SessionProperty, const SessionPropertyValue&) override { return EncoderStatus::ok; }
    int32_t prepareToEncodeFrames() override { return EncoderStatus::ok; }
    int32_t encodeFrame(PixelBufferRef, MediaTime pts, MediaTime duration) override {
        CompressionOutput out;
        out.presentationTime = pts;
        out.sample = sample_.retimed(pts, duration);
        outputs()->emit(out);
        return EncoderStatus::ok;
    }
    void completeFrames() override {}
    void invalidate() override {}
    bool usesHardwareEncoder() const override { return false; }

private:
    EncodedSample sample_;
};

using InstantBackend = bench::SampleBackend<InstantSession>;
using bench::NullOutput;

struct Rig {
    fs::path root;
    std::shared_ptr<RecordingEngine> engine;
    RecordingSeries series;

    Rig(bool toDisk, NullOutput::Gate* gate = nullptr) {
        AppLog::shared().setMirrorEnabled(false);
        root = fs::temp_directory_path() / ("velmorant-engine-bench-" + Uuid::random().toString());
        fs::create_directories(root);
        RecordingConfiguration c;
        c.rootURL = root;
        c.segmentSeconds = 2;
        c.bufferSeconds = 4;
        c.ramRingBudgetBytes = 256 << 20;
        RecordingEngineOptions options;
        auto backend = std::make_shared<InstantBackend>();
        options.makeEncoder = [backend](const CaptureFormat& f, RecordingCodec codec) {
            return std::make_unique<FrameEncoder>(f, codec, backend);
        };
        if (!toDisk)
            options.makeWriter = [gate](const fs::path&, FrameRate, VideoFormatDescription, std::optional<AudioFormat>)
                -> std::unique_ptr<SegmentOutput> { return std::make_unique<NullOutput>(gate); };
        options.freeSpaceProbe = [](const fs::path&) { return std::optional<int64_t>(); };
        engine = RecordingEngine::create(c, std::move(options));
        series.id = Uuid::random();
        series.format = format1080;
        series.audio = AudioFormat{48000, 2, 32};
        series.codec = RecordingCodec::proRes422;
        engine->startSeries(series);
    }
    ~Rig() {
        engine->endSeries(series.id);
        idle();
        engine.reset();
        fs::remove_all(root);
    }
    void idle() {
        std::promise<void> done;
        engine->whenWriterIdle([&] { done.set_value(); });
        done.get_future().wait();
    }
};

TimedAudioPacket tone(int64_t frame) {
    TimedAudioPacket p;
    p.packet.data = std::make_shared<const std::vector<uint8_t>>(801 * 8, 0);
    p.packet.frameCount = 801;
    p.packet.format = AudioFormat{48000, 2, 32};
    p.timelineTime = rate5994.time(frame);
    return p;
}

}  // namespace

// Encoded samples through the writer queue into segments, disk excluded; with `withSound`, one
// packet of sound per picture as well, routed to the segment of its time.
static void encodedPath(benchmark::State& state, bool withSound) {
    Rig rig(false);
    int64_t frame = 0;
    const int64_t batch = 600;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i, ++frame) {
            TimedFrame f;
            f.frameIndex = frame;
            rig.engine->receiveFrame(f);
            if (withSound) rig.engine->receiveAudio(tone(frame));
        }
        rig.idle();
    }
    auto stats = rig.engine->statistics();
    state.counters["samples/s"] = benchmark::Counter(double(state.iterations() * batch), benchmark::Counter::kIsRate);
    state.counters["us/sample"] = benchmark::Counter(double(state.iterations() * batch),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert) ;
    state.counters["written"] = double(stats.writtenFrames);
}
static void BM_RecordingEngine_encodedPath(benchmark::State& state) { encodedPath(state, false); }
BENCHMARK(BM_RecordingEngine_encodedPath)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_RecordingEngine_encodedPathWithSound(benchmark::State& state) { encodedPath(state, true); }
BENCHMARK(BM_RecordingEngine_encodedPathWithSound)->Unit(benchmark::kMillisecond)->UseRealTime();

// The capture thread's cost of one picture and its sound while the writer cannot write.
static void BM_RecordingEngine_captureWhileWriterStalled(benchmark::State& state) {
    NullOutput::Gate gate;
    Rig rig(false, &gate);
    TimedFrame first;
    rig.engine->receiveFrame(first);  // opens the segment; the next picture stalls the writer
    rig.idle();
    gate.set(false);
    int64_t frame = 1;
    for (auto _ : state) {
        TimedFrame f;
        f.frameIndex = frame;
        rig.engine->receiveFrame(f);
        rig.engine->receiveAudio(tone(frame));
        ++frame;
    }
    gate.set(true);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordingEngine_captureWhileWriterStalled)->Unit(benchmark::kMicrosecond)->Iterations(120);

// 10 s of 1080p59.94 at ~300 KB a picture, with sound, into real segment files.
static void BM_RecordingEngine_segmentsToDisk(benchmark::State& state) {
    int64_t dropped = 0, segments = 0;
    for (auto _ : state) {
        Rig rig(true);
        for (int64_t frame = 0; frame < 600; ++frame) {
            TimedFrame f;
            f.frameIndex = frame;
            rig.engine->receiveFrame(f);
            rig.engine->receiveAudio(tone(frame));
        }
        rig.idle();
        auto stats = rig.engine->statistics();
        dropped += stats.writerDropped;
        segments = stats.segmentCount;
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations() * 600), benchmark::Counter::kIsRate);
    state.counters["writerDropped"] = double(dropped);
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_RecordingEngine_segmentsToDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
