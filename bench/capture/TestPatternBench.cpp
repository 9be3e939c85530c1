// The test pattern at 1080 lines: a recycled frame (changing rows only), a full frame, and the
// v210 packing, beside a plain copy of one 4:2:2 8-bit picture for scale; and one picture of the
// test input at 1080p59.94 as it makes them (timecode and clock texts, then the drawing into a
// recycled buffer), in 8-bit and in v210.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "capture/TestPatternGenerator.h"
#include "capture/TimeFormatter.h"

using namespace velmorant;

namespace {
const CaptureFormat hd{1920, 1080, FrameRate(1, 25), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                       VideoColorspace::rec709};

void drawFrames(benchmark::State& state, bool restoreOnly) {
    TestPatternGenerator generator(hd, false);
    std::vector<uint8_t> picture(generator.rowBytes() * 1080);
    generator.draw(picture.data(), generator.rowBytes(), 0, "00:00:00:00", "12:00:00.0", "TEST SOURCE 1080p25", false);
    int64_t frame = 1;
    for (auto _ : state) {
        generator.draw(picture.data(), generator.rowBytes(), frame++, "10:00:00:00", "12:00:00.0",
                       "TEST SOURCE 1080p25", restoreOnly);
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
}  // namespace

static void BM_TestPatternGenerator_restoreOnly_1080p(benchmark::State& state) { drawFrames(state, true); }
BENCHMARK(BM_TestPatternGenerator_restoreOnly_1080p)->Unit(benchmark::kMillisecond);

static void BM_TestPatternGenerator_fullDraw_1080p(benchmark::State& state) { drawFrames(state, false); }
BENCHMARK(BM_TestPatternGenerator_fullDraw_1080p)->Unit(benchmark::kMillisecond);

static void BM_TestPatternGenerator_packV210_1080p(benchmark::State& state) {
    TestPatternGenerator generator(hd, false);
    const auto& source = generator.templateBytes();
    const size_t dstRow = (1920 + 47) / 48 * 128;
    std::vector<uint8_t> packed(dstRow * 1080);
    for (auto _ : state) {
        TestPatternGenerator::pack2vuyToV210(source.data(), generator.rowBytes(), packed.data(), dstRow, 1920, 1080);
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_TestPatternGenerator_packV210_1080p)->Unit(benchmark::kMillisecond);

// Peer: copying the same 4.1 MB picture.
static void BM_memcpy_2vuy1080p(benchmark::State& state) {
    std::vector<uint8_t> source(3840 * 1080, 16), copy(source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_memcpy_2vuy1080p)->Unit(benchmark::kMillisecond);

// One picture of a 1080p59.94 test input into a recycled buffer, as the device draws it: the
// timecode and clock texts, then the changing rows (8-bit in place, or v210 packed from the
// generator's own picture). `whole` draws and packs every row instead, for scale.
static void pictureAt5994(benchmark::State& state, CapturePixelFormat pixels, bool whole) {
    const FrameRate rate(1001, 60000);
    const CaptureFormat format{1920, 1080, rate, ScanMode::progressive, pixels, VideoColorspace::rec709};
    TestPatternGenerator generator(format, false);
    const bool v210 = pixels == CapturePixelFormat::yuv422_10bit;
    const size_t stride = v210 ? (1920 + 47) / 48 * 128 : generator.rowBytes();
    std::vector<uint8_t> picture(stride * 1080);
    const auto draw = [&](int64_t frame, bool restoreOnly) {
        const std::string timecode = TimeFormatter::timecode(frame, rate);
        const std::string clock = "12:00:00.0";
        if (v210) generator.drawV210(picture.data(), stride, frame, timecode, clock, "TEST SOURCE 1080p59.94", restoreOnly);
        else generator.draw(picture.data(), stride, frame, timecode, clock, "TEST SOURCE 1080p59.94", restoreOnly);
    };
    draw(0, false);
    int64_t frame = 1;
    for (auto _ : state) {
        draw(frame++, !whole);
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
static void BM_TestInput_picture_1080p5994_8bit(benchmark::State& state) {
    pictureAt5994(state, CapturePixelFormat::yuv422_8bit, false);
}
BENCHMARK(BM_TestInput_picture_1080p5994_8bit)->Unit(benchmark::kMicrosecond);
static void BM_TestInput_picture_1080p5994_v210(benchmark::State& state) {
    pictureAt5994(state, CapturePixelFormat::yuv422_10bit, false);
}
BENCHMARK(BM_TestInput_picture_1080p5994_v210)->Unit(benchmark::kMicrosecond);
static void BM_TestInput_picture_1080p5994_v210_wholePicture(benchmark::State& state) {
    pictureAt5994(state, CapturePixelFormat::yuv422_10bit, true);
}
BENCHMARK(BM_TestInput_picture_1080p5994_v210_wholePicture)->Unit(benchmark::kMicrosecond);
