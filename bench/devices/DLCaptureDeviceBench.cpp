// The DeckLink bridge's per-frame copy at 1080 lines in v210, from the driver's frame memory into
// a pooled picture, beside a plain memcpy of the same bytes. "RowByRow" hands over rows padded
// past the pool's stride, so each row is copied on its own. `allocs` counts operator new calls
// per picture once the pool is warm.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "delay/AllocationCounter.h"
#include "devices/decklink/DLCaptureDevice.h"
#include "devices/decklink/SimulatedDeckLink.h"

using namespace velmorant;
using namespace velmorant::decklink;

namespace {

/// Lets every picture go back to the pool at once, as a quick consumer does.
class Discard final : public DLCaptureDelegate {
public:
    void didReceiveFrame(DLCaptureDevice&, const PixelBufferRef& buffer, int64_t, int64_t, int64_t, int64_t, bool,
                         const std::optional<std::string>&) override {
        benchmark::DoNotOptimize(buffer->data());
        ++frames;
    }
    void didReceiveAudio(DLCaptureDevice&, std::shared_ptr<const std::vector<uint8_t>>, int64_t, int, int, int64_t,
                         int64_t) override {}
    void didDetectFormatChange(DLCaptureDevice&, const DLDisplayMode&, uint32_t) override {}
    void signalLockedDidChange(DLCaptureDevice&, bool) override {}
    void didFailWithMessage(DLCaptureDevice&, const std::string&) override {}
    void didDropFrames(DLCaptureDevice&, uint64_t count) override { dropped += count; }
    int64_t frames = 0;
    uint64_t dropped = 0;
};

void frameCopy(benchmark::State& state, int64_t extraRowBytes) {
    const auto mode = SimulatedMode::hd1080p5994();
    auto card = SimulatedDeckLink::make("Bench", 1, {mode});
    auto bridge = DLCaptureDevice::create(card, DLDeviceInfo(*card, [] { return false; }));
    auto sink = std::make_shared<Discard>();
    bridge->setDelegate(sink);
    auto frame = SimulatedFrame::make(mode, pixelFormat10BitYUV, 0);
    frame->frameRowBytes += extraRowBytes;
    frame->pixels.resize(size_t(frame->frameRowBytes * frame->frameHeight));
    for (int i = 0; i < 4; ++i) bridge->handleFrame(frame.get(), nullptr);
    const int64_t before = sink->frames;
    test::AllocationCount allocations;
    for (auto _ : state) bridge->handleFrame(frame.get(), nullptr);
    const int64_t frames = sink->frames - before;
    state.counters["allocs"] = double(allocations.value()) / double(std::max<int64_t>(frames, 1));
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(frames) * int64_t(frame->pixels.size()));
    if (sink->dropped) state.SkipWithError("frames were dropped");
}

}  // namespace

static void BM_DLCaptureDevice_FrameCopy_v210_1080p(benchmark::State& state) { frameCopy(state, 0); }
BENCHMARK(BM_DLCaptureDevice_FrameCopy_v210_1080p)->Unit(benchmark::kMicrosecond);

static void BM_DLCaptureDevice_FrameCopyRowByRow_v210_1080p(benchmark::State& state) { frameCopy(state, 256); }
BENCHMARK(BM_DLCaptureDevice_FrameCopyRowByRow_v210_1080p)->Unit(benchmark::kMicrosecond);

static void BM_DLCaptureDevice_FrameCopyPeer_memcpy_v210_1080p(benchmark::State& state) {
    const size_t bytes = size_t(SimulatedFrame::rowBytesFor(pixelFormat10BitYUV, 1920) * 1080);
    std::vector<uint8_t> source(bytes, 0x5a), destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_DLCaptureDevice_FrameCopyPeer_memcpy_v210_1080p)->Unit(benchmark::kMicrosecond);
