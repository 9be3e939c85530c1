// The switcher's per-tick work: taking one tick of sound and the matching picture from eight
// inputs, bringing a mismatched 1080p input into the output format, and blending two 1080p
// inputs into '2vuy' output in each look (FFmpeg's xfade is measured in ProgramBench).
#include <benchmark/benchmark.h>

#include <cstring>

#include "base/HostTime.h"
#include "program/SwitcherInput.h"
#include "program/SwitcherLooks.h"

#include "IdleDevice.h"

using namespace velmorant;

namespace {

using benchsupport::IdleDevice;

CaptureFormat format(int width, int height, CapturePixelFormat layout = CapturePixelFormat::yuv422_8bit) {
    CaptureFormat f;
    f.width = width;
    f.height = height;
    f.frameRate = FrameRate(1001, 30000);
    f.pixelFormat = layout;
    return f;
}

PixelBufferRef filledWith(PixelFormat layout, int width, int height, uint8_t value) {
    auto p = PixelBuffer::create(layout, width, height);
    for (int row = 0; row < height; ++row) std::memset(p->data() + p->stride() * size_t(row), value, p->stride());
    return p;
}

CaptureAudioPacket stereoPacket(int64_t frames) {
    CaptureAudioPacket p;
    p.format = AudioFormat{48000, 2, 32};
    p.frameCount = frames;
    p.data = std::make_shared<const std::vector<uint8_t>>(size_t(frames) * 8, 0x11);
    return p;
}

}  // namespace

// One tick at 29.97 (1602 frames of sound) for eight inputs: the lip-synced picture, then the
// sound. Between ticks (not timed) each input receives the tick's worth of sound and a picture,
// as its device would.
static void BM_SwitcherInput_TickTake8Inputs(benchmark::State& state) {
    constexpr int inputs = 8;
    constexpr int64_t n = 1602;
    TestHostClock clock;
    auto device = std::make_shared<IdleDevice>();
    std::vector<std::shared_ptr<SwitcherInput>> all;
    const CaptureFormat f = format(1920, 1080);
    const auto picture = filledWith(PixelFormat::uyvy422, 16, 8, 0x80);
    const auto packet = stereoPacket(534);  // three packets a tick
    auto deliver = [&] {
        for (auto& input : all) {
            for (int k = 0; k < 3; ++k) input->didReceiveAudio(*device, packet);
            CaptureFrame frame;
            frame.pixelBuffer = picture;
            frame.format = f;
            input->didReceiveFrame(*device, frame);
        }
        clock.advance(33'366'667);
    };
    for (int i = 0; i < inputs; ++i)
        all.push_back(std::make_shared<SwitcherInput>(Uuid::random(), device, CaptureConfiguration::standard(),
                                                      "In", clock));
    for (int i = 0; i < 4; ++i) deliver();
    std::vector<float> sound;
    int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (auto& input : all) {
            auto chosen = input->pictureForTickFrames(n, tick);
            benchmark::DoNotOptimize(chosen);
            input->takeAudio(n, sound);
            benchmark::DoNotOptimize(sound.data());
        }
        state.PauseTiming();
        deliver();
        state.ResumeTiming();
    }
    state.counters["ticks_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SwitcherInput_TickTake8Inputs)->Unit(benchmark::kMicrosecond);

// An input picture into 1080p '2vuy' output: BGRA of the same size (the conversion kernels),
// a 4:3 picture (letterboxed with bars) and a 720p picture (scaled).
static void BM_SwitcherLooks_Convert1080p(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const PixelFormat layout = state.range(2) ? PixelFormat::bgra : PixelFormat::uyvy422;
    SwitcherLooks looks;
    const CaptureFormat out = format(1920, 1080);
    looks.makeBuffers(out);
    const auto picture = filledWith(layout, width, height, 0x70);
    for (auto _ : state) {
        auto converted = looks.convert(picture, out);
        if (!converted) {
            state.SkipWithError("no conversion");
            break;
        }
        benchmark::DoNotOptimize(converted->data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SwitcherLooks_Convert1080p)
    ->Args({1920, 1080, 1})
    ->Args({1440, 1080, 0})
    ->Args({1280, 720, 0})
    ->Unit(benchmark::kMillisecond);

// Two 1080p '2vuy' inputs blended at the middle of a transition into 1080p '2vuy' output:
// two working copies, the look, one conversion back.
static void BM_SwitcherLooks_Blend1080pToUYVY(benchmark::State& state) {
    const auto kind = SwitcherTransitionKind(state.range(0));
    state.SetLabel(std::string(toString(kind)));
    SwitcherLooks looks;
    const CaptureFormat out = format(1920, 1080);
    looks.makeBuffers(out);
    looks.warmUpBlend();
    const auto from = filledWith(PixelFormat::uyvy422, 1920, 1080, 0x40);
    const auto to = filledWith(PixelFormat::uyvy422, 1920, 1080, 0xA0);
    float p = 0.3f;
    for (auto _ : state) {
        auto blended = looks.blend(from, to, p, kind, out);
        if (!blended) {
            state.SkipWithError("no blend");
            break;
        }
        benchmark::DoNotOptimize(blended->data());
        p = p > 0.7f ? 0.3f : p + 0.01f;  // the zoom's scale changes every frame
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SwitcherLooks_Blend1080pToUYVY)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
