// The per-input recorders' work for one Program frame on the capture session's queue: four
// switcher inputs at 1080p59.94 with their sound, each into its own engine. Compression runs
// on the compression session's own thread, as the real encoder's lanes do, and the segment
// writer is a null one, so the figure is the session queue's share alone.
#include <benchmark/benchmark.h>

#include <future>

#include "EngineBenchSupport.h"
#include "base/SerialQueue.h"
#include "capture/CaptureSession.h"
#include "capture/FrameTimeline.h"
#include "diagnostics/AppLog.h"
#include "recording/InputRecorders.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

using bench::format1080;
using bench::rate5994;

// Hands a ready ~300 KB picture back from a thread of its own.
class HandOffSession final : public CompressionSession {
public:
    explicit HandOffSession(EncodedSample sample) : sample_(std::move(sample)) {}
    ~HandOffSession() override { queue_.drain(); }
    int32_t setProperty(SessionProperty, const SessionPropertyValue&) override { return EncoderStatus::ok; }
    int32_t prepareToEncodeFrames() override { return EncoderStatus::ok; }
    int32_t encodeFrame(PixelBufferRef, MediaTime pts, MediaTime duration) override {
        queue_.async([this, pts, duration] {
            CompressionOutput out;
            out.presentationTime = pts;
            out.sample = sample_.retimed(pts, duration);
            outputs()->emit(out);
        });
        return EncoderStatus::ok;
    }
    void completeFrames() override { queue_.drain(); }
    void invalidate() override {}
    bool usesHardwareEncoder() const override { return false; }

private:
    EncodedSample sample_;
    SerialQueue queue_{"com.torvanel.Ombrel.benchencoder"};
};

using HandOffBackend = bench::SampleBackend<HandOffSession>;
using bench::NullOutput;

void writerIdle(RecordingEngine& engine) {
    std::promise<void> done;
    engine.whenWriterIdle([&] { done.set_value(); });
    done.get_future().wait();
}

}  // namespace

static void BM_InputRecorders_programFrame4x1080p(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    const fs::path root = fs::temp_directory_path() / ("velmorant-iso-bench-" + Uuid::random().toString());
    fs::create_directories(root);
    {
        RecordingEngineOptions engineOptions;
        auto backend = std::make_shared<HandOffBackend>();
        engineOptions.makeEncoder = [backend](const CaptureFormat& f, RecordingCodec codec) {
            return std::make_unique<FrameEncoder>(f, codec, backend);
        };
        engineOptions.makeWriter = [](const fs::path&, FrameRate, VideoFormatDescription, std::optional<AudioFormat>)
            -> std::unique_ptr<SegmentOutput> { return std::make_unique<NullOutput>(); };
        engineOptions.freeSpaceProbe = [](const fs::path&) { return std::optional<int64_t>(); };

        RecordingConfiguration mainConfiguration;
        mainConfiguration.rootURL = root;
        mainConfiguration.segmentSeconds = 2;
        mainConfiguration.bufferSeconds = 60;
        mainConfiguration.ramRingBudgetBytes = 64 << 20;
        auto mainEngine = RecordingEngine::create(mainConfiguration, engineOptions);

        ManualExecutor mainThread;
        InputRecorders::Settings settings;
        settings.enabled = true;
        settings.rootURL = root;
        settings.segmentSeconds = 2;
        settings.bufferSeconds = 60;
        InputRecordersOptions options;
        options.engineOptions = engineOptions;
        auto session = CaptureSession::create();
        auto recorders = std::make_shared<InputRecorders>(session, mainEngine, settings, mainThread, options);

        RecordingSeries series;
        series.id = Uuid::random();
        series.format = format1080;
        series.startDate = std::chrono::system_clock::now();
        mainEngine->startSeries(series);
        writerIdle(*mainEngine);
        recorders->inputFramesDidStart(series, std::make_shared<FrameTimeline>(rate5994, MediaTime::zero(),
                                                                               series.startDate));

        std::vector<SwitcherInputFrame> inputs;
        for (int n = 1; n <= 4; ++n) {
            SwitcherInputFrame input;
            input.inputID = Uuid::random();
            input.number = n;
            input.name = "Camera " + std::to_string(n);
            input.pixelBuffer = PixelBuffer::create(PixelFormat::v210, 1920, 1080);
            input.audio = std::vector<float>(801 * 2, 0.25f);
            inputs.push_back(std::move(input));
        }
        int64_t frame = 0;
        // One recording starts per Program frame; let all four start before measuring.
        for (; frame < 4; ++frame) recorders->inputFrames(inputs, frame, uint64_t(frame + 1), series.date(frame));

        for (auto _ : state) {
            recorders->inputFrames(inputs, frame, uint64_t(frame + 1), series.date(frame));
            ++frame;
            // Real time: the encoders' threads keep up as they would at 59.94 frames a second.
            if (frame % 8 == 0) {
                state.PauseTiming();
                for (auto& input : inputs)
                    if (auto encoder = recorders->recording(input.inputID)->engine->encoder()) encoder->flush();
                state.ResumeTiming();
            }
        }
        int64_t dropped = 0;
        for (auto& input : inputs) dropped += recorders->recording(input.inputID)->engine->statistics().encoderDropped;
        state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["encoderDropped"] = double(dropped);

        mainEngine->endSeries(series.id);
        recorders->inputFramesDidEnd(series.id);
        bool idle = false;
        recorders->whenIdle([&] { idle = true; });
        while (!idle) {
            mainThread.drain();
            std::this_thread::yield();
        }
        writerIdle(*mainEngine);
    }
    fs::remove_all(root);
}
BENCHMARK(BM_InputRecorders_programFrame4x1080p)->Unit(benchmark::kMicrosecond);
