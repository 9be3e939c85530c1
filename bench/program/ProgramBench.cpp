/*
 * Times the pixel work behind a Program picture: format conversion, mixing, title overlays and the
 * refresh of a small tile, with libswscale, FFmpeg's xfade and memcpy as yardsticks. Helpers make
 * a synthetic source and an already touched output before the timed loop, which keeps their
 * allocation out of the figures. Thin BM_ functions then pick format, pool and size for a shared
 * loop, or run a loop of their own. Conversions split into bands run on RowWorkers::shared(),
 * while oneCore() supplies the pool for single-thread figures.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "base/FFmpeg.h"
#include "base/PixelBuffer.h"
#include "base/V210.h"
#include "program/CpuProgramCompositor.h"
#include "program/CpuProgramOverlays.h"
#include "program/MixKernel.h"
#include "program/PictureConverter.h"
#include "program/PictureKernels.h"
#include "program/VideoRenderer.h"

using namespace velmorant;

namespace {

// Output pictures are touched once before timing so first-use page faults stay out of it.
PixelBufferRef output(int width, int height, PixelFormat format = PixelFormat::bgra) {
    auto buffer = PixelBuffer::create(format, width, height);
    std::memset(buffer->data(), 0, buffer->allocationSize());
    return buffer;
}

// Builds a repeatable picture: byte i is (7i + 31 · seed) mod 256, so seed 1 starts 31, 38, 45,
// 52. Writing the bytes also brings the source's pages in before timing starts.
PixelBufferRef filled(PixelFormat format, int width, int height, int seed) {
    auto buffer = PixelBuffer::create(format, width, height);
    for (size_t i = 0; i < buffer->allocationSize(); ++i) buffer->data()[i] = uint8_t((i * 7 + size_t(seed) * 31) & 0xFF);
    if (format == PixelFormat::v210) {
        // Valid 10-bit words: clear the two top bits of every word.
        auto* words = reinterpret_cast<uint32_t*>(buffer->data());
        // With seed 1, bytes 4 to 7 form the little-endian word 0x5049423B, which the mask turns
        // into 0x1049423B. The three 10-bit samples in bits 0 to 29 keep their values.
        for (size_t i = 0; i < buffer->allocationSize() / 4; ++i) words[i] &= 0x3FFFFFFF;
    }
    return buffer;
}

// Call it after the timed loop, when iterations() has its final count. Bytes are counted as four
// per pixel whatever the layout, 8,294,400 for 1920 × 1080, so the rates of different formats
// compare by picture and not by real memory traffic.
void setFrameCounters(benchmark::State& state, int width, int height) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

// The conversions as the Program path runs them: on one core (a pool without workers), or
// split into bands on the shared row workers. args: width, height.
RowWorkers& oneCore() {
    static RowWorkers none(0);
    return none;
}

void convertBench(benchmark::State& state, PixelFormat from, PixelFormat to, RowWorkers& workers) {
    const int width = int(state.range(0)), height = int(state.range(1));
    PictureConverter converter(workers);
    auto source = filled(from, width, height, 1);
    auto out = output(width, height, to);
    for (auto _ : state) {
        if (!converter.convert(*source, VideoColorspace::rec709, *out)) state.SkipWithError("no conversion");
        benchmark::DoNotOptimize(out->data());
    }
    state.counters["slices"] = converter.slicesFor(width, height);
    setFrameCounters(state, width, height);
}

// The kernels alone, one set, one core, 1080p: the plain loops against the AVX2 forms.
void kernelBench(benchmark::State& state, PixelFormat from, kernels::KernelSet set) {
    // Leaving before the loop marks the run as an error in the report and keeps AVX2 instructions
    // from being executed on a processor without them.
    if (!kernels::isAvailable(set)) return state.SkipWithError("this processor lacks the kernel set");
    const int width = 1920, height = 1080;
    auto source = filled(from, width, height, 1);
    auto out = output(width, height);
    const kernels::Rows in{source->data(), source->stride()};
    const kernels::MutableRows rows{out->data(), out->stride()};
    for (auto _ : state) {
        if (from == PixelFormat::v210) kernels::v210ToBgra(in, rows, width, height, VideoColorspace::rec709, set);
        else kernels::uyvyToBgra(in, rows, width, height, VideoColorspace::rec709, set);
        benchmark::DoNotOptimize(out->data());
    }
    setFrameCounters(state, width, height);
}

// libswscale with the flags of its accurate path as the Program path used it (point sampling,
// accurate rounding, full chroma), one thread; v210 goes through our unpacker to planar rows.
void swscaleAccurateBench(benchmark::State& state, PixelFormat from) {
    const int width = 1920, height = 1080;
    auto source = filled(from, width, height, 1);
    auto out = output(width, height);
    const bool v210 = from == PixelFormat::v210;
    // FFmpeg knows v210 as a codec, not as a pixel format, so the context for it reads planar
    // 10-bit 4:2:2 instead. Source and destination sizes are equal, which leaves only the colour
    // conversion and the chroma upsampling.
    ffmpeg::Sws sws(sws_getContext(width, height, v210 ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_UYVY422, width, height,
                                   AV_PIX_FMT_BGRA, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                   nullptr, nullptr));
    const int* matrix = sws_getCoefficients(SWS_CS_ITU709);
    // Range 0 in and 1 out: limited-range BT.709 video becomes full-range BGRA. Brightness 0, with
    // contrast and saturation at 1 << 16 (1.0 in 16.16 fixed point), changes nothing else. Without
    // this call libswscale would use its own default matrix.
    sws_setColorspaceDetails(sws.get(), matrix, 0, matrix, 1, 0, 1 << 16, 1 << 16);
    auto planar = PixelBuffer::create(PixelFormat::yuv422p10, width, height);
    uint8_t* dst[4] = {out->data()};
    int dstStride[4] = {int(out->stride())};
    for (auto _ : state) {
        if (v210) {
            // Unpacking is inside the timed loop, so the v210 figure covers the whole way from
            // packed words to BGRA. Strides are in bytes, which is why the row offset is added
            // before the cast to 16-bit samples.
            for (int row = 0; row < height; ++row) {
                auto plane = [&](int p) { return reinterpret_cast<uint16_t*>(planar->data(p) + planar->stride(p) * size_t(row)); };
                v210::unpackRow(source->data() + source->stride() * size_t(row), width, plane(0), plane(1), plane(2));
            }
            const uint8_t* src[4] = {planar->data(0), planar->data(1), planar->data(2)};
            int srcStride[4] = {int(planar->stride(0)), int(planar->stride(1)), int(planar->stride(2))};
            sws_scale(sws.get(), src, srcStride, 0, height, dst, dstStride);
        } else {
            const uint8_t* src[4] = {source->data()};
            int srcStride[4] = {int(source->stride())};
            sws_scale(sws.get(), src, srcStride, 0, height, dst, dstStride);
        }
        benchmark::DoNotOptimize(out->data());
    }
    setFrameCounters(state, width, height);
}

}  // namespace

static void BM_PictureConverter_UYVYToBGRA_OneCore(benchmark::State& state) {
    convertBench(state, PixelFormat::uyvy422, PixelFormat::bgra, oneCore());
}
// UseRealTime bases the iteration count and the rates on wall-clock time. The pooled runs need it,
// because the calling thread's CPU time misses what the workers do; the OneCore runs use it too,
// so that both can be set side by side.
BENCHMARK(BM_PictureConverter_UYVYToBGRA_OneCore)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PictureConverter_UYVYToBGRA(benchmark::State& state) {
    convertBench(state, PixelFormat::uyvy422, PixelFormat::bgra, RowWorkers::shared());
}
BENCHMARK(BM_PictureConverter_UYVYToBGRA)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PictureConverter_V210ToBGRA_OneCore(benchmark::State& state) {
    convertBench(state, PixelFormat::v210, PixelFormat::bgra, oneCore());
}
BENCHMARK(BM_PictureConverter_V210ToBGRA_OneCore)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PictureConverter_V210ToBGRA(benchmark::State& state) {
    convertBench(state, PixelFormat::v210, PixelFormat::bgra, RowWorkers::shared());
}
BENCHMARK(BM_PictureConverter_V210ToBGRA)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PictureConverter_BGRAToUYVY_OneCore(benchmark::State& state) {
    convertBench(state, PixelFormat::bgra, PixelFormat::uyvy422, oneCore());
}
BENCHMARK(BM_PictureConverter_BGRAToUYVY_OneCore)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PictureConverter_V210ToUYVY_OneCore(benchmark::State& state) {
    convertBench(state, PixelFormat::v210, PixelFormat::uyvy422, oneCore());
}
BENCHMARK(BM_PictureConverter_V210ToUYVY_OneCore)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PictureConverter_UYVYToV210_OneCore(benchmark::State& state) {
    convertBench(state, PixelFormat::uyvy422, PixelFormat::v210, oneCore());
}
BENCHMARK(BM_PictureConverter_UYVYToV210_OneCore)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PictureKernels_UYVYToBGRA_Plain(benchmark::State& state) {
    kernelBench(state, PixelFormat::uyvy422, kernels::KernelSet::plain);
}
BENCHMARK(BM_PictureKernels_UYVYToBGRA_Plain)->Unit(benchmark::kMillisecond);
static void BM_PictureKernels_UYVYToBGRA_Avx2(benchmark::State& state) {
    kernelBench(state, PixelFormat::uyvy422, kernels::KernelSet::avx2);
}
BENCHMARK(BM_PictureKernels_UYVYToBGRA_Avx2)->Unit(benchmark::kMillisecond);
static void BM_PictureKernels_V210ToBGRA_Plain(benchmark::State& state) {
    kernelBench(state, PixelFormat::v210, kernels::KernelSet::plain);
}
BENCHMARK(BM_PictureKernels_V210ToBGRA_Plain)->Unit(benchmark::kMillisecond);
static void BM_PictureKernels_V210ToBGRA_Avx2(benchmark::State& state) {
    kernelBench(state, PixelFormat::v210, kernels::KernelSet::avx2);
}
BENCHMARK(BM_PictureKernels_V210ToBGRA_Avx2)->Unit(benchmark::kMillisecond);

// Peers: libswscale's accurate path, one core.
static void BM_Swscale_AccurateUYVYToBGRA(benchmark::State& state) { swscaleAccurateBench(state, PixelFormat::uyvy422); }
BENCHMARK(BM_Swscale_AccurateUYVYToBGRA)->Unit(benchmark::kMillisecond);
static void BM_Swscale_AccurateV210ToBGRA(benchmark::State& state) { swscaleAccurateBench(state, PixelFormat::v210); }
BENCHMARK(BM_Swscale_AccurateV210ToBGRA)->Unit(benchmark::kMillisecond);

// A switcher's tick with eight visible 1080p inputs, each brought into the output format.
// args: output (0 = BGRA from alternating '2vuy' and v210 inputs, 1 = '2vuy' from alternating
// v210 and BGRA inputs), spread (0 = one picture after the other, each in bands on the shared
// row workers; 1 = whole pictures shared out among the caller and the workers; 2 = all on the
// calling thread, for comparison). The counter
// `of_59_94_period` is the share of a 59.94 frame period one tick takes.
static void BM_SwitcherTick_EightInputs1080p(benchmark::State& state) {
    const int width = 1920, height = 1080, inputCount = 8;
    const bool toUyvy = state.range(0) == 1, wholePictures = state.range(1) == 1, oneThread = state.range(1) == 2;
    const PixelFormat to = toUyvy ? PixelFormat::uyvy422 : PixelFormat::bgra;
    auto& workers = RowWorkers::shared();
    // In whole-picture mode the pool's threads call convert() themselves, so `whole` is built on
    // the pool without workers: a picture stays on the thread that took it, and no bands go back
    // to the shared pool from inside its own job. Those threads share this one converter, each
    // with different pictures.
    PictureConverter banded(workers), whole(oneCore());
    std::vector<PixelBufferRef> inputs, outputs;
    for (int i = 0; i < inputCount; ++i) {
        const PixelFormat from = toUyvy ? (i % 2 ? PixelFormat::bgra : PixelFormat::v210)
                                        : (i % 2 ? PixelFormat::v210 : PixelFormat::uyvy422);
        inputs.push_back(filled(from, width, height, 10 + i));
        outputs.push_back(output(width, height, to));
    }
    // Atomic because convert() may run on several threads at once. They only raise the flag; the
    // calling thread reports the error after the loop.
    std::atomic<bool> failed{false};
    auto convert = [&](PictureConverter& converter, int i) {
        if (!converter.convert(*inputs[size_t(i)], VideoColorspace::rec709, *outputs[size_t(i)])) failed = true;
    };
    for (auto _ : state) {
        // The caller takes part too, hence one slice more than there are workers: with three
        // workers, four slices are asked for. A slice here is a range of picture indexes, not of
        // rows, and each index writes only its own output.
        if (wholePictures)
            workers.run(inputCount, workers.threadCount() + 1, [&](int, int begin, int end) {
                for (int i = begin; i < end; ++i) convert(whole, i);
            });
        else
            for (int i = 0; i < inputCount; ++i) convert(oneThread ? whole : banded, i);
        benchmark::DoNotOptimize(outputs.back()->data());
    }
    if (failed) state.SkipWithError("no conversion");
    const double period = 1001.0 / 60000;
    // The rate flag divides iterations × period by the elapsed time, and kInvert turns the
    // quotient over, which gives time per tick ÷ 16.683 ms. A tick of 4.17 ms reads as about 0.25;
    // anything above 1 cannot keep up with the frame rate.
    state.counters["of_59_94_period"] = benchmark::Counter(double(state.iterations()) * period,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(toUyvy ? "into 2vuy" : "into BGRA") +
                   (oneThread ? ", one thread" : wholePictures ? ", whole pictures" : ", bands"));
}
BENCHMARK(BM_SwitcherTick_EightInputs1080p)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Unpacking alone, one 1080p picture, on one thread.
static void BM_V210_Unpack(benchmark::State& state) {
    const int width = 1920, height = 1080;
    auto source = filled(PixelFormat::v210, width, height, 2);
    // 4:2:2 has one Cb and one Cr for two pixels: 1920 luma samples and 960 of each chroma per
    // row. Every row overwrites these same buffers, so the figure leaves out the cost of writing a
    // full planar picture, which swscaleAccurateBench includes.
    std::vector<uint16_t> y(width), cb(width / 2), cr(width / 2);
    for (auto _ : state) {
        for (int row = 0; row < height; ++row)
            v210::unpackRow(source->data() + source->stride() * size_t(row), width, y.data(), cb.data(), cr.data());
        benchmark::DoNotOptimize(y.data());
    }
    setFrameCounters(state, width, height);
}
BENCHMARK(BM_V210_Unpack)->Unit(benchmark::kMillisecond);

// args: width, height, slices
static void mixBench(benchmark::State& state, MixMode mode) {
    const int width = int(state.range(0)), height = int(state.range(1)), slices = int(state.range(2));
    auto a = filled(PixelFormat::bgra, width, height, 3), b = filled(PixelFormat::bgra, width, height, 4);
    auto out = output(width, height);
    double progress = 0;
    for (auto _ : state) {
        mixFrames(*a, *b, *out, mode, progress, RowWorkers::shared(), slices);
        // Sweeps the transition in steps of 0.01, so the time is an average over its whole course
        // and not that of one mixing ratio. The test is >= because repeated additions of 0.01 need
        // not land exactly on 1.
        progress = progress >= 1 ? 0 : progress + 0.01;
        benchmark::DoNotOptimize(out->data());
    }
    setFrameCounters(state, width, height);
}

static void BM_MixKernel_Dissolve(benchmark::State& state) { mixBench(state, MixMode::dissolve); }
BENCHMARK(BM_MixKernel_Dissolve)
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->Args({3840, 2160, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void BM_MixKernel_Fade(benchmark::State& state) { mixBench(state, MixMode::throughBlack); }
BENCHMARK(BM_MixKernel_Fade)->Args({1920, 1080, 1})->Args({3840, 2160, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: one plain copy of a 1080p BGRA picture, the memory bandwidth floor.
static void BM_Memcpy_BGRA1080p(benchmark::State& state) {
    auto a = filled(PixelFormat::bgra, 1920, 1080, 5);
    auto out = output(1920, 1080);
    for (auto _ : state) {
        std::memcpy(out->data(), a->data(), a->allocationSize());
        benchmark::DoNotOptimize(out->data());
    }
    setFrameCounters(state, 1920, 1080);
}
BENCHMARK(BM_Memcpy_BGRA1080p)->Unit(benchmark::kMillisecond);

// Peer: what `ffmpeg -vf format=bgra` does with a 4:2:2 picture (one libswscale context with
// the command line's default flags, one thread).
static void BM_FFmpeg_SwscaleUYVYToBGRA(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto source = filled(PixelFormat::uyvy422, width, height, 6);
    auto out = output(width, height);
    // Unlike swscaleAccurateBench, this sets neither accurate rounding nor full chroma and leaves
    // the colour matrix at the library's default. The two peers therefore compare in time, not
    // pixel by pixel.
    ffmpeg::Sws sws(sws_getContext(width, height, AV_PIX_FMT_UYVY422, width, height, AV_PIX_FMT_BGRA, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr));
    const uint8_t* src[4] = {source->data()};
    int srcStride[4] = {int(source->stride())};
    uint8_t* dst[4] = {out->data()};
    int dstStride[4] = {int(out->stride())};
    for (auto _ : state) {
        sws_scale(sws.get(), src, srcStride, 0, height, dst, dstStride);
        benchmark::DoNotOptimize(out->data());
    }
    setFrameCounters(state, width, height);
}
BENCHMARK(BM_FFmpeg_SwscaleUYVYToBGRA)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Peer: FFmpeg's xfade filter, one mixed 1080p frame per iteration on one thread, in the
// transitions that match the switcher's looks (fade, wipeleft, slideleft, zoomin). It works on
// planar RGB with alpha, the closest of its formats to BGRA.
static void BM_FFmpeg_Xfade(benchmark::State& state) {
    // The benchmark argument indexes this table, so a new entry also needs a wider DenseRange in
    // the registration.
    static const char* const transitions[] = {"fade", "wipeleft", "slideleft", "zoomin"};
    const char* transition = transitions[state.range(0)];
    state.SetLabel(transition);
    // With a time base of 1/25 s, 60 s from offset 0 span pts 0 to 1500. A frame inside that span
    // is a real mix of both inputs, moving on by 1/1500 per iteration.
    const std::string options = std::string("transition=") + transition + ":duration=60:offset=0";
    const int width = 1920, height = 1080;
    AVFilterGraph* graph = avfilter_graph_alloc();
    // Has to be set before the first filter is added to the graph.
    graph->nb_threads = 1;
    // Both sources use this description, because xfade refuses inputs that differ in size, time
    // base or frame rate. Size and pixel format also have to agree with the frames made below.
    const char* args = "video_size=1920x1080:pix_fmt=gbrap:time_base=1/25:pixel_aspect=1/1:frame_rate=25/1";
    AVFilterContext *a = nullptr, *b = nullptr, *xfade = nullptr, *sink = nullptr;
    // The && chain stops at the first failure, so no link is tried with a filter that was not
    // made. Pad 0 of xfade takes the outgoing picture and pad 1 the incoming one; the graph is
    // configured last, once its pads are linked.
    bool ok = avfilter_graph_create_filter(&a, avfilter_get_by_name("buffer"), "a", args, nullptr, graph) >= 0 &&
              avfilter_graph_create_filter(&b, avfilter_get_by_name("buffer"), "b", args, nullptr, graph) >= 0 &&
              avfilter_graph_create_filter(&xfade, avfilter_get_by_name("xfade"), "x",
                                           options.c_str(), nullptr, graph) >= 0 &&
              avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph) >= 0 &&
              avfilter_link(a, 0, xfade, 0) >= 0 && avfilter_link(b, 0, xfade, 1) >= 0 &&
              avfilter_link(xfade, 0, sink, 0) >= 0 && avfilter_graph_config(graph, nullptr) >= 0;
    if (!ok) {
        state.SkipWithError("xfade graph could not be built");
        avfilter_graph_free(&graph);
        return;
    }
    // Format and size have to be set before av_frame_get_buffer, which lays out the planes from
    // them. Plane p is filled with 40 · (p + seed): 40, 80, 120, 160 for seed 1 and 80, 120, 160,
    // 200 for seed 2, so the two pictures differ in every plane.
    auto makeFrame = [&](int seed) {
        auto f = ffmpeg::makeFrame();
        f->format = AV_PIX_FMT_GBRAP;
        f->width = width;
        f->height = height;
        av_frame_get_buffer(f.get(), 0);
        for (int p = 0; p < 4; ++p) std::memset(f->data[p], 40 * (p + seed), size_t(f->linesize[p]) * height);
        return f;
    };
    auto fa = makeFrame(1), fb = makeFrame(2);
    auto out = ffmpeg::makeFrame();
    int64_t pts = 0;
    for (auto _ : state) {
        fa->pts = fb->pts = pts++;
        // KEEP_REF makes the buffer source take its own reference and leaves fa and fb intact;
        // without it they would be empty at the next iteration. Both carry the same pts, so xfade
        // can pair them, and the loop below drains what it puts out.
        if (av_buffersrc_add_frame_flags(a, fa.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
            av_buffersrc_add_frame_flags(b, fb.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            state.SkipWithError("xfade refused a frame");
            break;
        }
        while (av_buffersink_get_frame(sink, out.get()) >= 0) av_frame_unref(out.get());
    }
    setFrameCounters(state, width, height);
    avfilter_graph_free(&graph);
}
BENCHMARK(BM_FFmpeg_Xfade)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

namespace {
// A lower third drawn as the title renderer would: a bar and a line of text in the lower
// left, transparent elsewhere. The overlays cache it after the first picture.
class BarTitleRenderer final : public TitleRenderer {
public:
    PixelBufferRef image(const TitleContent&, int width, int height) const override {
        auto picture = output(width, height);
        const uint32_t bar = 0xF2BC570C;  // the blue accent, premultiplied
        // For 1920 × 1080 this covers rows 756 to 863 and columns 192 to 767, which is 62,208
        // pixels or 3% of the picture. The rest keeps the zeros that output() wrote, and zero
        // alpha is transparent.
        for (int y = height * 70 / 100; y < height * 80 / 100; ++y)
            for (int x = width / 10; x < width * 4 / 10; ++x)
                std::memcpy(picture->data() + picture->stride() * size_t(y) + 4 * size_t(x), &bar, 4);
        return picture;
    }
};

// The size and layout go both into the buffer and into the format description, and the two must
// agree. The layout's numeric value is looked up as a CV pixel format code, so it must be one with
// a capture counterpart. The seed is fixed: frames of the same size and layout have equal pixels.
ProgramFrame benchFrame(PixelFormat layout, int width, int height) {
    ProgramFrame frame;
    frame.pixelBuffer = filled(layout, width, height, 8);
    frame.format.width = width;
    frame.format.height = height;
    frame.format.pixelFormat = *capturePixelFormatFromCV(uint32_t(layout));
    return frame;
}
}  // namespace

// One lower third over a 1080p BGRA Program picture, the title already cached.
static void BM_CpuProgramOverlays_LowerThird1080p(benchmark::State& state) {
    auto overlays = CpuProgramOverlays::make(std::make_shared<BarTitleRenderer>());
    overlays->setLayer(1, TitleContent{TitleTemplate::lowerThird, "Anna Berg", "Head coach", TitleAccent::blue});
    overlays->animate(1, 1, 0);
    auto frame = benchFrame(PixelFormat::bgra, 1920, 1080);
    // Untimed first call: it has the renderer draw the title, so the loop below measures only the
    // work on a title that is already there.
    overlays->apply(frame);
    for (auto _ : state) benchmark::DoNotOptimize(overlays->apply(frame));
    setFrameCounters(state, 1920, 1080);
}
BENCHMARK(BM_CpuProgramOverlays_LowerThird1080p)->Unit(benchmark::kMillisecond);

// Nothing on air: the picture passes through.
static void BM_CpuProgramOverlays_PassThrough(benchmark::State& state) {
    auto overlays = CpuProgramOverlays::make(std::make_shared<BarTitleRenderer>());
    overlays->setLayer(1, TitleContent{});
    auto frame = benchFrame(PixelFormat::bgra, 1920, 1080);
    for (auto _ : state) benchmark::DoNotOptimize(overlays->apply(frame));
    // Counts calls instead of using setFrameCounters, since a byte rate would mean nothing for a
    // picture that is passed through.
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CpuProgramOverlays_PassThrough)->Unit(benchmark::kMicrosecond);

// A dissolve between two 4:2:2 pictures: both converted, then mixed.
static void BM_CpuProgramCompositor_Dissolve422(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    CpuProgramCompositor compositor;
    auto from = benchFrame(PixelFormat::uyvy422, width, height), to = benchFrame(PixelFormat::uyvy422, width, height);
    compositor.render(from, to, TransitionStyle::dissolve(1), 0.5);  // makes its scratch pictures
    // Progress stays at 0.5, so both pictures contribute to the mix in every iteration.
    for (auto _ : state) benchmark::DoNotOptimize(compositor.render(from, to, TransitionStyle::dissolve(1), 0.5));
    setFrameCounters(state, width, height);
}
BENCHMARK(BM_CpuProgramCompositor_Dissolve422)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

// One input tile's refresh with a new 1080p v210 picture, the conversion it costs (the tile's
// own scaling left out): the whole picture converted, as every tile did, against only the
// rows a nearest-pixel tile of 192 × 108 shows. On the shared row workers, as the main thread
// runs it.
namespace {
// Takes the place of a tile on screen: it tells the renderer its size and pixel mode, and
// present() accepts the picture without scaling or drawing it. The size is a tenth of 1920 × 1080
// each way, so a nearest-pixel tile shows 108 of the 1080 rows.
class TileSurface final : public VideoSurface {
public:
    explicit TileSurface(bool nearest) : nearest_(nearest) {}
    std::pair<double, double> drawableSize() const override { return {192, 108}; }
    bool present(const PixelBufferRef& picture, double, double) override {
        benchmark::DoNotOptimize(picture->data());
        return true;
    }
    bool drawsNearestPixel() const override { return nearest_; }

private:
    bool nearest_;
};

void tileBench(benchmark::State& state, bool nearest) {
    DisplayFrame frame;
    frame.pixelBuffer = filled(PixelFormat::v210, 1920, 1080, 1);
    frame.format.width = 1920;
    frame.format.height = 1080;
    frame.format.pixelFormat = CapturePixelFormat::yuv422_10bit;
    VideoRenderer renderer;
    TileSurface surface(nearest);
    // Goes up with each call, so the same pixels are handed over as a new picture every time.
    uint64_t sequence = 0;
    for (auto _ : state)
        if (!renderer.render(frame, ++sequence, surface, false)) state.SkipWithError("nothing drawn");
    // Only the picture rate is reported. setFrameCounters would count the bytes of a full picture,
    // which does not fit the run that converts just the shown rows.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
}  // namespace

static void BM_VideoRenderer_TileRefresh_WholePicture(benchmark::State& state) { tileBench(state, false); }
BENCHMARK(BM_VideoRenderer_TileRefresh_WholePicture)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_VideoRenderer_TileRefresh_ShownRows(benchmark::State& state) { tileBench(state, true); }
BENCHMARK(BM_VideoRenderer_TileRefresh_ShownRows)->Unit(benchmark::kMicrosecond)->UseRealTime();
