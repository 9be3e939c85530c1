#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/HostTime.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"

using namespace velmorant;

namespace {

const FrameRate rate5994(1001, 60000);
constexpr double period5994 = 1001.0 / 60000.0;

struct NoOpOutput final : ProgramClockOutput {
    void didTick(ProgramClock&, const ProgramTick& tick) override { benchmark::DoNotOptimize(tick.audio.data()); }
};

// Records how far each tick's start was from its due time.
struct JitterOutput final : ProgramClockOutput {
    std::vector<int64_t> lateness;
    void didTick(ProgramClock&, const ProgramTick& tick) override {
        int64_t now = HostTime::now();
        if (lateness.size() < lateness.capacity()) lateness.push_back(now - tick.hostTime.value);
    }
};

double measuredSeconds() {
    if (const char* s = std::getenv("VELMORANT_JITTER_SECONDS")) return std::max(1.0, std::atof(s));
    return 10.0;
}

void reportJitter(benchmark::State& state, std::vector<int64_t> nanos, const std::string& prefix = "") {
    for (auto& n : nanos) n = std::llabs(n);
    std::sort(nanos.begin(), nanos.end());
    if (nanos.empty()) return;
    state.counters[prefix + "ticks"] = double(nanos.size());
    state.counters[prefix + "p50_us"] = double(nanos[nanos.size() / 2]) / 1000.0;
    state.counters[prefix + "p99_us"] = double(nanos[nanos.size() * 99 / 100]) / 1000.0;
    state.counters[prefix + "max_us"] = double(nanos.back()) / 1000.0;
}

DisplayFrame clockHdFrame() {
    DisplayFrame d;
    d.pixelBuffer = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
    d.format.width = 1920;
    d.format.height = 1080;
    d.format.frameRate = rate5994;
    return d;
}

}  // namespace

// CPU of one tick at 59.94 fps with a new picture and flowing sound, six no-op outputs;
// feeding the bus is not timed.
static void BM_ProgramClock_Tick(benchmark::State& state) {
    TestHostClock host;
    auto clock = ProgramClock::create(rate5994, std::make_shared<VideoFrameStore>(), nullptr, host);
    auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, host);
    clock->setBus(bus);
    clock->setMonitorStore(std::make_shared<VideoFrameStore>());
    ConnectionBag outputs;
    for (int i = 0; i < 6; ++i) outputs.add(clock->connect(std::make_shared<NoOpOutput>()));
    const double t0 = 1000.0;
    clock->setTickOrigin(t0);
    CaptureAudioPacket packet;
    packet.data = std::make_shared<std::vector<uint8_t>>(801 * 8, 0x10);
    packet.format = AudioFormat{48000, 2, 32};
    auto frame = clockHdFrame();
    int64_t k = 0;
    for (auto _ : state) {
        double t = t0 + double(k) * period5994;
        host.set(HostTime::fromSeconds(t - 0.02));
        bus->submitFrame(frame, ProgramSource::live);
        packet.frameCount = ProgramClock::sampleFrames(rate5994, k);
        bus->submitAudio(packet, ProgramSource::live);
        host.set(HostTime::fromSeconds(t));
        auto start = std::chrono::steady_clock::now();
        clock->tickAt(t);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ++k;
    }
    state.counters["ticks_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramClock_Tick)->UseManualTime();

namespace {

// The real timer at 59.94 fps with six outputs, the last recording each tick's lateness, while
// `whileRunning` runs; its late and stalled counts go to `state`.
template <class WhileRunning>
std::vector<int64_t> clockLateness(benchmark::State& state, double seconds, WhileRunning&& whileRunning) {
    auto clock = ProgramClock::create(rate5994, std::make_shared<VideoFrameStore>());
    ConnectionBag outputs;
    for (int i = 0; i < 5; ++i) outputs.add(clock->connect(std::make_shared<NoOpOutput>()));
    auto jitter = std::make_shared<JitterOutput>();
    jitter->lateness.reserve(size_t(seconds / period5994) + 64);
    outputs.add(clock->connect(jitter));
    clock->start();
    whileRunning();
    clock->stop();
    auto stats = clock->stats();
    state.counters["late_ticks"] = double(stats.lateTicks);
    state.counters["stalls"] = double(stats.stalls);
    return std::move(jitter->lateness);
}

// Lateness of each wake-up of a bare loop sleeping to absolute 59.94 fps deadlines with
// clock_nanosleep, the first deadline one period after `start`.
std::vector<int64_t> bareLoopLateness(int64_t start, double seconds) {
    std::vector<int64_t> lateness;
    const int64_t ticks = int64_t(seconds / period5994);
    lateness.reserve(size_t(ticks));
    for (int64_t n = 1; n <= ticks; ++n) {
        int64_t deadline = start + int64_t(__int128(n) * 1001 * 1'000'000'000 / 60000);
        timespec ts{time_t(deadline / 1'000'000'000), long(deadline % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
        lateness.push_back(HostTime::now() - deadline);
    }
    return lateness;
}

}  // namespace

// The real timer for VELMORANT_JITTER_SECONDS (default 10): |tick start − due time|
// percentiles, and the clock's own late and stalled counts.
static void BM_ProgramClock_TimerJitter(benchmark::State& state) {
    const double seconds = measuredSeconds();
    for (auto _ : state)
        reportJitter(state, clockLateness(state, seconds, [&] {
                         std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                     }));
}
BENCHMARK(BM_ProgramClock_TimerJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the bare loop alone.
static void BM_ClockNanosleepLoop(benchmark::State& state) {
    const double seconds = measuredSeconds();
    for (auto _ : state) reportJitter(state, bareLoopLateness(HostTime::now(), seconds));
}
BENCHMARK(BM_ClockNanosleepLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real timer and the bare loop at the same time, half a period apart, so that both see the
// same load on a shared machine: the clock's percentiles, the loop's as bare_*, and the ratio
// of the two p99s.
static void BM_ProgramClock_TimerJitterBesideBareLoop(benchmark::State& state) {
    const double seconds = measuredSeconds();
    for (auto _ : state) {
        std::vector<int64_t> bare;
        reportJitter(state, clockLateness(state, seconds, [&] {
                         bare = bareLoopLateness(HostTime::now() + int64_t(period5994 * 0.5e9), seconds);
                     }));
        reportJitter(state, std::move(bare), "bare_");
        state.counters["p99_ratio"] = state.counters["p99_us"] / state.counters["bare_p99_us"];
    }
}
BENCHMARK(BM_ProgramClock_TimerJitterBesideBareLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// A source at Program's own rate that the clock ticks, as the switcher is: each tick it
// submits its next picture and that picture's sound.
struct SameRateSource final : ProgramClockDriven {
    std::shared_ptr<ProgramBus> bus;
    FrameRate rate;
    DisplayFrame frame = clockHdFrame();
    CaptureAudioPacket packet;
    int64_t next = 0;

    void programClockWillTick(ProgramClock&, double) override {
        frame.frameIndex = next;
        bus->submitFrame(frame, ProgramSource::live);
        packet.frameCount = ProgramClock::sampleFrames(rate, next);
        bus->submitAudio(packet, ProgramSource::live);
        ++next;
    }
};

// Counts the pictures of the source that Program aired twice or never, after the first second.
struct CadenceOutput final : ProgramClockOutput {
    int64_t ticks = 0, repeats = 0, skips = 0;
    std::optional<int64_t> last;
    int64_t settle = 60;
    void didTick(ProgramClock&, const ProgramTick& tick) override {
        if (!tick.frame || !tick.frame->frameIndex) return;
        const int64_t index = *tick.frame->frameIndex;
        if (++ticks > settle && last) {
            if (index == *last) ++repeats;
            if (index > *last + 1) skips += index - *last - 1;
        }
        last = index;
    }
};

}  // namespace

// The real timer for VELMORANT_JITTER_SECONDS (default 10) with a clock-driven source at
// Program's rate (59.94 and 29.97), beside a thread spinning on every core: how many of its
// pictures Program repeated or skipped (none is the aim), and the clock's own counts.
static void BM_ProgramClock_SameRateSourceBesideBusyCores(benchmark::State& state) {
    const FrameRate rate = state.range(0) == 5994 ? FrameRate(1001, 60000) : FrameRate(1001, 30000);
    const double seconds = measuredSeconds();
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> busy;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            busy.emplace_back([&] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
        auto clock = ProgramClock::create(rate, std::make_shared<VideoFrameStore>());
        auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr);
        clock->setBus(bus);
        auto source = std::make_shared<SameRateSource>();
        source->bus = bus;
        source->rate = rate;
        source->packet.data = std::make_shared<std::vector<uint8_t>>(1602 * 8, 0x10);
        source->packet.format = AudioFormat{48000, 2, 32};
        clock->setDriven(source);
        auto cadence = std::make_shared<CadenceOutput>();
        Connection connection = clock->connect(cadence);
        clock->start();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        clock->stop();
        stop = true;
        for (auto& thread : busy) thread.join();
        const ProgramClockStatistics stats = clock->stats();
        state.counters["ticks"] = double(cadence->ticks);
        state.counters["repeated"] = double(cadence->repeats);
        state.counters["skipped"] = double(cadence->skips);
        state.counters["late_ticks"] = double(stats.lateTicks);
        state.counters["stalls"] = double(stats.stalls);
        clock->shutdown();
    }
}
BENCHMARK(BM_ProgramClock_SameRateSourceBesideBusyCores)
    ->Arg(5994)
    ->Arg(2997)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
