// The delayed Program's sound through the varispeed stage, one 20 ms packet (960 frames of
// 48 kHz stereo 32-bit PCM) per iteration: at normal speed (the bypass hands the packet on),
// at 0.8 and 1.25 (time-stretched), beside a plain copy of the same bytes. "realTime" is the
// multiple of real time one core keeps up with.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "delaychannel/VarispeedAudioStage.h"

namespace velmorant {
namespace {

constexpr int64_t packetFrames = 960;
constexpr int packetCount = 50;  // one second of sound, fed in a loop

std::vector<CaptureAudioPacket> oneSecond() {
    std::vector<CaptureAudioPacket> packets;
    for (int p = 0; p < packetCount; ++p) {
        auto data = std::make_shared<std::vector<uint8_t>>(size_t(packetFrames) * 8);
        for (int64_t i = 0; i < packetFrames; ++i) {
            const double t = double(p * packetFrames + i) / 48000;
            const int32_t left = int32_t(0.4 * 2147483647.0 * std::sin(2 * M_PI * 440 * t));
            const int32_t right = int32_t(0.4 * 2147483647.0 * std::sin(2 * M_PI * 660 * t));
            std::memcpy(data->data() + i * 8, &left, 4);
            std::memcpy(data->data() + i * 8 + 4, &right, 4);
        }
        CaptureAudioPacket packet;
        packet.data = data;
        packet.frameCount = packetFrames;
        packet.format = AudioFormat{48000, 2, 32};
        packets.push_back(packet);
    }
    return packets;
}

void setRealTime(benchmark::State& state) {
    state.counters["realTime"] = benchmark::Counter(double(state.iterations()) * double(packetFrames) / 48000,
                                                    benchmark::Counter::kIsRate);
}

void BM_VarispeedStage(benchmark::State& state) {
    const double ratio = double(state.range(0)) / 100;
    const auto packets = oneSecond();
    int64_t handed = 0;
    VarispeedAudioStage stage([&](const CaptureAudioPacket& packet) { handed += packet.frameCount; });
    stage.setRatio(ratio);
    size_t next = 0;
    for (auto _ : state) {
        stage.process(packets[next]);
        next = (next + 1) % packets.size();
    }
    benchmark::DoNotOptimize(handed);
    setRealTime(state);
}
BENCHMARK(BM_VarispeedStage)->Arg(100)->Arg(80)->Arg(125);

void BM_CopyOfThePacket(benchmark::State& state) {
    const auto packets = oneSecond();
    std::vector<uint8_t> target(size_t(packetFrames) * 8);
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(target.data(), packets[next].data->data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        next = (next + 1) % packets.size();
    }
    setRealTime(state);
}
BENCHMARK(BM_CopyOfThePacket);

}  // namespace
}  // namespace velmorant
