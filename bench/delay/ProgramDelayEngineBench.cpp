// The delayed Program's heartbeat: one tick whose due frame is already decoded, so the figure
// is the engine's own work (clock, edit list, safety limit, cache, publish and status).
#include <benchmark/benchmark.h>

#include <memory>

#include "delay/ProgramDelayEngine.h"
#include "diagnostics/AppLog.h"
#include "recording/FrameSource.h"

using namespace velmorant;

namespace {

// Every frame of 0…100000 is readable; decoding answers with one shared 1080p picture.
class MemoryRecording final : public FrameSource {
public:
    std::shared_ptr<const SegmentIndex> index() const override { return nullptr; }
    std::optional<FrameRange> ringRange() const override { return FrameRange{0, 100'000}; }
    std::optional<EncodedSample> ringSample(int64_t frame) const override {
        EncodedSample s;
        s.data = bytes_;
        s.pts = MediaTime::make(frame * 1001, 60000);
        s.dts = s.pts;
        s.duration = MediaTime::make(1001, 60000);
        s.description = description_;
        return s;
    }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return 2; }
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_ = std::make_shared<std::vector<uint8_t>>(16);
    std::shared_ptr<const CodecDescription> description_ = [] {
        auto d = std::make_shared<CodecDescription>();
        d->fourcc = fourCC("apcn");
        d->codecName = "prores";
        return d;
    }();
};

void BM_ProgramDelayEngine_TickCacheHit(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    const FrameRate rate(1001, 60000);
    TestHostClock clock;
    auto picture = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    ProgramDelayEngine::Options options;
    options.clock = &clock;
    options.runsTimer = false;
    options.decoderSessions = [picture](const CodecDescription&, PixelFormat, int& status) {
        struct Session final : FrameDecoder::Session {
            PixelBufferRef picture;
            Answer decode(std::span<const EncodedSample>) override { return Answer{0, 0, picture}; }
        };
        status = 0;
        auto s = std::make_unique<Session>();
        s->picture = picture;
        return s;
    };
    CaptureFormat format;
    format.width = 1920;
    format.height = 1080;
    format.frameRate = rate;
    SafetyBuffer safety;
    safety.frameRate = rate;
    auto timeline = std::make_shared<ProgramTimeline>(rate);
    auto engine = ProgramDelayEngine::create(std::make_shared<FrameLocator>(std::make_shared<MemoryRecording>()),
                                             timeline, std::make_shared<VideoFrameStore>(), format, safety, options);
    engine->setLiveFrameProvider([] { return std::optional<int64_t>(100'000); });
    engine->start(100'000 - 50'000, false);
    engine->queue().drain();

    // The clock steps through 8 frames again and again: each tick shows a different frame,
    // always from the decode cache after the first lap.
    const int64_t start = clock.now();
    const double period = 1e9 * 1001 / 60000;
    int64_t i = 0;
    engine->queue().sync([&] {
        for (auto _ : state) {
            clock.set(start + int64_t(double(i++ % 8) * period + period / 2));
            engine->tick();
        }
    });
    state.counters["ticks_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramDelayEngine_TickCacheHit)->UseRealTime();

}  // namespace
