// The live picture path on the capture thread: LiveMonitorSink::receiveFrame (live store, gap
// record, one slot exchange, at most one queued hand-over) while the Program bus's listener takes
// ten times the input period per picture, beside a bare mutex-guarded pointer swap. Each
// iteration is one picture; its own call time is the iteration time, and p50/p99 of those times
// are reported as counters (nanoseconds), with the heap allocations per picture made on the
// capture thread and the pictures coalesced.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "delay/AllocationCounter.h"
#include "recordingservice/LiveMonitorSink.h"
#include "program/ProgramBus.h"
#include "recording/SignalGapStore.h"

namespace velmorant {
namespace {

using Clock = std::chrono::steady_clock;

/// Pictures arrive this often on the capture thread.
constexpr auto inputPeriod = std::chrono::microseconds(50);

void spinUntil(Clock::time_point until) {
    while (Clock::now() < until) {
    }
}

/// A bus listener ten times slower than the input.
class SlowOutput final : public ProgramOutput {
public:
    void didOutputFrame(ProgramBus&, const ProgramFrame&) override { spinUntil(Clock::now() + inputPeriod * 10); }
    void didOutputAudio(ProgramBus&, const ProgramAudio&) override {}
    void didSwitchTo(ProgramBus&, ProgramSource) override {}
    void programBusAudioDiscontinuity(ProgramBus&) override {}
};

TimedFrame frameAt(int64_t index, const PixelBufferRef& pixels) {
    TimedFrame timed;
    timed.frame.pixelBuffer = pixels;
    timed.frameIndex = index;
    return timed;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& nanos) {
    if (nanos.empty()) return;
    std::sort(nanos.begin(), nanos.end());
    state.counters["p50_ns"] = nanos[nanos.size() / 2];
    state.counters["p99_ns"] = nanos[std::min(nanos.size() - 1, nanos.size() * 99 / 100)];
}

/// Times `picture(i)` once per iteration, one input period apart.
template <class Picture>
void measure(benchmark::State& state, Picture&& picture) {
    std::vector<double> nanos;
    nanos.reserve(1 << 20);
    int64_t index = 0, allocations = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        spinUntil(next);
        next += inputPeriod;
        test::AllocationCount count;
        const auto start = Clock::now();
        picture(index++);
        const auto took = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += count.value();
        state.SetIterationTime(took);
        if (nanos.size() < nanos.capacity()) nanos.push_back(took * 1e9);
    }
    reportPercentiles(state, nanos);
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

void BM_LiveMonitorSink_FramePathSlowBus(benchmark::State& state) {
    const auto pixels = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    Connection slow = bus->connect(std::make_shared<SlowOutput>());
    auto sink = std::make_shared<LiveMonitorSink>(std::make_shared<VideoFrameStore>(), bus, nullptr);
    sink->setGaps(std::make_shared<SignalGapStore>());
    measure(state, [&](int64_t i) { sink->receiveFrame(frameAt(i, pixels), false); });
    sink->flush();
    state.counters["coalesced"] = benchmark::Counter(double(sink->coalesced()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveMonitorSink_FramePathSlowBus)->UseManualTime()->Iterations(20000);

void BM_MutexPointerSwap(benchmark::State& state) {
    const auto pixels = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    std::mutex lock;
    std::shared_ptr<const TimedFrame> latest;
    measure(state, [&](int64_t i) {
        auto frame = std::make_shared<const TimedFrame>(frameAt(i, pixels));
        std::lock_guard guard(lock);
        latest.swap(frame);
    });
}
BENCHMARK(BM_MutexPointerSwap)->UseManualTime()->Iterations(20000);

}  // namespace
}  // namespace velmorant
