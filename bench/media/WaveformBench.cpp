// The waveform store's ingest and bucket reduction beside the same work done by a plain scalar
// loop (the peer the store must not fall behind).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "media/WaveformStore.h"

namespace velmorant {
namespace {

// Measures how fast the waveform store takes in audio packets, reduces four hours of levels to
// 2,000 buckets and searches an hour for silences. The first two have a plain scalar loop as their
// peer. Input is pseudo-random stereo, and stores that are queried are filled before the timed
// loop.
CaptureAudioPacket stereo32Packet(int64_t frames) {
    // A fixed seed gives the same samples on each call, so the store and the scalar loop are fed
    // identical packets.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> sample(INT32_MIN, INT32_MAX);
    // Two channels of four bytes make 8 bytes a frame: 1,600 frames take 12,800 bytes.
    auto data = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 8);
    for (size_t i = 0; i < size_t(frames) * 2; ++i) {
        int32_t s = sample(random);
        std::memcpy(data->data() + i * 4, &s, 4);
    }
    CaptureAudioPacket packet;
    packet.data = data;
    packet.frameCount = frames;
    packet.format.sampleRate = 48000;
    packet.format.channelCount = 2;
    packet.format.bitDepth = 32;
    return packet;
}

void BM_WaveformStore_Ingest(benchmark::State& state) {
    const auto packet = stereo32Packet(1600);
    const FrameRate rate(1001, 30000);
    WaveformStore store(rate, 14400);
    int64_t frame = 0;
    for (auto _ : state) {
        // The frame number rises with each pass, so every packet arrives at a new time instead of
        // landing on the same frame again.
        store.ingest(packet, rate.time(frame++));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaveformStore_Ingest);

// The peer: int → float conversion, magnitude and maximum per channel in a plain scalar loop.
void BM_ScalarLoop_Ingest(benchmark::State& state) {
    const auto packet = stereo32Packet(1600);
    for (auto _ : state) {
        const auto* samples = reinterpret_cast<const int32_t*>(packet.data->data());
        float peaks[2] = {0, 0};
        for (int64_t i = 0; i < packet.frameCount; ++i)
            for (int c = 0; c < 2; ++c) {
                // Converting to float before taking the magnitude matters for INT32_MIN, whose
                // positive counterpart does not fit in int32_t.
                float v = std::fabs(float(samples[i * 2 + c]));
                if (v > peaks[c]) peaks[c] = v;
            }
        benchmark::DoNotOptimize(peaks);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScalarLoop_Ingest);

// 4 × 3,600 s × 30 frames = 432,000.
constexpr int64_t fourHoursAt30 = 432'000;

void BM_WaveformStore_Samples(benchmark::State& state) {
    const FrameRate rate(1, 30);
    WaveformStore store(rate, 14400);
    // Sixteen audio frames per packet keep the 432,000 untimed ingests short. The query's cost is
    // what is measured here.
    const auto packet = stereo32Packet(16);
    for (int64_t f = 0; f < fourHoursAt30; ++f) store.ingest(packet, rate.time(f));
    for (auto _ : state) {
        auto result = store.samples({0, fourHoursAt30 - 1}, 2000);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaveformStore_Samples)->Unit(benchmark::kMicrosecond);

void BM_ScalarLoop_Samples(benchmark::State& state) {
    std::vector<float> left(fourHoursAt30), right(fourHoursAt30);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(0, 1);
    for (auto& v : left) v = level(random);
    for (auto& v : right) v = level(random);
    const int buckets = 2000;
    for (auto _ : state) {
        // The buckets are allocated inside the loop and start at zero, a valid floor for the
        // maximum because the levels are never negative.
        std::vector<float> l(buckets), r(buckets);
        for (int k = 0; k < buckets; ++k) {
            // Each bucket spans 216 frames: bucket 1 runs from 216 up to, but not including, 432.
            // The end is computed by the same expression as the next bucket's start, so rounding
            // can leave neither a gap nor an overlap, and the last end is exactly 432,000.
            int64_t from = int64_t(double(k) / buckets * fourHoursAt30);
            int64_t to = int64_t(double(k + 1) / buckets * fourHoursAt30);
            for (int64_t i = from; i < to; ++i) {
                l[size_t(k)] = std::max(l[size_t(k)], left[size_t(i)]);
                r[size_t(k)] = std::max(r[size_t(k)], right[size_t(i)]);
            }
        }
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScalarLoop_Samples)->Unit(benchmark::kMicrosecond);

void BM_WaveformStore_SilencesOneHour(benchmark::State& state) {
    const FrameRate rate(1, 30);
    WaveformStore store(rate, 14400);
    const auto packet = stereo32Packet(16);
    // One hour at 30 frames a second is 108,000 frames, so the query below ends at 107,999. Every
    // frame gets the same packet.
    for (int64_t f = 0; f < 108'000; ++f) store.ingest(packet, rate.time(f));
    for (auto _ : state) {
        auto runs = store.silences({0, 107'999}, 0.02f, 21);
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_WaveformStore_SilencesOneHour)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
