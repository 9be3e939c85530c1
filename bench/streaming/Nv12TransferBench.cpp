// A 1080p Program picture into the stream encoder's NV12: the letterbox path (v210 unpacked to
// planar 10-bit, the output filled black, one libswscale call) beside the direct conversion in
// bands on the shared row workers, and the direct conversion on the caller alone, for v210,
// '2vuy' and BGRA test-pattern pictures.
#include <benchmark/benchmark.h>

#include "base/FFmpeg.h"
#include "base/LetterboxTransfer.h"
#include "base/RowWorkers.h"
#include "capture/TestPatternGenerator.h"
#include "program/PictureKernels.h"
#include "streaming/Nv12Transfer.h"

namespace velmorant {
namespace {

// Measures two ways of turning a 1080p picture into NV12, for three source formats. picture()
// draws one source before timing starts, then letterbox() or direct() converts that same picture
// in every iteration with a converter built once. The registered functions just choose the format
// and, for the direct path, the row workers. Source and output have the same size, so no scaling
// enters the comparison.
constexpr int width = 1920, height = 1080;

// Each branch draws with the same arguments, so the formats carry the same pattern and differ in
// layout and depth.
PixelBufferRef picture(PixelFormat format) {
    CaptureFormat captureFormat;
    captureFormat.width = width;
    captureFormat.height = height;
    TestPatternGenerator generator(captureFormat, false);
    auto p = PixelBuffer::create(format, width, height);
    if (format == PixelFormat::v210) {
        generator.drawV210(p->data(), p->stride(), 3, "10:00:00:00", "12:00:00", "STREAM", false);
    } else if (format == PixelFormat::uyvy422) {
        generator.draw(p->data(), p->stride(), 3, "10:00:00:00", "12:00:00", "STREAM", false);
    } else {
        // The pattern is drawn as UYVY and converted once by libswscale. This branch takes every
        // remaining format but writes BGRA, so bgra is the one other value to pass in.
        const auto& uyvy = generator.drawIntoScratch(3, "10:00:00:00", "12:00:00", "STREAM");
        ffmpeg::Sws sws(sws_getContext(width, height, AV_PIX_FMT_UYVY422, width, height, AV_PIX_FMT_BGRA,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr));
        const uint8_t* src[1] = {uyvy.data()};
        // The strides come from the generator and the buffer, not from the width, since rows may
        // be padded.
        const int srcStride[1] = {int(generator.rowBytes())};
        uint8_t* dst[1] = {p->data()};
        const int dstStride[1] = {int(p->stride())};
        sws_scale(sws.get(), src, srcStride, 0, height, dst, dstStride);
    }
    return p;
}

// Pictures per second: 200 iterations in 0.5 s show as 400.
void countPictures(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void letterbox(benchmark::State& state, PixelFormat format) {
    const auto source = picture(format);
    // BT.709 here and rec709 in direct(), so both paths are asked for the same colours.
    LetterboxTransfer transfer(PixelFormat::nv12, width, height, LetterboxTransfer::Matrix::bt709);
    for (auto _ : state) {
        auto out = transfer.transfer(*source);
        // An empty result marks the run as failed, so a conversion that did nothing cannot show up
        // as a fast one.
        if (!out) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(out->data(0));
    }
    countPictures(state);
}

void direct(benchmark::State& state, PixelFormat format, RowWorkers& workers) {
    const auto source = picture(format);
    Nv12Transfer transfer(width, height, VideoColorspace::rec709, workers);
    for (auto _ : state) {
        auto out = transfer.transfer(*source);
        if (!out) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(out->data(0));
    }
    // Worked out again from the size and the workers for the report; it is not read back from the
    // transfer.
    state.counters["bands"] = double(kernels::bandsFor(width, height, workers));
    countPictures(state);
}

RowWorkers& callerOnly() {
    // Zero workers leave all rows to the calling thread. Static, so the reference handed out stays
    // valid for the whole process.
    static RowWorkers none(0);
    return none;
}

void BM_LetterboxTransfer_V210ToNV12_1080p(benchmark::State& state) { letterbox(state, PixelFormat::v210); }
void BM_Nv12Transfer_V210_1080p(benchmark::State& state) { direct(state, PixelFormat::v210, RowWorkers::shared()); }
// Same conversion as the benchmark above without helpers; the gap between the two is the gain from
// the bands.
void BM_Nv12Transfer_V210_1080p_OneBand(benchmark::State& state) { direct(state, PixelFormat::v210, callerOnly()); }
void BM_LetterboxTransfer_2vuyToNV12_1080p(benchmark::State& state) { letterbox(state, PixelFormat::uyvy422); }
void BM_Nv12Transfer_2vuy_1080p(benchmark::State& state) { direct(state, PixelFormat::uyvy422, RowWorkers::shared()); }
void BM_LetterboxTransfer_BGRAToNV12_1080p(benchmark::State& state) { letterbox(state, PixelFormat::bgra); }
void BM_Nv12Transfer_BGRA_1080p(benchmark::State& state) { direct(state, PixelFormat::bgra, RowWorkers::shared()); }

// Wall time for all of them: rows converted on worker threads are not in the caller's CPU time,
// which would flatter the banded runs.
BENCHMARK(BM_LetterboxTransfer_V210ToNV12_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Nv12Transfer_V210_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Nv12Transfer_V210_1080p_OneBand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LetterboxTransfer_2vuyToNV12_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Nv12Transfer_2vuy_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LetterboxTransfer_BGRAToNV12_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Nv12Transfer_BGRA_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmorant
