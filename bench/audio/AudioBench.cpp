// The mixer's per-tick audio work: one input strip per input per Program tick (800 stereo
// frames at 60 Hz, 1,602 at 29.97 Hz), and the capture meter engine per audio packet. Each
// figure comes with its plain baseline from the same run: a copy-and-gain loop over the same
// block for the strip, a naive per-sample loop for the meter engine. Allocations counts the
// heap allocations per iteration in the measured loop (expected 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "audio/AudioMeterEngine.h"
#include "audio/AudioStripProcessor.h"
#include "delay/AllocationCounter.h"

using namespace velmorant;

namespace {

/// Program-level sound: two tones and a little noise, peaking near −6 dBFS.
std::vector<float> programSound(int64_t frames) {
    std::vector<float> block(size_t(frames) * 2);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    for (int64_t k = 0; k < frames; ++k) {
        const double t = double(k) / 48000.0;
        const float v = float(0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 3100 * t));
        block[2 * k] = v + noise(random);
        block[2 * k + 1] = 0.8f * v + noise(random);
    }
    return block;
}

SwitcherAudioSetting everyStage() {
    SwitcherAudioSetting s;
    s.delayMs = 40;
    s.gate = {true, -50};
    s.eq.isOn = true;
    s.eq.bandsDB = {2, -1, 3, -2, 1, 4, -3, 2, -1, 3};
    s.compressor = {4, -24};
    s.trimDB = 3;
    s.balance = -0.2;
    s.gainDB = -3;
    return s;
}

void reportAllocations(benchmark::State& state, int64_t allocations) {
    state.counters["allocations"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

void runStrip(benchmark::State& state, const SwitcherAudioSetting& setting) {
    const int64_t frames = state.range(0);
    const auto source = programSound(frames);
    std::vector<float> block(source.size());
    // The meters' clock moves by one block per call, as it does on the Program clock's ticks.
    TestHostClock clock;
    const int64_t blockNanos = frames * 1'000'000'000 / 48000;
    AudioStripProcessor strip(clock);
    // Warm up past the ring's allocation, the filters and the meters' two seconds of peaks.
    for (int i = 0; i < 200; ++i) {
        clock.advance(blockNanos);
        std::memcpy(block.data(), source.data(), source.size() * sizeof(float));
        strip.process(block, setting);
    }
    test::AllocationCount allocations;
    for (auto _ : state) {
        clock.advance(blockNanos);
        std::memcpy(block.data(), source.data(), source.size() * sizeof(float));
        strip.process(block, setting);
        benchmark::DoNotOptimize(block.data());
    }
    reportAllocations(state, allocations.value());
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_AudioStripProcessor_EveryStage(benchmark::State& state) { runStrip(state, everyStage()); }

void BM_AudioStripProcessor_EveryStageThreeBands(benchmark::State& state) {
    auto setting = everyStage();
    setting.eq.bandsDB = {0, 0, 3, 0, 0, -2, 0, 0, 0, 2};
    runStrip(state, setting);
}

// One stage at a time, to see where the time of a full strip goes.
void BM_AudioStripProcessor_GateOnly(benchmark::State& state) {
    SwitcherAudioSetting s;
    s.gate = everyStage().gate;
    runStrip(state, s);
}
void BM_AudioStripProcessor_EqualiserOnly(benchmark::State& state) {
    SwitcherAudioSetting s;
    s.eq = everyStage().eq;
    runStrip(state, s);
}
void BM_AudioStripProcessor_CompressorOnly(benchmark::State& state) {
    SwitcherAudioSetting s;
    s.compressor = everyStage().compressor;
    runStrip(state, s);
}
void BM_AudioStripProcessor_DelayOnly(benchmark::State& state) {
    SwitcherAudioSetting s;
    s.delayMs = everyStage().delayMs;
    runStrip(state, s);
}

void BM_AudioStripProcessor_Plain(benchmark::State& state) {
    SwitcherAudioSetting plain;
    plain.gainDB = -3;
    runStrip(state, plain);
}

/// The baseline: the same copy of the block, and one gain over it.
void BM_CopyAndGain(benchmark::State& state) {
    const int64_t frames = state.range(0);
    const auto source = programSound(frames);
    std::vector<float> block(source.size());
    const float gain = 0.7f;
    for (auto _ : state) {
        std::memcpy(block.data(), source.data(), source.size() * sizeof(float));
        for (float& v : block) v *= gain;
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

CaptureAudioPacket int32Packet(int64_t channels, int64_t frames) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(channels * frames) * 4);
    std::mt19937 random(3);
    std::uniform_int_distribution<int32_t> sample(-(1 << 29), 1 << 29);
    auto* samples = reinterpret_cast<int32_t*>(bytes->data());
    for (int64_t i = 0; i < channels * frames; ++i) samples[i] = sample(random);
    CaptureAudioPacket p;
    p.data = bytes;
    p.frameCount = frames;
    p.format = {48000, channels, 32};
    return p;
}

void BM_AudioMeterEngine_Process(benchmark::State& state) {
    const auto packet = int32Packet(state.range(0), state.range(1));
    AudioMeterEngine engine;
    engine.setOutput(std::make_shared<MeterLevelStore>());
    engine.process(packet);
    test::AllocationCount allocations;
    for (auto _ : state) engine.process(packet);
    reportAllocations(state, allocations.value());
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

/// The baseline: one channel after another, one sample at a time into a float buffer, then
/// peak and mean square over it, as a direct reading of the arithmetic gives.
void BM_NaiveMeterLoop(benchmark::State& state) {
    const int64_t channels = state.range(0), frames = state.range(1);
    const auto packet = int32Packet(channels, frames);
    const auto* samples = reinterpret_cast<const int32_t*>(packet.data->data());
    std::vector<float> scratch(static_cast<size_t>(frames));
    std::vector<float> peaks(static_cast<size_t>(channels)), rms(static_cast<size_t>(channels));
    for (auto _ : state) {
        for (int64_t c = 0; c < channels; ++c) {
            for (int64_t i = 0; i < frames; ++i) scratch[size_t(i)] = float(samples[i * channels + c]);
            for (float& v : scratch) v *= 1.0f / 2147483648.0f;
            float peak = 0, sum = 0;
            for (float v : scratch) {
                peak = std::max(peak, std::fabs(v));
                sum += v * v;
            }
            peaks[size_t(c)] = 20 * std::log10(peak);
            rms[size_t(c)] = 20 * std::log10(std::sqrt(sum / float(frames)));
        }
        benchmark::DoNotOptimize(peaks.data());
        benchmark::DoNotOptimize(rms.data());
    }
    state.SetItemsProcessed(state.iterations() * channels * frames);
}

}  // namespace

BENCHMARK(BM_AudioStripProcessor_EveryStage)->Arg(800)->Arg(1602);
BENCHMARK(BM_AudioStripProcessor_EveryStageThreeBands)->Arg(800)->Arg(1602);
BENCHMARK(BM_AudioStripProcessor_GateOnly)->Arg(800);
BENCHMARK(BM_AudioStripProcessor_EqualiserOnly)->Arg(800);
BENCHMARK(BM_AudioStripProcessor_CompressorOnly)->Arg(800);
BENCHMARK(BM_AudioStripProcessor_DelayOnly)->Arg(800);
BENCHMARK(BM_AudioStripProcessor_Plain)->Arg(800)->Arg(1602);
BENCHMARK(BM_CopyAndGain)->Arg(800)->Arg(1602);
BENCHMARK(BM_AudioMeterEngine_Process)->Args({2, 1600})->Args({16, 1602});
BENCHMARK(BM_NaiveMeterLoop)->Args({2, 1600})->Args({16, 1602});
