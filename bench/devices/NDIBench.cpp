// The per-frame paths of NDI. Receiving: one 1080p UYVY picture copied line by line into a
// pooled picture, beside a plain copy of the same bytes; one packet of 1,024 stereo samples at
// 44.1 kHz interleaved, resampled to 48 kHz and made signed 32-bit, beside libswresample doing
// the same conversion. Sending: Program at 1080p BGRA through the output, the simulated
// runtime and a receiver, end to end; `send_copies` counts pictures the send path converted
// (BGRA and '2vuy' go without a copy; the simulated network's own copy is not counted).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "devices/ndi/NDIProgramOutput.h"
#include "devices/ndi/NDIReceiveRun.h"
#include "devices/ndi/NDIRuntime.h"
#include "devices/ndi/NDISimulatedRuntime.h"
#include "devices/ndi/VVNDI.h"
#include "diagnostics/AppLog.h"
#include "program/ProgramClock.h"

using namespace velmorant;

namespace {
constexpr int width = 1920, height = 1080;
constexpr int audioSamples = 1024;

struct Picture {
    VVNDIVideo video{};
    std::vector<uint8_t> bytes;
};

Picture uyvy1080() {
    Picture p;
    p.bytes.resize(size_t(width) * 2 * height);
    for (size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = uint8_t(i * 7);
    p.video.width = width;
    p.video.height = height;
    p.video.fourCC = ndiFourCC('U', 'Y', 'V', 'Y');
    p.video.frameRateN = 60000;
    p.video.frameRateD = 1001;
    p.video.lineStride = width * 2;
    p.video.data = p.bytes.data();
    return p;
}

void BM_NDICaptureDevice_CopyUYVY_1080p(benchmark::State& state) {
    auto picture = uyvy1080();
    NDIReceiveRun run;
    int64_t frames = 0;
    for (auto _ : state) {
        picture.video.timestamp = frames * 166833;
        auto frame = run.picture(picture.video);
        benchmark::DoNotOptimize(frame);
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(frames) * int64_t(picture.bytes.size()));
}
BENCHMARK(BM_NDICaptureDevice_CopyUYVY_1080p)->Unit(benchmark::kMicrosecond);

void BM_memcpy_UYVY_1080p(benchmark::State& state) {
    auto picture = uyvy1080();
    auto target = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    int64_t frames = 0;
    for (auto _ : state) {
        std::memcpy(target->data(), picture.bytes.data(), picture.bytes.size());
        benchmark::ClobberMemory();
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(frames) * int64_t(picture.bytes.size()));
}
BENCHMARK(BM_memcpy_UYVY_1080p)->Unit(benchmark::kMicrosecond);

std::vector<float> planarSound() {
    std::vector<float> planar(2 * audioSamples);
    for (int i = 0; i < audioSamples; ++i) {
        planar[i] = float(i % 100) / 100.0f - 0.5f;
        planar[audioSamples + i] = float(i % 37) / 37.0f - 0.5f;
    }
    return planar;
}

void reportAudio(benchmark::State& state, int64_t packets) {
    // Seconds of sound converted per second of work.
    state.counters["x_realtime"] =
        benchmark::Counter(double(packets) * audioSamples / 44100.0, benchmark::Counter::kIsRate);
}

void BM_NDICaptureDevice_Audio_44k1(benchmark::State& state) {
    const auto planar = planarSound();
    VVNDIAudio audio{};
    audio.sampleRate = 44100;
    audio.channels = 2;
    audio.samples = audioSamples;
    audio.channelStride = audioSamples * 4;
    audio.data = planar.data();
    NDIReceiveRun run;
    int64_t packets = 0;
    for (auto _ : state) {
        audio.timestamp = packets * 232199;
        auto packet = run.sound(audio);
        benchmark::DoNotOptimize(packet);
        ++packets;
    }
    reportAudio(state, packets);
}
BENCHMARK(BM_NDICaptureDevice_Audio_44k1)->Unit(benchmark::kMicrosecond);

void BM_Swresample_Audio_44k1(benchmark::State& state) {
    const auto planar = planarSound();
    SwrContext* swr = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S32, 48000, &stereo, AV_SAMPLE_FMT_FLTP, 44100, 0, nullptr);
    av_opt_set_int(swr, "filter_size", 1, 0);
    av_opt_set_int(swr, "linear_interp", 1, 0);
    swr_init(swr);
    std::vector<int32_t> out(2 * (audioSamples * 48000 / 44100 + 64));
    const uint8_t* in[2] = {reinterpret_cast<const uint8_t*>(planar.data()),
                            reinterpret_cast<const uint8_t*>(planar.data() + audioSamples)};
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    int64_t packets = 0;
    for (auto _ : state) {
        int n = swr_convert(swr, outPlanes, int(out.size() / 2), in, audioSamples);
        benchmark::DoNotOptimize(n);
        ++packets;
    }
    swr_free(&swr);
    reportAudio(state, packets);
}
BENCHMARK(BM_Swresample_Audio_44k1)->Unit(benchmark::kMicrosecond);

void BM_NDIProgramOutput_Loopback_1080p(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    NDISimulatedRuntime::install();
    if (!NDIRuntime::loaded()) {
        state.SkipWithError("the simulated runtime could not be bound");
        return;
    }
    NDISimulatedRuntime::shared().reset();
    auto output = NDIProgramOutput::create("Program");
    void* receiver = VVNDIReceiverCreate(output->status().sourceName.c_str(), "Velmorant Vazaro");
    const auto idleClock = ProgramClock::create(FrameRate(1001, 60000), nullptr);
    ProgramTick tick;
    tick.frameRate = FrameRate(1001, 60000);
    tick.frame = ProgramFrame{};
    tick.frame->pixelBuffer = PixelBuffer::create(PixelFormat::bgra, width, height);
    std::memset(tick.frame->pixelBuffer->data(), 0x50, tick.frame->pixelBuffer->allocationSize());
    tick.audio.assign(801 * 2, 0.1f);
    struct Received {
        NDIReceiveRun run;
        int pictures = 0;
    } received;
    const auto onVideo = [](void* c, const VVNDIVideo* v) {
        auto& r = *static_cast<Received*>(c);
        if (r.run.picture(*v)) ++r.pictures;
    };
    int64_t frames = 0;
    for (auto _ : state) {
        tick.number = frames;
        tick.time = tick.frameRate.time(frames);
        output->didTick(*idleClock, tick);
        const int want = received.pictures + 1;
        while (received.pictures < want) VVNDIReceiverCapture(receiver, 1000, &received, onVideo, nullptr);
        ++frames;
    }
    output->stop();
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["send_copies"] = double(output->conversions()) / double(std::max<int64_t>(frames, 1));
    VVNDIReceiverDestroy(receiver);
}
BENCHMARK(BM_NDIProgramOutput_Loopback_1080p)->Unit(benchmark::kMicrosecond);

}  // namespace
