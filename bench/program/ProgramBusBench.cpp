/*
 * Measures how long a picture takes from submitFrame to a listener's callback, with and without a
 * Program clock attached, against a bare virtual call that hands over a shared_ptr. The listener
 * stamps its arrival time, and the loop subtracts the time taken just before the call. This works
 * because delivery happens on the submitting thread, before the call returns. The samples end up
 * as median and 99th percentile in microseconds.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/HostTime.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"

using namespace velmorant;

namespace {

// Remembers when the picture arrived; does nothing else.
struct StampingOutput final : ProgramOutput {
    // A plain integer without a lock: measureSubmissions reads it right after submitFrame returns,
    // on the same thread that wrote it.
    int64_t arrivedAt = 0;
    void didOutputFrame(ProgramBus&, const ProgramFrame&) override { arrivedAt = HostTime::now(); }
    void didOutputAudio(ProgramBus&, const ProgramAudio&) override {}
    void didSwitchTo(ProgramBus&, ProgramSource) override {}
    void programBusAudioDiscontinuity(ProgramBus&) override {}
};

DisplayFrame hdFrame() {
    DisplayFrame d;
    d.pixelBuffer = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    d.format.width = 1920;
    d.format.height = 1080;
    d.format.frameRate = FrameRate(1001, 60000);
    d.frameIndex = 1;
    return d;
}

// Sorts the caller's samples in place and picks by index: of 200 samples, the median is number 100
// and p99 number 198, counted from 0. An empty vector has no such element, hence the early return.
void reportLatency(benchmark::State& state, std::vector<int64_t>& nanos) {
    if (nanos.empty()) return;
    std::sort(nanos.begin(), nanos.end());
    state.counters["median_us"] = double(nanos[nanos.size() / 2]) / 1000.0;
    state.counters["p99_us"] = double(nanos[nanos.size() * 99 / 100]) / 1000.0;
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void measureSubmissions(benchmark::State& state, ProgramBus& bus, const StampingOutput& output) {
    auto frame = hdFrame();
    std::vector<int64_t> latencies;
    // Room for 1,048,576 samples up front, so push_back never reallocates between submissions.
    // Once it is full, iterations go on but later ones are not recorded.
    latencies.reserve(1 << 20);
    for (auto _ : state) {
        int64_t start = HostTime::now();
        bus.submitFrame(frame, ProgramSource::live);
        if (latencies.size() < latencies.capacity()) latencies.push_back(output.arrivedAt - start);
    }
    reportLatency(state, latencies);
}

}  // namespace

// submitFrame → didOutputFrame on the submitting thread, overlays off, one listener.
static void BM_ProgramBus_SubmitToOutput(benchmark::State& state) {
    auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    auto output = std::make_shared<StampingOutput>();
    auto connection = bus->connect(output);
    measureSubmissions(state, *bus, *output);
}
BENCHMARK(BM_ProgramBus_SubmitToOutput);

// The same with the Program clock listening first (it queues the picture under its lock).
static void BM_ProgramBus_SubmitToOutputWithClock(benchmark::State& state) {
    auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    auto clock = ProgramClock::create(FrameRate(1001, 60000), std::make_shared<VideoFrameStore>());
    // Comes before connect() so that the clock's queueing falls inside the measured latency. The
    // clock is not started, so its timer adds no ticks.
    clock->setBus(bus);
    auto output = std::make_shared<StampingOutput>();
    auto connection = bus->connect(output);
    measureSubmissions(state, *bus, *output);
}
BENCHMARK(BM_ProgramBus_SubmitToOutputWithClock);

// Baseline: handing the same picture by shared_ptr to one virtual listener, nothing else.
static void BM_SharedPtrHandOff(benchmark::State& state) {
    struct Listener {
        virtual ~Listener() = default;
        virtual void take(const PixelBufferRef& buffer) = 0;
    };
    struct Keeper final : Listener {
        PixelBufferRef kept;
        int64_t arrivedAt = 0;
        void take(const PixelBufferRef& buffer) override {
            // Kept before the time is stamped, so the reference counting is part of the baseline.
            kept = buffer;
            arrivedAt = HostTime::now();
        }
    };
    auto keeper = std::make_unique<Keeper>();
    Listener* listener = keeper.get();
    auto frame = hdFrame();
    std::vector<int64_t> latencies;
    latencies.reserve(1 << 20);
    for (auto _ : state) {
        int64_t start = HostTime::now();
        listener->take(frame.pixelBuffer);
        if (latencies.size() < latencies.capacity()) latencies.push_back(keeper->arrivedAt - start);
    }
    reportLatency(state, latencies);
}
BENCHMARK(BM_SharedPtrHandOff);
