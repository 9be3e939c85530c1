// The AJA bridge's per-frame work. The staging copy (the fallback when the driver's row pitch
// differs from the picture's) at 1080 lines in v210 and 2vuy, beside a plain memcpy of the same
// bytes; the sound cut from 16 to 2 channels on 1602 frames, beside a memcpy of the 16-channel
// block; and the whole capture loop on a simulated card, where `allocs` counts operator new
// calls per frame on the capture thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "delay/AllocationCounter.h"
#include "devices/aja/AJACaptureDevice.h"
#include "devices/aja/SimulatedAjaBackend.h"

using namespace velmorant;

namespace {
constexpr int lines = 1080;
constexpr size_t padding = 64;  // the picture's rows are longer than the driver's: row by row

// The two pitches differ by the padding, which rules out one copy of the whole block. The fill
// value only gives the source defined contents.
void stagingCopy(benchmark::State& state, size_t pitch) {
    std::vector<uint8_t> staging(pitch * lines, 0x5A);
    std::vector<uint8_t> picture((pitch + padding) * lines);
    for (auto _ : state) {
        AJAStagingCopy(staging.data(), pitch, picture.data(), pitch + padding, lines);
        benchmark::DoNotOptimize(picture.data());
        // Makes the compiler treat the written memory as read, so the copy cannot be dropped or
        // moved out of the loop.
        benchmark::ClobberMemory();
    }
    // Counts picture bytes without the padding, so the rate compares with the peer's: 5120 * 1080
    // = 5,529,600 bytes per iteration in v210.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pitch * lines));
}

void memcpyPeer(benchmark::State& state, size_t pitch) {
    std::vector<uint8_t> source(pitch * lines, 0x5A), destination(pitch * lines);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pitch * lines));
}
}  // namespace

// A v210 row is 128 bytes for every 48 pixels begun: 1920 / 48 = 40 groups, or 5120 bytes.
static void BM_AJACaptureDevice_StagingCopy_v210_1080p(benchmark::State& state) { stagingCopy(state, 5120); }
BENCHMARK(BM_AJACaptureDevice_StagingCopy_v210_1080p)->Unit(benchmark::kMicrosecond);
static void BM_AJACaptureDevice_StagingPeer_memcpy_v210_1080p(benchmark::State& state) { memcpyPeer(state, 5120); }
BENCHMARK(BM_AJACaptureDevice_StagingPeer_memcpy_v210_1080p)->Unit(benchmark::kMicrosecond);
// 4:2:2 8-bit takes 2 bytes per pixel, so 1920 pixels make 3840 bytes.
static void BM_AJACaptureDevice_StagingCopy_2vuy_1080p(benchmark::State& state) { stagingCopy(state, 3840); }
BENCHMARK(BM_AJACaptureDevice_StagingCopy_2vuy_1080p)->Unit(benchmark::kMicrosecond);
static void BM_AJACaptureDevice_StagingPeer_memcpy_2vuy_1080p(benchmark::State& state) { memcpyPeer(state, 3840); }
BENCHMARK(BM_AJACaptureDevice_StagingPeer_memcpy_2vuy_1080p)->Unit(benchmark::kMicrosecond);

static void BM_AJACaptureDevice_AudioSubset_16to2(benchmark::State& state) {
    constexpr int frames = 1602;
    // Reads from a block of 25,632 samples and writes 3,204, two for each of the 1602 frames.
    std::vector<int32_t> block(frames * 16, 7), out(frames * 2);
    for (auto _ : state) {
        AJAAudioSubset(block.data(), 16, frames, out.data(), 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AJACaptureDevice_AudioSubset_16to2)->Unit(benchmark::kMicrosecond);

static void BM_AJACaptureDevice_AudioPeer_memcpy_16ch(benchmark::State& state) {
    constexpr int frames = 1602;
    // The peer moves all 16 channels, 102,528 bytes, so it writes eight times as much as the
    // subset does.
    std::vector<int32_t> block(frames * 16, 7), out(frames * 16);
    for (auto _ : state) {
        std::memcpy(out.data(), block.data(), block.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AJACaptureDevice_AudioPeer_memcpy_16ch)->Unit(benchmark::kMicrosecond);

namespace {
// Counts frames and, from the tenth on, the capture thread's allocations.
struct CountingDelegate final : AJACaptureDelegate {
    // Written by the callback on the capture thread and watched by the benchmark thread, which
    // takes a change as the sign that the frame has been handled.
    std::atomic<int64_t> frames{0};
    std::atomic<int64_t> allocations{0};
    std::atomic<bool> finish{false};
    std::unique_ptr<test::AllocationCount> count;
    // Frames seen since counting began. It needs no atomic of its own as long as the benchmark
    // reads it only after seeing the new value of frames, which is stored later.
    int64_t counted = 0;

    void ajaDeviceDidReceiveFrame(AJACaptureDevice&, const PixelBufferRef&, int64_t, int64_t, int32_t, int64_t,
                                  const std::optional<std::string>&) override {
        const int64_t n = frames.load() + 1;
        // Frame 10 only creates the counter, inside the callback so that it belongs to the capture
        // thread. Frame 11 is the first one counted.
        if (n == 10) {
            count = std::make_unique<test::AllocationCount>();
        } else if (count) {
            ++counted;
            allocations = count->value();
        }
        // Must stay the last step: it releases the waiting benchmark thread, which may then read
        // counted and allocations.
        frames = n;
    }
    void ajaDeviceDidReceiveAudio(AJACaptureDevice&, const int32_t*, int64_t, int, int64_t, int32_t) override {}
    void ajaDeviceDidDetectFormatChange(AJACaptureDevice&, const AJAVideoMode&) override {}
    void ajaDeviceSignalLockedDidChange(AJACaptureDevice&, bool) override {}
    void ajaDeviceDidFailWithMessage(AJACaptureDevice&, const std::string&) override {}
    void ajaDeviceDidDropFrames(AJACaptureDevice&, uint64_t) override {}
};
}  // namespace

static void BM_AJACaptureDevice_CaptureLoop_v210_1080p(benchmark::State& state) {
    auto backend = std::make_shared<aja::SimulatedAjaBackend>();
    aja::SimulatedCardSpec spec;
    auto card = backend->addCard(spec);
    card->setInputFormat(5, 24);
    AJAInputInfo info;
    info.serial = spec.serial;
    info.inputNumber = 1;
    auto device = AJACaptureDevice::create(info, backend);
    auto delegate = std::make_shared<CountingDelegate>();
    device->setDelegate(delegate);
    AJAError error;
    if (!device->start(24, uint32_t(PixelFormat::v210), true, 2, &error)) {
        state.SkipWithError("start failed");
        return;
    }
    // Pushes one frame and waits until the delegate has handled it, so no more than one is under
    // way and each iteration times one full pass through the loop.
    auto deliverOne = [&] {
        // Read before the push. Read afterwards, it could already include the new frame, and the
        // wait below would not end.
        const int64_t before = delegate->frames.load();
        card->pushFrames(0, 1);
        while (delegate->frames.load() == before) std::this_thread::yield();
    };
    // Twelve frames take the delegate past its tenth, so the counter exists and frames 11 and 12
    // are already counted when the timing starts.
    for (int i = 0; i < 12; ++i) deliverOne();
    // The counts so far are subtracted later, which leaves only the timed frames: after 500
    // iterations counted is 502, less 2 from the warm-up.
    const int64_t countedBefore = delegate->counted;
    const int64_t allocationsBefore = delegate->allocations.load();
    for (auto _ : state) deliverOne();
    const int64_t counted = delegate->counted - countedBefore;
    state.counters["allocs"] =
        double(delegate->allocations.load() - allocationsBefore) / double(std::max<int64_t>(counted, 1));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    device->stop();
}
// The work is done on the capture thread while this one yields, so only real time describes it.
BENCHMARK(BM_AJACaptureDevice_CaptureLoop_v210_1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();
