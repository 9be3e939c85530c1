#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "program/SwitcherAudio.h"

using namespace velmorant;

namespace {

CaptureAudioPacket sinePacket(int64_t frames, int64_t rate) {
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        auto v = int16_t(std::lround(std::sin(double(i) * 0.05) * 12000));
        samples[size_t(i) * 2] = v;
        samples[size_t(i) * 2 + 1] = int16_t(-v);
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(samples.size() * 2);
    std::memcpy(bytes->data(), samples.data(), bytes->size());
    CaptureAudioPacket p;
    p.data = bytes;
    p.frameCount = frames;
    p.format = AudioFormat{rate, 2, 16};
    return p;
}

struct Swr {
    SwrContext* context = nullptr;
    Swr(int64_t inRate) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        swr_alloc_set_opts2(&context, &stereo, AV_SAMPLE_FMT_FLT, 48000, &stereo, AV_SAMPLE_FMT_S16, int(inRate), 0,
                            nullptr);
        swr_init(context);
    }
    ~Swr() { swr_free(&context); }
};

void runOurs(benchmark::State& state, int64_t frames, int64_t rate) {
    auto packet = sinePacket(frames, rate);
    std::vector<float> out, scratch;
    for (auto _ : state) {
        SwitcherAudio::stereoFloat(packet, out, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void runSwr(benchmark::State& state, int64_t frames, int64_t rate) {
    auto packet = sinePacket(frames, rate);
    Swr swr(rate);
    std::vector<float> out(size_t(frames * 48000 / rate + 64) * 2);
    for (auto _ : state) {
        const uint8_t* in[1] = {packet.data->data()};
        uint8_t* o[1] = {reinterpret_cast<uint8_t*>(out.data())};
        int got = swr_convert(swr.context, o, int(out.size() / 2), in, int(frames));
        benchmark::DoNotOptimize(got);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// One 29.97 fps tick of 16-bit stereo at 48 kHz: format conversion only.
static void BM_SwitcherAudio_stereoFloat_1602_16bit(benchmark::State& state) { runOurs(state, 1602, 48000); }
BENCHMARK(BM_SwitcherAudio_stereoFloat_1602_16bit);
static void BM_SwrConvert_1602_16bit(benchmark::State& state) { runSwr(state, 1602, 48000); }
BENCHMARK(BM_SwrConvert_1602_16bit);

// A 44.1 kHz packet of one 29.97 fps tick, to 48 kHz (linear, exact length vs. FFmpeg's filter).
static void BM_SwitcherAudio_stereoFloat_44k1To48k(benchmark::State& state) { runOurs(state, 1471, 44100); }
BENCHMARK(BM_SwitcherAudio_stereoFloat_44k1To48k);
static void BM_SwrConvert_44k1To48k(benchmark::State& state) { runSwr(state, 1471, 44100); }
BENCHMARK(BM_SwrConvert_44k1To48k);
